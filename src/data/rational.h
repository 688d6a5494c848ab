/* Rationals: exact non-integers in lowest terms, written with the generic
   integer operations so either part may be a fixnum or a bignum. */
#ifndef DATA_RATIONAL_H
#define DATA_RATIONAL_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Offers construction, comparison, arithmetic, rounding and conversion for exact fractions.
   Constructors and arithmetic may return a plain integer when the fraction cancels out, so a
   result's type must be checked before it is passed back in as a rational. Operands are expected
   in lowest terms with a positive denominator. */
Scheme_Object *scheme_make_rational(Scheme_Object *n, Scheme_Object *d);

/* Changes r itself, so it suits a record nobody else relies on. */
Scheme_Object *scheme_rational_normalize(Scheme_Object *r);

Scheme_Object *scheme_make_rational_from_ints(long n, long d);

Scheme_Object *scheme_rational_numerator(const Scheme_Object *r);

Scheme_Object *scheme_rational_denominator(const Scheme_Object *r);

/* Zero counts as not positive. */
int scheme_rational_positive(const Scheme_Object *r);

int scheme_rational_eq(const Scheme_Object *a, const Scheme_Object *b);

int scheme_rational_lt(const Scheme_Object *a, const Scheme_Object *b);

int scheme_rational_gt(const Scheme_Object *a, const Scheme_Object *b);

int scheme_rational_le(const Scheme_Object *a, const Scheme_Object *b);

int scheme_rational_ge(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_rational_negate(const Scheme_Object *r);

Scheme_Object *scheme_rational_add(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_rational_subtract(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_rational_add1(const Scheme_Object *r);

Scheme_Object *scheme_rational_sub1(const Scheme_Object *r);

Scheme_Object *scheme_rational_multiply(const Scheme_Object *a, const Scheme_Object *b);

/* The caller must rule out a zero b. */
Scheme_Object *scheme_rational_divide(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_rational_max(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_rational_min(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_rational_truncate(const Scheme_Object *r);

Scheme_Object *scheme_rational_floor(const Scheme_Object *r);

/* Like floor, expects a value that is not whole. */
Scheme_Object *scheme_rational_ceiling(const Scheme_Object *r);

Scheme_Object *scheme_rational_round(const Scheme_Object *r);

/* Exact when both parts are perfect squares, otherwise a double. */
Scheme_Object *scheme_rational_sqrt(const Scheme_Object *r);

/* Works for any base the generic multiplication accepts; n must be exact and not negative. */
Scheme_Object *scheme_generic_integer_power(Scheme_Object *base, Scheme_Object *n);

Scheme_Object *scheme_rational_power(const Scheme_Object *base, const Scheme_Object *expt);

double scheme_rational_to_double(const Scheme_Object *r); /* correctly rounded */

/* Gives an integer when d has no fractional part. */
Scheme_Object *scheme_rational_from_double(double d);

#ifdef __cplusplus
}
#endif

#endif
