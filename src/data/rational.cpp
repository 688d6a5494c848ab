/* Rationals: exact non-integers in lowest terms, written with the generic
   integer operations so either part may be a fixnum or a bignum. */
#include "scheme_value.h"
#include "data/rational.h"
#include "data/arithmetic.h"
#include "data/bignum.h"
#include "data/comparison.h"
#include "data/complex.h"
#include "data/number.h"
#include "data/number_internal.h"

#include <math.h>

// Does exact arithmetic on fractions held as a numerator and a positive denominator without common
// factors. Results leave either through normalization, which reduces a fresh record in place, or
// through a shortcut that builds the record directly because the parts are already known to be
// reduced. Both hand back a plain integer when the denominator comes out as 1, so callers must be
// ready for either type. Zero and one are recognized by comparing object pointers, which works
// only while small integers are kept as fixnums. Square roots and fractional powers fall back to
// doubles or complex numbers.
static Scheme_Rational *alloc_rational(Scheme_Object *n, Scheme_Object *d) {
  Scheme_Rational *r = (Scheme_Rational *)GC_alloc(sizeof(Scheme_Rational));
  r->so.type = scheme_rational_type;
  r->so.keyex = 0;
  r->num = n;
  r->denom = d;
  return r;
}

/* In place. */
Scheme_Object *scheme_rational_normalize(Scheme_Object *o) {
  // Callers must use the return value, since it may be an integer instead of o. For 6/-4 the signs
  // flip to -6/4 and the gcd 2 leaves -3/2; 4/-2 ends as the integer -2. The denominator must not
  // be zero.
  Scheme_Rational *r = (Scheme_Rational *)o;
  if (r->num == scheme_make_integer(0)) return scheme_make_integer(0);
  if (num_exact_sign(r->denom) < 0) {
    r->num = num_integer_negate(r->num);
    r->denom = num_integer_negate(r->denom);
  }
  if (r->denom == scheme_make_integer(1)) return r->num;
  Scheme_Object *g = scheme_gcd(r->num, r->denom);
  if (g == scheme_make_integer(1)) return o;
  r->num = num_int_quotient(r->num, g);
  r->denom = num_int_quotient(r->denom, g);
  if (r->denom == scheme_make_integer(1)) return r->num;
  return o;
}

Scheme_Object *scheme_make_rational(Scheme_Object *n, Scheme_Object *d) {
  // Parts are normalized first so that a small value held as a bignum becomes a fixnum and the
  // pointer tests for 0 and 1 see it.
  Scheme_Rational *r = alloc_rational(scheme_bignum_normalize(n), scheme_bignum_normalize(d));
  return scheme_rational_normalize((Scheme_Object *)r);
}

Scheme_Object *scheme_make_rational_from_ints(long n, long d) {
  return scheme_make_rational(scheme_make_integer_value(n), scheme_make_integer_value(d));
}

Scheme_Object *scheme_rational_numerator(const Scheme_Object *r) { return SCHEME_RAT_NUM(r); }
Scheme_Object *scheme_rational_denominator(const Scheme_Object *r) { return SCHEME_RAT_DEN(r); }
int scheme_rational_positive(const Scheme_Object *r) { return num_exact_sign(SCHEME_RAT_NUM(r)) > 0; }

static int int_eq(const Scheme_Object *a, const Scheme_Object *b) {
  // With normalized parts a fixnum never equals a bignum, so pointer comparison settles every case
  // with a fixnum in it.
  if (SCHEME_INTP(a) || SCHEME_INTP(b)) return a == b;
  return scheme_bignum_eq(a, b);
}

int scheme_rational_eq(const Scheme_Object *a, const Scheme_Object *b) {
  // Comparing part by part is enough because a reduced fraction with a positive denominator has
  // just one form.
  return int_eq(SCHEME_RAT_NUM(a), SCHEME_RAT_NUM(b)) && int_eq(SCHEME_RAT_DEN(a), SCHEME_RAT_DEN(b));
}

