/* The toolkit's tests over the real runtime services: one GUI environment
   made at start, the main eventspace current, the main loop marked
   running. */
#include "toolkit/tests/toolkit_fixture.h"

#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/startup.h"
#include "runtime/toolkit_services.h"
#include "toolkit/windows/application.h"

namespace {

class TestApplication : public nyApplication {
public:
  TestApplication() { SetAppName("tolvin"); }
};

}  // namespace

void start_test_services()
{
  init_startup_roots();
  if (!nyTheApp) new TestApplication;
  make_gui_environment();
  app_started = 1;
  main_loop_running = 1;
}

void reset_test_services()
{
  Eventspace *es = get_current_eventspace();
  if (!es) return;
  es->modal_window = nullptr;
  es->modal_stack = nullptr;
  es->busy_count = 0;
  es->leave_events = nullptr;
}

const RuntimeServices *test_services() { return &gui_runtime_services; }
