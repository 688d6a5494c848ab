/* The numeric tower's records (bignums, rationals, complex numbers,
   pseudo-random generators), its shared constants, and the number
   primitives' conversions and predicates.

   Normal forms (every operation here returns only these):
   - an exact integer in the fixnum range is a fixnum, never a bignum;
   - a rational has a denominator above 1, is in lowest terms, and carries
     its sign on the numerator;
   - a complex number whose imaginary part is exact 0 is its real part; one
     whose imaginary part is an inexact zero (or NaN) has type 32. */
#ifndef DATA_NUMBER_H
#define DATA_NUMBER_H

#include "scheme_value.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- bignums */

typedef uint32_t bigdig; /* one digit: below 2^30 */
#define SCHEME_BIGDIG_BITS 30
#define SCHEME_BIGDIG_MASK 0x3fffffffU

/* Sign and magnitude, least significant digit first. Allocated with GC_alloc;
   digit arrays are pointer-free and never changed once the value is out. */
typedef struct Scheme_Bignum {
  Scheme_Object so; /* type 28 */
  short pos;        /* 1 non-negative, 0 negative */
  int len;          /* digits in use; 0 for zero */
  bigdig *digits;
} Scheme_Bignum;

/* A bignum with inline room for the digits of a 32-bit value; also used as
   a temporary in caller storage for a fixnum operand. */
typedef struct Scheme_Small_Bignum {
  Scheme_Bignum b;
  bigdig room[2];
} Scheme_Small_Bignum;

#define SCHEME_BIGPOS(o) (((Scheme_Bignum *)(o))->pos)
#define SCHEME_BIGLEN(o) (((Scheme_Bignum *)(o))->len)
#define SCHEME_BIGDIG(o) (((Scheme_Bignum *)(o))->digits)

/* -------------------------------------------------------------- rationals */

typedef struct Scheme_Rational {
  Scheme_Object so;     /* type 29 */
  Scheme_Object *num;   /* fixnum or bignum, carries the sign */
  Scheme_Object *denom; /* fixnum or bignum, above 1 */
} Scheme_Rational;

#define SCHEME_RAT_NUM(o) (((Scheme_Rational *)(o))->num)
#define SCHEME_RAT_DEN(o) (((Scheme_Rational *)(o))->denom)

/* ------------------------------------------------------- complex numbers */

typedef struct Scheme_Complex {
  Scheme_Object so; /* type 33, or 32 when the imaginary part is an inexact zero */
  Scheme_Object *r;
  Scheme_Object *i;
} Scheme_Complex;

#define SCHEME_CPX_R(o) (((Scheme_Complex *)(o))->r)
#define SCHEME_CPX_I(o) (((Scheme_Complex *)(o))->i)
#define SCHEME_COMPLEX_IZIP(o) SCHEME_HAS_TYPE(o, scheme_complex_izi_type)

/* -------------------------------------------------- pseudo-random numbers */

typedef struct Scheme_Random_State {
  Scheme_Object so; /* type 71 */
  short fp, rp;     /* front and rear index, 0..30 */
  int32_t state[31];
} Scheme_Random_State;

/* ---------------------------------------------------- shared constants */

extern Scheme_Object *scheme_zerod, *scheme_nzerod, *scheme_nan_object, *scheme_inf_object, *scheme_minus_inf_object,
    *scheme_pi, *scheme_plus_i, *scheme_minus_i;
extern double scheme_infinity_val, scheme_minus_infinity_val, scheme_floating_point_zero, scheme_floating_point_nzero,
    scheme_nan_val;

#define MZ_IS_NAN(d) ((d) != (d))
#define MZ_IS_POS_INFINITY(d) ((d) == scheme_infinity_val)
#define MZ_IS_NEG_INFINITY(d) ((d) == scheme_minus_infinity_val)
#define MZ_IS_INFINITY(d) (MZ_IS_POS_INFINITY(d) || MZ_IS_NEG_INFINITY(d))
/* "tests equal to zero": 0.0, -0.0 and NaN */
#define MZ_DBL_ZEROISH(d) (!((d) != 0.0))
int scheme_minus_zero_p(double d);

/* --------------------------------------------------- native conversions */

int scheme_get_unsigned_int_val(Scheme_Object *o, unsigned long *v);
double scheme_real_to_double(Scheme_Object *r);
double scheme_exact_to_inexact_double(Scheme_Object *n);
int scheme_is_exact(Scheme_Object *n);
int scheme_is_inexact(Scheme_Object *n);
int scheme_is_integer_value(const Scheme_Object *n);
int scheme_double_to_int(const char *where, double d, long *v);
int scheme_check_finite_double(const char *where, double d, const char *what);
Scheme_Object *scheme_gcd(Scheme_Object *a, Scheme_Object *b);
Scheme_Object *scheme_lcm(Scheme_Object *a, Scheme_Object *b);

/* Generic operations used across the tower. */
Scheme_Object *scheme_exact_to_inexact(int argc, Scheme_Object **argv);
Scheme_Object *scheme_inexact_to_exact(int argc, Scheme_Object **argv);
Scheme_Object *scheme_sqrt(int argc, Scheme_Object **argv);
Scheme_Object *scheme_expt(int argc, Scheme_Object **argv);
Scheme_Object *scheme_make_polar(int argc, Scheme_Object **argv);
Scheme_Object *scheme_exp_prim(Scheme_Object *z);
Scheme_Object *scheme_log_prim(Scheme_Object *z);
Scheme_Object *scheme_angle_of(Scheme_Object *z);
Scheme_Object *scheme_odd_p(int argc, Scheme_Object **argv);

/* ---------------------------------------------------- generic arithmetic */

/* ------------------------------------------------------------ comparison */

/* ------------------------------------------------------------ number text */

void scheme_init_number(Scheme_Env *env);

Scheme_Object *scheme_make_double(double d);

Scheme_Object *scheme_make_integer_value(long i);

Scheme_Object *scheme_make_integer_value_from_unsigned(unsigned long i);

int scheme_get_int_val(Scheme_Object *o, long *v); /* exact integer that fits a long */

double scheme_get_val_as_double(Scheme_Object *n);

#ifdef __cplusplus
}
#endif

#endif
