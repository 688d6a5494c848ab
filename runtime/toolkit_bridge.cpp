/* The runtime's questions to the toolkit about its windows. */
#include "runtime/toolkit_bridge.h"

#include "runtime/eventspace.h"

int check_pending_leave(void) { return 0; }

void send_leave_event(LeaveEvent *) {}

bool filter_message(MSG *) { return false; }

Eventspace *eventspace_of_native_window(HWND) { return nullptr; }

int has_shown_top_level_window(Eventspace *) { return 0; }
