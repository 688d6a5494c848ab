/* Native entry points of the evaluator and the basic environment: the
   string evaluators, compiling an extension's closure form, and building
   the basic environment a second time. */
#include <gtest/gtest.h>

#include <process.h>
#include <stdio.h>
#include <string>

#include "scheme.h"

namespace {

int statics_only = (GC_registered_statics_only = 1);

Scheme_Env *first_env() {
  static Scheme_Env *e = nullptr;
  if (!e) {
    REGISTER_SO(e);
    e = scheme_basic_env();
  }
  return e;
}

std::string written(Scheme_Object *v) {
  long len;
  char *s = scheme_write_to_string(v, &len);
  return std::string(s, len);
}

/* Runs Scheme text with an escape point of its own; "escaped" when an
   error reached it. */
std::string eval_text(const char *text, Scheme_Env *env) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf save = p->error_buf;
  std::string r;
  if (scheme_setjmp(&p->error_buf)) {
    r = "escaped";
  } else {
    r = written(scheme_eval_string(text, env));
  }
  scheme_current_thread->error_buf = save;
  return r;
}

/* The message of the error a text raises, through a handler of its own. */
std::string error_of(const char *expr, Scheme_Env *env) {
  std::string text =
      std::string("(call/ec (lambda (k) (current-exception-handler (lambda (e) (k (exn-message e)))) ") + expr + "))";
  return eval_text(text.c_str(), env);
}

Scheme_Object *escape_now(int argc, Scheme_Object **argv) {
  (void)argc;
  (void)argv;
  scheme_longjmp(&scheme_current_thread->error_buf, 1);
}

TEST(EvalStrings, ModesTakeTheFirstOrEveryExpression) {
  Scheme_Env *env = first_env();
  EXPECT_EQ("3", eval_text("(+ 1 2) (+ 3 4)", env));
  EXPECT_EQ("#<void>", eval_text("", env));
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf save = p->error_buf;
  ASSERT_EQ(0, scheme_setjmp(&p->error_buf));
  /* several values only where the mode allows them */
  Scheme_Object *v = scheme_eval_string_multi("(values 1 2) 5", env);
  EXPECT_EQ(SCHEME_MULTIPLE_VALUES, v);
  EXPECT_EQ(2, SCHEME_MULTIPLE_COUNT(scheme_current_thread));
  v = scheme_eval_string_all("(define es-a 1) (set! es-a (+ es-a 1)) (values es-a 7)", env, 1);
  ASSERT_EQ(SCHEME_MULTIPLE_VALUES, v);
  EXPECT_EQ("2", written(SCHEME_MULTIPLE_ARRAY(scheme_current_thread)[0]));
  scheme_current_thread->error_buf = save;
  EXPECT_EQ("escaped", eval_text("(values 1 2)", env));
}

TEST(EvalClosureForm, CompilesToAClosureOverItsCode) {
  Scheme_Env *env = first_env();
  Scheme_Object *proc = scheme_eval_string("(lambda (x) (* x 10))", env);
  ASSERT_TRUE(SCHEME_CLOSUREP(proc));
  Scheme_Object *form = scheme_make_closure_form((Scheme_Object *)((Scheme_Closure *)proc)->code, scheme_false);
  Scheme_Object *code = scheme_compile(form, env, 0);
  Scheme_Object *made = scheme_eval_compiled(code);
  ASSERT_TRUE(SCHEME_CLOSUREP(made));
  Scheme_Object *arg = scheme_make_integer(4);
  EXPECT_EQ("40", written(scheme_apply(made, 1, &arg)));
}

TEST(EvalRepl, TheLoopReadsEvaluatesAndPrintsUntilTheEnd) {
  first_env();
  Scheme_Config *c = scheme_current_thread->config;
  Scheme_Object *saved[3] = {scheme_get_param(c, MZCONFIG_INPUT_PORT), scheme_get_param(c, MZCONFIG_OUTPUT_PORT),
                             scheme_get_param(c, MZCONFIG_ERROR_PORT)};
  Scheme_Object *out = scheme_make_string_output_port();
  Scheme_Object *err = scheme_make_string_output_port();
  scheme_set_param(c, MZCONFIG_INPUT_PORT, scheme_make_string_input_port("(+ 1 2) (car 5) (values) 'x"));
  scheme_set_param(c, MZCONFIG_OUTPUT_PORT, out);
  scheme_set_param(c, MZCONFIG_ERROR_PORT, err);
  Scheme_Object *r = scheme_read_eval_print_loop();
  c = scheme_current_thread->config;
  scheme_set_param(c, MZCONFIG_INPUT_PORT, saved[0]);
  scheme_set_param(c, MZCONFIG_OUTPUT_PORT, saved[1]);
  scheme_set_param(c, MZCONFIG_ERROR_PORT, saved[2]);
  EXPECT_EQ("#<void>", written(r));
  long len;
  char *s = scheme_get_string_output(out, &len);
  EXPECT_EQ("> 3\n> > > x\n> ", std::string(s, len));
  s = scheme_get_string_output(err, &len);
  EXPECT_NE(std::string::npos, std::string(s, len).find("car: expects argument of type <pair>; given 5"));

  /* an escape that leaves the loop ends it with the word 1 */
  Scheme_Object *escaping = scheme_make_primitive_with_arity(escape_now, "escape-now", 0, 0);
  Scheme_Object *old_read = scheme_get_param(c, MZCONFIG_PROMPT_READ_HANDLER);
  scheme_set_param(c, MZCONFIG_PROMPT_READ_HANDLER, escaping);
  r = scheme_read_eval_print_loop();
  scheme_set_param(scheme_current_thread->config, MZCONFIG_PROMPT_READ_HANDLER, old_read);
  EXPECT_EQ((Scheme_Object *)1, r);
}

