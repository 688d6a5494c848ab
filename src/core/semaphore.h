/* Semaphores for Scheme threads: a count and a first-in first-out queue of
   waiters, so that posts are handed out in arrival order. */
#ifndef CORE_SEMAPHORE_H
#define CORE_SEMAPHORE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

Scheme_Object *scheme_make_semaphore(long count);

void scheme_post_semaphore(Scheme_Object *sema);

int scheme_wait_semaphore(Scheme_Object *sema, int mode); /* 0 block, >0 try, <0 block with breaks */

void scheme_init_sema(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
