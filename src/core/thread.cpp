/* Threads and the scheduler: thread records, the run ring, switching by
   copying native stacks, fuel, blocking and sleeping, breaks, kills,
   nested threads, thread-local slots, the collection callbacks and the
   thread primitives.

   Native stacks. Every thread runs on the one process stack. A thread that
   stops running saves the region from its current position up to its
   switch base; the thread that runs next puts its own region back. A
   thread's switch base is the frame that started it, so every frame it can
   return into lies inside its region. The main thread's frames reach up to
   the process's own; only the part below the highest base of any other
   thread can ever be overwritten, so its switch base is raised to every
   new thread's base. A nested thread runs on top of its caller's frames and
   shares the caller's switch base.

   The OS exception chain: every save and restore moves the head of the
   chain (fs:[0]) with the registers. A new thread starts with the chain's
   outermost record only (the one the OS placed when the process's thread
   began), which stays valid for the whole process; the chain of its
   creator may point into frames that are gone by the time it runs. */
#include <string.h>
#include <windows.h>

#include "scheme_value.h"
#include "core/thread.h"
#include "core/continuation.h"
#include "core/custodian.h"
#include "core/error.h"
#include "core/error_primitives.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/os_thread.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/time.h"
#include "core/type.h"
#include "data/number.h"
#include "io/port.h"
#include "io/wait_set.h"

Scheme_Thread *scheme_current_thread;
Scheme_Thread *scheme_main_thread;
Scheme_Thread *scheme_first_thread;
Scheme_Object **scheme_current_runstack;
Scheme_Object **scheme_current_runstack_start;
long scheme_current_cont_mark_stack;
long scheme_current_cont_mark_pos;
long scheme_fuel_counter = SCHEME_QUANTUM;
int scheme_tail_buffer_size = 20;
int scheme_checking_ready;
void (*scheme_sleep)(float seconds, void *fds);

static int no_switch_count;
static int switch_wanted;
static int thread_ended;
static int thread_local_count;
static void *fd_cache;
static volatile int gc_running;
static volatile int break_during_gc;
static long long gc_start_clock;
static DWORD interpreter_os_thread;
static void *outermost_seh; /* the OS's last exception record */
static Scheme_Object *nested_exn_handler;
static Scheme_Object *user_break_prim;
/* The thread chosen to end a deadlock of callbacks of the OS, or null. */
static Scheme_Thread *order_victim;

static void (*chained_gc_start)(void);
static void (*chained_gc_end)(void);

/* Every thread that has not ended, suspended ones included, through weak
   links: a pointer-free array whose slots the collector clears. */
static Scheme_Thread **all_threads;
static int all_count, all_alloc;

/* ------------------------------------------------------------ helpers */

static void *seh_head(void) {
  void *h;
  asm volatile("movl %%fs:0, %0" : "=r"(h));
  return h;
}

static void set_seh_head(void *h) { asm volatile("movl %0, %%fs:0" ::"r"(h) : "memory"); }

static void *find_outermost_seh(void) {
  void **r = (void **)seh_head();
  if (!r || r == (void **)-1) return r;
  while (r[0] && r[0] != (void *)-1) r = (void **)r[0];
  return r;
}

static void store_registers(Scheme_Thread *p) {
  p->runstack = MZ_RUNSTACK;
  p->runstack_start = MZ_RUNSTACK_START;
  p->cont_mark_pos = MZ_CONT_MARK_POS;
  p->cont_mark_stack = MZ_CONT_MARK_STACK;
}

static void load_registers(Scheme_Thread *p) {
  MZ_RUNSTACK = p->runstack;
  MZ_RUNSTACK_START = p->runstack_start;
  MZ_CONT_MARK_POS = p->cont_mark_pos;
  MZ_CONT_MARK_STACK = p->cont_mark_stack;
}

static void raise_base(Scheme_Thread *p, void *addr) {
  if ((char *)addr > (char *)p->switch_base) p->switch_base = addr;
}

static void ring_unlink(Scheme_Thread *p) {
  if (p->prev)
    p->prev->next = p->next;
  else if (scheme_first_thread == p)
    scheme_first_thread = p->next;
  else
    return; /* not in the ring */
  if (p->next) p->next->prev = p->prev;
  p->next = p->prev = NULL;
}

static void ring_push(Scheme_Thread *p) {
  p->prev = NULL;
  p->next = scheme_first_thread;
  if (scheme_first_thread) scheme_first_thread->prev = p;
  scheme_first_thread = p;
}

int scheme_thread_breaks_enabled(Scheme_Thread *p) {
  if (p->suspend_break || p->exception_handler_state || !p->config) return 0;
  Scheme_Object *v = scheme_get_param(p->config, MZCONFIG_ENABLE_BREAK);
  return v && SCHEME_TRUEP(v);
}

int scheme_break_enabled_check(void) { return scheme_thread_breaks_enabled(scheme_current_thread); }

static int is_ready(Scheme_Thread *t) {
  switch (t->block_descriptor) {
    case SCHEME_BLOCK_NONE: return 1;
    case SCHEME_BLOCK_INTERNAL_PORT:
    case SCHEME_BLOCK_OS_PORT: {
      scheme_checking_ready = 1;
      int r = scheme_char_ready(t->blocker);
      scheme_checking_ready = 0;
      return r;
    }
    case SCHEME_BLOCK_SLEEP:
      return (long)(scheme_get_milliseconds() - (unsigned long)t->block_start_sleep) >= (long)(t->sleep_time * 1000);
    case SCHEME_BLOCK_GENERAL: return t->block_check ? t->block_check(t->blocker) != 0 : 1;
    default: return 1;
  }
}

/* ------------------------------------------------------- thread records */

static void track_thread(Scheme_Thread *p) {
  if (all_count == all_alloc) {
    int live = 0;
    for (int i = 0; i < all_count; i++) live += all_threads[i] != NULL;
    int n = live * 2 + 16;
    Scheme_Thread **a = (Scheme_Thread **)GC_alloc_ptrfree(n * sizeof(void *));
    int k = 0;
    for (int i = 0; i < all_count; i++) {
      Scheme_Thread *t = all_threads[i];
      GC_unregister_disappearing_link((void **)&all_threads[i]);
      if (!t) continue;
      a[k] = t;
      t->all_index = k;
      GC_register_late_disappearing_link((void **)&a[k], t);
      k++;
    }
    all_threads = a;
    all_count = k;
    all_alloc = n;
  }
  all_threads[all_count] = p;
  p->all_index = all_count;
  GC_register_late_disappearing_link((void **)&all_threads[all_count], p);
  all_count++;
}

