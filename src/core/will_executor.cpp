/* Will executors: wills registered for values, ready once the value is
   unreachable, and run by will-execute and will-try-execute. */
#include <string.h>

#include "scheme_value.h"
#include "core/will_executor.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/semaphore.h"
#include "core/type.h"

// Queues wills whose values have become unreachable and runs them on request. Registration
// attaches a finalizer to the value; when that fires, activate_will appends a record to the
// executor's list and posts its semaphore. The execute primitives first take one count from the
// semaphore and then remove the oldest record, so wills run in the order they became ready. The
// semaphore's count and the list must change together, or run_will would meet an empty list.
typedef struct Will {
  Scheme_Object *o;
  Scheme_Object *proc;
  struct Will *next;
} Will;

/* Type 68. */
typedef struct Will_Executor {
  Scheme_Object so;
  Scheme_Object *sema; /* counts the ready wills */
  Will *first, *last;
} Will_Executor;

// Holds no reference to the value itself, which arrives as the finalizer's first argument.
typedef struct Will_Registration {
  Scheme_Object *proc;
  Will_Executor *w;
} Will_Registration;

static void activate_will(void *o, void *data) {
  Will_Registration *r = (Will_Registration *)data;
  Will_Executor *w = r->w;
  // The next field is not set here, so the list relies on MALLOC_ONE returning cleared memory.
  Will *a = MALLOC_ONE(Will);
  a->o = (Scheme_Object *)o;
  a->proc = r->proc;
  if (w->last)
    w->last->next = a;
  else
    w->first = a;
  w->last = a;
  // Posted only after the record is linked, since a woken waiter takes it from the list at once.
  scheme_post_semaphore(w->sema);
}

static Will_Executor *executor_arg(const char *who, int argc, Scheme_Object **argv) {
  if (!SCHEME_HAS_TYPE(argv[0], scheme_will_executor_type))
    scheme_raise_wrong_type(who, "will-executor", 0, argc, argv);
  return (Will_Executor *)argv[0];
}

static Scheme_Object *make_will_executor(int argc, Scheme_Object **argv) {
  (void)argc;
  (void)argv;
  Will_Executor *w = MALLOC_ONE(Will_Executor);
  w->so.type = scheme_will_executor_type;
  w->sema = scheme_make_semaphore(0);
  return (Scheme_Object *)w;
}

static Scheme_Object *will_executor_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_will_executor_type));
}

static Scheme_Object *will_register(int argc, Scheme_Object **argv) {
  Will_Executor *w = executor_arg("will-register", argc, argv);
  // Argument 2 must accept one argument, because run_will passes it the value alone.
  scheme_check_procedure_arity("will-register", 1, 2, argc, argv);
  Will_Registration *r = MALLOC_ONE(Will_Registration);
  r->proc = argv[2];
  r->w = w;
  scheme_add_will_finalizer(argv[1], activate_will, r);
  return scheme_void;
}

// The caller must already have taken a count from the semaphore, which guarantees that first is
// not null.
static Scheme_Object *run_will(Will_Executor *w) {
  Will *a = w->first;
  w->first = a->next;
  // An emptied list must clear last too, or the next will would be linked behind a removed record.
  if (!w->first) w->last = NULL;
  Scheme_Object *o = a->o;
  // Drops the record's reference, so that the record does not keep the value alive while the
  // procedure runs.
  a->o = NULL;
  Scheme_Object *args[1] = {o};
  return scheme_tail_apply(a->proc, 1, args);
}

static Scheme_Object *will_try_execute(int argc, Scheme_Object **argv) {
  Will_Executor *w = executor_arg("will-try-execute", argc, argv);
  // With 1 the semaphore is only tried: no ready will gives #f at once, whereas will-execute
  // blocks.
  if (scheme_wait_semaphore(w->sema, 1)) return run_will(w);
  return scheme_false;
}

static Scheme_Object *will_execute(int argc, Scheme_Object **argv) {
  Will_Executor *w = executor_arg("will-execute", argc, argv);
  scheme_wait_semaphore(w->sema, 0);
  return run_will(w);
}

static const Scheme_Primitive_Def will_executor_prims[] = {
    {"make-will-executor", make_will_executor, 0, 0},
    {"will-executor?", will_executor_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"will-register", will_register, 3, 3},
    {"will-try-execute", will_try_execute, 1, 1, SCHEME_PRIM_MULTI_RESULT},
    {"will-execute", will_execute, 1, 1, SCHEME_PRIM_MULTI_RESULT},
};

void scheme_init_will(Scheme_Env *env) { scheme_add_primitives(will_executor_prims, env); }
