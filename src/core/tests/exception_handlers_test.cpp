// The display-and-escape protocol as native code sees it: errors inside
// the error display and escape handlers, the default escape handler, and
// exit with its status rule (through the exit hook and as a real process).
#include <windows.h>

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "scheme.h"

namespace {

// Assigned in SetUpTestSuite and read by eval_guarded, so nothing can be evaluated before the
// suite set-up has run.
Scheme_Env *env;
Scheme_Object *initial_handlers[3];
// Runs parallel to initial_handlers: entry i there holds the starting value of slot i here.
const int handler_slots[3] = {MZCONFIG_ERROR_DISPLAY_HANDLER, MZCONFIG_ERROR_ESCAPE_HANDLER, MZCONFIG_EXN_HANDLER};
std::string console;
void capture_console(const char *s, long len) { console.append(s, len); }

int exit_calls;
int exit_seen;
// Unlike a real exit this returns, so evaluation goes on after the hook and the test can look at
// what (exit) itself yields.
void record_exit(int status) {
  exit_calls++;
  exit_seen = status;
}

// Evaluates the text under an escape point of our own; true when it
// returned normally, false when an escape reached us.
bool eval_guarded(const char *text, Scheme_Object **result = nullptr) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  // The thread has a single current escape point, so the caller's is kept and put back on both
  // ways out; otherwise a later error would jump into a frame that has already returned.
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  // Zero on the direct call, non-zero when an escape lands here; in that case *result is left
  // untouched.
  if (scheme_setjmp(&scheme_current_thread->error_buf)) {
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
    return false;
  }
  Scheme_Object *v = scheme_eval_string(text, env);
  if (result) *result = v;
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  return true;
}

class ExnHandlers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GC_registered_statics_only = 1;
    scheme_console_output = capture_console;
    env = scheme_basic_env();
    // Read once, before a test has replaced a handler, so that SetUp can undo what the previous
    // test installed.
    for (int i = 0; i < 3; i++) initial_handlers[i] = scheme_get_param(scheme_current_thread->config, handler_slots[i]);
  }
  void SetUp() override {
    for (int i = 0; i < 3; i++) scheme_set_param(scheme_current_thread->config, handler_slots[i], initial_handlers[i]);
    console.clear();
    // Gives the handlers' (set! shown m) a variable to assign, and clears the message left by an
    // earlier test.
    ASSERT_TRUE(eval_guarded("(define-values (shown) (values #f))"));
  }
};

TEST_F(ExnHandlers, ErrorInsideTheDisplayHandlerIsReportedOnTheConsole) {
  // Raising 'first calls the display handler, whose (car 1) raises a second error; the console
  // text names only that second one, and the escape still arrives here as false.
  EXPECT_FALSE(
      eval_guarded("(begin (error-display-handler (lambda (m) (car 1)))"
                   "       (error 'first))"));
  EXPECT_EQ(console,
            "error trying to display error: exception raised: car: expects argument of type <pair>; given 1\n");
  EXPECT_EQ(scheme_current_thread->error_display_state, 0);
  EXPECT_EQ(scheme_current_thread->exception_handler_state, 0);
  // Errors are shown normally again afterwards.
  console.clear();
  // This handler stores the message instead of printing it, which is why the console must stay
  // empty below.
  EXPECT_FALSE(eval_guarded("(begin (error-display-handler (lambda (m) (set! shown m))) (error 'second))"));
  Scheme_Object *v;
  ASSERT_TRUE(eval_guarded("shown", &v));
  ASSERT_TRUE(SCHEME_STRINGP(v));
  EXPECT_STREQ(SCHEME_STR_VAL(v), "error: second");
  EXPECT_EQ(console, "");
}

TEST_F(ExnHandlers, ErrorInsideTheEscapeHandlerIsReportedOnTheConsole) {
  // The display handler succeeds this time, so the only console line comes from the error raised
  // while escaping.
  EXPECT_FALSE(
      eval_guarded("(begin (error-display-handler (lambda (m) (set! shown m)))"
                   "       (error-escape-handler (lambda () (error 'in-escape)))"
                   "       (error 'first))"));
  EXPECT_EQ(console, "error trying to escape from error: exception raised: error: in-escape\n");
}

TEST_F(ExnHandlers, EscapeHandlerThatReturnsFallsBackToTheDefault) {
  // The message is stored before the escape handler runs; when that one returns 'returned, the
  // default handler makes the jump, so the result is still false.
  EXPECT_FALSE(
      eval_guarded("(begin (error-display-handler (lambda (m) (set! shown m)))"
                   "       (error-escape-handler (lambda () 'returned))"
                   "       (car 5))"));
  EXPECT_EQ(console, "error escape handler did not escape; calling the default error escape handler\n");
  Scheme_Object *v;
  ASSERT_TRUE(eval_guarded("shown", &v));
  EXPECT_STREQ(SCHEME_STR_VAL(v), "car: expects argument of type <pair>; given 5");
}

