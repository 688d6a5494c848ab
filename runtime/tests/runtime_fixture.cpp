/* The runtime's native test set-up. */
#include "runtime/tests/runtime_fixture.h"

#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"
#include "runtime/startup.h"
#include "runtime/tolvin_timer.h"
#include "runtime/toolkit_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/toolkit_init.h"

namespace runtime_fixture {

namespace {

/* Only registered roots count; set before the first allocation. The
   runtime's services are in place before the toolkit starts. */
int statics_only = (GC_registered_statics_only = 1);
// Variables of one file are initialised in the order they are defined, so the services go in after
// the collector's switch above and before env() can run.
const RuntimeServices *const replaced = install_runtime_services(&gui_runtime_services);

std::string last_error;

// Leaves by a jump to the thread's error_buf, which eval has set, so it never returns to the code
// that raised.
Scheme_Object *record_error(int, Scheme_Object **argv) {
  Scheme_Object *e = argv[0];
  last_error = scheme_is_exn(e) ? SCHEME_STR_VAL(SCHEME_EXN_MESSAGE(e)) : "non-exception raised";
  scheme_longjmp(&scheme_current_thread->error_buf, 1);
}

unsigned long long fake_now;
uint64_t fake_clock() { return fake_now; }

}  // namespace

Scheme_Env *env() {
  static Scheme_Env *the_env;
  // Built once for the whole process, so whatever one test defines or changes there is still
  // present in the next.
  if (!the_env) {
    (void)statics_only;
    (void)replaced;
    init_eventspace_module();
    nyInitializeToolkit(GetModuleHandleA(nullptr));
    if (!nyTheApp) new nyApplication;
    the_env = make_gui_environment();
    runtime_state().app_started = 1;
    runtime_state().main_loop_running = 1;
  }
  return the_env;
}

std::string eval(const char *text, Scheme_Env *in) {
  env();
  Scheme_Thread *p = scheme_current_thread;
  static Scheme_Object *handler;
  if (!handler) {
    // Only registered roots count, so without this a collection could free the primitive while the
    // static still points to it.
    GC_add_root(handler);
    handler = scheme_make_primitive_with_arity(record_error, "record-error", 1, 1);
  }
  Scheme_Object *old_handler = scheme_get_param(p->config, MZCONFIG_EXN_HANDLER);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, handler);
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  // Volatile because v is assigned after setjmp; null after a jump means that an error was raised.
  Scheme_Object *volatile v = nullptr;
  last_error.clear();
  if (!scheme_setjmp(&p->error_buf)) v = scheme_eval_string_all(text, in ? in : env(), 1);
  p = scheme_current_thread;
  // Reached by normal return and by the jump alike, so both put back the caller's error buffer and
  // handler.
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, old_handler);
  if (!v) return "<error: " + last_error + ">";
  if (v == SCHEME_MULTIPLE_VALUES) return "<values>";
  long len;
  char *s = scheme_write_to_string(v, &len);
  return std::string(s, len);
}

bool pump_until(bool (*done)(), DWORD ms) {
  return WaitUntilWith(
      done,
      [] {
        // Takes one event a pass, then tests done() again; only when none was ready does it let
        // other threads run and sleep a millisecond.
        if (!deliver_ready_event(DELIVER_TAKE)) {
          scheme_thread_block(0);
          Sleep(1);
        }
      },
      ms);
}

void start_busy_threads() {
  eval("(define busy-threads"
       "  (let ([spin (lambda () (let loop ([n 0]) (loop (+ n 1))))])"
       "    (list (thread spin) (thread spin) (thread spin))))");
}

void stop_busy_threads() { eval("(for-each kill-thread busy-threads)"); }

void use_fake_clock(unsigned long long now) {
  fake_now = now;
  timer_clock = fake_clock;
}

void use_real_clock() { timer_clock = system_timer_clock; }

}  // namespace runtime_fixture