static void untrack_thread(Scheme_Thread *p) {
  int i = p->all_index;
  if (i >= 0 && i < all_count && all_threads[i] == p) {
    GC_unregister_disappearing_link((void **)&all_threads[i]);
    all_threads[i] = NULL;
  }
  p->all_index = -1;
}

static void register_self(Scheme_Thread *p, Scheme_Custodian *mgr) {
  Scheme_Object **cell = (Scheme_Object **)GC_alloc_ptrfree(2 * sizeof(void *));
  ((Scheme_Object *)cell)->type = scheme_thread_type;
  cell[1] = (Scheme_Object *)p;
  p->self_cell = (Scheme_Object *)cell;
  p->mref = scheme_add_managed(mgr, p->self_cell, NULL, NULL, 0);
  scheme_weak_reference((void **)&cell[1]);
}

static void make_main_thread(Scheme_Thread *p) {
  static int statics_done;
  if (!statics_done) {
    statics_done = 1;
    REGISTER_SO(scheme_current_thread);
    REGISTER_SO(scheme_main_thread);
    REGISTER_SO(scheme_first_thread);
    REGISTER_SO(scheme_current_runstack);
    REGISTER_SO(scheme_current_runstack_start);
    REGISTER_SO(nested_exn_handler);
    REGISTER_SO(user_break_prim);
    REGISTER_SO(order_victim);
    REGISTER_SO(all_threads);
    interpreter_os_thread = GetCurrentThreadId();
    outermost_seh = find_outermost_seh();
    if (GC_collect_start_hook != scheme_gc_start_callback) {
      chained_gc_start = GC_collect_start_hook;
      GC_collect_start_hook = scheme_gc_start_callback;
    }
    if (GC_collect_end_hook != scheme_gc_end_callback) {
      chained_gc_end = GC_collect_end_hook;
      GC_collect_end_hook = scheme_gc_end_callback;
    }
    if (!scheme_sleep) scheme_sleep = scheme_default_sleep;
    fd_cache = scheme_alloc_fd_sets(3, 1);
  }
  volatile char here;
  p->stack_start = (void *)&here;
  p->switch_base = (void *)&here;
  scheme_current_thread = p;
  scheme_main_thread = p;
  scheme_first_thread = p;
  p->next = p->prev = NULL;
  load_registers(p);
}

Scheme_Thread *scheme_make_thread(Scheme_Config *config, Scheme_Custodian *mgr) {
  Scheme_Thread *p = MALLOC_ONE(Scheme_Thread);
  p->so.type = scheme_thread_type;
  p->quantum = SCHEME_QUANTUM;
  p->running = MZTHREAD_RUNNING;
  p->ran_some = 1;
  p->tail_buffer = MALLOC_N(Scheme_Object *, scheme_tail_buffer_size);
  p->tail_buffer_size = scheme_tail_buffer_size;
  p->arg_buffer = MALLOC_N(Scheme_Object *, 1);
  p->arg_buffer_size = 1;
  p->runstack_size = SCHEME_STACK_SIZE;
  p->runstack_start = MALLOC_N(Scheme_Object *, SCHEME_STACK_SIZE);
  p->runstack = p->runstack_start + SCHEME_STACK_SIZE;
  p->cont_mark_pos = 1;
  p->cont_mark_stack = 0;
  scheme_init_stack_copy(&p->jmpup_buf);

  int is_main = !scheme_main_thread;
  if (is_main) make_main_thread(p);

  p->config = config ? config : scheme_make_parameterization();
  if (!mgr) {
    Scheme_Config *c = is_main ? p->config : scheme_current_thread->config;
    mgr = (Scheme_Custodian *)scheme_get_param(c, MZCONFIG_MANAGER);
  }
  if (!is_main) ring_push(p);
  register_self(p, mgr);
  track_thread(p);
  return p;
}

Scheme_Custodian *scheme_thread_custodian(Scheme_Thread *p) { return p->mref ? p->mref->m : NULL; }

int scheme_in_main_thread(void) { return scheme_current_thread == scheme_main_thread; }

/* ------------------------------------------------------------- ending */

static void free_object(void *o) {
  if (o) GC_free_object(o);
}

static void scheme_remove_thread(Scheme_Thread *r) {
  r->running = 0;
  ring_unlink(r);
  untrack_thread(r);
  if (r == scheme_current_thread) {
    store_registers(r);
    MZ_RUNSTACK = NULL;
    MZ_RUNSTACK_START = NULL;
    MZ_CONT_MARK_STACK = 0;
    MZ_CONT_MARK_POS = 1;
  }
  if (!r->nester) {
    /* The value stack of a nested thread is its caller's. */
    free_object(r->runstack_start);
    for (Scheme_Saved_Stack *s = r->runstack_saved; s; s = s->prev) free_object(s->runstack_start);
  }
  r->runstack = r->runstack_start = NULL;
  r->runstack_saved = NULL;
  free_object(r->values_buffer);
  r->values_buffer = NULL;
  r->values_buffer_size = 0;
  r->dw = NULL;
  r->config = NULL;
  r->cont_mark_stack_segments = NULL;
  r->cont_mark_seg_count = 0;
  r->blocker = NULL;
  r->init_thunk = NULL;
  r->tail_buffer = NULL;
  r->tail_buffer_size = 0;
  r->arg_buffer = NULL;
  r->arg_buffer_size = 0;
  r->user_tls = NULL;
  r->user_tls_size = 0;
  if (r != scheme_current_thread) scheme_discard_stack_copy(&r->jmpup_buf);
  if (r->mref) {
    scheme_remove_managed(r->mref, r->self_cell);
    r->mref = NULL;
  }
}

/* Switches to the first thread without a nestee from start (or the
   head); failing that, to the main thread's innermost nestee. */
static void scheme_select_thread(Scheme_Thread *start) {
  Scheme_Thread *t;
  for (t = start ? start : scheme_first_thread; t; t = t->next)
    if (!t->nestee) break;
  if (!t)
    for (t = scheme_first_thread; t; t = t->next)
      if (!t->nestee) break;
  if (!t) {
    t = scheme_main_thread;
    while (t->nestee) t = t->nestee;
    scheme_resume_thread(t);
  }
  if (t != scheme_current_thread) scheme_swap_thread(t);
}

