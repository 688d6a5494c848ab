/* The application object and the process's way in: the interpreter's
   start-up function, the hooks, the main eventspace and the front end. */
#include "runtime/tolvin_app.h"

#include "scheme.h"

#include "runtime/command_line.h"
#include "runtime/console.h"
#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/gdi_registry.h"
#include "runtime/startup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/frame.h"

namespace {

void ignore_warning(const char *, GC_word) {}

/* The hidden frame with no parent that stands for the application; made
   while the start-up override holds, so it belongs to the main eventspace. */
nyFrame *root_frame;

void make_root_frame() {
  if (root_frame) return;
  GC_add_root_range(&root_frame, &root_frame + 1);
  root_frame = new nyFrame(nullptr, "Tolvin", -1, -1, -1, -1, 0, "frame");
  nyTheApp->SetTopWindow(root_frame);
}

int enter_main_loop(StartupRecord *record) {
  startup_record = record;
  main_loop_running = 1;
  return nyTheApp->RunMainLoop();
}

/* WinMain has made the application object; the roots are registered here,
   once, before anything is stored in them. */
int runtime_startup(int argc, char **argv) {
  init_startup_roots();
  nyApplicationEntry(argc, argv);
  delete_all_gdi_objects();
  return 0;
}

}  // namespace

TolvinApp::TolvinApp() {
  if (!app_name || !*app_name) SetAppName("tolvin");
}

int TolvinApp::Initialize() {
  app_started = 0;
  GC_set_warning_handler(ignore_warning);
  GC_out_of_memory_hook = oom_exit;
  install_output_hooks();
  startup_override = main_eventspace;
  make_root_frame();

  /* help (0) or a command-line error (1): the message is out, nothing more
     to do (without a console window there is nothing left to show) */
  int status = parse_command_line(argc, argv, make_gui_environment, enter_main_loop);
  gui_exit(status);
  if (console_exit_mode) {
    /* the console shows the message until the user closes it */
    if (!runtime_set_up) make_gui_environment();
    app_started = 1;
    main_loop_running = 1;
    nyTheApp->RunMainLoop();
  }
  return status;
}

void runtime::create_app_object() {
  static bool rooted;
  if (!rooted) {
    rooted = true;
    GC_add_root_range(&nyTheApp, &nyTheApp + 1);
  }
  if (!nyTheApp) new TolvinApp;
}

int runtime::gui_runtime_main(int argc, char **argv) {
  GC_registered_statics_only = 1;
  scheme_main_function_hook = runtime_startup;
  return scheme_image_main(argc, argv);
}
