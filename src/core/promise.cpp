/* Promises: a delayed computation that remembers its result, several
   values included. */
#include <string.h>

#include "scheme.h"

static Scheme_Object *alloc_promise(Scheme_Object *val, int is_expr) {
  Scheme_Promise *p = MALLOC_ONE(Scheme_Promise);
  p->so.type = scheme_promise_type;
  p->val = val;
  p->is_expr = (char)is_expr;
  return (Scheme_Object *)p;
}

Scheme_Object *scheme_make_promise(Scheme_Object *thunk) { return alloc_promise(thunk, 0); }
Scheme_Object *scheme_make_promise_from_code(Scheme_Object *code) { return alloc_promise(code, 1); }

Scheme_Object *scheme_make_promise_from_expr(Scheme_Object *expr, Scheme_Env *env) {
  Scheme_Object *code = scheme_compile(expr, env, 0);
  return alloc_promise(((Scheme_Compilation_Top *)code)->code, 1);
}

Scheme_Object *scheme_force(Scheme_Object *o) {
  Scheme_Promise *p = (Scheme_Promise *)o;
  if (!p->forced) {
    Scheme_Object *v = p->is_expr ? scheme_eval_loop(p->val, -1, NULL, -1) : scheme_eval_loop(p->val, 0, NULL, -1);
    if (!p->forced) {
      if (v == SCHEME_MULTIPLE_VALUES) {
        Scheme_Thread *t = scheme_current_thread;
        p->multi_count = (int)SCHEME_MULTIPLE_COUNT(t);
        p->multi_array = MALLOC_N(Scheme_Object *, p->multi_count ? p->multi_count : 1);
        memcpy(p->multi_array, SCHEME_MULTIPLE_ARRAY(t), p->multi_count * sizeof(Scheme_Object *));
      }
      p->val = v;
      p->forced = 1;
    }
  }
  if (p->val == SCHEME_MULTIPLE_VALUES) {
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

void scheme_init_promise(Scheme_Env *env) {
  scheme_add_global_constant("make-promise", scheme_make_primitive_with_arity(make_promise, "make-promise", 1, 1), env);
  scheme_add_global_constant("promise?", scheme_make_folding_primitive(promise_p, "promise?", 1, 1, 1), env);
  scheme_add_global_constant("force", scheme_make_primitive_full(force, 1, "force", 1, 1, 0, 0, -1), env);
}