int scheme_rational_lt(const Scheme_Object *a, const Scheme_Object *b) {
  // Cross products keep the order because both denominators are positive: 1/3 < 1/2 becomes 2 < 3.
  Scheme_Object *p = scheme_bin_mult(SCHEME_RAT_NUM(a), SCHEME_RAT_DEN(b));
  Scheme_Object *q = scheme_bin_mult(SCHEME_RAT_NUM(b), SCHEME_RAT_DEN(a));
  if (SCHEME_INTP(p) && SCHEME_INTP(q)) return SCHEME_INT_VAL(p) < SCHEME_INT_VAL(q);
  // A bignum lies outside the fixnum range, so against a fixnum its sign alone decides.
  if (SCHEME_INTP(q)) return !SCHEME_BIGPOS(p);
  if (SCHEME_INTP(p)) return SCHEME_BIGPOS(q);
  return scheme_bignum_lt(p, q);
}

int scheme_rational_gt(const Scheme_Object *a, const Scheme_Object *b) {
  return !scheme_rational_lt(a, b) && !scheme_rational_eq(a, b);
}
int scheme_rational_le(const Scheme_Object *a, const Scheme_Object *b) { return !scheme_rational_gt(a, b); }
int scheme_rational_ge(const Scheme_Object *a, const Scheme_Object *b) { return !scheme_rational_lt(a, b); }

Scheme_Object *scheme_rational_negate(const Scheme_Object *r) {
  // A change of sign adds no common factor, so no gcd is needed, and the denominator object is
  // shared with r.
  return (Scheme_Object *)alloc_rational(num_integer_negate(SCHEME_RAT_NUM(r)), SCHEME_RAT_DEN(r));
}

/* n/d already in lowest terms, d > 0. */
static Scheme_Object *reduced(Scheme_Object *n, Scheme_Object *d) {
  // A sum such as 1/2 + -1/2 arrives here with numerator 0 and must become the integer 0.
  if (n == scheme_make_integer(0)) return n;
  if (d == scheme_make_integer(1)) return n;
  return (Scheme_Object *)alloc_rational(n, d);
}

/* Operands in lowest terms give sums and products in lowest terms through
   gcds of the parts instead of one of the (longer) results: with
   g = gcd(b, d), a/b + c/d = t / ((b/g) d) for t = a (d/g) + c (b/g), and t
   shares with that denominator only factors of g. */
Scheme_Object *scheme_rational_add(const Scheme_Object *a, const Scheme_Object *b) {
  Scheme_Object *an = SCHEME_RAT_NUM(a), *ad = SCHEME_RAT_DEN(a), *bn = SCHEME_RAT_NUM(b), *bd = SCHEME_RAT_DEN(b);
  Scheme_Object *g = scheme_gcd(ad, bd);
  // Coprime denominators leave nothing to cancel: 1/2 + 1/3 is 5/6 at once.
  if (g == scheme_make_integer(1))
    return reduced(scheme_bin_plus(scheme_bin_mult(an, bd), scheme_bin_mult(ad, bn)), scheme_bin_mult(ad, bd));
  // For 1/6 + 1/10, g is 2, adg is 3 and t is 1*5 + 3*1 = 8; g2 is then 2, giving 4 over 3*5, or
  // 4/15.
  Scheme_Object *adg = num_int_quotient(ad, g);
  Scheme_Object *t = scheme_bin_plus(scheme_bin_mult(an, num_int_quotient(bd, g)), scheme_bin_mult(adg, bn));
  Scheme_Object *g2 = scheme_gcd(t, g);
  if (g2 == scheme_make_integer(1)) return reduced(t, scheme_bin_mult(adg, bd));
  return reduced(num_int_quotient(t, g2), scheme_bin_mult(adg, num_int_quotient(bd, g2)));
}

Scheme_Object *scheme_rational_subtract(const Scheme_Object *a, const Scheme_Object *b) {
  // The negated operand can live on the stack because the addition reads its parts and keeps no
  // pointer to the record itself.
  Scheme_Rational nb;
  nb.so.type = scheme_rational_type;
  nb.so.keyex = 0;
  nb.num = num_integer_negate(SCHEME_RAT_NUM(b));
  nb.denom = SCHEME_RAT_DEN(b);
  return scheme_rational_add(a, (Scheme_Object *)&nb);
}

Scheme_Object *scheme_rational_add1(const Scheme_Object *r) {
  return scheme_make_rational(scheme_bin_plus(SCHEME_RAT_NUM(r), SCHEME_RAT_DEN(r)), SCHEME_RAT_DEN(r));
}

