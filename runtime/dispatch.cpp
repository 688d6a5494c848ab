/* The main-loop step, event delivery, yield and waiting. */
#include "runtime/dispatch.h"

#include "runtime/callback_queue.h"
#include "runtime/escape_guard.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"
#include "runtime/tolvin_timer.h"
#include "runtime/toolkit_bridge.h"


void init_dispatch(void) {
  runtime_state().default_handler_prim =
      scheme_make_primitive_with_arity(default_event_dispatch_handler, "default-event-dispatch-handler", 1, 1);
}

namespace {

/* A yield's predicate may turn true in another OS thread (a common
   dialog's helper), which wakes no wait: while one is waited for, it is
   looked at again this often. */
const float PREDICATE_POLL_SECONDS = 0.02f;

void made_progress() { scheme_current_thread->ran_some = 1; }

/* Dispatches a window message under an escape point of its own. */
void dispatch_guarded(MSG *msg) {
  run_guarded([](void *m) { dispatch_native_message((MSG *)m); }, msg);
}

bool testing(Delivery_Mode mode) { return mode == DELIVER_TEST || mode == DELIVER_TEST_UNPEEKED; }

/* While another thread computes on, the main thread looks for window
   messages after a pause: messages of a busy eventspace may wait in the
   queue for as long as it computes, and searching the windows at each of
   its quanta would take most of its time. The pause is at least
   SEARCH_PAUSE_MS and four times what the last search took, so that
   searches take at most a fifth of the time. */
const unsigned long SEARCH_PAUSE_MS = 20, MAX_SEARCH_PAUSE_MS = 500;
unsigned long last_search_ms, search_pause_ms = SEARCH_PAUSE_MS;

/* Checked in another thread's switch, where no queue is peeked: a message
   may wait for the main thread. When that thread runs on if the main
   thread is not ready, the answer waits for the pause; for one that
   sleeps or blocks it comes at once, so that no sleep misses a message
   (the sleep wakes on new input only). */
bool unpeeked_message_may_wait() {
  if (!window_message_may_wait(false)) return false;
  return !scheme_choosing_to_run_on() || scheme_get_milliseconds() - last_search_ms >= search_pause_ms;
}

/* A block check runs in the thread that waits, or in the scheduler while it
   picks the thread to switch to, on the stack of the thread switching away:
   there it must not peek (window_message_may_wait). */
bool checked_by(Scheme_Thread *waiter) { return scheme_current_thread == waiter; }

int started_check(Scheme_Object *) { return runtime_state().app_started; }
/* The blocker is the waiting thread. */
int ready_check(Scheme_Object *waiter) {
  return deliver_ready_event(checked_by((Scheme_Thread *)waiter) ? DELIVER_TEST : DELIVER_TEST_UNPEEKED);
}
/* Waits for events: window input may end them, so the scheduler never
   takes them for waits that nothing outside can end. */
void wake_on_input(Scheme_Object *, void *fds) { scheme_fd_set_add_wake_mask(scheme_get_fd_set(fds, 0), QS_ALLINPUT); }

bool offer_queued_callback(Delivery_Mode mode, int queue) {
  Eventspace *es = find_queued_callback(queue, is_eventspace_ready, nullptr, true);
  if (!es) return false;
  if (testing(mode)) return true;
  if (mode == DELIVER_TAKE_PROGRESS) made_progress();
  if (es == runtime_state().main_eventspace) {
    find_queued_callback(queue, same_eventspace, es, false);
  } else {
    es->chosen_queue = (short)(queue + 1);
    hand_over_event(es);
  }
  return true;
}

void start_first_user_eventspace() {
  Scheme_Config *config = scheme_current_config();
  Scheme_Object *previous = scheme_get_param(config, MZCONFIG_MANAGER);
  runtime_state().user_custodian = scheme_make_custodian((Scheme_Custodian *)previous);
  scheme_set_param(config, MZCONFIG_MANAGER, (Scheme_Object *)runtime_state().user_custodian);
  Eventspace *es = make_eventspace(nullptr);
  start_handler_thread(es, runtime_state().user_custodian);
  scheme_set_param(config, MZCONFIG_MANAGER, previous);
  scheme_block_until(started_check, nullptr, nullptr, 0);
}

}  // namespace

void runtime::main_loop_step(void) {
  if (!runtime_state().app_started) start_first_user_eventspace();
  if (deliver_ready_event(DELIVER_TAKE)) return;
  do {
    scheme_block_until(ready_check, wake_on_input, (Scheme_Object *)scheme_current_thread, 0);
  } while (!deliver_ready_event(DELIVER_TAKE_PROGRESS) && runtime_state().main_loop_running);
}

