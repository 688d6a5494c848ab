/* Pseudo-random generators: additive lagged Fibonacci over 31 words (taps 31
   and 3), seeded by the minimal-standard multiplicative generator, and the
   random-number primitives. */
#ifndef DATA_RANDOM_H
#define DATA_RANDOM_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_random(Scheme_Env *env);

Scheme_Object *scheme_make_random_state(unsigned long seed);

void scheme_seed_random_state(unsigned long seed, Scheme_Object *rs);

long scheme_random_next(Scheme_Object *rs); /* 0 .. 2^31-1 */

#ifdef __cplusplus
}
#endif

#endif