Scheme_Object *scheme_rational_sub1(const Scheme_Object *r) {
  return scheme_make_rational(scheme_bin_minus(SCHEME_RAT_NUM(r), SCHEME_RAT_DEN(r)), SCHEME_RAT_DEN(r));
}

/* (a/b)(c/d): the factors a shares with d and c with b come out first. */
static Scheme_Object *reduced_product(Scheme_Object *an, Scheme_Object *ad, Scheme_Object *bn, Scheme_Object *bd) {
  // For 4/9 * 3/8, g1 is 4 and g2 is 3, which leaves 1/3 * 1/2 = 1/6 without forming 12/72.
  Scheme_Object *g1 = scheme_gcd(an, bd), *g2 = scheme_gcd(bn, ad);
  if (g1 != scheme_make_integer(1)) {
    an = num_int_quotient(an, g1);
    bd = num_int_quotient(bd, g1);
  }
  if (g2 != scheme_make_integer(1)) {
    bn = num_int_quotient(bn, g2);
    ad = num_int_quotient(ad, g2);
  }
  return reduced(scheme_bin_mult(an, bn), scheme_bin_mult(ad, bd));
}

Scheme_Object *scheme_rational_multiply(const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_RAT_NUM(a) == scheme_make_integer(0) || SCHEME_RAT_NUM(b) == scheme_make_integer(0))
    return scheme_make_integer(0);
  return reduced_product(SCHEME_RAT_NUM(a), SCHEME_RAT_DEN(a), SCHEME_RAT_NUM(b), SCHEME_RAT_DEN(b));
}

/* b is not zero: the denominator takes b's numerator's sign away. */
Scheme_Object *scheme_rational_divide(const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_RAT_NUM(a) == scheme_make_integer(0)) return scheme_make_integer(0);
  Scheme_Object *bn = SCHEME_RAT_NUM(b), *bd = SCHEME_RAT_DEN(b);
  // Dividing swaps b's parts, so a negative numerator would become a negative denominator, which
  // the reduced form forbids. For (1/2) / (-3/4) the product taken is 1/2 * -4/3 = -2/3.
  if (num_exact_sign(bn) < 0) {
    bn = num_integer_negate(bn);
    bd = num_integer_negate(bd);
  }
  return reduced_product(SCHEME_RAT_NUM(a), SCHEME_RAT_DEN(a), bd, bn);
}

Scheme_Object *scheme_rational_max(const Scheme_Object *a, const Scheme_Object *b) {
  // The result can be the argument itself, not a copy. Normalizing leaves a reduced fraction as it
  // is and turns n/1 into n.
  return scheme_rational_normalize((Scheme_Object *)(scheme_rational_lt(a, b) ? b : a));
}

Scheme_Object *scheme_rational_min(const Scheme_Object *a, const Scheme_Object *b) {
  return scheme_rational_normalize((Scheme_Object *)(scheme_rational_lt(a, b) ? a : b));
}

Scheme_Object *scheme_rational_truncate(const Scheme_Object *r) {
  return num_int_quotient(SCHEME_RAT_NUM(r), SCHEME_RAT_DEN(r));
}

Scheme_Object *scheme_rational_floor(const Scheme_Object *r) {
  // Truncation goes toward zero, so only negative values need the step down: -7/2 truncates to -3
  // and floors to -4. r must be a true fraction, as n/1 with n negative would come out one too
  // low.
  Scheme_Object *t = scheme_rational_truncate(r);
  return scheme_rational_positive(r) ? t : scheme_bin_minus(t, scheme_make_integer(1));
}

Scheme_Object *scheme_rational_ceiling(const Scheme_Object *r) {
  // The mirror case: 7/2 truncates to 3 and goes up to 4, while -7/2 stays at -3. Again r must not
  // be a whole number.
  Scheme_Object *t = scheme_rational_truncate(r);
  return scheme_rational_positive(r) ? scheme_bin_plus(t, scheme_make_integer(1)) : t;
}