TEST_F(ExnHandlers, DefaultEscapeHandlerJumpsToTheCurrentEscapePoint) {
  Scheme_Object *h = scheme_default_error_escape_handler;
  ASSERT_NE(h, nullptr);
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &scheme_current_thread->error_buf);
  // Stays 0 if the handler merely returns, which tells a jump from a normal return.
  volatile int arrived = 0;
  if (scheme_setjmp(&scheme_current_thread->error_buf) == 0)
    scheme_apply(h, 0, NULL);
  else
    arrived = 1;
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  EXPECT_EQ(arrived, 1);
}

TEST_F(ExnHandlers, ExitStatusRuleOfTheDefaultHandler) {
  void (*old)(int) = scheme_exit;
  scheme_exit = record_exit;
  // Integers from 1 to 255 pass through and everything else here gives 0: 300 becomes 0, not its
  // low byte 44.
  struct {
    const char *expr;
    int status;
  } cases[] = {{"(exit 300)", 0}, {"(exit 255)", 255}, {"(exit 1)", 1},  {"(exit #t)", 0},
               {"(exit)", 0},     {"(exit 0)", 0},     {"(exit -4)", 0}, {"(exit 100000000000000)", 0}};
  for (auto &c : cases) {
    exit_calls = 0;
    Scheme_Object *v = nullptr;
    ASSERT_TRUE(eval_guarded(c.expr, &v)) << c.expr;
    EXPECT_EQ(exit_calls, 1) << c.expr;
    EXPECT_EQ(exit_seen, c.status) << c.expr;
    EXPECT_EQ(scheme_exit_status, c.status) << c.expr;
    EXPECT_EQ(v, scheme_void) << c.expr;  // the hook returned, so exit returns
  }
  // Without an exit handler any fixnum goes to the hook as it is.
  Scheme_Config *config = scheme_current_thread->config;
  Scheme_Object *handler = scheme_get_param(config, MZCONFIG_EXIT_HANDLER);
  scheme_set_param(config, MZCONFIG_EXIT_HANDLER, NULL);
  exit_calls = 0;
  ASSERT_TRUE(eval_guarded("(exit 300)"));
  EXPECT_EQ(exit_seen, 300);
  // A symbol still becomes 0 with no handler set. The counter is not reset between the two calls,
  // hence the 2 below.
  ASSERT_TRUE(eval_guarded("(exit 'x)"));
  EXPECT_EQ(exit_seen, 0);
  EXPECT_EQ(exit_calls, 2);
  scheme_set_param(config, MZCONFIG_EXIT_HANDLER, handler);
  scheme_exit = old;
}

// Runs lumex.exe (beside this test) on an expression; its status and output.
int run_lumex(const char *expr, std::string *out) {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, sizeof(path));
  char *slash = strrchr(path, '\\');
  if (!slash) return -1;
  strcpy(slash + 1, "lumex.exe");
  // The expression sits between double quotes on the command line, so it must not contain one
  // itself; the callers use symbols rather than strings.
  std::string cmd = std::string("\"") + path + "\" -e \"" + expr + "\"";

  SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
  HANDLE rd, wr;
  if (!CreatePipe(&rd, &wr, &sa, 0)) return -1;
  // Both pipe ends were created inheritable; the child should get only the write end.
  SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = wr;
  // Errors share the pipe with normal output, so an unexpected message would show up in the
  // compared text.
  si.hStdError = wr;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi;
  std::string c = cmd;
  if (!CreateProcessA(NULL, &c[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
    CloseHandle(rd);
    CloseHandle(wr);
    return -1;
  }
  // The parent's copy has to go before reading starts: ReadFile reports the end only once every
  // write handle is closed, and the loop would otherwise block forever.
  CloseHandle(wr);
  char buf[512];
  DWORD n;
  while (ReadFile(rd, buf, sizeof(buf), &n, NULL) && n) out->append(buf, n);
  CloseHandle(rd);
  // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never end.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(pi.hProcess, &status);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return (int)status;
}

TEST_F(ExnHandlers, ExitEndsTheProcessWithTheStatusAndFlushesOutput) {
  struct {
    const char *expr;
    int status;
  } cases[] = {{"(exit 7)", 7}, {"(exit 255)", 255}, {"(exit 300)", 0}, {"(exit)", 0}, {"(exit #t)", 0}};
  for (auto &c : cases) {
    std::string out;
    EXPECT_EQ(run_lumex(c.expr, &out), c.status) << c.expr;
  }
  std::string out;
  // No newline or explicit flush follows the display, so the text arrives only if exit writes out
  // buffered output before ending the process.
  EXPECT_EQ(run_lumex("(begin (display 'written) (exit 3))", &out), 3);
  EXPECT_EQ(out, "written");
}

}  // namespace
