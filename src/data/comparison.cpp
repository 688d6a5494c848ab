/* Numeric comparison: = < > <= >=, zero? positive? negative?, max and min.
   Mixed exact and inexact operands are compared as doubles. */
#include "scheme_value.h"
#include "data/comparison.h"
#include "core/error.h"
#include "core/primitive_table.h"
#include "core/type.h"
#include "data/bignum.h"
#include "data/complex.h"
#include "data/number.h"
#include "data/number_internal.h"
#include "data/rational.h"

#include <math.h>

// Compares numbers by mapping a pair of operands to one of four codes: less, equal, greater or
// unordered. cmp_real chooses the comparison from the kinds of the two operands, and order and
// num_eq check types before they call it. The relational primitives walk neighbouring arguments
// through chain, while max and min fold theirs through bin_max_min. NaN gives C_UN, which
// satisfies no relation. The sign predicates look at a single operand and need no code.
// scheme_init_numcomp registers the table that ties the Scheme names to these functions.
enum { C_LT = -1, C_EQ = 0, C_GT = 1, C_UN = 2 }; /* C_UN: unordered (NaN) */

static void bad_real(const char *name, const char *what, const Scheme_Object *v) __attribute__((noreturn));
// Used where only the operand is known and not its argument position, hence the index -1 and the
// one-element array.
static void bad_real(const char *name, const char *what, const Scheme_Object *v) {
  Scheme_Object *a[1] = {(Scheme_Object *)v};
  scheme_raise_wrong_type(name, what, -1, 1, a);
}

static inline int cmp_d(double x, double y) {
  // NaN has to be caught first: with it both x < y and x > y are false, so the line below would
  // answer C_EQ.
  if (MZ_IS_NAN(x) || MZ_IS_NAN(y)) return C_UN;
  return x < y ? C_LT : x > y ? C_GT : C_EQ;
}

/* double against an exact real */
static int cmp_dbl_exact(double x, const Scheme_Object *e) {
  if (MZ_IS_NAN(x)) return C_UN;
  switch (num_kind(e)) {
    case NK_FIX: return cmp_d(x, (double)SCHEME_INT_VAL(e));
    case NK_BIG:
      // A bignum beyond the double range may convert to an infinity, so an infinite x is settled
      // before converting; otherwise it could come out equal to a finite integer.
      if (MZ_IS_POS_INFINITY(x)) return C_GT;
      if (MZ_IS_NEG_INFINITY(x)) return C_LT;
      return cmp_d(x, scheme_bignum_to_double(e));
    default:
      if (MZ_IS_POS_INFINITY(x)) return C_GT;
      if (MZ_IS_NEG_INFINITY(x)) return C_LT;
      // A tiny rational such as 1/10^400 rounds to 0.0 as a double and would look equal to zero,
      // so its sign decides: 0.0 is C_LT a positive rational and C_GT a negative one.
      if (x == 0.0) return scheme_rational_positive(e) ? C_LT : C_GT;
      return cmp_d(x, scheme_rational_to_double(e));
  }
}

/* Both real (fixnum, bignum, rational or double). */
static int cmp_real(const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) {
    long x = SCHEME_INT_VAL(a), y = SCHEME_INT_VAL(b);
    return x < y ? C_LT : x > y ? C_GT : C_EQ;
  }
  int ka = num_kind(a), kb = num_kind(b);
  if (ka == NK_DBL) {
    if (kb == NK_DBL) return cmp_d(SCHEME_DBL_VAL(a), SCHEME_DBL_VAL(b));
    return cmp_dbl_exact(SCHEME_DBL_VAL(a), b);
  }
  if (kb == NK_DBL) {
    int c = cmp_dbl_exact(SCHEME_DBL_VAL(b), a);
    // The operands were swapped for the call, so the answer is negated. C_UN is kept apart because
    // -2 is not one of the codes.
    return c == C_UN ? C_UN : -c;
  }
  // Relies on the fixnum and bignum kinds not ranking above NK_BIG. Integers that both fit in 64
  // bits are compared directly and only larger ones as bignums.
  if (ka <= NK_BIG && kb <= NK_BIG) {
    int64_t u, v;
    if (num_small_exact(a, &u) && num_small_exact(b, &v)) return u < v ? C_LT : u > v ? C_GT : C_EQ;
    // Stack room for viewing a fixnum as a bignum; x and y may point into it and must not outlive
    // this call.
    Scheme_Small_Bignum sa, sb;
    const Scheme_Object *x = (Scheme_Object *)num_as_big(a, &sa), *y = (Scheme_Object *)num_as_big(b, &sb);
    if (scheme_bignum_eq(x, y)) return C_EQ;
    return scheme_bignum_lt(x, y) ? C_LT : C_GT;
  }
  Scheme_Rational ra, rb;
  a = num_as_rational(a, &ra);
  b = num_as_rational(b, &rb);
  // Equality is tried only for two rationals. An integer paired with a rational goes straight to
  // less-than, so it is never reported equal.
  if (ka == NK_RAT && kb == NK_RAT && scheme_rational_eq(a, b)) return C_EQ;
  return scheme_rational_lt(a, b) ? C_LT : C_GT;
}

