/* Bignums: sign and magnitude in base 2^30 digits, least significant first. */
#ifndef DATA_BIGNUM_H
#define DATA_BIGNUM_H

#include "scheme_value.h"
#include "data/number.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C-callable arithmetic on integers held as a sign and a row of 30-bit digits. For
   example, 2^30 + 5 is the digits 5, 1 in that order. Values come in from C integers, doubles or
   text, pass through the arithmetic, comparison and bit operations as Scheme objects, and leave
   again as doubles or text. Operands are mostly const pointers and results come back as new return
   values, while division hands back its two results through out pointers. */
Scheme_Object *scheme_make_bignum(long v);

Scheme_Object *scheme_make_bignum_from_unsigned(unsigned long v);

Scheme_Object *scheme_make_bignum_from_long_long(long long v); /* normalised */

/* The caller supplies the storage, so room has to stay alive for as long as the result is in use. */
Scheme_Object *scheme_make_small_bignum(long v, Scheme_Small_Bignum *room);

Scheme_Object *scheme_bignum_normalize(Scheme_Object *n);

/* This and the four orderings below answer with a C int, not a Scheme boolean, so a primitive must
   wrap the result before returning it. */
int scheme_bignum_eq(const Scheme_Object *a, const Scheme_Object *b);

int scheme_bignum_lt(const Scheme_Object *a, const Scheme_Object *b);

int scheme_bignum_gt(const Scheme_Object *a, const Scheme_Object *b);

int scheme_bignum_le(const Scheme_Object *a, const Scheme_Object *b);

int scheme_bignum_ge(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_negate(const Scheme_Object *n);

Scheme_Object *scheme_bignum_copy(const Scheme_Object *n, long extra);

Scheme_Object *scheme_bignum_add(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_subtract(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_add1(const Scheme_Object *n);

Scheme_Object *scheme_bignum_sub1(const Scheme_Object *n);

Scheme_Object *scheme_bignum_multiply(const Scheme_Object *a, const Scheme_Object *b);

/* Quotient truncated toward zero; the remainder takes the dividend's sign
   (callers use its magnitude). Either out pointer may be null. */
void scheme_bignum_divide(const Scheme_Object *n, const Scheme_Object *d, Scheme_Object **qp, Scheme_Object **rp,
                          int norm);

Scheme_Object *scheme_bignum_power(const Scheme_Object *base, const Scheme_Object *expt);

/* Non-negative gcd of two exact integers (fixnums or bignums), normalised. */
Scheme_Object *scheme_bignum_gcd(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_max(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_min(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_and(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_or(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_xor(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bignum_not(const Scheme_Object *a);

Scheme_Object *scheme_bignum_shift(const Scheme_Object *n, long shift);

double scheme_bignum_to_double(const Scheme_Object *n); /* correctly rounded */

/* NaN, infinities and fractions such as 0.5 must be ruled out before the call. */
Scheme_Object *scheme_bignum_from_double(double d); /* integral, finite */

char *scheme_bignum_to_string(const Scheme_Object *n, int radix);

Scheme_Object *scheme_read_bignum(const char *str, int offset, int radix);

Scheme_Object *scheme_integer_sqrt(const Scheme_Object *n);

/* The sign plays no part: 5 and -5 both give 3, and -8 gives 4. */
long scheme_integer_length(const Scheme_Object *n); /* bits of |n| */

#ifdef __cplusplus
}
#endif

#endif