int deliver_ready_event(Delivery_Mode mode) {
  if (offer_queued_callback(mode, HIGH_QUEUE)) return 1;

  if (TolvinTimer *t = find_due_timer(nullptr)) {
    if (testing(mode)) return 1;
    if (mode == DELIVER_TAKE_PROGRESS) made_progress();
    unlink_timer(t);
    Eventspace *es = t->GetEventspace();
    if (es == runtime_state().main_eventspace) {
      fire_timer(t);
    } else {
      es->chosen_timer = t;
      hand_over_event(es);
    }
    return 1;
  }

  if (offer_queued_callback(mode, MIDDLE_QUEUE)) return 1;

  if (mode == DELIVER_TEST_UNPEEKED) return unpeeked_message_may_wait() || offer_queued_callback(mode, LOW_QUEUE);
  MSG msg;
  Eventspace *es = nullptr;
  unsigned long started = scheme_get_milliseconds();
  bool found = peek_window_message(mode == DELIVER_TEST, false, &msg, &es);
  last_search_ms = scheme_get_milliseconds();
  unsigned long pause = SEARCH_PAUSE_MS + 4 * (last_search_ms - started);
  search_pause_ms = pause < MAX_SEARCH_PAUSE_MS ? pause : MAX_SEARCH_PAUSE_MS;
  if (found) {
    if (mode == DELIVER_TEST) return 1;
    if (mode == DELIVER_TAKE_PROGRESS) made_progress();
    if (es) {
      es->chosen_message = msg;
      hand_over_event(es);
    } else {
      dispatch_native_message(&msg);
    }
    return 1;
  }

  return offer_queued_callback(mode, LOW_QUEUE);
}

void run_chosen_event(Eventspace *es) {
  es->dispatch_pending = 1;
  Scheme_Object *h = scheme_get_param(scheme_current_config(), runtime_state().event_dispatch_handler_slot);
  if (h && h != runtime_state().default_handler_prim) {
    struct Job {
      Scheme_Object *h;
      Eventspace *es;
    } job = {h, es};
    run_guarded(
        [](void *d) {
          Job *j = (Job *)d;
          Scheme_Object *a = (Scheme_Object *)j->es;
          scheme_apply_multi(j->h, 1, &a);
        },
        &job);
  }
  if (es->dispatch_pending) dispatch_chosen_event(es);
}

void dispatch_chosen_event(Eventspace *es) {
  es->dispatch_pending = 0;
  if (es->chosen_queue) {
    int queue = es->chosen_queue - 1;
    es->chosen_queue = 0;
    find_queued_callback(queue, same_eventspace, es, false);
  } else if (es->chosen_timer) {
    TolvinTimer *t = es->chosen_timer;
    es->chosen_timer = nullptr;
    fire_timer(t);
  } else {
    MSG msg = es->chosen_message;
    dispatch_guarded(&msg);
  }
}

Scheme_Object *default_event_dispatch_handler(int argc, Scheme_Object **argv) {
  if (EVENTSPACEP(argv[0]) && ((Eventspace *)argv[0])->dispatch_pending) {
    dispatch_chosen_event((Eventspace *)argv[0]);
    return scheme_void;
  }
  scheme_raise_wrong_type("default-event-dispatch-handler", "eventspace (with ready event)", 0, argc, argv);
}

namespace {

/* Whether an address lies in the OS thread's stack, into which each Scheme
   thread's frames are copied while it runs. */
bool on_the_stack(const void *address) {
  static const char *low;
  if (!low) {
    MEMORY_BASIC_INFORMATION m;
    int here = 0;
    VirtualQuery(&here, &m, sizeof m);
    low = (const char *)m.AllocationBase;
  }
  const char *high = (const char *)((NT_TIB *)NtCurrentTeb())->StackBase;
  return (const char *)address >= low && (const char *)address < high;
}

/* A yield's predicate asked by a block check. Its data may lie in the
   waiting thread's frames, which are not in place while another thread
   runs: asked from inside another thread's switch, such a predicate is not
   called, and the wait comes due once its poll period is over, so that the
   waiting thread asks it itself. */
bool predicate_holds(Scheme_Thread *waiter, int (*predicate)(void *), void *data) {
  if (checked_by(waiter) || !on_the_stack(data)) return predicate(data);
  return waiter && (long)(scheme_get_milliseconds() - (unsigned long)waiter->block_start_sleep) >=
                       (long)(waiter->sleep_time * 1000);
}

int handler_wait_done(Scheme_Object *data) {
  Eventspace *es = (Eventspace *)data;
  return !es->waiting || (es->wait_predicate && predicate_holds(es->handler, es->wait_predicate, es->wait_data));
}

int main_wait_done(Scheme_Object *data) {
  Eventspace *es = (Eventspace *)data;
  return predicate_holds(es->handler, es->wait_predicate, es->wait_data) || has_own_event(es, checked_by(es->handler));
}

/* The queue whose first callback of the eventspace runs, or -1. */
int own_callback_queue(Eventspace *es, int queue) {
  return find_queued_callback(queue, same_eventspace, es, true) ? queue : -1;
}

}  // namespace