/* Threads whose fuel ends deep in a recursion leave through the overflow
   runner, where the stack is shallow; one spinning at its bottom, where no
   probe comes, yields in place. Both get through, and the stack limit is
   what it was. */
TEST(EvalDeep, ThreadsYieldingDeepInRecursionsLeaveTheStackLimitAsItWas) {
  Scheme_Env *env = first_env();
  void *limit = scheme_stack_limit;
  for (const char *definition :
       {"(define deep-flag #f)",
        "(define (wait-deep n) (if (= n 0) (let spin () (if deep-flag 0 (spin))) (+ 1 (wait-deep (- n 1)))))",
        "(define (set-deep n) (if (= n 0) (begin (set! deep-flag #t) 0) (+ 1 (set-deep (- n 1)))))"})
    ASSERT_EQ("#<void>", eval_text(definition, env));
  EXPECT_EQ("(150000 150000)",
            eval_text("(let* ((r1 #f) (r2 #f)"
                      "       (t1 (thread (lambda () (set! r1 (wait-deep 150000)))))"
                      "       (t2 (thread (lambda () (set! r2 (set-deep 150000))))))"
                      "  (thread-wait t1) (thread-wait t2) (list r1 r2))",
                      env));
  EXPECT_EQ(limit, scheme_stack_limit);
  EXPECT_EQ(limit, scheme_stack_limit);
  /* an error escaping from the bottom while another thread is deep; the
     main thread switched out last on a later value-stack segment, and the
     next generation (below) must not clear from its first array up to it */
  ASSERT_EQ("#<void>", eval_text("(define deep-other (thread (lambda () (set-deep 100000))))", env));
  EXPECT_EQ("escaped", eval_text("(let deep-err ((n 100000)) (if (= n 0) (car 5) (+ 1 (deep-err (- n 1)))))", env));
  EXPECT_EQ("#<void>", eval_text("(thread-wait deep-other)", env));
  EXPECT_EQ(limit, scheme_stack_limit);
}

TEST(EvalRestart, ASecondBasicEnvironmentStartsAfresh) {
  Scheme_Env *env1 = first_env();
  static Scheme_Object *port = nullptr;
  REGISTER_SO(port);
  char path[64];
  snprintf(path, sizeof(path), "eval-restart-%d.tmp", (int)_getpid());
  std::string open = std::string("(define restart-port (open-output-file \"") + path + "\" 'replace))";
  ASSERT_EQ("#<void>", eval_text(open.c_str(), env1));
  ASSERT_EQ("#<void>", eval_text("(define restart-probe 1)", env1));
  ASSERT_EQ("#<void>", eval_text("(current-output-port (open-output-string))", env1));
  port = scheme_lookup_global(scheme_intern_symbol("restart-port"), env1);
  ASSERT_TRUE(port && SCHEME_OUTPORTP(port));
  Scheme_Thread *old_main = scheme_main_thread;

  Scheme_Env *env2 = scheme_basic_env();
  ASSERT_NE(env1, env2);
  EXPECT_NE(old_main, scheme_main_thread);
  EXPECT_EQ(scheme_main_thread, scheme_current_thread);
  EXPECT_EQ((Scheme_Object *)env2, scheme_get_param(scheme_current_thread->config, MZCONFIG_ENV));

  /* the previous generation's port is closed, the standard ports are not */
  EXPECT_TRUE(SCHEME_OUTPORT(port)->closed);
  EXPECT_FALSE(SCHEME_OUTPORT(scheme_orig_stdout_port)->closed);
  Scheme_Config *c = scheme_current_thread->config;
  EXPECT_EQ(scheme_orig_stdin_port, scheme_get_param(c, MZCONFIG_INPUT_PORT));
  EXPECT_EQ(scheme_orig_stdout_port, scheme_get_param(c, MZCONFIG_OUTPUT_PORT));
  EXPECT_EQ(scheme_orig_stderr_port, scheme_get_param(c, MZCONFIG_ERROR_PORT));
  for (int slot : {MZCONFIG_LOAD_HANDLER, MZCONFIG_PORT_PRINT_HANDLER, MZCONFIG_ERROR_DISPLAY_HANDLER,
                   MZCONFIG_ERROR_ESCAPE_HANDLER, MZCONFIG_EXIT_HANDLER, MZCONFIG_EXN_HANDLER,
                   MZCONFIG_INIT_EXN_HANDLER, MZCONFIG_ERROR_PRINT_VALUE_HANDLER})
    EXPECT_TRUE(scheme_get_param(c, slot) != nullptr) << "slot " << slot;

  /* built-ins are there, the old definitions are not */
  EXPECT_EQ("#f", eval_text("(defined? 'restart-probe)", env2));
  EXPECT_EQ("(1 2)", eval_text("(list (car '(1)) (#%car '(2)))", env2));
  EXPECT_EQ("\"car: expects argument of type <pair>; given 5\"", error_of("(car 5)", env2));
  eval_text("(define (restart-deep n) (if (= n 0) 0 (+ 1 (restart-deep (- n 1)))))", env2);
  EXPECT_EQ("100000", eval_text("(restart-deep 100000)", env2));
  remove(path);
}

}  // namespace