static int in_os_callback(Scheme_Thread *p);

static void __attribute__((noreturn)) scheme_exit_or_escape(Scheme_Thread *p) {
  /* Inside a callback of the OS the thread cannot end: the OS would keep
     the callback's frames open for ever, and an earlier callback could not
     return past them. The kill escapes to the callback's edge instead and
     the thread, still killed, ends once it has left its callbacks. */
  int in_callback = !p->nester && p != scheme_main_thread && in_os_callback(p);
  if (p->nester || in_callback) {
    if (!in_callback) p->running &= ~MZTHREAD_KILLED;
    p->cjs_jumping_to = (Scheme_Object *)p;
    p->cjs_val = NULL;
    p->cjs_num_vals = 0;
    p->cjs_is_kill = 1;
    scheme_longjmp(&p->error_buf, 1);
  }
  if (p == scheme_main_thread) {
    if (scheme_exit) scheme_exit(0);
    exit(0);
  }
  scheme_remove_thread(p);
  thread_ended = 1;
  scheme_select_thread(NULL);
  scheme_raise_error("bad process switch");
}

/* ------------------------------------------------------------ switching */

void scheme_swap_thread(Scheme_Thread *target) {
  Scheme_Thread *p = scheme_current_thread;
  if (target == p) return;
  if (p->running) {
    if (scheme_save_c_stack(&p->jmpup_buf, p, p->switch_base, NULL)) {
      p = scheme_current_thread;
      load_registers(p);
      scheme_discard_stack_copy(&p->jmpup_buf);
      p->ran_some = 1;
      return;
    }
    store_registers(p);
  }
  scheme_current_thread = target;
  scheme_restore_c_stack(&target->jmpup_buf);
}

/* ---------------------------------------------------------------- breaks */

static Scheme_Object *raise_user_break(int argc, Scheme_Object **argv) {
  (void)argc;
  scheme_raise_exn(MZEXN_MISC_USER_BREAK, argv[0], "user break");
}

static void scheme_raise_break(void) {
  Scheme_Thread *p = scheme_current_thread;
  float sleep_time = p->sleep_time;
  int block_descriptor = p->block_descriptor;
  Scheme_Object *blocker = p->blocker;
  Scheme_Ready_Fun block_check = p->block_check;
  Scheme_Needs_Wakeup_Fun block_needs_wakeup = p->block_needs_wakeup;
  long block_start = p->block_start_sleep;

  p->external_break = 0;
  p->sleep_time = 0;
  p->block_descriptor = 0;
  p->blocker = NULL;
  p->block_check = NULL;
  p->block_needs_wakeup = NULL;
  p->ran_some = 1;

  if (!user_break_prim) user_break_prim = scheme_make_primitive_with_arity(raise_user_break, "raise-user-break", 1, 1);
  Scheme_Object *a[1] = {user_break_prim};
  scheme_call_ec_prim(1, a);

  /* A handler went on through the continuation. */
  p = scheme_current_thread;
  p->sleep_time = sleep_time;
  p->block_descriptor = block_descriptor;
  p->blocker = blocker;
  p->block_check = block_check;
  p->block_needs_wakeup = block_needs_wakeup;
  p->block_start_sleep = block_start;
}

void scheme_break_thread(Scheme_Thread *p) {
  if (gc_running) {
    break_during_gc = 1;
    return;
  }
  if (!p) {
    p = scheme_main_thread;
    if (!p) return;
  }
  if (GetCurrentThreadId() != interpreter_os_thread) {
    /* From another OS thread (the console handler): only note it. */
    if (p == scheme_main_thread) {
      while (p->nestee) p = p->nestee;
      p->external_break = 1;
      scheme_fuel_counter = 0;
      if (scheme_wake_semaphore) ReleaseSemaphore((HANDLE)scheme_wake_semaphore, 1, NULL);
    }
    return;
  }
  while (p->nestee) p = p->nestee;
  p->external_break = 1;
  if (p == scheme_current_thread && scheme_thread_breaks_enabled(p)) scheme_fuel_counter = 0;
  scheme_resume_thread(p);
  if (p == scheme_main_thread && scheme_wake_semaphore) ReleaseSemaphore((HANDLE)scheme_wake_semaphore, 1, NULL);
}

/* ------------------------------------------------------------- the scheduler */

static int ends_callback_deadlock(void);

static float remaining_time(Scheme_Thread *t, unsigned long now) {
  float r = t->sleep_time - (float)(long)(now - (unsigned long)t->block_start_sleep) * 0.001f;
  return r < 0.00001f ? 0.00001f : r;
}

int scheme_check_sleep(int need_activity, int sleep_now) {
  Scheme_Thread *found = NULL;
  if (!no_switch_count)
    for (Scheme_Thread *t = scheme_first_thread; t; t = t->next)
      if (!t->nestee && (t->ran_some || !t->block_descriptor)) {
        found = t;
        break;
      }
  for (Scheme_Thread *t = scheme_first_thread; t; t = t->next) t->ran_some = 0;
  int ended = thread_ended;
  thread_ended = 0;

  if (!need_activity || ended) return 0;
  if (!no_switch_count && (found || (sleep_now && !scheme_sleep))) return 0;

  void *fds = fd_cache;
  scheme_init_fd_sets(fds, 1);
  for (int i = 0; i < 3; i++) scheme_fd_set_zero(scheme_get_fd_set(fds, i));
  float wait = 0;
  int have_time = 0;
  unsigned long now = scheme_get_milliseconds();
  for (Scheme_Thread *t = scheme_first_thread; t; t = t->next) {
    if (t->nestee) continue;
    int timed = 0;
    if (t->block_descriptor == SCHEME_BLOCK_GENERAL) {
      if (t->block_needs_wakeup) t->block_needs_wakeup(t->blocker, fds);
      timed = t->sleep_time > 0;
    } else if (t->block_descriptor == SCHEME_BLOCK_OS_PORT) {
      scheme_port_needs_wakeup(t->blocker, fds);
    } else if (t->block_descriptor == SCHEME_BLOCK_SLEEP) {
      timed = 1;
    }
    if (timed) {
      float r = remaining_time(t, now);
      if (!have_time || r < wait) wait = r;
      have_time = 1;
    }
  }
  /* A wait without end: if it is a return held back by the callback order,
     the thread of the innermost callback is made to leave it instead. */
  if (sleep_now && !have_time && !no_switch_count && scheme_fd_sets_watch_nothing(fds) && ends_callback_deadlock())
    return 1;
  if (sleep_now && scheme_sleep) scheme_sleep(have_time ? wait : 0, fds);
  return 1;
}

