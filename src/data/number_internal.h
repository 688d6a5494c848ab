/* Helpers shared by the number files only. */
#ifndef DATA_NUMBER_INTERNAL_H
#define DATA_NUMBER_INTERNAL_H

#include "scheme_value.h"
#include "data/number.h"

bigdig *num_alloc_digits(long n);
Scheme_Object *num_make_big(int pos, bigdig *d, long len, int norm);
Scheme_Object *num_make_big_from_u64(int pos, unsigned long long m);
const Scheme_Bignum *num_as_big(const Scheme_Object *o, Scheme_Small_Bignum *room);
bigdig num_mag_div_small(bigdig *a, long na, bigdig d);
/* The value of each character as a digit (either case), 99 for none: one
   lookup instead of branches that long texts of letter digits mispredict. */
extern const unsigned char num_digit_values[256];
static inline int num_digit_value(char c) { return num_digit_values[(unsigned char)c]; }
double num_round_to_double(int neg, uint64_t m, long e, int sticky);
uint64_t num_top_bits(const bigdig *d, long len, long bits, int *sticky);
/* log2 |n| of a non-zero exact integer, finite whatever its size */
double num_integer_log2(const Scheme_Object *n);
/* log2 |x| of a non-zero exact rational or integer */
double num_exact_log2(const Scheme_Object *x);

/* A double as scheme_make_double boxes it, with the usual case (neither a
   zero nor NaN, which are the shared objects) in line: one comparison
   with zero tells it, since a NaN is unordered. */
static inline Scheme_Object *num_box_double(double d) {
  if (__builtin_expect(!__builtin_islessgreater(d, 0.0), 0)) return scheme_make_double(d);
  Scheme_Double *r = (Scheme_Double *)GC_alloc_ptrfree(sizeof(Scheme_Double));
  r->so.type = scheme_double_type;
  r->so.keyex = 0;
  r->val = d;
  return (Scheme_Object *)r;
}

/* Two operands that are doubles, or a double and a fixnum, as doubles.
   False for any other pair, an exact 0 included: its rules in arithmetic
   (0 * x is exact 0, 0 + -0.0 is -0.0) are not those of the double 0.0. */
static inline bool num_flonum_pair(const Scheme_Object *a, const Scheme_Object *b, double *x, double *y) {
  if (SCHEME_DBLP(a)) {
    *x = SCHEME_DBL_VAL(a);
    if (SCHEME_DBLP(b)) {
      *y = SCHEME_DBL_VAL(b);
      return true;
    }
    if (!SCHEME_INTP(b) || b == scheme_make_integer(0)) return false;
    *y = (double)SCHEME_INT_VAL(b);
    return true;
  }
  if (!SCHEME_INTP(a) || a == scheme_make_integer(0) || !SCHEME_DBLP(b)) return false;
  *x = (double)SCHEME_INT_VAL(a);
  *y = SCHEME_DBL_VAL(b);
  return true;
}

/* Kinds of the tower, in raising order. */
enum { NK_FIX = 0, NK_BIG = 1, NK_RAT = 2, NK_DBL = 3, NK_CPX = 4, NK_NONE = 9 };

static inline int num_kind(const Scheme_Object *o);

/* An exact integer seen as the rational o/1 (built in the caller's room);
   a rational as itself. */
static inline const Scheme_Object *num_as_rational(const Scheme_Object *o, Scheme_Rational *room) {
  if (num_kind(o) == NK_RAT) return o;
  room->so.type = scheme_rational_type;
  room->so.keyex = 0;
  room->num = (Scheme_Object *)o;
  room->denom = scheme_make_integer(1);
  return (Scheme_Object *)room;
}

/* A real seen as the complex number o+0i (built in the caller's room); a
   complex number as itself. */
static inline const Scheme_Object *num_as_complex(const Scheme_Object *o, Scheme_Complex *room) {
  if (num_kind(o) == NK_CPX) return o;
  room->so.type = scheme_complex_type;
  room->so.keyex = 0;
  room->r = (Scheme_Object *)o;
  room->i = scheme_make_integer(0);
  return (Scheme_Object *)room;
}

static inline int num_kind(const Scheme_Object *o) {
  if (SCHEME_INTP(o)) return NK_FIX;
  switch (_SCHEME_TYPE(o)) {
    case scheme_bignum_type: return NK_BIG;
    case scheme_rational_type: return NK_RAT;
    case scheme_double_type: return NK_DBL;
    case scheme_complex_izi_type:
    case scheme_complex_type: return NK_CPX;
    default: return NK_NONE;
  }
}

static inline int num_exact_integerp(const Scheme_Object *o) { return SCHEME_INTP(o) || SCHEME_BIGNUMP(o); }
static inline int num_is_zero_fix(const Scheme_Object *o) { return o == scheme_make_integer(0); }

/* Sign of an exact integer or rational: -1, 0 or 1. */
static inline int num_exact_sign(const Scheme_Object *o) {
  if (SCHEME_INTP(o)) {
    long v = SCHEME_INT_VAL(o);
    return v < 0 ? -1 : v > 0;
  }
  if (SCHEME_BIGNUMP(o)) return !SCHEME_BIGPOS(o) ? -1 : SCHEME_BIGLEN(o) ? 1 : 0;
  return num_exact_sign(SCHEME_RAT_NUM(o));
}

/* An exact integer of at most two digits (a fixnum, or a bignum below 2^60
   in magnitude) as a machine integer; false for any other value. */
static inline bool num_small_exact(const Scheme_Object *o, int64_t *v) {
  if (SCHEME_INTP(o)) {
    *v = SCHEME_INT_VAL(o);
    return true;
  }
  if (_SCHEME_TYPE(o) != scheme_bignum_type) return false;
  const Scheme_Bignum *b = (const Scheme_Bignum *)o;
  if ((unsigned)b->len > 2) return false;
  uint64_t m = b->len == 2 ? ((uint64_t)b->digits[1] << SCHEME_BIGDIG_BITS) | b->digits[0] : b->len ? b->digits[0] : 0;
  *v = b->pos ? (int64_t)m : -(int64_t)m;
  return true;
}

/* The exact product of two machine integers below 2^60 in magnitude. */
Scheme_Object *num_small_product(int64_t x, int64_t y);

/* Real part of a type 32 number, else the value itself. */
static inline Scheme_Object *num_izi_real(Scheme_Object *o) {
  return (!SCHEME_INTP(o) && _SCHEME_TYPE(o) == scheme_complex_izi_type) ? SCHEME_CPX_R(o) : o;
}

/* Negation of an exact integer. */
Scheme_Object *num_integer_negate(const Scheme_Object *n);
/* Generic negation (0 - n; a double is negated). */
Scheme_Object *num_negate(const Scheme_Object *n);
/* Remainder/quotient of exact integers, truncating. */
Scheme_Object *num_int_quotient(const Scheme_Object *a, const Scheme_Object *b);
Scheme_Object *num_int_remainder(const Scheme_Object *a, const Scheme_Object *b);
/* Parameter slots read by the number files. */
Scheme_Object *num_read_decimal_as_inexact(void);

#define NUM_SLOT_READ_DECIMAL_AS_INEXACT 18
#define NUM_SLOT_RANDOM_STATE 38

#endif