/* Ordering of two reals; type 32 stands for its real part. */
static int order(const char *name, const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) {
    long x = SCHEME_INT_VAL(a), y = SCHEME_INT_VAL(b);
    return x < y ? C_LT : x > y ? C_GT : C_EQ;
  }
  if (!SCHEME_REALP(a) || SCHEME_HAS_TYPE(a, scheme_float_type)) bad_real(name, "real number", a);
  if (!SCHEME_REALP(b) || SCHEME_HAS_TYPE(b, scheme_float_type)) bad_real(name, "real number", b);
  return cmp_real(num_izi_real((Scheme_Object *)a), num_izi_real((Scheme_Object *)b));
}

static int num_eq(const Scheme_Object *a, const Scheme_Object *b) {
  // Fixnums are immediate values, so equal ones are identical words; numbers on the heap need the
  // comparison by value below.
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) return a == b;
  int ka = num_kind(a), kb = num_kind(b);
  if (ka == NK_NONE) bad_real("=", "number", a);
  if (kb == NK_NONE) bad_real("=", "number", b);
  // One complex operand is enough to take this path. scheme_complex_eq compares part by part
  // through scheme_bin_eq, which comes back here with real parts, so the recursion ends after one
  // level.
  if (ka == NK_CPX || kb == NK_CPX) {
    if ((ka == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(a))) || (kb == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(b)))) return 0;
    Scheme_Complex ca, cb;
    return scheme_complex_eq(num_as_complex(a, &ca), num_as_complex(b, &cb));
  }
  return cmp_real(a, b) == C_EQ;
}

int scheme_bin_eq(Scheme_Object *a, Scheme_Object *b) { return num_eq(a, b); }
int scheme_bin_lt(const Scheme_Object *a, const Scheme_Object *b) { return order("<", a, b) == C_LT; }
int scheme_bin_gt(const Scheme_Object *a, const Scheme_Object *b) { return order(">", a, b) == C_GT; }
int scheme_bin_lt_eq(const Scheme_Object *a, const Scheme_Object *b) {
  // Both accepted codes are named rather than testing for "not C_GT", which would let the
  // unordered C_UN through and make NaN <= 1 true.
  int c = order("<=", a, b);
  return c == C_LT || c == C_EQ;
}
int scheme_bin_gt_eq(const Scheme_Object *a, const Scheme_Object *b) {
  int c = order(">=", a, b);
  return c == C_GT || c == C_EQ;
}

// Comparators handed to chain. Each checks its own operands, and chain depends on that for the
// first argument.
static int lt_(const Scheme_Object *a, const Scheme_Object *b) { return scheme_bin_lt(a, b); }
static int gt_(const Scheme_Object *a, const Scheme_Object *b) { return scheme_bin_gt(a, b); }
static int le_(const Scheme_Object *a, const Scheme_Object *b) { return scheme_bin_lt_eq(a, b); }
static int ge_(const Scheme_Object *a, const Scheme_Object *b) { return scheme_bin_gt_eq(a, b); }
static int eq_(const Scheme_Object *a, const Scheme_Object *b) { return num_eq(a, b); }

// Values of scheme_float_type are refused here even where SCHEME_REALP accepts them, matching the
// checks in order.
static inline int realp(const Scheme_Object *o) { return SCHEME_REALP(o) && !SCHEME_HAS_TYPE(o, scheme_float_type); }
static inline int numberp(const Scheme_Object *o) {
  return SCHEME_NUMBERP(o) && !SCHEME_HAS_TYPE(o, scheme_float_type);
}

/* The orderings under which a relation holds, one bit each for C_LT, C_EQ
   and C_GT (none for C_UN). */
