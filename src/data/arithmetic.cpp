/* Generic arithmetic: the two-operand operations over every pair of number
   kinds, and the primitives + - * / add1 sub1 abs quotient remainder modulo. */
#include "scheme_value.h"
#include "data/arithmetic.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/primitive_table.h"
#include "core/type.h"
#include "data/bignum.h"
#include "data/complex.h"
#include "data/number.h"
#include "data/number_internal.h"
#include "data/rational.h"

#include <math.h>

// Computes sums, differences, products and quotients of mixed number kinds. The scheme_bin_
// functions try cheap paths first, for fixnums, flonum pairs and short exact integers, and fall
// back on generic_op, which raises both operands to the higher kind and calls that kind's routine.
// The primitives check types and fold their arguments from the left through these functions. The
// integer divisions have their own path, where the primitives reject a zero divisor before the
// helpers run. An exact 0 follows rules of its own, so every shortcut must give the same answer as
// generic_op.
enum { OP_PLUS, OP_MINUS, OP_MULT, OP_DIV };
// Indexed by the OP_ values, so both lists must keep the same order.
static const char *op_names[] = {"+", "-", "*", "/"};

static void bad_operand(int op, const Scheme_Object *v) __attribute__((noreturn));
// Only the offending value is known at this depth, so it is reported alone, without the full
// argument list.
static void bad_operand(int op, const Scheme_Object *v) {
  Scheme_Object *a[1] = {(Scheme_Object *)v};
  scheme_raise_wrong_type(op_names[op], "number", -1, 1, a);
}

static Scheme_Object *dbl_op(int op, double x, double y) {
  switch (op) {
    case OP_PLUS: return scheme_make_double(x + y);
    case OP_MINUS: return scheme_make_double(x - y);
    case OP_MULT: return scheme_make_double(x * y);
    default:
      if (MZ_IS_NAN(x) || MZ_IS_NAN(y)) return scheme_nan_object;
      return scheme_make_double(x / y);
  }
}

/* exact / double, by the rules for infinities and zeros */
static Scheme_Object *div_exact_by_double(const Scheme_Object *a, double y) {
  if (MZ_IS_NAN(y)) return scheme_nan_object;
  int k = num_kind(a);
  if (k == NK_BIG || k == NK_RAT) {
    // The sign is taken from the exact number, because conversion can lose the value: 10^400
    // becomes infinity, and infinity over infinity would be NaN. Here 10^400 / +inf.0 gives 0.0.
    int apos = num_exact_sign(a) > 0;
    if (MZ_IS_POS_INFINITY(y)) return apos ? scheme_zerod : scheme_nzerod;
    if (MZ_IS_NEG_INFINITY(y)) return apos ? scheme_nzerod : scheme_zerod;
    if (k == NK_RAT && y == 0.0) {
      // A tiny ratio could convert to 0.0 and make 0.0 / 0.0, a NaN. Comparing signs gives an
      // infinity instead: -1/3 over -0.0 has two negative signs and yields +inf.0.
      int ypos = !scheme_minus_zero_p(y);
      return apos == ypos ? scheme_inf_object : scheme_minus_inf_object;
    }
  }
  return scheme_make_double(scheme_real_to_double((Scheme_Object *)a) / y);
}

/* double / exact */
static Scheme_Object *div_double_by_exact(double x, const Scheme_Object *b) {
  if (MZ_IS_NAN(x)) return scheme_nan_object;
  int k = num_kind(b);
  if (k == NK_BIG || k == NK_RAT) {
    int bpos = num_exact_sign(b) > 0;
    // A bignum too large for a double would convert to infinity and turn this into NaN, so only
    // the signs decide: -inf.0 over a positive bignum is -inf.0.
    if (MZ_IS_INFINITY(x)) {
      int xpos = x > 0;
      return (xpos == bpos) ? scheme_inf_object : scheme_minus_inf_object;
    }
    // Again avoids 0.0 / 0.0 for a ratio that converts to zero; -0.0 over 1/3 gives -0.0.
    if (k == NK_RAT && x == 0.0) {
      int xpos = !scheme_minus_zero_p(x);
      return xpos == bpos ? scheme_zerod : scheme_nzerod;
    }
  }
  return scheme_make_double(x / scheme_real_to_double((Scheme_Object *)b));
}

