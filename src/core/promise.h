/* Promises: a delayed computation that remembers its result, several values
   included. */
#ifndef CORE_PROMISE_H
#define CORE_PROMISE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_promise(Scheme_Env *env);

Scheme_Object *scheme_make_promise(Scheme_Object *thunk);

Scheme_Object *scheme_make_promise_from_code(Scheme_Object *code);

Scheme_Object *scheme_make_promise_from_expr(Scheme_Object *expr, Scheme_Env *env);

Scheme_Object *scheme_force(Scheme_Object *promise);

#ifdef __cplusplus
}
#endif

#endif
