/* The sleep hook and the keep-alive timer. */
#include <winsock2.h>

#include "runtime/sleep_hook.h"

#include "scheme.h"

#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"
#include "runtime/tolvin_timer.h"
#include "runtime/toolkit_bridge.h"
#include "toolkit/windows/window_procs.h"

namespace {

/* The keep-alive period: often enough that background threads move while
   Windows runs a modal loop of its own, rare enough to cost nothing. */
const UINT KEEP_ALIVE_MS = 100;
/* A sleep that had to leave a socket out of its exception set lasts at
   most this long, so the scheduler polls that socket meanwhile. */
const float DROPPED_SOCKET_POLL_SECONDS = 0.02f;

UINT_PTR keep_alive_id;
bool keep_alive_enabled = true;

void CALLBACK keep_alive_timer_proc(HWND, UINT, UINT_PTR, DWORD) {
  nyOsCallback callback;
  Scheme_Thread *p = scheme_current_thread;
  p->suspend_break++;
  scheme_thread_block(0);
  scheme_current_thread->suspend_break--;
}

}  // namespace

void start_keep_alive_timer(void) {
  stop_keep_alive_timer();
  if (keep_alive_enabled) keep_alive_id = SetTimer(nullptr, 0, KEEP_ALIVE_MS, keep_alive_timer_proc);
}

void stop_keep_alive_timer(void) {
  if (keep_alive_id) KillTimer(nullptr, keep_alive_id);
  keep_alive_id = 0;
}

void runtime::set_keep_alive_timer(int on) {
  keep_alive_enabled = on != 0;
  if (keep_alive_enabled)
    start_keep_alive_timer();
  else
    stop_keep_alive_timer();
}

void sleep_for_input(float seconds, void *fds) {
  if (check_pending_leave()) return;
  stop_keep_alive_timer();
  if (fds) {
    /* The select thread ends when an extra socket in its exception set is
       closed. A full exception set has no room for it: this sleep leaves
       out the set's last socket and stays short instead. */
    void *ex = scheme_get_fd_set(fds, 2);
    if (scheme_fd_set_socket_count(ex) >= FD_SETSIZE) {
      fd_set *set = (fd_set *)ex; /* the wait set starts with a Winsock set */
      scheme_fd_set_remove(ex, (int)set->fd_array[set->fd_count - 1]);
      if (seconds == 0 || seconds > DROPPED_SOCKET_POLL_SECONDS) seconds = DROPPED_SOCKET_POLL_SECONDS;
    }
    /* any window input ends the wait, beside what the sleeping threads watch */
    scheme_fd_set_add_wake_mask(scheme_get_fd_set(fds, 0), QS_ALLINPUT);
    runtime_state().kept_sleep(seconds, fds);
  } else {
    DWORD ms = seconds > 0 ? (DWORD)(seconds * 1000.0f) : INFINITE;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
  }
  start_keep_alive_timer();
}

void gui_sleep(float seconds, void *fds) {
  if (!runtime_state().main_loop_running) return;
  TolvinTimer *t = first_ready_timer();
  if (!t) {
    sleep_for_input(seconds, fds);
    return;
  }
  float wait = (float)((double)(int64_t)(t->expiry - timer_clock()) * 0.001);
  if (wait <= 0)
    sleep_for_input(0.00001f, fds);
  else if (seconds == 0 || seconds > wait)
    sleep_for_input(wait, fds);
  else
    sleep_for_input(seconds, fds);
}

LeaveEventRecord *runtime::queue_leave_event(Eventspace *es, nyWindowBase *window, int x, int y, int flags) {
  LeaveEvent *e = (LeaveEvent *)GC_native_new(sizeof(LeaveEvent));
  e->window = window;
  e->x = x;
  e->y = y;
  e->flags = flags;
  LeaveEvent **tail = &es->leave_events;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  runtime_state().queued_leave_events++;
  return e;
}

int check_for_break(void) {
  HWND active = GetActiveWindow();
  if (!active || eventspace_of_native_window(active) != get_current_eventspace()) return 0;
  return (GetAsyncKeyState('C') & 0x8001) == 0x8001 && (GetAsyncKeyState(VK_SHIFT) & 0x8000) &&
         (GetAsyncKeyState(VK_CONTROL) & 0x8000);
}
