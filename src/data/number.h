/* The numeric tower: bignums, rationals, complex numbers, pseudo-random
   generators, generic arithmetic, comparison, and number text.

   Normal forms (every operation here returns only these):
   - an exact integer in the fixnum range is a fixnum, never a bignum;
   - a rational has a denominator above 1, is in lowest terms, and carries
     its sign on the numerator;
   - a complex number whose imaginary part is exact 0 is its real part; one
     whose imaginary part is an inexact zero (or NaN) has type 32. */
#ifndef DATA_NUMBER_H
#define DATA_NUMBER_H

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

Scheme_Object *scheme_make_bignum(long v);
Scheme_Object *scheme_make_bignum_from_unsigned(unsigned long v);
Scheme_Object *scheme_make_bignum_from_long_long(long long v); /* normalised */
Scheme_Object *scheme_make_small_bignum(long v, Scheme_Small_Bignum *room);
Scheme_Object *scheme_bignum_normalize(Scheme_Object *n);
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
Scheme_Object *scheme_bignum_max(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bignum_min(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bignum_and(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bignum_or(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bignum_xor(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bignum_not(const Scheme_Object *a);
Scheme_Object *scheme_bignum_shift(const Scheme_Object *n, long shift);
double scheme_bignum_to_double(const Scheme_Object *n); /* correctly rounded */
Scheme_Object *scheme_bignum_from_double(double d);     /* integral, finite */
char *scheme_bignum_to_string(const Scheme_Object *n, int radix);
Scheme_Object *scheme_read_bignum(const char *str, int offset, int radix);
Scheme_Object *scheme_integer_sqrt(const Scheme_Object *n);
long scheme_integer_length(const Scheme_Object *n); /* bits of |n| */

/* -------------------------------------------------------------- rationals */

typedef struct Scheme_Rational {
  Scheme_Object so; /* type 29 */
  Scheme_Object *num; /* fixnum or bignum, carries the sign */
  Scheme_Object *denom; /* fixnum or bignum, above 1 */
} Scheme_Rational;

#define SCHEME_RAT_NUM(o) (((Scheme_Rational *)(o))->num)
#define SCHEME_RAT_DEN(o) (((Scheme_Rational *)(o))->denom)

Scheme_Object *scheme_make_rational(Scheme_Object *n, Scheme_Object *d);
Scheme_Object *scheme_rational_normalize(Scheme_Object *r);
Scheme_Object *scheme_make_rational_from_ints(long n, long d);
Scheme_Object *scheme_rational_numerator(const Scheme_Object *r);
Scheme_Object *scheme_rational_denominator(const Scheme_Object *r);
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
Scheme_Object *scheme_rational_divide(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_rational_max(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_rational_min(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_rational_truncate(const Scheme_Object *r);
Scheme_Object *scheme_rational_floor(const Scheme_Object *r);
Scheme_Object *scheme_rational_ceiling(const Scheme_Object *r);
Scheme_Object *scheme_rational_round(const Scheme_Object *r);
Scheme_Object *scheme_rational_sqrt(const Scheme_Object *r);
Scheme_Object *scheme_generic_integer_power(Scheme_Object *base, Scheme_Object *n);
Scheme_Object *scheme_rational_power(const Scheme_Object *base, const Scheme_Object *expt);
double scheme_rational_to_double(const Scheme_Object *r); /* correctly rounded */
Scheme_Object *scheme_rational_from_double(double d);

/* ------------------------------------------------------- complex numbers */

typedef struct Scheme_Complex {
  Scheme_Object so; /* type 33, or 32 when the imaginary part is an inexact zero */
  Scheme_Object *r;
  Scheme_Object *i;
} Scheme_Complex;

#define SCHEME_CPX_R(o) (((Scheme_Complex *)(o))->r)
#define SCHEME_CPX_I(o) (((Scheme_Complex *)(o))->i)
#define SCHEME_COMPLEX_IZIP(o) SCHEME_HAS_TYPE(o, scheme_complex_izi_type)

Scheme_Object *scheme_make_complex(Scheme_Object *r, Scheme_Object *i);
Scheme_Object *scheme_make_complex_raw(Scheme_Object *r, Scheme_Object *i);
Scheme_Object *scheme_complex_normalize(Scheme_Object *c);
Scheme_Object *scheme_complex_real_part(Scheme_Object *c);
Scheme_Object *scheme_complex_imaginary_part(Scheme_Object *c);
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

/* -------------------------------------------------- pseudo-random numbers */

typedef struct Scheme_Random_State {
  Scheme_Object so; /* type 71 */
  short fp, rp;     /* front and rear index, 0..30 */
  int32_t state[31];
} Scheme_Random_State;

Scheme_Object *scheme_make_random_state(unsigned long seed);
void scheme_seed_random_state(unsigned long seed, Scheme_Object *rs);
long scheme_random_next(Scheme_Object *rs); /* 0 .. 2^31-1 */

/* ---------------------------------------------------- shared constants */

extern Scheme_Object *scheme_zerod, *scheme_nzerod, *scheme_nan_object, *scheme_inf_object,
    *scheme_minus_inf_object, *scheme_pi, *scheme_plus_i, *scheme_minus_i;
extern double scheme_infinity_val, scheme_minus_infinity_val, scheme_floating_point_zero,
    scheme_floating_point_nzero, scheme_nan_val;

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
Scheme_Object *scheme_abs(int argc, Scheme_Object **argv);
Scheme_Object *scheme_make_polar(int argc, Scheme_Object **argv);
Scheme_Object *scheme_exp_prim(Scheme_Object *z);
Scheme_Object *scheme_log_prim(Scheme_Object *z);
Scheme_Object *scheme_angle_of(Scheme_Object *z);
Scheme_Object *scheme_generic_integer_quotient(Scheme_Object *a, Scheme_Object *b); /* "quotient" */
Scheme_Object *scheme_odd_p(int argc, Scheme_Object **argv);

/* ---------------------------------------------------- generic arithmetic */

Scheme_Object *scheme_bin_plus(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bin_minus(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bin_mult(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bin_div(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_add1(int argc, Scheme_Object **argv);
Scheme_Object *scheme_sub1(int argc, Scheme_Object **argv);
Scheme_Object *scheme_bin_quotient(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bin_remainder(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bin_modulo(const Scheme_Object *a, const Scheme_Object *b);

/* ------------------------------------------------------------ comparison */

int scheme_bin_lt(const Scheme_Object *a, const Scheme_Object *b);
int scheme_bin_gt(const Scheme_Object *a, const Scheme_Object *b);
int scheme_bin_lt_eq(const Scheme_Object *a, const Scheme_Object *b);
int scheme_bin_gt_eq(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bin_max(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_bin_min(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *scheme_zero_p(int argc, Scheme_Object **argv);
Scheme_Object *scheme_positive_p(int argc, Scheme_Object **argv);
Scheme_Object *scheme_negative_p(int argc, Scheme_Object **argv);

/* ------------------------------------------------------------ number text */

/* Parses `len` characters of `str` (-1: up to the NUL). `complain` (an input
   port, or null for silent) receives read errors when the text carried a `#'
   prefix or `radix_set` was given; otherwise malformed text gives #f.
   `div_by_zero` (may be null) is set when a part divided by zero. With
   `test_only` a valid text gives exact 1 without building the number. */
Scheme_Object *scheme_read_number(const char *str, long len, int is_float, int is_not_float,
                                  int decimal_means_float, int radix, int radix_set, Scheme_Object *complain,
                                  int *div_by_zero, int test_only);
Scheme_Object *scheme_read_special_double(const char *str, int delta);
char *scheme_number_to_string(int radix, Scheme_Object *obj);
char *scheme_double_to_string(double d);

#ifdef __cplusplus
}
#endif

#endif
