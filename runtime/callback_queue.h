/* The three callback queues (low, middle, high) of thunks queued with
   queue-callback, each entry tagged with the eventspace current when it was
   queued. The queues are the runtime state's (runtime_state.h). */
#ifndef RUNTIME_CALLBACK_QUEUE_H
#define RUNTIME_CALLBACK_QUEUE_H

#include "scheme.h"

struct Eventspace;

struct QueuedCallback {
  Eventspace *eventspace;
  Scheme_Object *thunk; /* a procedure of no arguments */
  QueuedCallback *prev, *next;
};

struct CallbackQueue {
  QueuedCallback *first, *last;
};

enum { LOW_QUEUE = 0, MIDDLE_QUEUE = 1, HIGH_QUEUE = 2, QUEUE_COUNT = 3 };

/* Once per process, from init_eventspace_module. */
void init_callback_queues(void);

void queue_callback_thunk(Eventspace *es, Scheme_Object *thunk, int queue);
/* queue-callback (thunk [which]). */
Scheme_Object *queue_callback(int argc, Scheme_Object **argv);

typedef int (*Eventspace_Test)(void *data, Eventspace *es);
/* The first entry of the queue whose eventspace passes the test: with
   test_only its eventspace; otherwise it is unlinked and run under its own
   escape point, and its eventspace answered. Null when none passes. */
Eventspace *find_queued_callback(int queue, Eventspace_Test test, void *data, bool test_only);
int is_eventspace_ready(void *data, Eventspace *es);
int same_eventspace(void *data, Eventspace *es);
/* Whether any queue holds a callback of the eventspace. */
int has_queued_callback(Eventspace *es);
void remove_eventspace_callbacks(Eventspace *es);

#endif