// Division needs a nonzero y, which generic_op has checked.
static Scheme_Object *fix_op(int op, long x, long y) {
  switch (op) {
    case OP_PLUS: return scheme_make_integer_value(x + y); /* |x + y| < 2^31 */
    case OP_MINUS: return scheme_make_integer_value(x - y);
    // Widened before multiplying, since long has 32 bits on Windows: 100000 * 100000 = 10000000000
    // would not fit.
    case OP_MULT: return scheme_make_bignum_from_long_long((long long)x * y);
    default: return scheme_make_rational_from_ints(x, y);
  }
}

static Scheme_Object *generic_op(int op, const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) {
    // Fixnums are immediate values, so comparing the pointers compares the numbers.
    if (op == OP_DIV && b == scheme_make_integer(0)) goto div_zero;
    return fix_op(op, SCHEME_INT_VAL(a), SCHEME_INT_VAL(b));
  }
  {
    int ka = num_kind(a), kb = num_kind(b);
    if (ka == NK_NONE) bad_operand(op, a);
    if (kb == NK_NONE) bad_operand(op, b);

    /* exact zero shortcuts */
    switch (op) {
      case OP_PLUS:
        // Returning the other operand itself also keeps a negative zero: 0 + -0.0 gives -0.0,
        // while 0.0 + -0.0 would give 0.0.
        if (b == scheme_make_integer(0)) return (Scheme_Object *)a;
        if (a == scheme_make_integer(0)) return (Scheme_Object *)b;
        break;
      case OP_MINUS:
        if (b == scheme_make_integer(0)) return (Scheme_Object *)a;
        // Negates instead of subtracting, so 0 - 0.0 gives -0.0 where 0.0 - 0.0 would give 0.0.
        if (a == scheme_make_integer(0) && kb == NK_DBL) return scheme_make_double(-SCHEME_DBL_VAL(b));
        break;
      case OP_MULT:
        // Exact 0 wins over every number, even an infinity or NaN, and the result stays exact.
        if (a == scheme_make_integer(0) || b == scheme_make_integer(0)) return scheme_make_integer(0);
        break;
      default:
        // An exact zero divisor raises even under a flonum: 1.5 / 0 is an error, while 1.5 / 0.0
        // is an infinity. After this test, an exact 0 divided by anything else is exact 0, also
        // for 0.0.
        if (b == scheme_make_integer(0)) goto div_zero;
        if (a == scheme_make_integer(0)) return scheme_make_integer(0);
        break;
    }

    // Relies on the NK_ constants rising from fixnum through bignum, rational and double to
    // complex. For 1/2 + 0.25 the level is NK_DBL, so both become doubles and give 0.75. Two
    // fixnums have already returned, so the level is at least NK_BIG.
    int level = ka > kb ? ka : kb;
    switch (level) {
      case NK_BIG: {
        // Room in this frame for a fixnum operand seen as a bignum, which saves an allocation.
        Scheme_Small_Bignum sa, sb;
        const Scheme_Object *x = (const Scheme_Object *)num_as_big(a, &sa);
        const Scheme_Object *y = (const Scheme_Object *)num_as_big(b, &sb);
        switch (op) {
          case OP_PLUS: return scheme_bignum_add(x, y);
          case OP_MINUS: return scheme_bignum_subtract(x, y);
          case OP_MULT: return scheme_bignum_multiply(x, y);
          // Passes a and b rather than x and y, since x and y may point into this frame and a
          // ratio can outlive it.
          default: return scheme_make_rational((Scheme_Object *)a, (Scheme_Object *)b);
        }
      }
      case NK_RAT: {
        Scheme_Rational ra, rb;
        const Scheme_Object *x = num_as_rational(a, &ra), *y = num_as_rational(b, &rb);
        switch (op) {
          case OP_PLUS: return scheme_rational_add(x, y);
          case OP_MINUS: return scheme_rational_subtract(x, y);
          case OP_MULT: return scheme_rational_multiply(x, y);
          default: return scheme_rational_divide(x, y);
        }
      }
      case NK_DBL:
        // Mixed exact and double division goes to the two helpers above, because converting the
        // exact side first could lose its sign or size. Two doubles go on to dbl_op.
        if (op == OP_DIV) {
          if (ka != NK_DBL) return div_exact_by_double(a, SCHEME_DBL_VAL(b));
          if (kb != NK_DBL) return div_double_by_exact(SCHEME_DBL_VAL(a), b);
        }
        return dbl_op(op, scheme_real_to_double((Scheme_Object *)a), scheme_real_to_double((Scheme_Object *)b));
      default: {
        // A real NaN on either side makes the whole quotient the real NaN, not a complex number
        // with NaN parts.
        if (op == OP_DIV &&
            ((ka == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(a))) || (kb == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(b)))))
          return scheme_nan_object;
        Scheme_Complex ca, cb;
        const Scheme_Object *x = num_as_complex(a, &ca), *y = num_as_complex(b, &cb);
        switch (op) {
          case OP_PLUS: return scheme_complex_add(x, y);
          case OP_MINUS: return scheme_complex_subtract(x, y);
          case OP_MULT: return scheme_complex_multiply(x, y);
          default: return scheme_complex_divide(x, y);
        }
      }
    }
  }
