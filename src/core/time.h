/* Clock primitives: milliseconds, seconds, seconds->date and time-apply. */
#ifndef CORE_TIME_H
#define CORE_TIME_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

unsigned long scheme_get_milliseconds(void);

long scheme_get_process_milliseconds(void);

long scheme_get_seconds(void);

extern long scheme_total_gc_time;

void scheme_init_time(Scheme_Env *env); /* the clock primitives */

#ifdef __cplusplus
}
#endif

#endif
