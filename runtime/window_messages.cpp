/* Window messages: the search of the desktop's top-level windows for a
   message of a ready eventspace, and their dispatch.

   A peek for a top-level window's messages also finds its descendants'
   messages, but not their timers (an editor canvas's caret blinks by one):
   a timer is found only by a peek for its own window. While a timer is
   due, the search also peeks every descendant of the
   windows it looks at, for timers; a timer left queued would end every
   sleep at once. */
#include <windows.h>

#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"
#include "runtime/sleep_hook.h"
#include "runtime/toolkit_bridge.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/window_procs.h"


namespace {

struct Search {
  Eventspace *target; /* only this eventspace's windows, or null for every ready one */
  bool unowned;       /* with a target: windows of no eventspace too */
  bool peek;          /* false: leave events only, no window's queue is looked at */
  bool remove;
  bool child_timers; /* a window's timer is due: peek descendants for timers too */
  MSG *msg;
  Eventspace *found;
  bool hit;
};

/* The timer messages: WM_TIMER and the system's own (the caret's), 0x118;
   the messages between them (scrolling, menus) are not timers. */
const UINT SYSTEM_TIMER_MESSAGE = 0x118;

BOOL peek_timer(MSG *m, HWND window, UINT flags) {
  return PeekMessageA(m, window, WM_TIMER, WM_TIMER, flags) ||
         PeekMessageA(m, window, SYSTEM_TIMER_MESSAGE, SYSTEM_TIMER_MESSAGE, flags);
}

bool timer_due() {
  MSG m;
  return peek_timer(&m, nullptr, PM_NOREMOVE);
}

BOOL CALLBACK check_child_for_timer(HWND child, LPARAM data) {
  Search *s = (Search *)data;
  if (!peek_timer(s->msg, child, s->remove ? PM_REMOVE : PM_NOREMOVE)) return TRUE;
  s->hit = true;
  return FALSE;
}

bool peek_window(HWND window, Search *s) {
  if (PeekMessageA(s->msg, window, 0, 0, s->remove ? PM_REMOVE : PM_NOREMOVE)) return true;
  if (s->child_timers) EnumChildWindows(window, check_child_for_timer, (LPARAM)s);
  return s->hit;
}

BOOL CALLBACK check_window_for_message(HWND window, LPARAM data) {
  Search *s = (Search *)data;
  Eventspace *es = eventspace_of_native_window(window);
  if (s->target ? es != s->target && (es || !s->unowned) : (es && !es->ready)) return TRUE;
  if (es && es->leave_events) {
    if (s->remove) {
      LeaveEvent *e = es->leave_events;
      es->leave_events = e->next;
      runtime_state().queued_leave_events--;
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
  if (!s->peek || !peek_window(window, s)) return TRUE;
  s->found = es;
  s->hit = true;
  return FALSE;
}

bool search_window_messages(Eventspace *target, bool unowned, MSG *msg, bool remove, Eventspace **found) {
  stop_keep_alive_timer();
  Search s = {target, unowned, true, remove, timer_due(), msg, nullptr, false};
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
  /* With nothing in the thread's queue and no leave event waiting, no
     window has a message: the search of the desktop, a round trip to the
     server for each window, is left out (a yield at every step of a
     program asks this) */
  if (!runtime_state().queued_leave_events && !HIWORD(GetQueueStatus(QS_ALLINPUT))) return 0;
  Eventspace *target = current_only ? get_current_eventspace() : nullptr;
  /* Messages of no eventspace (of windows of none, and of the thread itself,
     such as its timers) are the main thread's: the main loop takes them,
     and so does the main eventspace's own search, for the main thread
     yielding as its handler. */
  bool unowned = !target || target == runtime_state().main_eventspace;
  if (search_window_messages(target, unowned, msg, !test_only, found)) return 1;
  if (!unowned) return 0;
  if (!peek_thread_message(msg, !test_only)) return 0;
  if (found) *found = nullptr;
  return 1;
}

int window_message_may_wait(bool current_only) {
  check_pending_leave();
  if (runtime_state().queued_leave_events) {
    Eventspace *target = current_only ? get_current_eventspace() : nullptr;
    bool unowned = !target || target == runtime_state().main_eventspace;
    MSG scratch;
    Search s = {target, unowned, false, false, false, &scratch, nullptr, false};
    EnumWindows(check_window_for_message, (LPARAM)&s);
    if (s.hit) return 1;
  }
  return HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0;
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
