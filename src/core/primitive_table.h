/* The one form in which an initialisation defines primitives: a table of
   rows, registered in row order.

   Compiled code names built-ins by their registration index, so the order
   of rows (and of the initialisations, see environment.cpp) is part of the
   compiled-code format; core/builtins.list holds it and a test checks it. */
#ifndef CORE_PRIMITIVE_TABLE_H
#define CORE_PRIMITIVE_TABLE_H

#include "scheme_value.h"

enum {
  SCHEME_PRIM_FOLDING = 1,      /* the compiler may apply it to constant arguments */
  SCHEME_PRIM_MULTI_RESULT = 2, /* may return any number of values */
  SCHEME_PRIM_PARAMETER = 4,    /* a parameter procedure over config slot `slot` */
  SCHEME_PRIM_RESULTS = 8,      /* returns exactly `results` values */
  SCHEME_PRIM_ALIAS = 16,       /* binds the value of the row before it once more */
  SCHEME_PRIM_DIRECT = 32       /* applied without an activation of the loop:
                                   computes a value from its arguments, calling
                                   nothing and escaping only by an error, like a
                                   folding one, but not to be folded (it reads or
                                   changes mutable data); or, as send/proc, runs
                                   Scheme code only through scheme_apply or a
                                   pending tail call, which the evaluator
                                   resolves in an activation of its own */
};

/* Flags of a row whose fixnum cases the evaluator computes itself
   (op: SCHEME_FX_...; bits 8-12 of the flags), and of a direct one whose
   usual cases it computes. */
#define SCHEME_PRIM_FIXNUM(op) (SCHEME_PRIM_FOLDING | ((op) << 8))
#define SCHEME_PRIM_DIRECT_OP(op) (SCHEME_PRIM_DIRECT | ((op) << 8))

/* A plain row is {"name", f, mina, maxa} or {"name", f, mina, maxa, flags};
   the macros below make the other kinds. */

typedef struct Scheme_Primitive_Def {
  const char *name;
  Scheme_Prim f;
  short mina, maxa;           /* argument counts; maxa -1: no upper bound */
  short flags;                /* SCHEME_PRIM_... */
  short slot;                 /* of a parameter */
  short results;              /* with SCHEME_PRIM_RESULTS */
  const char *procedure_name; /* when it differs from the bound name */
} Scheme_Primitive_Def;

/* A row for a primitive that returns n values. */
#define SCHEME_RESULTS_DEF(name, f, mina, maxa, n) \
  { name, f, mina, maxa, SCHEME_PRIM_RESULTS, 0, n, nullptr }

/* A row that binds the primitive of the row before it under one more name. */
#define SCHEME_ALIAS_DEF(name) \
  { name, nullptr, 0, 0, SCHEME_PRIM_ALIAS, 0, 0, nullptr }

/* A row for a parameter procedure; f is its get/set body. */
#define SCHEME_PARAMETER_DEF(name, f, slot) \
  { name, f, 0, 1, SCHEME_PRIM_PARAMETER, slot, 0, nullptr }
#define SCHEME_RENAMED_PARAMETER_DEF(name, procedure_name, f, slot) \
  { name, f, 0, 1, SCHEME_PRIM_PARAMETER, slot, 0, procedure_name }

#ifdef __cplusplus
extern "C" {
#endif

/* Each row becomes a permanent primitive (or parameter) bound as a global
   constant. */
void scheme_add_primitive_table(const Scheme_Primitive_Def *defs, int count, Scheme_Env *env);
/* The value of one row (previous: the value of the row before it, for an
   alias), for tables bound somewhere other than an environment. */
Scheme_Object *scheme_make_table_primitive(const Scheme_Primitive_Def *def, Scheme_Object *previous);
/* The primitive a table bound to name in env (for files that keep it). */
Scheme_Object *scheme_builtin_primitive(const char *name, Scheme_Env *env);

#ifdef __cplusplus
}

template <int N>
inline void scheme_add_primitives(const Scheme_Primitive_Def (&defs)[N], Scheme_Env *env) {
  scheme_add_primitive_table(defs, N, env);
}
#endif

#endif
