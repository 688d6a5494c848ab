/* Promises: a delayed computation that remembers its result, several
   values included. */
#include <string.h>

#include "scheme_value.h"
#include "core/promise.h"
#include "core/compile.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"

// A promise keeps in one field, val, first the computation to run and, once forced is set, its
// result. The is_expr tag picks how scheme_force runs it: 0 applies val to no arguments, 1
// evaluates it as code, 2 evaluates a whole compiled record. No constructor sets forced, so a new
// promise depends on its memory starting out zeroed.
static Scheme_Object *alloc_promise(Scheme_Object *val, int is_expr) {
  Scheme_Promise *p = MALLOC_ONE(Scheme_Promise);
  p->so.type = scheme_promise_type;
  p->val = val;
  p->is_expr = (char)is_expr;
  return (Scheme_Object *)p;
}

Scheme_Object *scheme_make_promise(Scheme_Object *thunk) { return alloc_promise(thunk, 0); }
Scheme_Object *scheme_make_promise_from_code(Scheme_Object *code) { return alloc_promise(code, 1); }

/* The compiled record is kept whole: its frame depth says how much value
   stack the code needs when it is forced. */
Scheme_Object *scheme_make_promise_from_expr(Scheme_Object *expr, Scheme_Env *env) {
  return alloc_promise(scheme_compile(expr, env, 0), 2);
}

Scheme_Object *scheme_force(Scheme_Object *o) {
  Scheme_Promise *p = (Scheme_Promise *)o;
  // An escape from the evaluation leaves forced at 0, so the next force runs the computation
  // again.
  if (!p->forced) {
    Scheme_Object *v;
    if (p->is_expr == 2)
      v = scheme_eval_compiled_multi_direct(p->val);
    else if (p->is_expr)
      v = scheme_eval_loop(p->val, -1, NULL, -1);
    else
      v = scheme_eval_loop(p->val, 0, NULL, -1);
    // The computation may itself force this promise. The run that finishes first stores its
    // result, and the outer run then drops its own, so all of them return the same value.
    if (!p->forced) {
      if (v == SCHEME_MULTIPLE_VALUES) {
        Scheme_Thread *t = scheme_current_thread;
        int n = (int)SCHEME_MULTIPLE_COUNT(t);
        Scheme_Object **src = SCHEME_MULTIPLE_ARRAY(t);
        // The values lie in the thread's own array, which does not belong to the promise, so they
        // are copied. Zero values still get a one-slot array.
        Scheme_Object **a = MALLOC_N(Scheme_Object *, n ? n : 1);
        memcpy(a, src, n * sizeof(Scheme_Object *));
        p->multi_array = a;
        p->multi_count = n;
      }
      p->val = v;
      p->forced = 1;
    }
  }
  if (p->val == SCHEME_MULTIPLE_VALUES) {
    // Callers get a fresh copy, so the stored array stays as it was for later forces.
    Scheme_Object **a = MALLOC_N(Scheme_Object *, p->multi_count ? p->multi_count : 1);
    memcpy(a, p->multi_array, p->multi_count * sizeof(Scheme_Object *));
    return scheme_return_values(a, p->multi_count);
  }
  return p->val;
}

static Scheme_Object *make_promise(int argc, Scheme_Object **argv) {
  scheme_check_procedure_arity("make-promise", 0, 0, argc, argv);
  return scheme_make_promise(argv[0]);
}

static Scheme_Object *promise_p(int argc, Scheme_Object **argv) {
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_promise_type));
}

static Scheme_Object *force(int argc, Scheme_Object **argv) {
  if (!SCHEME_HAS_TYPE(argv[0], scheme_promise_type)) scheme_raise_wrong_type("force", "promise", 0, argc, argv);
  return scheme_force(argv[0]);
}

static const Scheme_Primitive_Def promise_prims[] = {
    {"make-promise", make_promise, 1, 1},
    {"promise?", promise_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"force", force, 1, 1, SCHEME_PRIM_MULTI_RESULT},
};

void scheme_init_promise(Scheme_Env *env) { scheme_add_primitives(promise_prims, env); }