/* Whether t, which may be chosen, should run now; a killed thread that
   needs nothing more is taken out of the ring instead. */
static int wants_turn(Scheme_Thread *t, int *removed) {
  if (t->nestee) return 0;
  if (t->running & MZTHREAD_KILLED) {
    if (!(t->running & MZTHREAD_NEED_KILL_CLEANUP) && !t->nester && t != scheme_main_thread) {
      scheme_remove_thread(t);
      *removed = 1;
      return 0;
    }
    return 1;
  }
  if (t->external_break && scheme_thread_breaks_enabled(t)) return 1;
  if (t == order_victim) return 1;
  return is_ready(t);
}

/* The next thread to run after p: the walk goes from p's successor,
   wrapping to the head, back to p; it ends at a killed thread. */
static Scheme_Thread *choose_thread(Scheme_Thread *p) {
  int removed = 0;
  int p_in_ring = p->running && !(p->running & MZTHREAD_SUSPENDED);
  if (!p_in_ring) {
    for (Scheme_Thread *t = scheme_first_thread; t; t = t->next) {
      if (wants_turn(t, &removed)) return t;
      if (removed) return NULL;
    }
    return NULL;
  }
  for (Scheme_Thread *t = p->next ? p->next : scheme_first_thread; t != p;
       t = t->next ? t->next : scheme_first_thread) {
    if (wants_turn(t, &removed)) return t;
    if (removed) return NULL;
  }
  return NULL;
}

static void raise_order_deadlock(void);

/* Set while the scheduler looks for another thread for one that runs on
   when none is ready (its fuel ended, or it yields). */
static int choosing_to_run_on;
int scheme_choosing_to_run_on(void) { return choosing_to_run_on; }

/* Where breaks wait, native code may be in the middle of something that an
   escape would leave half done; only the suspension of an edge that
   absorbs errors (where every error ends the callback) lets one through. */
static int may_raise_deadlock(Scheme_Thread *p) {
  return !p->suspend_break || p->suspend_break == p->absorbing_break;
}

void scheme_thread_block(float sleep_time) {
  Scheme_Thread *p = scheme_current_thread;
  if (!p) {
    scheme_fuel_counter = SCHEME_QUANTUM;
    return;
  }
  if ((p->running & MZTHREAD_KILLED) && !(p->running & MZTHREAD_NEED_KILL_CLEANUP)) scheme_exit_or_escape(p);
  if (p == order_victim && may_raise_deadlock(p)) raise_order_deadlock();

  unsigned long start = sleep_time > 0 ? scheme_get_milliseconds() : 0;

  while (p->external_break && scheme_thread_breaks_enabled(p)) {
    scheme_raise_break();
    p = scheme_current_thread;
  }

  for (;;) {
    Scheme_Thread *next = NULL;
    if (!no_switch_count && sleep_time >= 0) {
      choosing_to_run_on = sleep_time == 0 && !p->block_descriptor;
      next = choose_thread(p);
      choosing_to_run_on = 0;
    }

    if (sleep_time > 0) {
      if (!p->block_descriptor) {
        p->block_descriptor = SCHEME_BLOCK_SLEEP;
        p->sleep_time = sleep_time;
        p->block_start_sleep = (long)start;
      } else if (p->block_descriptor == SCHEME_BLOCK_GENERAL) {
        p->sleep_time = sleep_time;
        p->block_start_sleep = (long)start;
      }
    }

    if (next && (next->running & MZTHREAD_RUNNING) && !(next->running & MZTHREAD_SUSPENDED)) {
      if (p == scheme_main_thread) {
        volatile char here;
        raise_base(p, (void *)&here);
      }
      scheme_swap_thread(next);
      p = scheme_current_thread;
    } else if (p->block_descriptor) {
      scheme_check_sleep(1, 1);
    }

    if (p->block_descriptor == SCHEME_BLOCK_SLEEP) {
      p->block_descriptor = 0;
      p->sleep_time = 0;
    } else if (p->block_descriptor == SCHEME_BLOCK_GENERAL) {
      p->sleep_time = 0;
    }

    if (p->running & MZTHREAD_KILLED) {
      if (p->running & MZTHREAD_NEED_KILL_CLEANUP) return;
      scheme_exit_or_escape(p);
    }

    if (p == order_victim && may_raise_deadlock(p)) raise_order_deadlock();
    if (p->external_break && scheme_thread_breaks_enabled(p)) {
      scheme_raise_break();
      p = scheme_current_thread;
    }

    if (sleep_time <= 0) break;
    if ((long)(scheme_get_milliseconds() - start) >= (long)(sleep_time * 1000)) break;
  }

  if (no_switch_count) switch_wanted = 1;
  scheme_fuel_counter = p->quantum;
}

void scheme_out_of_fuel(void) {
  scheme_thread_block(0);
  scheme_current_thread->ran_some = 1;
}

int scheme_block_until(Scheme_Ready_Fun check, Scheme_Needs_Wakeup_Fun wakeup, Scheme_Object *blocker, float seconds) {
  Scheme_Thread *p = scheme_current_thread;
  int r;
  if ((r = check(blocker))) {
    p->ran_some = 1;
    return r;
  }
  p->block_descriptor = SCHEME_BLOCK_GENERAL;
  p->blocker = blocker;
  p->block_check = check;
  p->block_needs_wakeup = wakeup;
  while (!(r = check(blocker))) {
    scheme_thread_block(seconds);
    p = scheme_current_thread;
    /* A break handler that went on may have left the wait; take it up again. */
    p->block_descriptor = SCHEME_BLOCK_GENERAL;
    p->blocker = blocker;
    p->block_check = check;
    p->block_needs_wakeup = wakeup;
  }
  p->ran_some = 1;
  p->block_descriptor = 0;
  p->blocker = NULL;
  p->block_check = NULL;
  p->block_needs_wakeup = NULL;
  p->sleep_time = 0;
  return r;
}

