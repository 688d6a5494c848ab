/* Generic arithmetic: the two-operand operations over every pair of number
   kinds, and the primitives + - * / add1 sub1 abs quotient remainder modulo. */
#ifndef DATA_ARITHMETIC_H
#define DATA_ARITHMETIC_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_numarith(Scheme_Env *env);

Scheme_Object *scheme_abs(int argc, Scheme_Object **argv);

Scheme_Object *scheme_generic_integer_quotient(Scheme_Object *a, Scheme_Object *b); /* "quotient" */

Scheme_Object *scheme_bin_plus(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bin_minus(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bin_mult(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_bin_div(const Scheme_Object *a, const Scheme_Object *b);

Scheme_Object *scheme_add1(int argc, Scheme_Object **argv);

Scheme_Object *scheme_sub1(int argc, Scheme_Object **argv);

Scheme_Object *scheme_bin_quotient(const Scheme_Object *a, const Scheme_Object *b);

#ifdef __cplusplus
}
#endif

Scheme_Object *scheme_flonum_op2(int op, intptr_t a, intptr_t b);
#endif
