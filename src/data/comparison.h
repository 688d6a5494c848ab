/* Numeric comparison: = < > <= >=, zero? positive? negative?, max and min.
   Mixed exact and inexact operands are compared as doubles. */
#ifndef DATA_COMPARISON_H
#define DATA_COMPARISON_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Offers numeric comparison to other units in two forms: two-operand C functions, and predicates
   with the argc/argv convention that read argv[0]. */
void scheme_init_numcomp(Scheme_Env *env);

int scheme_bin_eq(Scheme_Object *a, Scheme_Object *b); /* numeric = */

/* The four orderings raise an error for a non-real operand and answer 0 when either is NaN. */
int scheme_bin_lt(const Scheme_Object *a, const Scheme_Object *b);

int scheme_bin_gt(const Scheme_Object *a, const Scheme_Object *b);

int scheme_bin_lt_eq(const Scheme_Object *a, const Scheme_Object *b);

int scheme_bin_gt_eq(const Scheme_Object *a, const Scheme_Object *b);

/* The result is inexact if either operand is. */
Scheme_Object *scheme_bin_max(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bin_min(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_zero_p(int argc, Scheme_Object **argv);

Scheme_Object *scheme_positive_p(int argc, Scheme_Object **argv);

Scheme_Object *scheme_negative_p(int argc, Scheme_Object **argv);

#ifdef __cplusplus
}
#endif

#endif