div_zero:
  // Only division jumps here, so the fixed "/" in the message is right. The call must not return,
  // as no value follows it.
  scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, (Scheme_Object *)b, "/: division by zero");
}

/* The doubles' operation of a pair that num_flonum_pair takes, which the
   rules of generic_op give as the IEEE operation on the two (a NaN result
   is the shared NaN in either); null for any other pair. */
static inline Scheme_Object *flonum_op(int op, const Scheme_Object *a, const Scheme_Object *b) {
  double x, y;
  // A fixnum 0 must not count as part of such a pair, because 0 * 1.5 is exact 0 and 1.5 / 0
  // raises.
  if (!num_flonum_pair(a, b, &x, &y)) return nullptr;
  switch (op) {
    case OP_PLUS: return num_box_double(x + y);
    case OP_MINUS: return num_box_double(x - y);
    case OP_MULT: return num_box_double(x * y);
    default: return num_box_double(x / y);
  }
}

/* Two exact integers of at most two digits each (below 2^60 in magnitude):
   the sum or difference in a machine integer, the product by digits, and
   only the result allocated; null for any other pair. An exact 0 operand
   gives what generic_op gives, the other operand itself. */
static inline Scheme_Object *small_exact_op(int op, const Scheme_Object *a, const Scheme_Object *b) {
  int64_t x, y;
  if (!num_small_exact(a, &x) || !num_small_exact(b, &y)) return nullptr;
  switch (op) {
    case OP_PLUS:
      if (b == scheme_make_integer(0)) return (Scheme_Object *)a;
      if (a == scheme_make_integer(0)) return (Scheme_Object *)b;
      // Both magnitudes are below 2^60, so the sum stays below 2^61 and cannot overflow 64 bits.
      return scheme_make_bignum_from_long_long(x + y);
    case OP_MINUS:
      if (b == scheme_make_integer(0)) return (Scheme_Object *)a;
      // A zero a needs no case of its own, since 0 - y is computed like any other difference.
      return scheme_make_bignum_from_long_long(x - y);
    // Stands for OP_MULT; callers must not pass OP_DIV. A product can reach nearly 2^120, so it
    // cannot be formed in an int64_t.
    default: return num_small_product(x, y);
  }
}