enum { HOLDS_LT = 1, HOLDS_EQ = 2, HOLDS_GT = 4 };
// Maps C_LT, C_EQ and C_GT to 1, 2 and 4. For <= the mask is 3, so comparing 1.0 with 2.0 gives 1
// & 3, which holds, while 2.0 with 1.0 gives 4 & 3 = 0, which does not.
static inline int ordering_bit(int c) { return c == C_UN ? 0 : 1 << (c + 1); }

// Tests a relation between each argument and the next. holds must describe the same relation as
// cmp, because the two-double shortcut uses the mask and the loop uses cmp.
static Scheme_Object *chain(const char *name, int real, int (*cmp)(const Scheme_Object *, const Scheme_Object *),
                            int holds, int argc, Scheme_Object **argv) {
  double x, y;
  /* two doubles, or a double and a fixnum: compared as doubles, as cmp would */
  if (argc == 2 && num_flonum_pair(argv[0], argv[1], &x, &y)) return scheme_bool(ordering_bit(cmp_d(x, y)) & holds);
  const char *what = real ? "real number" : "number";
  // A single argument is trivially in order, but its type must still be checked since no
  // comparison will do so.
  if (argc == 1) {
    if (!(real ? realp(argv[0]) : numberp(argv[0]))) scheme_raise_wrong_type(name, what, 0, argc, argv);
    return scheme_true;
  }
  for (int i = 1; i < argc; i++) {
    // argv[i] is checked here so that the error names its position; a wrong argv[0] is raised by
    // cmp instead.
    if (!(real ? realp(argv[i]) : numberp(argv[i]))) scheme_raise_wrong_type(name, what, i, argc, argv);
    if (!cmp(argv[i - 1], argv[i])) {
      // The answer is already false, yet the remaining arguments are still checked, so (< 2 1 'a)
      // raises an error instead of returning false.
      for (int j = i + 1; j < argc; j++)
        if (!(real ? realp(argv[j]) : numberp(argv[j]))) scheme_raise_wrong_type(name, what, j, argc, argv);
      return scheme_false;
    }
  }
  return scheme_true;
}

static Scheme_Object *eq_prim(int argc, Scheme_Object **argv) { return chain("=", 0, eq_, HOLDS_EQ, argc, argv); }
static Scheme_Object *lt_prim(int argc, Scheme_Object **argv) { return chain("<", 1, lt_, HOLDS_LT, argc, argv); }
static Scheme_Object *gt_prim(int argc, Scheme_Object **argv) { return chain(">", 1, gt_, HOLDS_GT, argc, argv); }
static Scheme_Object *le_prim(int argc, Scheme_Object **argv) { return chain("<=", 1, le_, HOLDS_LT | HOLDS_EQ, argc, argv); }
static Scheme_Object *ge_prim(int argc, Scheme_Object **argv) { return chain(">=", 1, ge_, HOLDS_GT | HOLDS_EQ, argc, argv); }

Scheme_Object *scheme_zero_p(int argc, Scheme_Object **argv) {
  Scheme_Object *o = argv[0];
  if (SCHEME_INTP(o)) return scheme_bool(o == scheme_make_integer(0));
  switch (_SCHEME_TYPE(o)) {
    case scheme_bignum_type:
    case scheme_rational_type:
    case scheme_float_type:
    case scheme_complex_type: return scheme_false;
    case scheme_double_type: return scheme_bool(SCHEME_DBL_VAL(o) == 0.0);
    // The imaginary part is an inexact zero, so the real part alone decides.
    case scheme_complex_izi_type: {
      Scheme_Object *a[1] = {SCHEME_CPX_R(o)};
      return scheme_zero_p(1, a);
    }
    default: scheme_raise_wrong_type("zero?", "number", 0, argc, argv);
  }
}

// want is 1 for positive and -1 for negative. An exact zero has sign 0 and matches neither; 0.0,
// -0.0 and NaN also fail both double tests.
static Scheme_Object *sign_test(const char *name, int want, int argc, Scheme_Object **argv) {
  Scheme_Object *o = argv[0];
  switch (num_kind(o)) {
    case NK_FIX:
    case NK_BIG:
    case NK_RAT: return scheme_bool(num_exact_sign(o) == want);
    case NK_DBL: {
      double d = SCHEME_DBL_VAL(o);
      return scheme_bool(want > 0 ? d > 0 : d < 0);
    }
    default:
      if (SCHEME_COMPLEX_IZIP(o)) {
        Scheme_Object *a[1] = {SCHEME_CPX_R(o)};
        return sign_test(name, want, 1, a);
      }
      scheme_raise_wrong_type(name, "real number", 0, argc, argv);
  }
}