void scheme_check_threads(void) {
  Scheme_Thread *p = scheme_current_thread;
  p->suspend_break++;
  scheme_thread_block(0);
  scheme_current_thread->suspend_break--;
}

void scheme_begin_no_thread_switch(void) {
  if (!no_switch_count) switch_wanted = 0;
  no_switch_count++;
}

void scheme_end_no_thread_switch(void) {
  if (--no_switch_count <= 0) {
    no_switch_count = 0;
    if (switch_wanted) {
      switch_wanted = 0;
      scheme_thread_block(0);
      scheme_current_thread->ran_some = 1;
    }
  }
}

/* ------------------------------------------------------- OS callbacks */

/* The threads inside callbacks of the OS, the innermost last. Deeper
   nesting than this goes untracked (its callbacks leave at once). */
#define MAX_OS_CALLBACKS 256
static Scheme_Thread *os_callbacks[MAX_OS_CALLBACKS];
static int os_callback_depth;

/* The innermost open callback is the mark's; callbacks of ended threads
   above it are dropped (their frames cannot be left any more). */
static int os_callback_is_innermost(Scheme_Object *mark) {
  int m = (int)SCHEME_INT_VAL(mark);
  while (os_callback_depth > m + 1 && os_callbacks[os_callback_depth - 1] && !os_callbacks[os_callback_depth - 1]->running)
    os_callback_depth--;
  return os_callback_depth <= m + 1;
}

static int in_os_callback(Scheme_Thread *p) {
  for (int i = os_callback_depth - 1; i >= 0; i--)
    if (os_callbacks[i] == p) return 1;
  return 0;
}

int scheme_thread_switch_may_happen(Scheme_Thread *p) {
  return !no_switch_count && !os_callback_depth && (scheme_first_thread != p || p->next);
}

static void wait_for_os_callbacks(void *mark) {
  scheme_block_until(os_callback_is_innermost, NULL, (Scheme_Object *)mark, 0);
}

static const char ORDER_DEADLOCK[] =
    "callback deadlock: an earlier callback of the system, in another thread, waits to return until this "
    "thread's callback returns";

/* Called when every thread waits and nothing outside can wake one: if a
   thread waits to leave a callback, the innermost callback's thread, which
   nothing will wake either, is chosen to raise the deadlock's error where
   it waits, which the callback's edge catches (as it catches every error
   of the code it runs), so that the callbacks unwind. Answers whether it
   chose one. A thread that waits where breaks are held back raises
   nothing (native code there lets no escape through), unless only a
   guarded callback's edge holds them: when the chosen one waits on, the
   deadlock is reported and the process ends (status 1). */
static int ends_callback_deadlock(void) {
  int waiting = 0;
  for (Scheme_Thread *t = scheme_first_thread; t; t = t->next)
    if (t->block_descriptor == SCHEME_BLOCK_GENERAL && t->block_check == os_callback_is_innermost) waiting = 1;
  if (!waiting) return 0;
  while (os_callback_depth > 0 && os_callbacks[os_callback_depth - 1] && !os_callbacks[os_callback_depth - 1]->running)
    os_callback_depth--;
  Scheme_Thread *v = os_callback_depth ? os_callbacks[os_callback_depth - 1] : NULL;
  if (!v) return 0;
  if (v == order_victim) {
    /* to the error handle with a plain write, like the crash report (the
       console of the GUI would open a window), then at once: an exit would
       run code that enters and leaves callbacks of the OS, whose frames are
       out of order here */
    static const char end[] = "; the process ends\n";
    HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written;
    if (h && h != INVALID_HANDLE_VALUE) {
      WriteFile(h, ORDER_DEADLOCK, sizeof ORDER_DEADLOCK - 1, &written, NULL);
      WriteFile(h, end, sizeof end - 1, &written, NULL);
    }
    TerminateProcess(GetCurrentProcess(), 1);
  }
  order_victim = v;
  scheme_resume_thread(v);
  return 1;
}

static void raise_order_deadlock(void) {
  Scheme_Thread *p = scheme_current_thread;
  order_victim = NULL;
  p->block_descriptor = 0;
  p->blocker = NULL;
  p->block_check = NULL;
  p->block_needs_wakeup = NULL;
  p->sleep_time = 0;
  p->ran_some = 1;
  scheme_raise_exn(MZEXN_THREAD, ORDER_DEADLOCK);
}

int scheme_thread_has_order_deadlock(Scheme_Thread *p) { return p == order_victim; }

int scheme_enter_os_callback(void) {
  static int registered;
  if (!registered) {
    REGISTER_SO(os_callbacks);
    registered = 1;
  }
  if (os_callback_depth >= MAX_OS_CALLBACKS) return -1;
  os_callbacks[os_callback_depth] = scheme_current_thread;
  return os_callback_depth++;
}

void scheme_leave_os_callback(int mark) {
  if (mark < 0) return;
  Scheme_Object *m = scheme_make_integer(mark);
  Scheme_Thread *p = scheme_current_thread; /* null before the interpreter runs */
  if (!os_callback_is_innermost(m) && !no_switch_count && p) {
    /* no escape crosses the OS's frames: a kill meanwhile waits on (as a
       thread that must clean up first) */
    int cleanup = p->running & MZTHREAD_NEED_KILL_CLEANUP;
    p->running |= MZTHREAD_NEED_KILL_CLEANUP;
    p->suspend_break++;
    while (!os_callback_is_innermost(m)) scheme_run_guarded(wait_for_os_callbacks, m);
    p->suspend_break--;
    if (!cleanup) p->running &= ~MZTHREAD_NEED_KILL_CLEANUP;
  }
  if (order_victim == p) order_victim = NULL;
  os_callbacks[mark] = NULL;
  if (os_callback_depth > mark) os_callback_depth = mark;
  /* a thread killed inside its callbacks ends at its next turn after them */
  if (p && (p->running & MZTHREAD_KILLED) && !in_os_callback(p)) scheme_fuel_counter = 0;
}

/* ------------------------------------------------- suspending and resuming */