// Takes the SCHEME_FX_ codes, not the OP_ values, and operands as object pointers cast to
// integers. Null means that the pair or the code is not handled and the caller must use the
// general path; a false comparison returns the Scheme false object instead. With a NaN operand all
// five comparisons are false.
Scheme_Object *__attribute__((noinline)) scheme_flonum_op2(int op, intptr_t a, intptr_t b) {
  double x, y;
  if (!num_flonum_pair((Scheme_Object *)a, (Scheme_Object *)b, &x, &y)) return nullptr;
  switch (op) {
    case SCHEME_FX_ADD: return num_box_double(x + y);
    case SCHEME_FX_SUB: return num_box_double(x - y);
    case SCHEME_FX_MUL: return num_box_double(x * y);
    case SCHEME_FX_DIV: return num_box_double(x / y);
    case SCHEME_FX_LT: return scheme_bool(x < y);
    case SCHEME_FX_LE: return scheme_bool(x <= y);
    case SCHEME_FX_EQ: return scheme_bool(x == y);
    case SCHEME_FX_GT: return scheme_bool(x > y);
    case SCHEME_FX_GE: return scheme_bool(x >= y);
    default: return nullptr;
  }
}

// The tests run from cheapest to most general. The sum of two fixnums fits a long but may leave
// the fixnum range, which is why scheme_make_integer_value builds the result.
Scheme_Object *scheme_bin_plus(const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) return scheme_make_integer_value(SCHEME_INT_VAL(a) + SCHEME_INT_VAL(b));
  if (Scheme_Object *v = flonum_op(OP_PLUS, a, b)) return v;
  if (Scheme_Object *v = small_exact_op(OP_PLUS, a, b)) return v;
  return generic_op(OP_PLUS, a, b);
}

Scheme_Object *scheme_bin_minus(const Scheme_Object *a, const Scheme_Object *b) {
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) return scheme_make_integer_value(SCHEME_INT_VAL(a) - SCHEME_INT_VAL(b));
  if (Scheme_Object *v = flonum_op(OP_MINUS, a, b)) return v;
  if (Scheme_Object *v = small_exact_op(OP_MINUS, a, b)) return v;
  return generic_op(OP_MINUS, a, b);
}

// Has no fixnum step in long, as a product may not fit; small_exact_op multiplies fixnums with
// wider arithmetic.
Scheme_Object *scheme_bin_mult(const Scheme_Object *a, const Scheme_Object *b) {
  if (Scheme_Object *v = flonum_op(OP_MULT, a, b)) return v;
  if (Scheme_Object *v = small_exact_op(OP_MULT, a, b)) return v;
  return generic_op(OP_MULT, a, b);
}

// Skips small_exact_op, because the quotient of two integers may be a ratio, as in 1 / 3.
// generic_op also raises the error for an exact zero divisor.
Scheme_Object *scheme_bin_div(const Scheme_Object *a, const Scheme_Object *b) {
  if (Scheme_Object *v = flonum_op(OP_DIV, a, b)) return v;
  return generic_op(OP_DIV, a, b);
}

Scheme_Object *num_integer_negate(const Scheme_Object *n) {
  // Negating the smallest fixnum gives a number one past the largest, which has to become a
  // bignum.
  if (SCHEME_INTP(n)) return scheme_make_integer_value(-SCHEME_INT_VAL(n));
  // The reverse case: the negated bignum can be the smallest fixnum, and integers that fit a
  // fixnum must be stored as one for the pointer tests and SCHEME_INTP to work.
  return scheme_bignum_normalize(scheme_bignum_negate(n));
}

Scheme_Object *num_negate(const Scheme_Object *n) {
  if (SCHEME_DBLP(n)) return scheme_make_double(-SCHEME_DBL_VAL(n));
  if (SCHEME_INTP(n) || SCHEME_BIGNUMP(n)) return num_integer_negate(n);
  // Rationals and complex numbers are negated as 0 - n.
  return scheme_bin_minus(scheme_make_integer(0), n);
}

/* ------------------------------------------------------------ primitives */

/* Two flonum operands (or a flonum and a fixnum other than 0), the common
   case of floating-point code, take the doubles' operation at once. */
#define FLONUM_PAIR_AT_ONCE(op, argc, argv) \
  if (argc == 2)                            \
    if (Scheme_Object *v = flonum_op(op, argv[0], argv[1])) return v;

