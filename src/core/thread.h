/* Threads and the scheduler, with the records that the thread files share:
   custodians, semaphores and the list of auxiliary OS threads.

   Scheme threads are cooperative and share the one OS thread of the
   interpreter. A thread's native stack is the part of the process stack
   between its switch base and its current position; it is copied out when
   another thread runs and copied back when it runs again. Threads switch
   only inside scheme_thread_block.

   The run ring: the newest thread is its head (scheme_first_thread), the
   main thread is always last (the only thread without a successor).
   Suspended threads are out of the ring; killed threads leave it at their
   next turn; ended threads have state 0.

   Collection callbacks: scheme_gc_start_callback and scheme_gc_end_callback
   are the collector's start and end hooks. They must not allocate. */
#ifndef CORE_THREAD_H
#define CORE_THREAD_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* State flags of a thread (the `running` field); 0 means ended. */
#define MZTHREAD_RUNNING 0x1
#define MZTHREAD_SUSPENDED 0x2
#define MZTHREAD_KILLED 0x4
#define MZTHREAD_NEED_KILL_CLEANUP 0x8

/* Block descriptors. */
#define SCHEME_BLOCK_NONE 0
#define SCHEME_BLOCK_INTERNAL_PORT 1
#define SCHEME_BLOCK_OS_PORT 2
#define SCHEME_BLOCK_SLEEP 10
#define SCHEME_BLOCK_GENERAL (-1)

extern Scheme_Thread *scheme_first_thread; /* head of the run ring */

/* Threads. A null custodian means the current one. */
Scheme_Object *scheme_start_thread(Scheme_Object *thunk, Scheme_Config *config);
Scheme_Object *scheme_start_thread_with_custodian(Scheme_Object *thunk, Scheme_Config *config, Scheme_Custodian *mgr);
void scheme_swap_thread(Scheme_Thread *target);
void scheme_suspend_thread(Scheme_Thread *p);
void scheme_resume_thread(Scheme_Thread *p);
void scheme_kill_thread(Scheme_Thread *p);
void scheme_break_thread(Scheme_Thread *p); /* null: the main thread */
void scheme_begin_no_thread_switch(void);
void scheme_end_no_thread_switch(void);
int scheme_in_main_thread(void);
/* Callbacks of the OS (a window procedure called from inside a system
   call) keep frames on the OS's own side, which it unwinds in the order
   they were made: a thread may return from one only when every callback
   entered after it, by any thread, has returned. Native code that the OS
   calls brackets its work with these: enter answers a mark for leave,
   which waits (breaks held back) while a later callback of another thread
   is still open. */
int scheme_enter_os_callback(void);
void scheme_leave_os_callback(int mark);
/* Whether the thread is to raise the error of a deadlock of callbacks
   (a wait at a callback's return that nothing can end) where it waits. */
int scheme_thread_has_order_deadlock(Scheme_Thread *p);
/* True while block checks run for a thread that runs on when no other is
   ready (its fuel ended, or it yields without waiting): a check may then
   answer "not yet" to what it would look at again soon. */
int scheme_choosing_to_run_on(void);
void scheme_check_threads(void);
/* All threads blocked: collects what they wait for and, with sleep_now,
   calls the sleep hook. Answers whether it slept (or would sleep). */
int scheme_check_sleep(int need_activity, int sleep_now);
/* Whether breaks are taken now by the thread. */
int scheme_thread_breaks_enabled(Scheme_Thread *p);
Scheme_Custodian *scheme_thread_custodian(Scheme_Thread *p); /* null once it left */

int scheme_new_thread_local_index(void);
void scheme_set_thread_local(int index, void *value);
void *scheme_get_thread_local(int index); /* 0 when never set */

/* Collector hooks installed when the main thread is made. */
void scheme_gc_start_callback(void);
void scheme_gc_end_callback(void);

/* Sleep hook: seconds to wait (0: no limit) and the wait sets, null when
   there is nothing to wait for. The GUI runtime replaces it. */
extern void (*scheme_sleep)(float seconds, void *fds);

