/* load: the front that fixes the load-relative directory, the default load
   handler that reads and evaluates a file, and the load parameters. */
#ifndef IO_LOAD_H
#define IO_LOAD_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The last expression's value, or null when an error escaped. */
Scheme_Object *scheme_load(const char *file);

extern Scheme_Object *scheme_default_load_handler;

/* load and load-extension: the handler of parameter slot handler_slot (or
   default_handler) applied to the expanded path argv[0], with
   current-load-relative-directory set to its directory meanwhile. */
Scheme_Object *scheme_load_through_handler(const char *name, int argc, Scheme_Object **argv, int handler_slot,
                                           Scheme_Object *default_handler);

/* Stores `default-load-handler` in current-load (slot 11), `all` in slot
   31 and #f in slot 32, each where the current parameterization has no
   value yet. */
void scheme_init_load_config(void);

void scheme_init_load(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