/* So do two short exact integers, such as a fixnum sum or product that
   left the fixnums, or a running sum of two digits. */
#define SMALL_EXACT_PAIR_AT_ONCE(op, argc, argv) \
  if (argc == 2)                                 \
    if (Scheme_Object *v = small_exact_op(op, argv[0], argv[1])) return v;

static Scheme_Object *plus_prim(int argc, Scheme_Object **argv) {
  // The shortcuts may run before any type check, because they return null for operands they do not
  // take. Such a pair reaches the loop, which reports a bad operand with its position.
  FLONUM_PAIR_AT_ONCE(OP_PLUS, argc, argv)
  SMALL_EXACT_PAIR_AT_ONCE(OP_PLUS, argc, argv)
  if (!argc) return scheme_make_integer(0);
  Scheme_Object *r = argv[0];
  if (!SCHEME_NUMBERP(r)) scheme_raise_wrong_type("+", "number", 0, argc, argv);
  // Each operand is checked just before its use, so an error names the first bad one. A single
  // argument skips the loop and is returned as it is.
  for (int i = 1; i < argc; i++) {
    Scheme_Object *o = argv[i];
    if (!SCHEME_NUMBERP(o)) scheme_raise_wrong_type("+", "number", i, argc, argv);
    r = scheme_bin_plus(r, o);
  }
  return r;
}

static Scheme_Object *minus_prim(int argc, Scheme_Object **argv) {
  FLONUM_PAIR_AT_ONCE(OP_MINUS, argc, argv)
  SMALL_EXACT_PAIR_AT_ONCE(OP_MINUS, argc, argv)
  Scheme_Object *r = argv[0];
  if (!SCHEME_NUMBERP(r)) scheme_raise_wrong_type("-", "number", 0, argc, argv);
  if (argc == 1) {
    // One argument means negation; flipping the sign of the double turns 0.0 into -0.0.
    if (SCHEME_DBLP(r)) return scheme_make_double(-SCHEME_DBL_VAL(r));
    return scheme_bin_minus(scheme_make_integer(0), r);
  }
  // Subtracts from left to right: (- 10 3 2) goes through 7 to 5.
  for (int i = 1; i < argc; i++) {
    Scheme_Object *o = argv[i];
    if (!SCHEME_NUMBERP(o)) scheme_raise_wrong_type("-", "number", i, argc, argv);
    r = scheme_bin_minus(r, o);
  }
  return r;
}

static Scheme_Object *mult_prim(int argc, Scheme_Object **argv) {
  FLONUM_PAIR_AT_ONCE(OP_MULT, argc, argv)
  SMALL_EXACT_PAIR_AT_ONCE(OP_MULT, argc, argv)
  if (!argc) return scheme_make_integer(1);
  Scheme_Object *r = argv[0];
  if (!SCHEME_NUMBERP(r)) scheme_raise_wrong_type("*", "number", 0, argc, argv);
  // Goes on after an exact 0 result, so that a later operand that is not a number still raises.
  for (int i = 1; i < argc; i++) {
    Scheme_Object *o = argv[i];
    if (!SCHEME_NUMBERP(o)) scheme_raise_wrong_type("*", "number", i, argc, argv);
    r = scheme_bin_mult(r, o);
  }
  return r;
}

static Scheme_Object *div_prim(int argc, Scheme_Object **argv) {
  // There is no shortcut for short exact integers here, since their quotient need not be an
  // integer.
  FLONUM_PAIR_AT_ONCE(OP_DIV, argc, argv)
  Scheme_Object *r = argv[0];
  if (!SCHEME_NUMBERP(r)) scheme_raise_wrong_type("/", "number", 0, argc, argv);
  if (argc == 1) {
    // Only exact 0 is refused for the reciprocal; (/ 0.0) goes on and gives +inf.0.
    if (r == scheme_make_integer(0)) scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, r, "/: division by zero");
    return scheme_bin_div(scheme_make_integer(1), r);
  }
  for (int i = 1; i < argc; i++) {
    Scheme_Object *o = argv[i];
    if (!SCHEME_NUMBERP(o)) scheme_raise_wrong_type("/", "number", i, argc, argv);
    // Tested after the type check and with the divisor as the exception's value. (/ 12 4 3)
    // divides to 3 and then to 1.
    if (o == scheme_make_integer(0)) scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, o, "/: division by zero");
    r = scheme_bin_div(r, o);
  }
  return r;
}

