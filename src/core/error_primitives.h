/* Error primitives (error, raise-syntax-error, raise-type-error,
   raise-mismatch-error), the error and exit handler parameters, their default
   handlers, and exit. */
#ifndef CORE_ERROR_PRIMITIVES_H
#define CORE_ERROR_PRIMITIVES_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Error primitives, handler parameters and exit (bound by scheme_init_error
   in every namespace through scheme_init_error_fun). */
void scheme_init_error_fun(Scheme_Env *env);

extern Scheme_Object *scheme_default_exit_handler;

extern Scheme_Object *scheme_default_error_escape_handler;

Scheme_Object *scheme_make_default_error_display_handler(void);

/* Puts the default error escape handler (slot 27) into a thread's
   parameterization. */
void scheme_init_error_escape_proc(Scheme_Thread *p);

/* Stores the default exit handler (slot 7) and a new default error display
   handler (slot 5). */
void scheme_init_error_handlers(Scheme_Config *c);

extern int scheme_exit_status;

/* Called by exit when set (the GUI runtime's exit). */
extern void (*scheme_exit)(int status);

#ifdef __cplusplus
}
#endif

#endif
