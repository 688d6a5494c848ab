/* The runtime's questions to the toolkit about its windows. */
#include "runtime/toolkit_bridge.h"

#include "runtime/eventspace.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/object.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/dialog_box.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/input.h"

// Finds the eventspace behind a toolkit or native window. A native handle is climbed to its
// outermost window, mapped to a toolkit object and passed to stored_eventspace, which answers null
// for anything but a frame or dialog box.
int check_pending_leave(void) { return nyCheckPendingLeave(); }

Eventspace *stored_eventspace(nyWindowBase *window) {
  if (!window) return nullptr;
  short type = ((nyObject *)window)->type_number;
  /* a type number that claims more than the object is stores nothing */
  if (nyIsKindOf(type, nyTYPE_FRAME)) {
    // The cast checks the real class, so a misleading type number gives null instead of a read
    // past the object.
    nyFrameBase *frame = dynamic_cast<nyFrameBase *>(window);
    return frame ? frame->eventspace : nullptr;
  }
  if (nyIsKindOf(type, nyTYPE_DIALOG_BOX)) {
    nyDialogBoxBase *dialog = dynamic_cast<nyDialogBoxBase *>(window);
    return dialog ? dialog->eventspace : nullptr;
  }
  return nullptr;
}

Eventspace *eventspace_of_native_window(HWND window) {
  for (;;) {
    while (HWND parent = GetParent(window)) window = parent;
    // GetParent gives no owner for an overlapped window, so the owner is asked for separately and
    // the climb resumes from it.
    HWND owner = GetWindow(window, GW_OWNER);
    if (!owner) break;
    window = owner;
  }
  return stored_eventspace(nyFindWindowOfHandle(window));
}

int has_shown_top_level_window(Eventspace *es) {
  int position = 0;
  while (nyChildNode *node = es->top_level_windows->Next(&position))
    if (node->IsShown() && node->Data()) return 1;
  return 0;
}
