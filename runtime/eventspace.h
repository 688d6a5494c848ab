/* Eventspaces: the unit of event handling. Every frame and dialog belongs to
   one, every queued callback and timer is tagged with one, and each has its
   own Scheme handler thread, started on its first event, idle (suspended or
   blocked) between events and ended by a kill or an escape.

   Invariants:
   - ready and waiting are both 1 exactly while the handler thread sits idle
     in wait_for_event or blocked in handle_one_event's wait.
   - chosen_queue, chosen_timer and chosen_message hold at most one chosen
     event at a time; run_chosen_event reads them in that order.
   - Eventspace records, queues and timers are touched only by Scheme threads
     of the one OS thread, which switch only inside the scheduler: no lock. */
#ifndef RUNTIME_EVENTSPACE_H
#define RUNTIME_EVENTSPACE_H

#include <windows.h>

#include "scheme.h"
#include "runtime/runtime_state.h"
#include "toolkit/runtime_services.h"

class nyChildList;
class TolvinTimer;
struct WindowHolder;
struct ModalNode;
struct CustodianBox;
typedef LeaveEventRecord LeaveEvent;

struct Eventspace {
  Scheme_Object so;       /* type "<eventspace>" */
  Scheme_Thread *handler; /* null when none runs */
  int handler_suspended;  /* 1 while the idle handler has suspended itself */
  WindowHolder *holder;   /* reachable only from here: its finalizer runs once the eventspace is gone */
  nyChildList *top_level_windows;
  void *snip_classes; /* its nySnipClassList and nyBufferDataClassList */
  void *data_classes;
  nyWindowBase *modal_window;
  ModalNode *modal_stack; /* earlier modal windows, most recent first */
  Scheme_Config *parameterization;
  short dispatch_pending; /* an event was chosen and waits for the dispatch handler */
  short ready;            /* may be handed an event */
  short waiting;          /* the handler is idle, waiting for an event */
  short chosen_queue;     /* 0, or 1 + the queue index to take the first own callback from */
  TolvinTimer *chosen_timer;
  MSG chosen_message;
  int (*wait_predicate)(void *data);
  void *wait_data;
  Eventspace *scan_link;
  int busy_count;
  int shutdown;
  LeaveEvent *leave_events; /* oldest first */
  CustodianBox *custodian_box;
  Scheme_Custodian_Reference *custodian_ref;
};

struct ModalNode {
  nyWindowBase *window;
  ModalNode *next;
};

/* The eventspace's hold on its top-level list: reachable only from the
   eventspace, so its finalizer runs once the eventspace is gone, and then
   deletes the eventspace's frames and dialogs. */
struct WindowListLink {
  nyChildList *windows;
  Eventspace **eventspace_cell; /* pointer-free cell, a weak link to the list's eventspace */
  WindowListLink *next, *prev;
};
struct WindowHolder {
  WindowListLink *link;
};

#define EVENTSPACEP(o) (!SCHEME_INTP(o) && SCHEME_TYPE(o) == runtime_state().eventspace_type)

/* Takes the parameterization slots, makes the type and the main eventspace
   record; once per process (before the application's Initialize), before the first
   parameterization is made. */
void init_eventspace_module(void);

/* Completes a record (or makes one, record null) with a copy of the current
   parameterization naming it, unless one is given; puts it under the
   current custodian. */
Eventspace *init_eventspace(Eventspace *record, Scheme_Config *config);
Eventspace *make_eventspace(Scheme_Config *config);

/* Raises "%s: the current eventspace has been shutdown". */
Eventspace *require_current_eventspace(const char *who);
int is_eventspace_shutdown(Eventspace *es);

/* Handler threads. */
void hand_over_event(Eventspace *es);
/* What every handler's kill callback does: the eventspace is left without
   a handler and not ready, so it receives nothing more. */
void clear_handler_state(Eventspace *es);
void wait_for_event(Eventspace *es);

/* The runtime's entries of the toolkit's services about eventspaces. */
namespace runtime {
Eventspace *get_current_eventspace(void);
int in_main_eventspace(void);
Eventspace *eventspace_of(nyWindowBase *window);
nyChildList *get_top_level_window_list(nyWindowBase *window);
nyWindowBase *get_modal_window(nyWindowBase *window);
void push_modal_window(nyWindowBase *window, nyWindowBase *dialog);
void pop_modal_window(nyWindowBase *window, nyWindowBase *dialog);
int get_busy_count(void);
void set_busy_count(int n);
}  // namespace runtime

#endif
