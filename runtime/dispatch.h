/* Which event runs next and in which thread. Each main-loop step finds one
   ready event anywhere in the program, in this order: high-priority
   callbacks, the first due timer of a ready eventspace, middle-priority
   callbacks, window messages of ready eventspaces, low-priority callbacks.
   Callbacks and timers of the main eventspace and messages of windows of no
   eventspace run at once in the main thread; everything else is handed to
   the handler thread of its eventspace, which then takes its own events in
   the same order before it goes idle. Messages of no eventspace (thread
   timers among them) also count as the main eventspace's own, so that the
   main thread yielding as its handler still serves them. */
#ifndef RUNTIME_DISPATCH_H
#define RUNTIME_DISPATCH_H

#include <windows.h>

#include "scheme.h"

struct Eventspace;

enum Delivery_Mode {
  DELIVER_TEST,         /* say whether an event is ready, take nothing */
  DELIVER_TEST_UNPEEKED, /* the same, for a check run inside another thread's
                            switch: window messages by window_message_may_wait */
  DELIVER_TAKE,         /* take and deliver one event */
  DELIVER_TAKE_PROGRESS /* the same, and mark the thread as having made progress */
};

/* The runtime's entries of the toolkit's services (toolkit/runtime_services.h). */
namespace runtime {
void main_loop_step(void);
void dispatch_one_event(void);
int is_event_pending(void);
void yield_until(int (*predicate)(void *), void *data);
/* window_messages.cpp */
void dispatch_native_message(MSG *msg);
}  // namespace runtime

/* Once per process, from make_gui_environment. */
void init_dispatch(void);
int deliver_ready_event(Delivery_Mode mode);
void run_chosen_event(Eventspace *es);
void dispatch_chosen_event(Eventspace *es);
void handle_one_event(Eventspace *es, int (*predicate)(void *), void *data);
int has_own_event(Eventspace *es, bool peek = true);
void wait_until_idle(void);
int is_eventspace_idle(void *es);
int yield_events(void);
Scheme_Object *default_event_dispatch_handler(int argc, Scheme_Object **argv);

/* Window messages (window_messages.cpp). */
int peek_window_message(bool test_only, bool current_only, MSG *msg, Eventspace **found);
/* Whether peek_window_message might find a message, answered without
   peeking, for the checks that the scheduler runs on behalf of a waiting
   thread from inside another thread's switch: a peek there would run the
   window procedures of messages sent from other OS threads, and the Scheme
   handlers they call, nested in that switch, on that thread. Pending leave
   events, or anything in the thread's queue (a sent message above all),
   answer yes; the waiting thread then looks again itself, and its own peek
   delivers what was sent. */
int window_message_may_wait(bool current_only);

void start_handler_thread(Eventspace *es, Scheme_Custodian *custodian);

#endif
