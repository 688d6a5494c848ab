/* Semaphores for Scheme threads: a count and a first-in first-out queue of
   waiters, so that posts are handed out in arrival order.

   A waiting thread other than the main thread leaves the run ring until a
   post (or a break or kill) puts it back; the main thread, which never
   leaves the ring, waits through scheme_block_until instead. */
#include <string.h>

#include "scheme_value.h"
#include "core/semaphore.h"
#include "core/continuation.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/number.h"
#include "data/number_text.h"
// Implements counting semaphores on top of thread suspension. A post raises the count and takes
// the first waiter out of line, but the woken thread lowers the count itself in blocking_wait.
// Another thread may take the count in between, and the woken one then queues again at the end. A
// cleared in_line is what tells a waiter that a post woke it, not a break or a kill.
#define SEMA_MAX 2147483647L

Scheme_Object *scheme_make_semaphore(long count) {
  Scheme_Sema *s = MALLOC_ONE(Scheme_Sema);
  s->so.type = scheme_sema_type;
  s->value = count;
  return (Scheme_Object *)s;
}

// The waiter must still be in line: one with both links NULL that is not queued would reset first
// and last and lose the whole queue.
static void unlink_waiter(Scheme_Sema *s, Scheme_Sema_Waiter *w) {
  if (w->prev)
    w->prev->next = w->next;
  else
    s->first = w->next;
  if (w->next)
    w->next->prev = w->prev;
  else
    s->last = w->prev;
  w->prev = w->next = NULL;
  w->in_line = 0;
}

void scheme_post_semaphore(Scheme_Object *o) {
  Scheme_Sema *s = (Scheme_Sema *)o;
  // The test comes before the increment, so a failed post leaves the count at its maximum.
  if (s->value >= SEMA_MAX)
    scheme_raise_exn(MZEXN_MISC, "semaphore-post: the maximum post count has already been reached");
  s->value++;
  Scheme_Sema_Waiter *w = s->first;
  if (w) {
    // Unlinking comes before the resume, so the thread finds in_line already 0 when it runs.
    unlink_waiter(s, w);
    scheme_resume_thread(w->p);
  }
}

/* The main thread's wait ends when its waiter was taken out of line or a
   break should be delivered (ignoring the suspension the wait added). */
static int main_waiter_done(Scheme_Object *o) {
  Scheme_Sema_Waiter *w = (Scheme_Sema_Waiter *)o;
  if (!w->in_line) return 1;
  Scheme_Thread *p = w->p;
  if (scheme_thread_has_order_deadlock(p)) return 1;
  // The wait itself raised suspend_break by one, so 1 means breaks were allowed before it, while 2
  // means the caller had suspended them and the wait goes on.
  if (!p->external_break || p->suspend_break > 1 || p->exception_handler_state || !p->config) return 0;
  return SCHEME_TRUEP(scheme_get_param(p->config, MZCONFIG_ENABLE_BREAK));
}

// Returns only after taking one from the count. Each round that finds the count at 0 queues a
// fresh waiter at the tail.
static int blocking_wait(Scheme_Sema *s) {
  for (;;) {
    if (s->value > 0) {
      s->value--;
      return 1;
    }
    Scheme_Thread *p = scheme_current_thread;
    Scheme_Sema_Waiter *w = MALLOC_ONE(Scheme_Sema_Waiter);
    w->p = p;
    w->in_line = 1;
    w->prev = s->last;
    if (s->last)
      s->last->next = w;
    else
      s->first = w;
    s->last = w;

    if (p != scheme_main_thread) {
      // The flag marks that a killed thread still has cleanup to do here: its waiter has to leave
      // the queue.
      p->running |= MZTHREAD_NEED_KILL_CLEANUP;
      scheme_suspend_thread(p);
      p = scheme_current_thread;
      p->running &= ~MZTHREAD_NEED_KILL_CLEANUP;
    } else {
      // Breaks are held back while the main thread is queued, so that none escapes before the
      // waiter is unlinked.
      p->suspend_break++;
      scheme_block_until(main_waiter_done, NULL, (Scheme_Object *)w, 0);
      p = scheme_current_thread;
      p->suspend_break--;
    }

    if (w->in_line) {
      /* woken for another reason: a break, a kill */
      unlink_waiter(s, w);
      // Lets the pending break or kill take effect. This must follow the unlink, or an abandoned
      // waiter would stay queued and use up a later wakeup. If control returns, the wait starts
      // over.
      scheme_thread_block(0);
      continue;
    }
    if (p->running & MZTHREAD_KILLED) {
      if (s->value > 0) {
        // A post woke a thread that was killed meanwhile, so the wakeup is passed on. With a count
        // of 1, it drops to 0 and the new post brings it back to 1 and resumes the next waiter.
        s->value--;
        scheme_post_semaphore((Scheme_Object *)s);
      }
      scheme_thread_block(0);
    }
    if (s->value > 0) {
      s->value--;
      return 1;
    }
  }
}