Scheme_Object *scheme_rational_round(const Scheme_Object *r) {
  Scheme_Object *n = SCHEME_RAT_NUM(r), *d = SCHEME_RAT_DEN(r);
  Scheme_Object *t = num_int_quotient(n, d);
  // f is the size of what truncation cut off, in units of 1/d, and is compared with half of d.
  Scheme_Object *f = scheme_bin_minus(n, scheme_bin_mult(t, d));
  if (num_exact_sign(f) < 0) f = num_integer_negate(f);
  // Halving drops a remainder, so for odd d equality still means less than a half: 4/3 has f = 1
  // and h = 1 and rounds to 1. With even d it is a true tie: 5/2 goes to 2 and 7/2 to 4.
  Scheme_Object *h = num_int_quotient(d, scheme_make_integer(2));
  int away;
  if (scheme_bin_gt(f, h))
    away = 1;
  else if (scheme_bin_eq(f, h) && num_int_remainder(d, scheme_make_integer(2)) == scheme_make_integer(0)) {
    /* an exact half: to even */
    away = num_int_remainder(t, scheme_make_integer(2)) != scheme_make_integer(0);
  } else
    away = 0;
  if (!away) return t;
  return scheme_rational_positive(r) ? scheme_bin_plus(t, scheme_make_integer(1))
                                     : scheme_bin_minus(t, scheme_make_integer(1));
}

Scheme_Object *scheme_rational_sqrt(const Scheme_Object *r) {
  Scheme_Object *n = scheme_integer_sqrt(SCHEME_RAT_NUM(r));
  // A double from the integer root means there is no exact one. If both parts have exact roots, as
  // in 4/9, the roots 2 and 3 share no factor either and need no reduction.
  if (!SCHEME_DBLP(n)) {
    Scheme_Object *d = scheme_integer_sqrt(SCHEME_RAT_DEN(r));
    if (!SCHEME_DBLP(d)) return (Scheme_Object *)alloc_rational(n, d);
  }
  double d = scheme_rational_to_double(r);
  // The value may leave the double range although its root fits: 1/2^1201 converts to 0, but its
  // root is 2^-600.5. Halving the logarithm avoids the conversion.
  if (d == 0.0 || MZ_IS_POS_INFINITY(d)) return scheme_make_double(exp2(0.5 * num_exact_log2(r)));
  return scheme_make_double(sqrt(d));
}

double num_exact_log2(const Scheme_Object *x) {
  if (SCHEME_HAS_TYPE(x, scheme_rational_type))
    return num_integer_log2(SCHEME_RAT_NUM(x)) - num_integer_log2(SCHEME_RAT_DEN(x));
  return num_integer_log2(x);
}

/* Square and multiply over the bits of n (exact, non-negative), most
   significant first; all products generic. */
Scheme_Object *scheme_generic_integer_power(Scheme_Object *base, Scheme_Object *n) {
  Scheme_Object *result = scheme_make_integer(1);
  long bits = scheme_integer_length(n);
  // An exponent of 0 has no bits and gives 1 for every base.
  if (!bits) return result;
  Scheme_Small_Bignum room;
  const Scheme_Bignum *e = num_as_big(n, &room);
  // For 3^5, with bits 101, result goes 3, 9, then 81 * 3 = 243.
  for (long b = bits - 1; b >= 0; b--) {
    result = scheme_bin_mult(result, result);
    // Each digit holds 30 bits, so bit 65 is bit 5 of digit 2.
    if ((e->digits[b / 30] >> (b % 30)) & 1) result = scheme_bin_mult(result, base);
  }
  return result;
}

Scheme_Object *scheme_rational_power(const Scheme_Object *base, const Scheme_Object *expt) {
  // A whole exponent keeps the result exact; it must not be negative here, because the loop reads
  // only its bits.
  if (SCHEME_RAT_DEN(expt) == scheme_make_integer(1))
    return scheme_generic_integer_power((Scheme_Object *)base, SCHEME_RAT_NUM(expt));
  if (scheme_rational_positive(base))
    return scheme_make_double(pow(scheme_rational_to_double(base), scheme_rational_to_double(expt)));
  Scheme_Complex cb, ce;
  // A fractional power of a negative base is in general complex. Rebuilding the operands turns
  // -8/1 into plain -8 without writing to the caller's record.
  return scheme_complex_power(num_as_complex(scheme_make_rational(SCHEME_RAT_NUM(base), SCHEME_RAT_DEN(base)), &cb),
                              num_as_complex(scheme_make_rational(SCHEME_RAT_NUM(expt), SCHEME_RAT_DEN(expt)), &ce));
}