// d must be 1 or -1: some kinds add it directly, others only look at its sign to choose the
// routine.
static Scheme_Object *add_one(Scheme_Object *o, int d, const char *name, int argc, Scheme_Object **argv) {
  switch (num_kind(o)) {
    case NK_FIX: return scheme_make_integer_value(SCHEME_INT_VAL(o) + d);
    case NK_BIG: {
      int64_t v;
      // A short bignum is below 2^60 in magnitude, so adding d cannot overflow, and the step
      // through long long avoids a full bignum addition.
      if (num_small_exact(o, &v)) return scheme_make_bignum_from_long_long(v + d);
      return d > 0 ? scheme_bignum_add1(o) : scheme_bignum_sub1(o);
    }
    case NK_RAT: return d > 0 ? scheme_rational_add1(o) : scheme_rational_sub1(o);
    case NK_DBL: return scheme_make_double(SCHEME_DBL_VAL(o) + d);
    case NK_CPX: return d > 0 ? scheme_complex_add1(o) : scheme_complex_sub1(o);
    default: scheme_raise_wrong_type(name, "number", 0, argc, argv);
  }
}

Scheme_Object *scheme_add1(int argc, Scheme_Object **argv) { return add_one(argv[0], 1, "add1", argc, argv); }
Scheme_Object *scheme_sub1(int argc, Scheme_Object **argv) { return add_one(argv[0], -1, "sub1", argc, argv); }

Scheme_Object *scheme_abs(int argc, Scheme_Object **argv) {
  Scheme_Object *o = argv[0];
  switch (num_kind(o)) {
    case NK_FIX: {
      long v = SCHEME_INT_VAL(o);
      // The magnitude of the smallest fixnum is no longer a fixnum, hence
      // scheme_make_integer_value.
      return v < 0 ? scheme_make_integer_value(-v) : o;
    }
    // Needs no normalizing: a negative bignum lies below the smallest fixnum, so its magnitude
    // lies above the largest.
    case NK_BIG: return SCHEME_BIGPOS(o) ? o : scheme_bignum_negate(o);
    case NK_RAT:
      if (scheme_rational_positive(o)) return o;
      return scheme_rational_negate(o);
    case NK_DBL: return scheme_make_double(fabs(SCHEME_DBL_VAL(o)));
    default:
      // A complex number whose imaginary part is an inexact zero counts as real, so the answer is
      // the absolute value of its real part.
      if (SCHEME_COMPLEX_IZIP(o)) {
        Scheme_Object *a[1] = {SCHEME_CPX_R(o)};
        return scheme_abs(1, a);
      }
      scheme_raise_wrong_type("abs", "real number", 0, argc, argv);
  }
}

/* exact integers only */
Scheme_Object *num_int_quotient(const Scheme_Object *a, const Scheme_Object *b) {
  // C division truncates toward zero, as quotient requires: -7 / 2 gives -3. b must not be 0. The
  // smallest fixnum divided by -1 leaves the fixnum range, so the result may be a bignum.
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) return scheme_make_integer_value(SCHEME_INT_VAL(a) / SCHEME_INT_VAL(b));
  Scheme_Small_Bignum sa, sb;
  Scheme_Object *q;
  scheme_bignum_divide((Scheme_Object *)num_as_big(a, &sa), (Scheme_Object *)num_as_big(b, &sb), &q, NULL, 1);
  return q;
}

