/* A primitive method called through send, 10^6 times in a Scheme loop,
   against a Scheme closure of the same arity called as often in the same
   loop: point%'s get-x (no argument) and set-x (one real), field
   accessors, and color%'s red and set (a native call each). Prints the
   median of 7 rounds of each and their ratio. */
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "bench/editor/bench_clock.h"
#include "bindings/class_making.h"
#include "bindings/classes.h"
#include "scheme.h"

namespace {

const int rounds = 7;
const char *const calls = "1000000";

const char *const loops =
    "(define p (make-object point% 1 2))"
    "(define cell 0.0)"
    "(define (get) cell)"
    "(define (put v) (set! cell v))"
    "(define (send-get n) (let loop ((i 0)) (if (< i n) (begin (send p get-x) (loop (+ i 1))))))"
    "(define (closure-get n) (let loop ((i 0)) (if (< i n) (begin (get) (loop (+ i 1))))))"
    "(define (send-set n) (let loop ((i 0)) (if (< i n) (begin (send p set-x 1.5) (loop (+ i 1))))))"
    "(define c (make-object color% 1 2 3))"
    "(define (get3) cell)"
    "(define (put3 r g b) (set! cell r))"
    "(define (send-red n) (let loop ((i 0)) (if (< i n) (begin (send c red) (loop (+ i 1))))))"
    "(define (send-rgb n) (let loop ((i 0)) (if (< i n) (begin (send c set 1 2 3) (loop (+ i 1))))))"
    "(define (closure-rgb n) (let loop ((i 0)) (if (< i n) (begin (put3 1 2 3) (loop (+ i 1))))))"
    "(define (closure-set n) (let loop ((i 0)) (if (< i n) (begin (put 1.5) (loop (+ i 1))))))";

Scheme_Env *make_env() {
  GC_registered_statics_only = 1;
  Scheme_Env *env = scheme_basic_env();
  GC_add_root(env);
  InstallTable *table = make_install_table();
  bind_init(env);
  bind_object_setup(table);
  bind_point_setup(table);
  bind_color_setup(table);
  for (int i = 0; i < table->count; i++) scheme_add_global(table->names[i], table->values[i], env);
  scheme_eval_string_all(loops, env, 1);
  return env;
}

double run_ms(Scheme_Env *env, const char *loop) {
  char text[64];
  snprintf(text, sizeof text, "(%s %s)", loop, calls);
  double start = now_us();
  scheme_eval_string(text, env);
  return (now_us() - start) / 1000;
}

/* Rounds of the two loops alternate, so that a change of the machine's
   load meets both. */
void compare(Scheme_Env *env, const char *label, const char *sent_loop, const char *closure_loop) {
  double sent[rounds], closure[rounds];
  for (int r = 0; r < rounds; r++) {
    sent[r] = run_ms(env, sent_loop);
    closure[r] = run_ms(env, closure_loop);
  }
  std::sort(sent, sent + rounds);
  std::sort(closure, closure + rounds);
  double s = sent[rounds / 2], c = closure[rounds / 2];
  std::printf("%-16s send %8.1f ms   closure %8.1f ms   ratio %.2f\n", label, s, c, s / c);
}

}  // namespace

int main() {
  Scheme_Env *env = make_env();
  std::printf("%s calls each, median of %d rounds\n", calls, rounds);
  const char *pairs[][3] = {{"get-x (arity 0)", "send-get", "closure-get"},
                            {"set-x (arity 1)", "send-set", "closure-set"},
                            {"red (arity 0)", "send-red", "closure-get"},
                            {"set (arity 3)", "send-rgb", "closure-rgb"}};
  for (auto &pair : pairs) compare(env, pair[0], pair[1], pair[2]);
  return 0;
}
