/* Parameterizations: the per-thread table of parameter values.

   The record and the slot numbers are in scheme.h. A parameterization has
   room only for the slots that existed when it was made, so every
   scheme_new_config_slot call must come before the first one is made. */
#ifndef CORE_PARAMETER_H
#define CORE_PARAMETER_H

#include "scheme_value.h"
#include "core/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

#define scheme_current_param(slot) (scheme_current_thread->config->configs[slot])

/* Arity argument of scheme_parameter_get_set besides a procedure arity. */
#define SCHEME_PARAM_USE_CHECK (-1)
#define SCHEME_PARAM_USER (-2)
#define SCHEME_PARAM_CHECK_ON_READ (-3)

Scheme_Config *scheme_make_parameterization(void);
Scheme_Config *scheme_copy_parameterization(Scheme_Config *source); /* null: current thread's */
Scheme_Config *scheme_copy_current_parameterization(void);
Scheme_Env *scheme_config_namespace(Scheme_Config *c);
void scheme_init_parameters(Scheme_Env *env); /* make-parameter, parameter?, parameter-procedure=? */

/* Start-up settings copied into the first parameterization. */
extern int scheme_allow_set_undefined;
extern int scheme_allow_cond_auto_else;

/* Built-in parameters. A parameter primitive calls scheme_parameter_get_set
   with its slot as a fixnum. arity >= 0: the value must be a procedure of
   that arity; -1: check (called with argc 1) validates, null answer (or #f
   for a non-boolean parameter) is the type error `expected`. */
Scheme_Object *scheme_register_parameter(Scheme_Prim function, const char *name, int slot);

Scheme_Object *scheme_parameter_get_set(const char *name, Scheme_Object *slot, int argc, Scheme_Object **argv,
                                        int arity, Scheme_Prim check, const char *expected, int is_boolean);

int scheme_new_config_slot(void);

#ifdef __cplusplus
}
#endif

/* The body of a parameter whose value is any value, read as a boolean. */
#define SCHEME_BOOLEAN_PARAMETER(fname, sname, slot)                                                        \
  Scheme_Object *fname(int argc, Scheme_Object **argv) {                                                    \
    return scheme_parameter_get_set(sname, scheme_make_integer(slot), argc, argv, -1, nullptr, nullptr, 1); \
  }

/* Sets a slot of a parameterization that has no value yet. */
inline void scheme_set_initial_param(Scheme_Config *config, int slot, Scheme_Object *v) {
  if (config && !scheme_get_param(config, slot)) scheme_set_param(config, slot, v);
}

#endif
