/* Will executors: wills registered for values, ready once the value is
   unreachable, and run by will-execute and will-try-execute. */
#ifndef CORE_WILL_EXECUTOR_H
#define CORE_WILL_EXECUTOR_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_will(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
