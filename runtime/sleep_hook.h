/* The sleep hook: when no Scheme thread can run, the scheduler sleeps here
   until window input, a watched socket or handle, or the earliest timer of
   a ready eventspace needs attention. The keep-alive timer (100 ms) runs
   the scheduler from inside native modal loops; it is off during sleeps
   and window searches. Also the small services the toolkit calls: leave
   events, the break key and the GDI registry. */
#ifndef RUNTIME_SLEEP_HOOK_H
#define RUNTIME_SLEEP_HOOK_H

#include <windows.h>

#include "toolkit/runtime_services.h"

/* Replaces the interpreter's sleep, which the runtime state keeps
   (kept_sleep). */
void gui_sleep(float seconds, void *fds);
void sleep_for_input(float seconds, void *fds);

void start_keep_alive_timer(void);
void stop_keep_alive_timer(void);

int check_for_break(void);

namespace runtime {
void set_keep_alive_timer(int on);
LeaveEventRecord *queue_leave_event(Eventspace *es, nyWindowBase *window, int x, int y, int flags);
}  // namespace runtime

#endif
