/* Running native work under an escape point of its own: the current
   thread's error buffer is saved, an escape out of the work is caught, and
   the buffer is put back, so an error ends only that piece of work. */
#ifndef RUNTIME_ESCAPE_GUARD_H
#define RUNTIME_ESCAPE_GUARD_H

#include "scheme.h"

/* Runs f(data); answers false when an escape ended it. */
inline bool run_guarded(void (*f)(void *data), void *data) { return scheme_run_guarded(f, data) != 0; }

/* Applies a procedure to no arguments, multiple results allowed; false
   when an escape ended it. */
bool apply_guarded(Scheme_Object *proc);

/* Evaluates every expression of the text in the environment; false when
   an escape ended it. */
bool eval_guarded(const char *text, Scheme_Env *env);

#endif
