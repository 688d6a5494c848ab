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

/* The collection clock: microseconds of the performance counter, which
   the collection callbacks read at each start and end (a read costs a
   fraction of a microsecond where the process's processor time is a call
   into the OS). A collection runs on the interpreter's thread with every
   other thread of the process stopped, so its length on this clock is
   its processor time. */
long long scheme_get_collection_clock(void);

/* Adds a collection's length on that clock to the total in milliseconds
   (the microseconds left over are carried to the next one). */
void scheme_add_collection_time(long long microseconds);

void scheme_init_time(Scheme_Env *env); /* the clock primitives */

#ifdef __cplusplus
}
#endif

#endif
