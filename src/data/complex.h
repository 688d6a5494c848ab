/* Complex numbers: a real and an imaginary part of any real kind, with the
   generic operations applied to the parts (so exact ones stay exact). */
#ifndef DATA_COMPLEX_H
#define DATA_COMPLEX_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

Scheme_Object *scheme_complex_real_part(Scheme_Object *n);

Scheme_Object *scheme_complex_imaginary_part(Scheme_Object *n);

Scheme_Object *scheme_make_complex(Scheme_Object *r, Scheme_Object *i);

Scheme_Object *scheme_make_complex_raw(Scheme_Object *r, Scheme_Object *i);

Scheme_Object *scheme_complex_normalize(Scheme_Object *c);

int scheme_complex_is_exact(const Scheme_Object *c);

int scheme_complex_eq(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_complex_add(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_complex_subtract(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_complex_multiply(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_complex_divide(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_complex_add1(const Scheme_Object *c);

Scheme_Object *scheme_complex_sub1(const Scheme_Object *c);

Scheme_Object *scheme_complex_power(const Scheme_Object *base, const Scheme_Object *expt);

Scheme_Object *scheme_complex_sqrt(const Scheme_Object *c);

#ifdef __cplusplus
}
#endif

#endif
