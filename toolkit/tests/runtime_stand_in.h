/* What the toolkit's tests can see of the test-only stand-in for the GUI
   runtime's services: one eventspace, a plain message pump, a GDI
   registry and the captured error reports. Never linked into a shipped
   program. */
#ifndef TOOLKIT_TESTS_RUNTIME_STAND_IN_H
#define TOOLKIT_TESTS_RUNTIME_STAND_IN_H

#include <windows.h>

#include <string>

class nyWindowBase;
struct Eventspace;

struct RuntimeServices;

namespace stand_in {

/* The stand-in's table, and its installation (before the toolkit is
   initialised). */
const RuntimeServices &services();
void install();
/* The application of the tests (named "tolvin"), made once. */
void create_app_object();

/* Texts given to report_error_message, each followed by "\n". */
std::string &reported_errors();
/* GDI handles registered and not yet deleted. */
int registered_gdi_count();
bool is_gdi_registered(HGDIOBJ handle);
/* The last state set_keep_alive_timer was given (-1: never called). */
int keep_alive_state();
/* Number of entries on the eventspace's stack of modal windows. */
int modal_stack_depth();
/* Up to four more eventspaces, each with its own top-level list and
   leave queue; the current one is the first unless another is set
   (null: the first again). */
Eventspace *make_eventspace();
void set_current_eventspace(Eventspace *eventspace);
/* Delivers the eventspace's queued leave records as its handler thread
   would, in its turn; answers how many. */
int deliver_leave_events(Eventspace *eventspace);
/* Drops the eventspace's modal window, stack, busy count and leave queue,
   and undoes a shutdown. */
void reset_eventspace();
/* The current eventspace counts as shut down until the next reset. */
void shut_down_eventspace();

}  // namespace stand_in

#endif