void scheme_suspend_thread(Scheme_Thread *r) {
  if (!r->running || (r->running & MZTHREAD_SUSPENDED)) return;
  if (r == scheme_main_thread) return; /* the main thread never leaves the ring */
  Scheme_Thread *start = r->next;
  ring_unlink(r);
  r->running |= MZTHREAD_SUSPENDED;
  if (r == scheme_current_thread) {
    scheme_select_thread(start);
    r = scheme_current_thread;
    if ((r->running & MZTHREAD_KILLED) && !(r->running & MZTHREAD_NEED_KILL_CLEANUP)) scheme_thread_block(0);
  }
}

void scheme_resume_thread(Scheme_Thread *r) {
  if (!r->running || !(r->running & MZTHREAD_SUSPENDED)) return;
  r->running &= ~MZTHREAD_SUSPENDED;
  ring_push(r);
  r->ran_some = 1;
}

/* --------------------------------------------------------------- killing */

int scheme_mark_thread_killed(Scheme_Thread *p) {
  if (!p->running || (p->running & MZTHREAD_KILLED)) return 0;
  if (p->nestee) scheme_break_thread(p->nestee);
  scheme_resume_thread(p);
  if (p->private_on_kill) p->private_on_kill(p->private_kill_data);
  if (p->on_kill) p->on_kill(p->kill_data);
  if (p->mref) {
    scheme_remove_managed(p->mref, p->self_cell);
    p->mref = NULL;
  }
  p->running |= MZTHREAD_KILLED;
  if (p->running & MZTHREAD_NEED_KILL_CLEANUP) scheme_resume_thread(p);
  return 1;
}

void scheme_kill_thread(Scheme_Thread *p) {
  if (!scheme_mark_thread_killed(p)) return;
  if (p == scheme_current_thread) scheme_thread_block(0);
  scheme_thread_block(0);
}

/* ------------------------------------------------------------- starting */

static void __attribute__((noinline)) start_child(Scheme_Thread *child) {
  if (scheme_save_c_stack(&child->jmpup_buf, child, child->switch_base, NULL)) {
    Scheme_Thread *p = scheme_current_thread;
    set_seh_head(outermost_seh);
    load_registers(p);
    scheme_discard_stack_copy(&p->jmpup_buf);
    p->ran_some = 1;

    Scheme_Thread *made_by = p->made_by;
    p->made_by = NULL;
    if (made_by && no_switch_count && made_by->running && !(made_by->running & MZTHREAD_SUSPENDED))
      scheme_swap_thread(made_by);

    p = scheme_current_thread;
    if (p->running & MZTHREAD_KILLED) scheme_exit_or_escape(p);

    Scheme_Object *thunk = p->init_thunk;
    p->init_thunk = NULL;
    scheme_fuel_counter = p->quantum;
    if (!scheme_setjmp(&p->error_buf)) scheme_apply_multi(thunk, 0, NULL);

    p = scheme_current_thread;
    scheme_remove_thread(p);
    thread_ended = 1;
    scheme_select_thread(NULL);
    scheme_raise_error("bad process switch");
  }
}

static Scheme_Object *do_start_thread(Scheme_Object *thunk, Scheme_Config *config, Scheme_Custodian *mgr, void *base) {
  Scheme_Thread *p = scheme_current_thread;
  raise_base(p, base);
  if (p != scheme_main_thread) raise_base(scheme_main_thread, base);

  Scheme_Thread *child = scheme_make_thread(config, mgr);
  scheme_init_error_escape_proc(child);
  scheme_set_param(child->config, MZCONFIG_EXN_HANDLER, scheme_get_param(child->config, MZCONFIG_INIT_EXN_HANDLER));
  child->stack_start = base;
  child->switch_base = base;
  child->init_thunk = thunk;
  if (no_switch_count) child->made_by = p;

  start_child(child);

  SCHEME_USE_FUEL(1000);
  return (Scheme_Object *)child;
}

static Scheme_Object *start_thread_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *thunk = p->init_thunk;
  Scheme_Config *config = p->init_config;
  Scheme_Custodian *mgr = p->init_mgr;
  p->init_thunk = NULL;
  p->init_config = NULL;
  p->init_mgr = NULL;
  return do_start_thread(thunk, config, mgr, __builtin_frame_address(0));
}

Scheme_Object *scheme_start_thread_with_custodian(Scheme_Object *thunk, Scheme_Config *config, Scheme_Custodian *mgr) {
  if (scheme_stack_too_deep()) {
    Scheme_Thread *p = scheme_current_thread;
    p->init_thunk = thunk;
    p->init_config = config;
    p->init_mgr = mgr;
    return scheme_handle_stack_overflow(start_thread_k);
  }
  return do_start_thread(thunk, config, mgr, __builtin_frame_address(0));
}

Scheme_Object *scheme_start_thread(Scheme_Object *thunk, Scheme_Config *config) {
  return scheme_start_thread_with_custodian(thunk, config, NULL);
}

/* -------------------------------------------------------- nested threads */

static Scheme_Object *nested_exn_handler_prim(int argc, Scheme_Object **argv) {
  (void)argc;
  Scheme_Thread *p = scheme_current_thread;
  if (p->nester) {
    p->cjs_jumping_to = (Scheme_Object *)p;
    p->cjs_val = argv[0];
    p->cjs_num_vals = 1;
    p->cjs_is_kill = 0;
    scheme_longjmp(&p->error_buf, 1);
  }
  /* Not inside a nested thread any more: as the thread's initial handler. */
  Scheme_Object *h = p->config ? scheme_get_param(p->config, MZCONFIG_INIT_EXN_HANDLER) : NULL;
  if (h && h != nested_exn_handler) return scheme_apply_multi(h, 1, argv);
  scheme_raise_error("exception handler did not escape");
}