Scheme_Object *num_int_remainder(const Scheme_Object *a, const Scheme_Object *b) {
  // The remainder is smaller in magnitude than b, so it always fits a fixnum. Its sign is that of
  // a: -7 % 2 is -1.
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) return scheme_make_integer(SCHEME_INT_VAL(a) % SCHEME_INT_VAL(b));
  Scheme_Small_Bignum sa, sb;
  Scheme_Object *r;
  scheme_bignum_divide((Scheme_Object *)num_as_big(a, &sa), (Scheme_Object *)num_as_big(b, &sb), NULL, &r, 1);
  return r;
}

/* Both integers (exact or integral doubles), divisor not zero. */
Scheme_Object *scheme_bin_quotient(const Scheme_Object *a, const Scheme_Object *b) {
  if (!SCHEME_DBLP(a) && !SCHEME_DBLP(b)) return num_int_quotient(a, b);
  Scheme_Object *q = scheme_bin_div(a, b);
  // An exact 0 over a double comes back as exact 0, which is already the quotient.
  if (!SCHEME_DBLP(q)) return q;
  double d = SCHEME_DBL_VAL(q);
  // Rounds toward zero on both sides: 7.0 by 2 gives 3.5 and then 3.0, and -7.0 by 2 gives -3.5
  // and then -3.0.
  double t = d > 0 ? floor(d) : ceil(d);
  if (t == d) return q;
  return scheme_make_double(t);
}

// Integral doubles such as 4.0 pass as well. Both arguments are checked before any test for a zero
// divisor, so a type error comes first.
static void check_integer_args(const char *name, int argc, Scheme_Object **argv) {
  if (!scheme_is_integer_value(argv[0])) scheme_raise_wrong_type(name, "integer", 0, argc, argv);
  if (!scheme_is_integer_value(argv[1])) scheme_raise_wrong_type(name, "integer", 1, argc, argv);
}

static Scheme_Object *quotient_prim(int argc, Scheme_Object **argv) {
  check_integer_args("quotient", argc, argv);
  // Reduces a complex number with an inexact zero imaginary part to its real part, so the code
  // below meets only exact integers and doubles.
  Scheme_Object *a = num_izi_real(argv[0]), *b = num_izi_real(argv[1]);
  if (b == scheme_make_integer(0)) scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, b, "quotient: undefined for 0");
  // Inexact zero is refused too, although / accepts it, because scheme_bin_quotient needs a
  // nonzero divisor.
  if (SCHEME_DBLP(b) && MZ_DBL_ZEROISH(SCHEME_DBL_VAL(b)))
    scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, b, "quotient: undefined for 0.0");
  return scheme_bin_quotient(a, b);
}

// Gives native callers the same argument checks and errors as the primitive.
Scheme_Object *scheme_generic_integer_quotient(Scheme_Object *a, Scheme_Object *b) {
  Scheme_Object *args[2] = {a, b};
  return quotient_prim(2, args);
}

