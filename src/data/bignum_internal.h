/* Bignum entry points for the number files and their tests only. */
#ifndef DATA_BIGNUM_INTERNAL_H
#define DATA_BIGNUM_INTERNAL_H

#include "scheme_value.h"

/* a * b of exact integers by the plain row product, whatever their
   lengths: the reference the column, split and transform products must
   agree with. */
Scheme_Object *num_bignum_multiply_by_rows(const Scheme_Object *a, const Scheme_Object *b);

/* a * b of exact integers through the transform alone, whatever their
   lengths (up to its longest); null when the transform's rounding check
   fails: the products that the check would hand to another method. */
Scheme_Object *num_bignum_multiply_by_transform(const Scheme_Object *a, const Scheme_Object *b);

/* Decimal text of |n| (n an exact integer) by the halves and their
   divisions, whatever its length: the reference the tree's texts must
   agree with. */
char *num_decimal_text_by_division(const Scheme_Object *n);

/* Adds to or takes from the decimal text[0..width) (width >= 30) what
   makes its value `low` modulo 2^30, that amount known to be below 2^29
   in size: the correction of the tree's texts. */
void num_correct_decimal_text(char *text, long width, unsigned low);

/* Products by columns through the AVX2 kernel (on != 0, where the
   processor and the system have it) or the SSE2 one, and the transforms'
   passes through AVX or SSE2 with them; returns 1 when the AVX2 kernel is
   now in use. The kernels are otherwise picked once, AVX2 where it can
   run. */
int num_bignum_use_wide_columns(int on);

#endif