/* Thread primitives that other files call directly. */
Scheme_Object *scheme_thread_wait(Scheme_Object *thread);
Scheme_Object *scheme_call_in_nested_thread(Scheme_Object *thunk, Scheme_Custodian *mgr);

/* ------------------------------------------------------------ custodians */

/* Type 70. The links are one-word pointer-free boxes, so the tree keeps
   nothing alive. */
struct Scheme_Custodian {
  Scheme_Object so;
  int count; /* slots in use, up to the highest occupied one */
  int alloc;
  Scheme_Object ***boxes; /* value boxes: pointer-free, or scanned for a rescued must-close value */
  Scheme_Custodian_Reference **mrefs;
  Scheme_Close_Custodian_Client *closers;
  void **data;
  Scheme_Custodian **parent, **sibling, **children;
};

/* The cell returned by scheme_add_managed: a one-word pointer-free box
   holding the custodian that manages the value, null when none. */
struct Scheme_Custodian_Reference {
  Scheme_Custodian *m;
};

typedef void (*Scheme_Close_Managed_Fun)(Scheme_Object *o, Scheme_Close_Custodian_Client f, void *data);

#define SCHEME_CUSTODIANP(o) SCHEME_HAS_TYPE(o, scheme_manager_type)

/* The first step of a kill (callbacks run, custodian left, flag set);
   answers whether the thread was marked. */
int scheme_mark_thread_killed(Scheme_Thread *p);

/* ------------------------------------------------------------ semaphores */

typedef struct Scheme_Sema_Waiter {
  Scheme_Thread *p;
  int in_line;
  struct Scheme_Sema_Waiter *prev, *next;
} Scheme_Sema_Waiter;

/* Type 56. */
typedef struct Scheme_Sema {
  Scheme_Object so;
  long value;
  Scheme_Sema_Waiter *first, *last;
} Scheme_Sema;

#define SCHEME_SEMAP(o) SCHEME_HAS_TYPE(o, scheme_sema_type)

/* ------------------------------------------------- namespaces and wills */

typedef void (*Scheme_Namespace_Populate)(Scheme_Env *env);

/* ---------------------------------------------- auxiliary OS threads */

/* park: 0 running; 1 parked in an OS wait (the thread itself sets it
   around waits that touch no collected memory); 2 held by a collection,
   which then leaves the thread running: it may not leave its wait until
   the collection has ended and set the state back to 1. */
typedef struct Scheme_Os_Thread_Node {
  void *thread;
  void *second; /* a short-lived probe thread of the same port, or null */
  struct Scheme_Os_Thread_Node *prev, *next;
  volatile long park;
} Scheme_Os_Thread_Node;

/* ------------------------------------------------------------ wait sets */

/* Implemented by the port layer (io/wait_set.cpp). */

extern Scheme_Thread *scheme_current_thread;

extern Scheme_Thread *scheme_main_thread;

/* The running thread's value stack and marks live in globals while it runs. */
extern Scheme_Object **scheme_current_runstack;

extern Scheme_Object **scheme_current_runstack_start;

extern long scheme_current_cont_mark_stack;

extern long scheme_current_cont_mark_pos;

/* Scheduler, custodian and semaphore services that ports and other blocking
   operations use. */
int scheme_block_until(Scheme_Ready_Fun check, Scheme_Needs_Wakeup_Fun wakeup, Scheme_Object *blocker, float seconds);

void scheme_out_of_fuel(void);

extern int scheme_checking_ready; /* set while the scheduler polls a blocked thread */

extern long scheme_fuel_counter;

void scheme_thread_block(float sleep_time); /* yield to the scheduler */
/* Whether a yield of p now may switch to another thread (a hint: switching
   is allowed, p is outside callbacks of the OS, and others exist). */
int scheme_thread_switch_may_happen(Scheme_Thread *p);

void scheme_init_thread(Scheme_Env *env);

Scheme_Thread *scheme_make_thread(Scheme_Config *config, Scheme_Custodian *mgr);

void scheme_set_tail_buffer_size(int n);

extern int scheme_tail_buffer_size;

#ifdef __cplusplus
}
#endif

#endif
