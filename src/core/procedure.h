/* Procedure values: primitives, closed primitives, closures, case-lambda,
   arity values and procedure names. */
#ifndef CORE_PROCEDURE_H
#define CORE_PROCEDURE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Nonzero while built-ins are registered: new primitives get the built-in
   bit (so does everything made while scheme_starting_up is set). */
extern int scheme_defining_primitives;

void scheme_init_fun(Scheme_Env *env);

Scheme_Object *scheme_make_primitive_full(Scheme_Prim f, int permanent, const char *name, int mina, int maxa,
                                          int folding, int minr, int maxr);

Scheme_Object *scheme_make_primitive(Scheme_Prim f);

Scheme_Object *scheme_make_collected_primitive(Scheme_Prim f);

Scheme_Object *scheme_make_primitive_with_arity(Scheme_Prim f, const char *name, int mina, int maxa);

Scheme_Object *scheme_make_folding_primitive(Scheme_Prim f, const char *name, int mina, int maxa, int folding);

Scheme_Object *scheme_make_collected_primitive_with_arity(Scheme_Prim f, const char *name, int mina, int maxa);

Scheme_Object *scheme_make_closed_primitive_full(Scheme_Closed_Prim f, void *data, const char *name, int mina, int maxa,
                                                 int folding, int minr, int maxr);

Scheme_Object *scheme_make_folding_closed_primitive(Scheme_Closed_Prim f, void *data, const char *name, int mina,
                                                    int maxa, int folding);

Scheme_Object *scheme_make_closed_primitive_with_arity(Scheme_Closed_Prim f, void *data, const char *name, int mina,
                                                       int maxa);

Scheme_Object *scheme_make_closed_primitive(Scheme_Closed_Prim f, void *data);

Scheme_Object *scheme_make_closure_form(Scheme_Object *code, Scheme_Object *val);

Scheme_Object *scheme_make_closure(Scheme_Closure_Compilation_Data *code, int capture);

Scheme_Object *scheme_get_or_check_arity(Scheme_Object *p, long n);

Scheme_Object *scheme_make_arity(short mina, short maxa);

Scheme_Object *scheme_get_arity(Scheme_Object *p);

int scheme_check_procedure_arity(const char *name, int n, int which, int argc, Scheme_Object **argv);

const char *scheme_get_procedure_name(Scheme_Object *p, int *len, int prefix);

Scheme_Object *scheme_values(int argc, Scheme_Object **argv);

extern Scheme_Object *scheme_void_prim;

/* Set while the basic environment registers built-ins: new primitives get
   the built-in flag and scheme_add_global_constant numbers the aliases. */
extern int scheme_defining_primitives;

#ifdef __cplusplus
}
#endif

#endif
