/* Bignum entry points for the number files and their tests only. */
#ifndef DATA_BIGNUM_INTERNAL_H
#define DATA_BIGNUM_INTERNAL_H

#include "scheme_value.h"

/* a * b of exact integers by the plain column product, whatever their
   lengths: the reference the split and transform products must agree with. */
Scheme_Object *num_bignum_multiply_by_columns(const Scheme_Object *a, const Scheme_Object *b);

#endif
