/* Callback queues and queue-callback. */
#include "runtime/callback_queue.h"

#include "runtime/escape_guard.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"


// Keeps queued thunks in doubly linked lists, one per priority, and hands them out oldest first.
// Entries are appended at the tail, while find_queued_callback scans from the head for the first
// one its test accepts. The lists live in the shared runtime state, and both ways of taking an
// entry out go through unlink.
void init_callback_queues(void) { runtime_state().middle_queue_key = scheme_make_pair(scheme_false, scheme_false); }

namespace {

void unlink(CallbackQueue &q, QueuedCallback *c) {
  if (c->prev)
    c->prev->next = c->next;
  else
    q.first = c->next;
  if (c->next)
    c->next->prev = c->prev;
  else
    q.last = c->prev;
  c->prev = c->next = nullptr;
}

}  // namespace

void queue_callback_thunk(Eventspace *es, Scheme_Object *thunk, int queue) {
  QueuedCallback *c = (QueuedCallback *)GC_alloc(sizeof(QueuedCallback));
  c->eventspace = es;
  c->thunk = thunk;
  CallbackQueue &q = runtime_state().callback_queues[queue];
  c->prev = q.last;
  if (q.last)
    q.last->next = c;
  else
    q.first = c;
  q.last = c;
}

Scheme_Object *queue_callback(int argc, Scheme_Object **argv) {
  scheme_check_procedure_arity("queue-callback", 0, 0, argc, argv);
  Eventspace *es = require_current_eventspace("queue-callback");
  int queue = HIGH_QUEUE;
  if (argc > 1) {
    // The key is a pair compared by address, so an equal-looking pair does not select the middle
    // queue; any other value except #f leaves the high queue chosen.
    if (argv[1] == runtime_state().middle_queue_key)
      queue = MIDDLE_QUEUE;
    else if (SCHEME_FALSEP(argv[1]))
      queue = LOW_QUEUE;
  }
  queue_callback_thunk(es, argv[0], queue);
  return scheme_void;
}

int is_eventspace_ready(void *, Eventspace *es) { return es && es->ready; }
int same_eventspace(void *data, Eventspace *es) { return es == (Eventspace *)data; }

Eventspace *find_queued_callback(int queue, Eventspace_Test test, void *data, bool test_only) {
  CallbackQueue &q = runtime_state().callback_queues[queue];
  for (QueuedCallback *c = q.first; c; c = c->next) {
    if (!test(data, c->eventspace)) continue;
    Eventspace *es = c->eventspace;
    if (test_only) return es;
    // Unlinked before it runs, so a thunk that dispatches callbacks again cannot meet its own
    // entry.
    unlink(q, c);
    apply_guarded(c->thunk);
    return es;
  }
  return nullptr;
}

int has_queued_callback(Eventspace *es) {
  for (int i = 0; i < QUEUE_COUNT; i++)
    if (find_queued_callback(i, same_eventspace, es, true)) return 1;
  return 0;
}

void remove_eventspace_callbacks(Eventspace *es) {
  for (CallbackQueue &q : runtime_state().callback_queues)
    for (QueuedCallback *c = q.first, *next; c; c = next) {
      // Saved first because unlink clears c->next.
      next = c->next;
      if (c->eventspace == es) unlink(q, c);
    }
}
