/* Window messages: the search of the desktop's top-level windows for a
   message of a ready eventspace, and their dispatch. */
#include <windows.h>

#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/sleep_hook.h"
#include "runtime/toolkit_bridge.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/window_procs.h"



namespace {

struct Search {
  Eventspace *target; /* only this eventspace's windows, or null for every ready one */
  bool unowned;       /* with a target: windows of no eventspace too */
  bool remove;
  MSG *msg;
  Eventspace *found;
  bool hit;
};

BOOL CALLBACK check_window_for_message(HWND window, LPARAM data) {
  Search *s = (Search *)data;
  Eventspace *es = eventspace_of_native_window(window);
  if (s->target ? es != s->target && (es || !s->unowned) : (es && !es->ready)) return TRUE;
  if (es && es->leave_events) {
    if (s->remove) {
      LeaveEvent *e = es->leave_events;
      es->leave_events = e->next;
      MSG m = {};
      m.hwnd = window;
      m.message = kLeaveMessage;
      m.lParam = (LPARAM)e;
      *s->msg = m;
    }
    s->found = es;
    s->hit = true;
    return FALSE;
  }
  if (!PeekMessageA(s->msg, window, 0, 0, s->remove ? PM_REMOVE : PM_NOREMOVE)) return TRUE;
  s->found = es;
  s->hit = true;
  return FALSE;
}

bool search_window_messages(Eventspace *target, bool unowned, MSG *msg, bool remove, Eventspace **found) {
  Search s = {target, unowned, remove, msg, nullptr, false};
  stop_keep_alive_timer();
  EnumWindows(check_window_for_message, (LPARAM)&s);
  start_keep_alive_timer();
  if (s.hit && found) *found = s.found;
  return s.hit;
}

/* A message of the thread itself: one posted with no window, or a due
   timer of the thread. A peek for messages with no window does not see
   the thread's timers, so they are looked for among the due timers of
   every window: one is taken when the first due timer has no window. */
bool peek_thread_message(MSG *msg, bool remove) {
  if (PeekMessageA(msg, (HWND)-1, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE)) return true;
  if (!PeekMessageA(msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) || msg->hwnd) return false;
  return !remove || PeekMessageA(msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
}

}  // namespace

int peek_window_message(bool test_only, bool current_only, MSG *msg, Eventspace **found) {
  MSG scratch;
  if (!msg) msg = &scratch;
  check_pending_leave();
  Eventspace *target = current_only ? get_current_eventspace() : nullptr;
  /* Messages of no eventspace (of windows of none, and of the thread itself,
     such as its timers) are the main thread's: the main loop takes them,
     and so does the main eventspace's own search, for the main thread
     yielding as its handler. */
  bool unowned = !target || target == main_eventspace;
  if (search_window_messages(target, unowned, msg, !test_only, found)) return 1;
  if (!unowned) return 0;
  if (!peek_thread_message(msg, !test_only)) return 0;
  if (found) *found = nullptr;
  return 1;
}

void runtime::dispatch_native_message(MSG *msg) {
  if (msg->message == kLeaveMessage) {
    LeaveEvent *e = (LeaveEvent *)msg->lParam;
    nySendLeaveEvent(e->window, e->x, e->y, e->flags);
    return;
  }
  if (nyTheApp && nyTheApp->FilterMessage(msg)) return;
  TranslateMessage(msg);
  last_message_time = msg->time;
  DispatchMessageA(msg);
}