Scheme_Object *scheme_positive_p(int argc, Scheme_Object **argv) { return sign_test("positive?", 1, argc, argv); }
Scheme_Object *scheme_negative_p(int argc, Scheme_Object **argv) { return sign_test("negative?", -1, argc, argv); }

// Returns the larger or smaller of two reals. If either operand is a double the result is one too:
// the maximum of 3 and 2.0 is 3.0.
static Scheme_Object *bin_max_min(const char *name, int want_max, const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) {
    long x = SCHEME_INT_VAL(a), y = SCHEME_INT_VAL(b);
    return (Scheme_Object *)((want_max ? x >= y : x <= y) ? a : b);
  }
  if (!realp(a)) bad_real(name, "real number", a);
  if (!realp(b)) bad_real(name, "real number", b);
  a = num_izi_real((Scheme_Object *)a);
  b = num_izi_real((Scheme_Object *)b);
  int ka = num_kind(a), kb = num_kind(b);
  if (ka != NK_DBL && kb != NK_DBL) {
    if (ka <= NK_BIG && kb <= NK_BIG) {
      Scheme_Small_Bignum sa, sb;
      const Scheme_Object *x = (Scheme_Object *)num_as_big(a, &sa), *y = (Scheme_Object *)num_as_big(b, &sb);
      int lt = scheme_bignum_lt(x, y);
      // Returns a or b and not x or y, which may refer to the stack storage above.
      return (Scheme_Object *)((want_max ? !lt : lt) ? a : b);
    }
    int c = cmp_real(a, b);
    return (Scheme_Object *)((want_max ? c != C_LT : c != C_GT) ? a : b);
  }
  // Must precede the choice below: C_UN differs from both C_LT and C_GT, so a would be picked even
  // when only b is NaN.
  if ((ka == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(a))) || (kb == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(b))))
    return scheme_nan_object;
  int c = cmp_real(a, b);
  const Scheme_Object *w = (want_max ? c != C_LT : c != C_GT) ? a : b;
  // The winner may be the exact operand; it is converted because the other one was inexact.
  if (SCHEME_DBLP(w)) return (Scheme_Object *)w;
  return scheme_make_double(scheme_real_to_double((Scheme_Object *)w));
}

Scheme_Object *scheme_bin_max(const Scheme_Object *a, const Scheme_Object *b) { return bin_max_min("max", 1, a, b); }
Scheme_Object *scheme_bin_min(const Scheme_Object *a, const Scheme_Object *b) { return bin_max_min("min", 0, a, b); }

// Folds from left to right, checking each argument before use so that an error carries its index.
// Once a double has entered, the running result stays a double, so 1, 2.0 and 5 give 5.0.
static Scheme_Object *max_min_prim(const char *name, int want_max, int argc, Scheme_Object **argv) {
  if (!realp(argv[0])) scheme_raise_wrong_type(name, "real number", 0, argc, argv);
  Scheme_Object *r = num_izi_real(argv[0]);
  for (int i = 1; i < argc; i++) {
    if (!realp(argv[i])) scheme_raise_wrong_type(name, "real number", i, argc, argv);
    r = bin_max_min(name, want_max, r, argv[i]);
  }
  return r;
}

static Scheme_Object *max_prim(int argc, Scheme_Object **argv) { return max_min_prim("max", 1, argc, argv); }
static Scheme_Object *min_prim(int argc, Scheme_Object **argv) { return max_min_prim("min", 0, argc, argv); }

// The functions read argv[0] without looking at argc, so the minimum of one argument must stay.
static const Scheme_Primitive_Def comparison_prims[] = {
    {"=", eq_prim, 1, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_EQ)},
    {"<", lt_prim, 1, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_LT)},
    {">", gt_prim, 1, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_GT)},
    {"<=", le_prim, 1, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_LE)},
    {">=", ge_prim, 1, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_GE)},
    {"zero?", scheme_zero_p, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_ZERO)},
    {"positive?", scheme_positive_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"negative?", scheme_negative_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"max", max_prim, 1, -1, SCHEME_PRIM_FOLDING},
    {"min", min_prim, 1, -1, SCHEME_PRIM_FOLDING},
};

void scheme_init_numcomp(Scheme_Env *env) { scheme_add_primitives(comparison_prims, env); }