Scheme_Object *scheme_call_in_nested_thread(Scheme_Object *thunk, Scheme_Custodian *mgr) {
  Scheme_Thread *p = scheme_current_thread;
  SCHEME_USE_FUEL(25);
  p = scheme_current_thread;
  if (!mgr) mgr = (Scheme_Custodian *)scheme_get_param(p->config, MZCONFIG_MANAGER);

  if (!nested_exn_handler)
    nested_exn_handler =
        scheme_make_primitive_with_arity(nested_exn_handler_prim, "nested-thread-exception-handler", 1, 1);

  Scheme_Thread *np = MALLOC_ONE(Scheme_Thread);
  np->so.type = scheme_thread_type;
  np->all_index = -1; /* it shares its caller's stacks */
  np->running = MZTHREAD_RUNNING;
  np->ran_some = 1;
  store_registers(p);
  np->runstack = p->runstack;
  np->runstack_start = p->runstack_start;
  np->runstack_size = p->runstack_size;
  np->runstack_saved = p->runstack_saved;
  np->stack_start = p->stack_start;
  np->switch_base = p->switch_base;
  {
    volatile char here;
    raise_base(np, (void *)&here);
  }
  np->quantum = p->quantum;
  np->tail_buffer = p->tail_buffer;
  np->tail_buffer_size = p->tail_buffer_size;
  np->arg_buffer = p->arg_buffer;
  np->arg_buffer_size = p->arg_buffer_size;
  np->cont_barrier = p->cont_barrier;
  np->escape_barrier = p->escape_barrier;
  np->overflow_set = p->overflow_set;
  np->overflow = p->overflow;
  scheme_jmpbuf_copy(&np->overflow_buf, &p->overflow_buf);
  np->overflow_jmp = p->overflow_jmp;
  np->cont_mark_pos = 1;
  np->cont_mark_stack = 0;
  np->user_tls = p->user_tls;
  np->user_tls_size = p->user_tls_size;
  scheme_init_stack_copy(&np->jmpup_buf);

  np->config = scheme_copy_parameterization(p->config);
  scheme_init_error_escape_proc(np);
  scheme_set_param(np->config, MZCONFIG_EXN_HANDLER, nested_exn_handler);

  np->nester = p;
  p->nestee = np;
  np->external_break = p->external_break;
  p->external_break = 0;
  register_self(np, mgr);
  ring_push(np);

  scheme_current_thread = np;
  MZ_CONT_MARK_POS = 1;
  MZ_CONT_MARK_STACK = 0;

  Scheme_Object *volatile result = NULL;
  Scheme_Object **volatile values = NULL;
  volatile int nvalues = 1, failure = 0;
  Scheme_Object *volatile exn = NULL;
  if (scheme_setjmp(&np->error_buf)) {
    np = scheme_current_thread;
    failure = 1;
    if (np->cjs_jumping_to == (Scheme_Object *)np && !np->cjs_is_kill) exn = np->cjs_val;
  } else {
    Scheme_Object *v = scheme_apply_multi(thunk, 0, NULL);
    np = scheme_current_thread;
    if (v == SCHEME_MULTIPLE_VALUES) {
      int n = (int)SCHEME_MULTIPLE_COUNT(np);
      Scheme_Object **a = MALLOC_N(Scheme_Object *, n ? n : 1);
      memcpy(a, SCHEME_MULTIPLE_ARRAY(np), n * sizeof(Scheme_Object *));
      values = a;
      nvalues = n;
    } else
      result = v;
  }

  np = scheme_current_thread;
  p = np->nester;
  if (np->mref) {
    scheme_remove_managed(np->mref, np->self_cell);
    np->mref = NULL;
  }
  scheme_unweak_reference((void **)&((Scheme_Object **)np->self_cell)[1]);
  scheme_remove_all_finalization(np->self_cell);
  ring_unlink(np);
  np->running = 0;
  p->external_break = np->external_break;
  p->nestee = NULL;
  np->nester = NULL;
  np->runstack = np->runstack_start = NULL;
  np->runstack_saved = NULL;
  np->tail_buffer = NULL;
  np->arg_buffer = NULL;
  np->config = NULL;
  np->dw = NULL;
  np->cont_mark_stack_segments = NULL;
  scheme_current_thread = p;
  load_registers(p);

  if (p->running & MZTHREAD_KILLED) scheme_thread_block(0);
  if (failure) {
    if (exn) scheme_raise(exn);
    scheme_raise_exn(MZEXN_THREAD,
                     "call-in-nested-thread: the thread was killed, or it exited via the default "
                     "error escape handler");
  }
  if (p->external_break && scheme_thread_breaks_enabled(p)) scheme_thread_block(0);
  if (values) return scheme_values(nvalues, values);
  return result;
}

/* ------------------------------------------------------ thread locals */

int scheme_new_thread_local_index(void) { return thread_local_count++; }

void scheme_set_thread_local(int index, void *value) {
  Scheme_Thread *p = scheme_current_thread;
  if (index >= p->user_tls_size) {
    int n = thread_local_count > index ? thread_local_count : index + 1;
    void **a = MALLOC_N(void *, n);
    if (p->user_tls_size) memcpy(a, p->user_tls, p->user_tls_size * sizeof(void *));
    p->user_tls = a;
    p->user_tls_size = n;
  }
  p->user_tls[index] = value;
}

void *scheme_get_thread_local(int index) {
  Scheme_Thread *p = scheme_current_thread;
  if (index < 0 || index >= p->user_tls_size) return NULL;
  return p->user_tls[index];
}

static void grow_tail_buffer(Scheme_Thread *t, int n) {
  if (t->running && t->tail_buffer_size < n) {
    t->tail_buffer = MALLOC_N(Scheme_Object *, n);
    t->tail_buffer_size = n;
    t->tail_buffer_used = 0;
  }
}

void scheme_set_tail_buffer_size(int n) {
  if (n <= scheme_tail_buffer_size) return;
  scheme_tail_buffer_size = n;
  for (int i = 0; i < all_count; i++)
    if (all_threads[i]) grow_tail_buffer(all_threads[i], n);
  for (Scheme_Thread *t = scheme_first_thread; t; t = t->next) grow_tail_buffer(t, n);
}

/* -------------------------------------------------- collection callbacks */

static void clear_unused_stacks(Scheme_Thread *t) {
  if (!t->running) return;
  /* the saved top may be older than the array (a thread that left a
     segment by an escape and was not switched out since): then nothing */
  if (!t->nestee && t->runstack_start && t->runstack >= t->runstack_start &&
      t->runstack <= t->runstack_start + t->runstack_size) {
    for (Scheme_Object **s = t->runstack_start; s < t->runstack; s++)
      if (s != t->runstack_tmp_keep) *s = NULL;
    if (t->tail_buffer)
      for (int i = t->tail_buffer_used; i < t->tail_buffer_size; i++) t->tail_buffer[i] = NULL;
  }
  long used = t->cont_mark_stack;
  if (t->cont_mark_stack_segments) {
    long segs = (used + SCHEME_MARK_SEGMENT_SIZE - 1) >> SCHEME_MARK_SEGMENT_BITS;
    for (long i = segs; i < t->cont_mark_seg_count; i++) t->cont_mark_stack_segments[i] = NULL;
    if (segs < t->cont_mark_seg_count) t->cont_mark_seg_count = segs;
    if (segs && (used & SCHEME_MARK_SEGMENT_MASK)) {
      Scheme_Cont_Mark *seg = t->cont_mark_stack_segments[segs - 1];
      for (long i = used & SCHEME_MARK_SEGMENT_MASK; i < SCHEME_MARK_SEGMENT_SIZE; i++) {
        seg[i].key = NULL;
        seg[i].val = NULL;
        seg[i].cache = NULL;
      }
    }
  }
}

