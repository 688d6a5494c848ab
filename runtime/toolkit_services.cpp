/* The runtime's table of the toolkit's services, and the services that are
   not part of an eventspace or the main loop: window hooks, the working
   directory, the print setup, image types, error reports; the wrappers'
   destruction notice is the class bindings'. */
#include "runtime/toolkit_services.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "scheme.h"

#include "bindings/classes.h"
#include "bindings/wrapper.h"

#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/gdi_registry.h"
#include "runtime/runtime_state.h"
#include "runtime/sleep_hook.h"
#include "runtime/startup.h"
#include "runtime/tolvin_app.h"
#include "runtime/tolvin_timer.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/windows/message_box.h"

namespace {

void on_top_level_window_created(nyWindowBase *) {}
void on_top_level_window_destroyed(Eventspace *, nyWindowBase *) {}

void sync_current_directory() {
  Scheme_Object *dir = scheme_get_param(scheme_current_config(), MZCONFIG_CURRENT_DIRECTORY);
  if (dir && SCHEME_STRINGP(dir)) scheme_setcwd(SCHEME_STR_VAL(dir), 0);
}

/* The print setup the current-ps-setup parameter holds, once it holds one. */
nyPsSetup *get_current_ps_setup() {
  const RuntimeState &state = runtime_state();
  if (state.current_ps_setup_slot) {
    Scheme_Object *v = scheme_get_param(scheme_current_config(), state.current_ps_setup_slot);
    if (v && bind_ps_setup_type_check(v, nullptr, false)) return bind_ps_setup_unwrap(v, nullptr, false);
  }
  return state.default_ps_setup;
}

/* Always the static default; once the runtime is set up, also the value of
   the current-ps-setup parameter in the current thread's parameterization. */
void set_current_ps_setup(nyPsSetup *setup) {
  RuntimeState &state = runtime_state();
  if (state.runtime_set_up && state.current_ps_setup_slot && setup)
    scheme_set_param(scheme_current_config(), state.current_ps_setup_slot, bind_ps_setup_wrap(setup));
  state.default_ps_setup = setup;
}

int ask_ps_setup_from_user(nyWindowBase *) {
  /* the Scheme dialog comes with the class library; without it nothing changes */
  return 0;
}

int guess_image_type(const char *path) {
  FILE *f = path ? fopen(path, "rb") : nullptr;
  if (!f) return 128;
  unsigned char b[9] = {};
  size_t n = fread(b, 1, sizeof b, f);
  fclose(f);
  auto starts = [&](const char *text, size_t len) { return n >= len && !memcmp(b, text, len); };
  if (starts("#define", 7)) return 128;
  if (starts("/* XPM */", 9)) return 512;
  if (starts("BM", 2)) return 2;
  if (starts("GIF8", 4)) return 4096;
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0) return 16384;
  return 128;
}

/* The toolkit's message box belongs to the current eventspace; with none
   (no application object yet) the platform's own box shows the text. */
void report_error_message(const char *text) {
  if (scheme_console_printf)
    scheme_console_print("%s\n", text);
  else if (runtime::get_current_eventspace())
    nyMessageBox(text, "Error", nyMESSAGE_BOX_OK | nyMESSAGE_BOX_CENTRE, nullptr, -1, -1);
  else
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_TASKMODAL);
}

int is_current_eventspace_shut_down() {
  Eventspace *es = runtime::get_current_eventspace();
  return !es || is_eventspace_shutdown(es);
}

const RuntimeServices runtime_services = {
    bind_wrapper_native_destroyed,
    runtime::create_app_object,
    runtime::gui_runtime_main,
    runtime::main_loop_step,
    runtime::is_event_pending,
    runtime::dispatch_one_event,
    runtime::get_current_eventspace,
    runtime::in_main_eventspace,
    runtime::eventspace_of,
    runtime::get_top_level_window_list,
    runtime::get_modal_window,
    runtime::push_modal_window,
    runtime::pop_modal_window,
    runtime::yield_until,
    runtime::get_busy_count,
    runtime::set_busy_count,
    on_top_level_window_created,
    on_top_level_window_destroyed,
    runtime::queue_leave_event,
    runtime::dispatch_native_message,
    runtime::make_callback_timer,
    runtime::set_keep_alive_timer,
    sync_current_directory,
    runtime::register_gdi_object,
    runtime::delete_gdi_object,
    get_current_ps_setup,
    set_current_ps_setup,
    ask_ps_setup_from_user,
    guess_image_type,
    report_error_message,
    wait_until_idle,
    is_current_eventspace_shut_down,
};

}  // namespace

const RuntimeServices &gui_runtime_services = runtime_services;