// Works on magnitudes and fixes the sign last: a remainder takes the sign of the dividend a, a
// modulo that of the divisor b. The divisor must not be zero.
static Scheme_Object *rem_mod(const Scheme_Object *a, const Scheme_Object *b, int rem) {
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) {
    long x = SCHEME_INT_VAL(a), y = SCHEME_INT_VAL(b);
    long ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    long r = ax % ay;
    // A zero result must skip the sign steps, or modulo would return the divisor's magnitude
    // instead of 0.
    if (r) {
      if (rem) {
        if (x < 0) r = -r;
      } else {
        // For -7 modulo 3, r is 1 and the signs differ, so r becomes 3 - 1 = 2. For 7 modulo -3 it
        // becomes 2 and then -2.
        if ((x < 0) != (y < 0)) r = ay - r;
        if (y < 0) r = -r;
      }
    }
    return scheme_make_integer(r);
  }
  if (!SCHEME_DBLP(a) && !SCHEME_DBLP(b)) {
    Scheme_Object *r = num_int_remainder(a, b);
    // Makes the remainder nonnegative, so that the steps below can work as in the fixnum case.
    if (num_exact_sign(r) < 0) r = num_integer_negate(r);
    if (r == scheme_make_integer(0)) return r;
    int aneg = num_exact_sign(a) < 0, bneg = num_exact_sign(b) < 0;
    if (rem) return aneg ? num_integer_negate(r) : r;
    // b already carries the sign wanted: 7 modulo -3 is -3 + 1 = -2, and -7 modulo 3 is 3 - 1 = 2.
    if (aneg != bneg) return bneg ? scheme_bin_plus(b, r) : scheme_bin_minus(b, r);
    return bneg ? num_integer_negate(r) : r;
  }
  double x = scheme_real_to_double((Scheme_Object *)a), y = scheme_real_to_double((Scheme_Object *)b);
  // A zero dividend gives 0.0, even when it is -0.0.
  if (MZ_DBL_ZEROISH(x)) return scheme_zerod;
  double f = fabs(x), g = fabs(y);
  int finite_g = !MZ_IS_INFINITY(g);
  // fmod of an infinite dividend would be NaN; the answer here is 0.0.
  if (finite_g && MZ_IS_POS_INFINITY(f)) return scheme_zerod;
  // With an infinite divisor f stays the full magnitude of x, so 5.0 remainder +inf.0 is 5.0,
  // while -5.0 modulo +inf.0 becomes +inf.0 below.
  if (finite_g) f = fmod(f, g);
  if (f != 0.0) {
    if (rem) {
      if (x < 0) f = -f;
    } else {
      if ((x < 0) != (y < 0)) f = g - f;
      if (y < 0) f = -f;
    }
  } else
    f = 0.0;
  return scheme_make_double(f);
}

// Shared by both primitives: rem is 1 for remainder and 0 for modulo, and name goes into the
// messages.
static Scheme_Object *rem_mod_prim(const char *name, int rem, int argc, Scheme_Object **argv) {
  check_integer_args(name, argc, argv);
  Scheme_Object *a = num_izi_real(argv[0]), *b = num_izi_real(argv[1]);
  if (b == scheme_make_integer(0)) scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, b, "%s: undefined for 0", name);
  // Must come before rem_mod, whose fmod by zero would give NaN. The message keeps the sign of a
  // -0.0 divisor.
  if (SCHEME_DBLP(b) && MZ_DBL_ZEROISH(SCHEME_DBL_VAL(b)))
    scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, b, "%s: undefined for %s0.0", name,
                     scheme_minus_zero_p(SCHEME_DBL_VAL(b)) ? "-" : "");
  return rem_mod(a, b, rem);
}

static Scheme_Object *remainder_prim(int argc, Scheme_Object **argv) {
  return rem_mod_prim("remainder", 1, argc, argv);
}
static Scheme_Object *modulo_prim(int argc, Scheme_Object **argv) { return rem_mod_prim("modulo", 0, argc, argv); }

// The two numbers are the least and greatest argument counts, with -1 for no upper limit. The
// minimum of 1 for - and / is what lets their functions read argv[0] without looking at argc.
static const Scheme_Primitive_Def arithmetic_prims[] = {
    {"add1", scheme_add1, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_ADD1)},
    {"sub1", scheme_sub1, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_SUB1)},
    {"+", plus_prim, 0, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_ADD)},
    {"-", minus_prim, 1, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_SUB)},
    {"*", mult_prim, 0, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_MUL)},
    {"/", div_prim, 1, -1, SCHEME_PRIM_FIXNUM(SCHEME_FX_DIV)},
    {"abs", scheme_abs, 1, 1, SCHEME_PRIM_FOLDING},
    {"quotient", quotient_prim, 2, 2, SCHEME_PRIM_FIXNUM(SCHEME_FX_QUOTIENT)},
    {"remainder", remainder_prim, 2, 2, SCHEME_PRIM_FIXNUM(SCHEME_FX_REMAINDER)},
    {"modulo", modulo_prim, 2, 2, SCHEME_PRIM_FIXNUM(SCHEME_FX_MODULO)},
};

void scheme_init_numarith(Scheme_Env *env) { scheme_add_primitives(arithmetic_prims, env); }