void handle_one_event(Eventspace *es, int (*predicate)(void *), void *data) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Config *saved = p->config;
  p->config = es->parameterization;
  MSG msg;
  TolvinTimer *t;
  Eventspace *owner = nullptr;
  if (own_callback_queue(es, HIGH_QUEUE) >= 0) {
    es->chosen_queue = HIGH_QUEUE + 1;
  } else if ((t = find_due_timer(es))) {
    unlink_timer(t);
    es->chosen_timer = t;
  } else if (own_callback_queue(es, MIDDLE_QUEUE) >= 0) {
    es->chosen_queue = MIDDLE_QUEUE + 1;
  } else if (peek_window_message(false, true, &msg, &owner)) {
    if (!owner) {
      /* of no eventspace (the main eventspace's search only): run at once,
         as the main loop runs it */
      scheme_current_thread->config = saved;
      dispatch_guarded(&msg);
      return;
    }
    es->chosen_message = msg;
  } else if (own_callback_queue(es, LOW_QUEUE) >= 0) {
    es->chosen_queue = LOW_QUEUE + 1;
  } else {
    if (es == runtime_state().main_eventspace) {
      /* the main thread is never handed events: it waits for one of its
         own or for the predicate, and the caller looks again */
      if (predicate) {
        es->wait_predicate = predicate;
        es->wait_data = data;
        scheme_block_until(main_wait_done, nullptr, (Scheme_Object *)es, PREDICATE_POLL_SECONDS);
        es->wait_predicate = nullptr;
        es->wait_data = nullptr;
      }
      scheme_current_thread->config = saved;
      return;
    }
    es->ready = 1;
    es->waiting = 1;
    es->wait_predicate = predicate;
    es->wait_data = data;
    scheme_block_until(handler_wait_done, wake_on_input, (Scheme_Object *)es, predicate ? PREDICATE_POLL_SECONDS : 0);
    made_progress();
    scheme_current_thread->config = es->parameterization;
    es->wait_predicate = nullptr;
    es->wait_data = nullptr;
    if (es->waiting) {
      es->ready = 0;
      es->waiting = 0;
      scheme_current_thread->config = saved;
      return;
    }
  }
  scheme_current_thread->config = saved;
  run_chosen_event(es);
}

int has_own_event(Eventspace *es, bool peek) {
  if (find_due_timer(es)) return 1;
  MSG msg;
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Config *saved = p->config;
  p->config = es->parameterization;
  int message = peek ? peek_window_message(true, true, &msg, nullptr) : window_message_may_wait(true);
  p->config = saved;
  return message || has_queued_callback(es);
}

namespace {

/* The current eventspace when the current thread is its handler and it is
   not in the middle of dispatching; else null. */
Eventspace *own_handled_eventspace() {
  Eventspace *es = get_current_eventspace();
  if (es && !es->dispatch_pending && es->handler == scheme_current_thread) return es;
  return nullptr;
}

/* A wait of a thread that does not handle its eventspace; in collected
   memory, since the scheduler reads it while the thread is switched out. */
struct Predicate {
  int (*f)(void *);
  void *data;
  Scheme_Thread *waiter;
};

int predicate_check(Scheme_Object *o) {
  Predicate *pr = (Predicate *)o;
  return predicate_holds(pr->waiter, pr->f, pr->data);
}

}  // namespace

void runtime::dispatch_one_event(void) {
  if (Eventspace *es = own_handled_eventspace()) handle_one_event(es, nullptr, nullptr);
}

int runtime::is_event_pending(void) {
  Eventspace *es = own_handled_eventspace();
  return es && has_own_event(es);
}

void runtime::yield_until(int (*predicate)(void *), void *data) {
  if (Eventspace *es = own_handled_eventspace()) {
    while (!predicate(data)) handle_one_event(es, predicate, data);
    return;
  }
  Predicate *pr = (Predicate *)GC_alloc(sizeof(Predicate));
  pr->f = predicate;
  pr->data = data;
  pr->waiter = scheme_current_thread;
  while (!predicate(data)) {
    scheme_block_until(predicate_check, nullptr, (Scheme_Object *)pr, PREDICATE_POLL_SECONDS);
    made_progress();
  }
}

int is_eventspace_idle(void *data) {
  Eventspace *es = (Eventspace *)data;
  return !has_queued_callback(es) && !eventspace_has_timer(es) && !has_shown_top_level_window(es);
}

void wait_until_idle(void) {
  Eventspace *es = get_current_eventspace();
  if (es && es->handler == scheme_current_thread) yield_until(is_eventspace_idle, es);
}

int yield_events(void) {
  while (is_event_pending()) dispatch_one_event();
  return 1;
}
