/* The runtime's questions to the toolkit about its windows. */
#include "runtime/toolkit_bridge.h"

#include "runtime/eventspace.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/object.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/input.h"

/* Type numbers of the type tree. */
const short FRAME_TYPE = 7;
const short DIALOG_BOX_TYPE = 2;

int check_pending_leave(void) { return nyCheckPendingLeave(); }

Eventspace *stored_eventspace(nyWindowBase *window) {
  if (!window) return nullptr;
  for (WindowListLink *link = window_list_chain; link; link = link->next) {
    int position = 0;
    while (nyChildNode *node = link->windows->Next(&position))
      if (node->Data() == window) return *link->eventspace_cell;
  }
  return nullptr;
}

Eventspace *eventspace_of_native_window(HWND window) {
  for (;;) {
    while (HWND parent = GetParent(window)) window = parent;
    HWND owner = GetWindow(window, GW_OWNER);
    if (!owner) break;
    window = owner;
  }
  nyWindowBase *w = nyFindWindowOfHandle(window);
  if (!w) return nullptr;
  short type = ((nyObject *)w)->type_number;
  if (nyIsKindOf(type, FRAME_TYPE) || nyIsKindOf(type, DIALOG_BOX_TYPE)) return stored_eventspace(w);
  return nullptr;
}

int has_shown_top_level_window(Eventspace *es) {
  int position = 0;
  while (nyChildNode *node = es->top_level_windows->Next(&position))
    if (node->IsShown() && node->Data()) return 1;
  return 0;
}
