/* The application object and the process's way in: the interpreter's
   start-up function, the hooks, the main eventspace and the front end. */
#include "runtime/tolvin_app.h"

#include "scheme.h"

#include "runtime/command_line.h"
#include "runtime/console.h"
#include "runtime/crash_report.h"
#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/gdi_registry.h"
#include "runtime/runtime_state.h"
#include "runtime/startup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/frame.h"

namespace {

void ignore_warning(const char *, GC_word) {}

/* The hidden frame with no parent that stands for the application; made
   while the start-up override holds, so it belongs to the main eventspace. */
void make_root_frame() {
  if (runtime_state().root_frame) return;
  runtime_state().root_frame = new nyFrame(nullptr, "Tolvin", -1, -1, -1, -1, 0, "frame");
  nyTheApp->SetTopWindow(runtime_state().root_frame);
}

int enter_main_loop(StartupRecord *record) {
  runtime_state().startup_record = record;
  runtime_state().main_loop_running = 1;
  return nyTheApp->RunMainLoop();
}

/* WinMain has made the application object. */
int runtime_startup(int argc, char **argv) {
  init_eventspace_module();
  nyApplicationEntry(argc, argv);
  delete_all_gdi_objects();
  return 0;
}

}  // namespace

TolvinApp::TolvinApp() {
  if (!app_name || !*app_name) SetAppName("tolvin");
}

int TolvinApp::Initialize() {
  runtime_state().app_started = 0;
  GC_set_warning_handler(ignore_warning);
  GC_out_of_memory_hook = oom_exit;
  install_output_hooks();
  runtime_state().startup_override = runtime_state().main_eventspace;
  make_root_frame();

  /* help (0) or a command-line error (1): the message is out, nothing more
     to do (without a console window there is nothing left to show) */
  int status = parse_command_line(argc, argv, make_gui_environment, enter_main_loop);
  gui_exit(status);
  if (runtime_state().console_exit_mode) {
    /* the console shows the message until the user closes it */
    if (!runtime_state().runtime_set_up) make_gui_environment();
    runtime_state().app_started = 1;
    runtime_state().main_loop_running = 1;
    nyTheApp->RunMainLoop();
  }
  return status;
}

void runtime::create_app_object() {
  runtime_state();  // registers the application object's pointer
  if (!nyTheApp) new TolvinApp;
}

int runtime::gui_runtime_main(int argc, char **argv) {
  install_crash_report();
  GC_registered_statics_only = 1;
  scheme_main_function_hook = runtime_startup;
  return scheme_image_main(argc, argv);
}