typedef struct {
  Scheme_Sema *s;
  Scheme_Object *saved;
  int result;
} Break_Wait;

// Runs as the entry step of the dynamic wind; enable_break_post puts the saved setting back on the
// way out, escapes included.
static void enable_break_pre(void *d) {
  Break_Wait *b = (Break_Wait *)d;
  Scheme_Config *c = scheme_current_thread->config;
  b->saved = scheme_get_param(c, MZCONFIG_ENABLE_BREAK);
  scheme_set_param(c, MZCONFIG_ENABLE_BREAK, scheme_true);
}

static Scheme_Object *enable_break_act(void *d) {
  Break_Wait *b = (Break_Wait *)d;
  // A break that is already pending is delivered before any count is taken.
  scheme_check_break_now();
  b->result = blocking_wait(b->s);
  return scheme_void;
}

static void enable_break_post(void *d) {
  Break_Wait *b = (Break_Wait *)d;
  Scheme_Config *c = scheme_current_thread->config;
  if (c) scheme_set_param(c, MZCONFIG_ENABLE_BREAK, b->saved);
}

// Gives 1 when a count was taken; 0 comes back only from a try (mode > 0) that found none.
int scheme_wait_semaphore(Scheme_Object *o, int mode) {
  Scheme_Sema *s = (Scheme_Sema *)o;
  if (mode > 0) {
    if (s->value > 0) {
      s->value--;
      return 1;
    }
    return 0;
  }
  if (mode < 0) {
    Break_Wait *b = MALLOC_ONE(Break_Wait);
    b->s = s;
    scheme_dynamic_wind(enable_break_pre, enable_break_act, enable_break_post, NULL, b);
    return b->result;
  }
  return blocking_wait(s);
}

/* ------------------------------------------------------------ primitives */

static Scheme_Object *make_sema(int argc, Scheme_Object **argv) {
  long v = 0;
  if (argc) {
    Scheme_Object *n = argv[0];
    int neg = 0;
    if (SCHEME_INTP(n))
      neg = SCHEME_INT_VAL(n) < 0;
    else if (SCHEME_BIGNUMP(n))
      neg = !SCHEME_BIGPOS(n);
    else
      scheme_raise_wrong_type("make-semaphore", "non-negative exact integer", 0, argc, argv);
    if (neg) scheme_raise_wrong_type("make-semaphore", "non-negative exact integer", 0, argc, argv);
    // 2147483647 is accepted. 2147483648 is refused, either because it exceeds SEMA_MAX or because
    // it does not fit a long, and larger bignums fail the conversion.
    if (!scheme_get_int_val(n, &v) || v > SEMA_MAX) {
      char *s = scheme_number_to_string(10, n);
      scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, n, "make-semaphore: starting value %s is too large", s);
    }
  }
  return scheme_make_semaphore(v);
}

static Scheme_Object *sema_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_SEMAP(argv[0]));
}

static Scheme_Object *sema_post(int argc, Scheme_Object **argv) {
  if (!SCHEME_SEMAP(argv[0])) scheme_raise_wrong_type("semaphore-post", "semaphore", 0, argc, argv);
  scheme_post_semaphore(argv[0]);
  return scheme_void;
}

static Scheme_Object *sema_try_wait(int argc, Scheme_Object **argv) {
  if (!SCHEME_SEMAP(argv[0])) scheme_raise_wrong_type("semaphore-try-wait?", "sema", 0, argc, argv);
  return scheme_bool(scheme_wait_semaphore(argv[0], 1));
}

static Scheme_Object *sema_wait(int argc, Scheme_Object **argv) {
  if (!SCHEME_SEMAP(argv[0])) scheme_raise_wrong_type("semaphore-wait", "sema", 0, argc, argv);
  scheme_wait_semaphore(argv[0], 0);
  return scheme_void;
}

static Scheme_Object *sema_wait_break(int argc, Scheme_Object **argv) {
  if (!SCHEME_SEMAP(argv[0])) scheme_raise_wrong_type("semaphore-wait/enable-break", "sema", 0, argc, argv);
  scheme_wait_semaphore(argv[0], -1);
  return scheme_void;
}

static const Scheme_Primitive_Def semaphore_prims[] = {
    {"make-semaphore", make_sema, 0, 1}, {"semaphore?", sema_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"semaphore-post", sema_post, 1, 1}, {"semaphore-try-wait?", sema_try_wait, 1, 1},
    {"semaphore-wait", sema_wait, 1, 1}, {"semaphore-wait/enable-break", sema_wait_break, 1, 1},
};

void scheme_init_sema(Scheme_Env *env) { scheme_add_primitives(semaphore_prims, env); }
