/* Procedures: what the environment and other units need beyond scheme.h. */
#ifndef CORE_PROCEDURE_H
#define CORE_PROCEDURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Nonzero while built-ins are registered: new primitives get the built-in
   bit (so does everything made while scheme_starting_up is set). */
extern int scheme_defining_primitives;

#ifdef __cplusplus
}
#endif

#endif
