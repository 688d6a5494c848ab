/* The runtime's questions to the toolkit about its windows. */
#include "runtime/toolkit_bridge.h"

#include "runtime/eventspace.h"
#include "toolkit/draw/child_list.h"

int check_pending_leave(void) { return 0; }

Eventspace *stored_eventspace(nyWindowBase *) { return nullptr; }

Eventspace *eventspace_of_native_window(HWND) { return nullptr; }

int has_shown_top_level_window(Eventspace *es) {
  int position = 0;
  while (nyChildNode *node = es->top_level_windows->Next(&position))
    if (node->IsShown() && node->Data()) return 1;
  return 0;
}