void scheme_gc_start_callback(void) {
  gc_start_clock = scheme_get_collection_clock();
  Scheme_Thread *cur = scheme_current_thread;
  if (cur && cur->running) store_registers(cur);
  scheme_spare_segments_at_collection();
  if (scheme_fuel_counter) {
    for (int i = 0; i < all_count; i++)
      if (all_threads[i]) clear_unused_stacks(all_threads[i]);
    /* nested threads are in the ring only */
    for (Scheme_Thread *t = scheme_first_thread; t; t = t->next)
      if (t->nester) clear_unused_stacks(t);
  }
  scheme_fuel_counter = 0;
  scheme_suspend_os_threads();
  break_during_gc = 0;
  gc_running = 1;
  if (chained_gc_start) chained_gc_start();
}

void scheme_gc_end_callback(void) {
  if (chained_gc_end) chained_gc_end();
  scheme_resume_os_threads();
  gc_running = 0;
  if (break_during_gc) {
    break_during_gc = 0;
    scheme_break_thread(NULL);
  }
  scheme_add_collection_time(scheme_get_collection_clock() - gc_start_clock);
}

/* ------------------------------------------------------------ primitives */

static Scheme_Thread *thread_arg(const char *who, int i, int argc, Scheme_Object **argv) {
  if (!SCHEME_HAS_TYPE(argv[i], scheme_thread_type)) scheme_raise_wrong_type(who, "thread", i, argc, argv);
  return (Scheme_Thread *)argv[i];
}

static Scheme_Object *thread_prim(int argc, Scheme_Object **argv) {
  scheme_check_procedure_arity("thread", 0, 0, argc, argv);
  return scheme_start_thread(argv[0], scheme_copy_current_parameterization());
}

static Scheme_Object *thread_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_thread_type));
}

static Scheme_Object *current_thread_prim(int argc, Scheme_Object **argv) {
  (void)argc;
  (void)argv;
  return (Scheme_Object *)scheme_current_thread;
}

static int thread_is_running(Scheme_Thread *t) { return t->running && !(t->running & MZTHREAD_KILLED); }

static Scheme_Object *thread_running_p(int argc, Scheme_Object **argv) {
  return scheme_bool(thread_is_running(thread_arg("thread-running?", 0, argc, argv)));
}

static int thread_done(Scheme_Object *o) { return !thread_is_running((Scheme_Thread *)o); }

Scheme_Object *scheme_thread_wait(Scheme_Object *thread) {
  scheme_block_until(thread_done, NULL, thread, 0);
  return scheme_void;
}

static Scheme_Object *thread_wait_prim(int argc, Scheme_Object **argv) {
  return scheme_thread_wait((Scheme_Object *)thread_arg("thread-wait", 0, argc, argv));
}

static Scheme_Object *kill_thread_prim(int argc, Scheme_Object **argv) {
  Scheme_Thread *t = thread_arg("kill-thread", 0, argc, argv);
  if (!thread_is_running(t)) return scheme_void;
  Scheme_Custodian *cur = (Scheme_Custodian *)scheme_get_param(scheme_current_thread->config, MZCONFIG_MANAGER);
  Scheme_Custodian *m = scheme_thread_custodian(t);
  if (!m || !scheme_custodian_is_ancestor(cur, m))
    scheme_raise_exn(MZEXN_MISC, "kill-thread: the current custodian does not manage the specified thread");
  scheme_kill_thread(t);
  return scheme_void;
}

static Scheme_Object *break_thread_prim(int argc, Scheme_Object **argv) {
  scheme_break_thread(thread_arg("break-thread", 0, argc, argv));
  if (scheme_fuel_counter == 0) scheme_thread_block(0);
  return scheme_void;
}

static Scheme_Object *sleep_prim(int argc, Scheme_Object **argv) {
  float t = 0;
  if (argc) {
    Scheme_Object *v = argv[0];
    if (!SCHEME_REALP(v) || scheme_get_val_as_double(v) < 0 ||
        scheme_get_val_as_double(v) != scheme_get_val_as_double(v))
      scheme_raise_wrong_type("sleep", "non-negative real number", 0, argc, argv);
    double d = scheme_get_val_as_double(v);
    t = d > 1e9 ? 1e9f : (float)d;
  }
  scheme_thread_block(t);
  scheme_current_thread->ran_some = 1;
  return scheme_void;
}

static Scheme_Object *call_in_nested_thread_prim(int argc, Scheme_Object **argv) {
  scheme_check_procedure_arity("call-in-nested-thread", 0, 0, argc, argv);
  Scheme_Custodian *mgr = NULL;
  if (argc > 1) {
    if (!SCHEME_CUSTODIANP(argv[1])) scheme_raise_wrong_type("call-in-nested-thread", "custodian", 1, argc, argv);
    mgr = (Scheme_Custodian *)argv[1];
  }
  return scheme_call_in_nested_thread(argv[0], mgr);
}

static const Scheme_Primitive_Def thread_prims[] = {
    {"thread", thread_prim, 1, 1},
    {"thread?", thread_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"current-thread", current_thread_prim, 0, 0},
    {"thread-running?", thread_running_p, 1, 1},
    {"thread-wait", thread_wait_prim, 1, 1},
    {"kill-thread", kill_thread_prim, 1, 1},
    {"break-thread", break_thread_prim, 1, 1},
    {"sleep", sleep_prim, 0, 1},
    {"call-in-nested-thread", call_in_nested_thread_prim, 1, 2, SCHEME_PRIM_MULTI_RESULT},
};

void scheme_init_thread(Scheme_Env *env) { scheme_add_primitives(thread_prims, env); }
