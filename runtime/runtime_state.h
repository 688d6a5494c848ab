/* The runtime's state: one record in static memory, reached through
   runtime_state().

   Invariants:
   - The record is one registered root, registered by the first call of
     runtime_state(), so before anything is stored in it; every collector
     reference the runtime keeps outside collector memory lives here (the
     application object's pointer is registered with it).
   - It is touched only by Scheme threads of the one OS thread, which switch
     only inside the scheduler: no lock. */
#ifndef RUNTIME_RUNTIME_STATE_H
#define RUNTIME_RUNTIME_STATE_H

#include "scheme.h"

#include "runtime/callback_queue.h"
#include "runtime/gui_bootstrap.h"

class ConsoleFrame;
class TolvinTimer;
class nyFrame;
class nyPsSetup;
struct CollectingBlit;
struct Eventspace;
struct InstallTable;
struct StartupRecord;
struct WindowListLink;

struct RuntimeState {
  /* start-up */
  Scheme_Env *gui_environment;   /* the namespace every start-up entry is evaluated in */
  StartupRecord *startup_record; /* the queued entries, handed to the start-up thread */
  nyFrame *root_frame;           /* the hidden frame "Tolvin" with no parent */
  int exit_status;               /* what run_startup_entries answered: 0 or 1 */
  int runtime_set_up;            /* make_gui_environment has installed the event-dispatch handler */

  /* eventspaces */
  short eventspace_type;
  int current_eventspace_slot, event_dispatch_handler_slot, current_ps_setup_slot;
  Eventspace *main_eventspace;
  Eventspace *startup_override;      /* while set, every window made belongs to it */
  WindowListLink *window_list_chain; /* the head of the chain of every eventspace's top-level list */

  /* dispatch, queues and timers */
  int app_started;       /* the start-up entries have begun; the main loop's first step waits for it */
  int main_loop_running; /* set when the main loop starts; it never stops */
  void (*kept_sleep)(float seconds, void *fds); /* the interpreter's sleep, which gui_sleep replaced */
  Scheme_Custodian *user_custodian;
  Scheme_Object *default_handler_prim; /* the primitive "default-event-dispatch-handler" */
  CallbackQueue callback_queues[QUEUE_COUNT];
  Scheme_Object *middle_queue_key; /* a fresh pair of #f and #f, compared by identity */
  TolvinTimer *timer_list;         /* the earliest running timer first */
  int queued_leave_events;         /* in every eventspace's leave_events */

  /* the GUI bootstrap and the runtime's primitives */
  InstallTable *install_table;
  Scheme_Object *installer;
  Scheme_Object *signature;
  Scheme_Object *library_procedures[LIB_PROCEDURE_COUNT];
  Scheme_Object *file_handler, *quit_handler;
  Scheme_Object *editor_snip_maker, *text_editor_maker, *pasteboard_editor_maker, *menu_tester;
  Scheme_Object *none_symbol;
  CollectingBlit *collecting_blits;

  /* native services */
  nyPsSetup *default_ps_setup; /* until the current-ps-setup parameter holds one */
  Scheme_Hash_Table *gdi_registry;

  /* the console */
  ConsoleFrame *console;
  Scheme_Object *console_pipe_output; /* where typed lines go */
  Scheme_Object *console_pipe_input;  /* what the input port reads */
  Scheme_Object *console_port_kind;
  int console_shown;     /* 1 while the console is shown */
  int console_exit_mode; /* set once the program is over while the console is shown */
};

RuntimeState &runtime_state(void);

#endif