/* Correctly rounded: a quotient of at least 65 bits, with the remainder as a
   sticky bit. */
double scheme_rational_to_double(const Scheme_Object *r) {
  Scheme_Object *n = SCHEME_RAT_NUM(r), *d = SCHEME_RAT_DEN(r);
  int neg = num_exact_sign(n) < 0;
  if (neg) n = num_integer_negate(n);
  if (SCHEME_INTP(n) && SCHEME_INTP(d)) {
    long a = SCHEME_INT_VAL(n), b = SCHEME_INT_VAL(d);
    /* both below 2^30: scale a so the quotient has 64 significant bits */
    uint64_t num = (uint64_t)a << 33;
    uint64_t q = num / b, rem = num % b;
    // The count needs a non-zero q. A numerator of at least 1 gives 2^33 over less than 2^30, so q
    // is at least 8; r must therefore not be zero.
    int sh = __builtin_clzll(q);
    /* refine with the bits below */
    uint64_t m = q << sh;
    int sticky = 0;
    // Long division goes on bit by bit to fill the sh low places of m. For 1/3, q has 32 bits and
    // the loop supplies the other 32.
    for (int i = sh - 1; i >= 0; i--) {
      rem <<= 1;
      if (rem >= (uint64_t)b) {
        rem -= b;
        m |= 1ULL << i;
      }
    }
    if (rem) sticky = 1;
    // m stands for the quotient times 2^(33 + sh), which the exponent takes back; for 1/3 it is
    // -65.
    return num_round_to_double(neg, m, -33 - sh, sticky);
  }
  long k = scheme_integer_length(n) - scheme_integer_length(d);
  // n/d lies between 2^(k-1) and 2^(k+1), so scaling by 2^s gives a quotient of 66 or 67 bits.
  // Lengths 100 and 40 give k = 60 and s = 6.
  long s = 66 - k;
  Scheme_Small_Bignum sn, sd;
  Scheme_Object *a = n, *b = d;
  // A negative s scales the denominator up instead of the numerator down, so no bits are lost
  // before the division.
  if (s > 0)
    a = scheme_bignum_shift((Scheme_Object *)num_as_big(n, &sn), s);
  else if (s < 0)
    b = scheme_bignum_shift((Scheme_Object *)num_as_big(d, &sd), -s);
  Scheme_Object *q, *rem;
  scheme_bignum_divide((Scheme_Object *)num_as_big(a, &sn), (Scheme_Object *)num_as_big(b, &sd), &q, &rem, 1);
  int sticky = rem != scheme_make_integer(0);
  long bits = scheme_integer_length(q);
  Scheme_Small_Bignum sq;
  const Scheme_Bignum *qb = num_as_big(q, &sq);
  // The quotient is longer than 64 bits, so sticky is passed on to account for the bits left out
  // as well as the remainder.
  uint64_t m = num_top_bits(qb->digits, qb->len, bits, &sticky);
  return num_round_to_double(neg, m, bits - 64 - s, sticky);
}

/* Exactly the value of the double. */
Scheme_Object *scheme_rational_from_double(double x) {
  // Infinities and NaN have no exact value and must be stopped before the split.
  scheme_check_finite_double("inexact->exact", x, "rational");
  double ip;
  // Both parts carry the sign of x, so adding them at the end is right for negatives too: -2.75
  // splits into -2 and -0.75.
  double f = modf(x, &ip);
  Scheme_Object *i = scheme_bignum_from_double(ip);
  if (f == 0.0) return i;
  int e;
  double m = frexp(f, &e); /* f = m * 2^e */
  /* m * 2^53 is an integer, so f = (m * 2^53) / 2^(53 - e) */
  int64_t mi = (int64_t)ldexp(m, 53);
  Scheme_Object *num = scheme_make_bignum_from_long_long(mi);
  // Since |f| < 1, e is at most 0 and the shift at least 53. For 2.75, f is 0.75 and e is 0, so
  // 0.75 * 2^53 over 2^53 reduces to 3/4, and adding 2 gives 11/4.
  Scheme_Object *den = scheme_bignum_shift(scheme_make_bignum(1), 53 - e);
  return scheme_bin_plus(i, scheme_make_rational(num, den));
}
