/* The environment set-up, the start-up thread and the exit path. */
#include "runtime/startup.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/media_buffer.h"
#include "runtime/command_line.h"
#include "runtime/console.h"
#include "runtime/dispatch.h"
#include "runtime/escape_guard.h"
#include "runtime/eventspace.h"
#include "runtime/gdi_registry.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/runtime_state.h"
#include "runtime/sleep_hook.h"
#include "toolkit/runtime_services.h"


/* Blocks this large or larger may fail without ending the process. */
const size_t GUARDED_ALLOC_BYTES = 5000;

/* The editors open the interpreter's expansion of a name (drive-relative
   forms completed, doubled separators collapsed), or the name itself. */
static const char *expand_path_hook(const char *path) {
  char *expanded = scheme_expand_filename(path, -1, nullptr, nullptr);
  return expanded ? expanded : path;
}

Scheme_Env *make_gui_environment(void) {
  RuntimeState &state = runtime_state();
  state.gui_environment = scheme_basic_env();
  scheme_disallow_image_save("the graphics library is running");
  scheme_set_banner(tolvin_banner);
  nyExpandFileNameHook = expand_path_hook;
  init_dispatch();
  setup_gui_unit(state.gui_environment);
  Scheme_Config *config = scheme_current_config();
  scheme_set_param(config, state.current_eventspace_slot, (Scheme_Object *)state.main_eventspace);
  scheme_set_param(config, state.event_dispatch_handler_slot, state.default_handler_prim);
  state.runtime_set_up = 1;
  /* from here on the print setup lives in the current-ps-setup parameter */
  set_current_ps_setup(get_current_ps_setup());
  init_eventspace(state.main_eventspace, nullptr);
  state.startup_override = nullptr;
  state.main_eventspace->handler = scheme_current_thread;
  if (scheme_sleep != gui_sleep) {
    state.kept_sleep = scheme_sleep;
    scheme_sleep = gui_sleep;
  }
  return state.gui_environment;
}

namespace {

void startup_thread_killed(void *data) {
  clear_handler_state((Eventspace *)data);
  if (scheme_exit) {
    scheme_exit(runtime_state().exit_status);
    return;
  }
  delete_all_gdi_objects();
  exit(runtime_state().exit_status);
}

void load_init_file(void *data) {
  StartupRecord *record = (StartupRecord *)data;
  Scheme_Object *find = scheme_lookup_global(scheme_intern_symbol("find-graphical-system-path"), record->namespace_);
  if (!find) return;
  Scheme_Object *kind = scheme_intern_symbol("init-file");
  Scheme_Object *path = scheme_apply(find, 1, &kind);
  if (!SCHEME_STRINGP(path)) return;
  char *expanded = scheme_expand_filename(SCHEME_STR_VAL(path), SCHEME_STRLEN_VAL(path), "startup", nullptr);
  if (scheme_file_exists(expanded)) scheme_load(expanded);
}

void wait_idle(void *) { wait_until_idle(); }
void run_repl(void *repl) { ((void (*)(void))repl)(); }

}  // namespace

int run_startup_entries(StartupRecord *record, void (*repl)(void)) {
  int status = 0;
  if (!record->no_init_file) run_guarded(load_init_file, record);
  for (int i = 0; i < record->count; i++) {
    bool ok = record->kinds[i] == STARTUP_EVAL ? eval_guarded(record->texts[i], record->namespace_)
                                               : scheme_load(record->texts[i]) != nullptr;
    if (!ok) {
      status = 1;
      break;
    }
  }
  if (!record->no_repl && !record->script) {
    run_guarded(run_repl, (void *)repl);
    status = 0;
  }
  /* an escape out of the final wait ends it like a failed entry */
  if (record->final_wait && !run_guarded(wait_idle, nullptr)) status = 1;
  return status;
}

void start_repl(void) {
  Scheme_Env *env = runtime_state().gui_environment;
  Scheme_Object *graphical = scheme_lookup_global(scheme_intern_symbol("graphical-read-eval-print-loop"), env);
  /* the textual loop needs an input to read: without one it ends at once */
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!graphical && (!in || in == INVALID_HANDLE_VALUE || GetFileType(in) == FILE_TYPE_UNKNOWN)) return;
  const char *text = graphical ? "(graphical-read-eval-print-loop)" : "(read-eval-print-loop)";
  scheme_eval_string(text, env);
}

void startup_thread_body(Eventspace *es) {
  runtime_state().app_started = 1;
  Scheme_Thread *p = scheme_current_thread;
  p->on_kill = startup_thread_killed;
  p->kill_data = es;
  scheme_exit = gui_exit;
  runtime_state().exit_status = run_startup_entries(runtime_state().startup_record, start_repl);
  scheme_kill_thread(scheme_current_thread);
}

void gui_exit(int status) {
  /* with the console shown the program stays until the console is closed */
  if (runtime_state().console_exit_mode) return;
  if (console_enter_exit_mode(status)) {
    if (Scheme_Custodian *c = runtime_state().user_custodian) scheme_shutdown_custodian(c);
    return;
  }
  delete_all_gdi_objects();
  scheme_flush_orig_outputs();
  exit(status);
}

void *try_alloc_atomic(size_t size) {
  if (size < GUARDED_ALLOC_BYTES) return GC_alloc_ptrfree(size);
  /* without a hook the collector answers null and stays consistent */
  GC_hook_proc saved = GC_out_of_memory_hook;
  GC_out_of_memory_hook = nullptr;
  void *p = GC_alloc_ptrfree(size);
  GC_out_of_memory_hook = saved;
  return p;
}

/* The memory reserve lets the allocation succeed and raises the
   out-of-memory error in the program's thread; without one (spent and not
   yet made again) the process ends at once. */
void oom_exit(void) {
  if (scheme_memory_shortage()) return;
  _exit(-1);
}

namespace {

bool usable_handle(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void install_output_hooks(void) {
  if (!usable_handle(STD_OUTPUT_HANDLE)) {
    install_console();
  } else if (usable_handle(STD_ERROR_HANDLE)) {
    scheme_console_printf = error_handle_printf;
    scheme_console_output = error_handle_write;
  } else {
    install_console_messages();
  }
}

void error_handle_write(const char *s, long len) {
  DWORD written;
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (h && h != INVALID_HANDLE_VALUE) WriteFile(h, s, (DWORD)len, &written, nullptr);
}

void error_handle_printf(const char *fmt, va_list args) {
  char buf[4096];
  int n = vsnprintf(buf, sizeof buf, fmt, args);
  if (n < 0) return;
  error_handle_write(buf, n < (int)sizeof buf ? n : (int)sizeof buf - 1);
}
