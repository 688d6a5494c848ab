/* Units: first-class modules that import and export variables (cells)
   and run their body when invoked; compound units link sub-units; signed
   units carry signatures and are checked by verify-signature-match. */
#ifndef CORE_UNIT_H
#define CORE_UNIT_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Scheme_Unit Scheme_Unit;

/* Runs a unit with its import cells followed by its export cells; with
   tail set the result may be a tail-call marker for the evaluator. */
typedef Scheme_Object *(*Scheme_Unit_Runner)(Scheme_Unit *u, Scheme_Object **cells, int tail);

/* type 62 "<unit>" */
struct Scheme_Unit {
  Scheme_Object so;
  short num_imports, num_exports;
  Scheme_Object **exports; /* export names, in declaration order */
  Scheme_Unit_Runner run;
  Scheme_Object *data;
  Scheme_Object *name;
};

#define SCHEME_UNITP(o) SCHEME_HAS_TYPE(o, scheme_unit_type)

/* Invokes a unit with argc import cells (native callers): the exports get
   fresh cells. */
Scheme_Object *scheme_invoke_unit(Scheme_Object *unit, int argc, Scheme_Object **cells, int tail, int multi);
const char *scheme_get_unit_name(Scheme_Object *u, int *len);

void scheme_init_unit(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
