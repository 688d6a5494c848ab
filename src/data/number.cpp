/* Number primitives: shared constants, native conversions, predicates,
   exactness, parity, gcd/lcm, rounding, transcendental functions, powers,
   rectangular and polar parts, bitwise operations and shifts. */
#include "scheme_value.h"
#include "data/number.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/type.h"
#include "data/arithmetic.h"
#include "data/bignum.h"
#include "data/comparison.h"
#include "data/complex.h"
#include "data/number_internal.h"
#include "data/number_text.h"
#include "data/rational.h"
#include "data/symbol.h"

#include <math.h>
#include <signal.h>
#include <string.h>

// Implements the numeric primitives and their native counterparts by sorting each argument into a
// kind (fixnum, bignum, rational, double or complex) and taking the route for that kind. Exact
// arguments stay exact where the operation allows it; otherwise the value passes through a C
// double and scheme_make_double. Numbers whose imaginary part is an inexact zero are often reduced
// to their real part first. The shared objects and doubles declared here are filled by
// init_constants, which scheme_init_number runs before it binds the primitives. Code that uses
// scheme_plus_i, scheme_nan_object and the like needs that to have happened.
Scheme_Object *scheme_zerod, *scheme_nzerod, *scheme_nan_object, *scheme_inf_object, *scheme_minus_inf_object,
    *scheme_pi, *scheme_plus_i, *scheme_minus_i;
double scheme_infinity_val, scheme_minus_infinity_val, scheme_floating_point_zero, scheme_floating_point_nzero,
    scheme_nan_val;

// Volatile, so that the division that makes infinity is carried out at run time and not folded or
// rejected by the compiler.
static volatile double stored_one = 1.0, stored_zero = 0.0;

// Makes a new object on every call, which init_constants needs for the shared values themselves.
// The memory is pointer-free because a double holds no references, and keyex is cleared by hand.
static Scheme_Object *alloc_double(double d) {
  Scheme_Double *r = (Scheme_Double *)GC_alloc_ptrfree(sizeof(Scheme_Double));
  r->so.type = scheme_double_type;
  r->so.keyex = 0;
  r->val = d;
  return (Scheme_Object *)r;
}

// -0.0 compares equal to 0.0, so the sign bit is what tells them apart.
int scheme_minus_zero_p(double d) { return d == 0.0 && signbit(d); }

// Zero, negative zero and NaN come back as shared objects, so such a result must not be modified
// in place. The null tests let this be called before init_constants has run, when it allocates
// instead. Infinities are not shared here.
Scheme_Object *scheme_make_double(double d) {
  if (d == 0.0) {
    if (signbit(d)) {
      if (scheme_nzerod) return scheme_nzerod;
    } else if (scheme_zerod)
      return scheme_zerod;
  } else if (MZ_IS_NAN(d) && scheme_nan_object)
    return scheme_nan_object;
  return alloc_double(d);
}

static void init_constants(void) {
  // scheme_zerod doubles as the "already done" mark, so running this for a second environment
  // keeps the existing objects and their identity.
  if (scheme_zerod) return;
  // Must come before the division by zero below, which could otherwise end the process on a system
  // that signals floating-point errors.
  signal(SIGFPE, SIG_IGN);
  scheme_infinity_val = stored_one / stored_zero;
  scheme_minus_infinity_val = -scheme_infinity_val;
  scheme_floating_point_zero = 0.0;
  scheme_floating_point_nzero = -scheme_floating_point_zero;
  // Infinity minus infinity is NaN under IEEE arithmetic.
  scheme_nan_val = scheme_infinity_val - scheme_infinity_val;

  // The globals are registered with the collector before they are filled; otherwise an allocation
  // further down could reclaim an object made just above it.
  REGISTER_SO(scheme_zerod);
  REGISTER_SO(scheme_nzerod);
  REGISTER_SO(scheme_nan_object);
  REGISTER_SO(scheme_inf_object);
  REGISTER_SO(scheme_minus_inf_object);
  REGISTER_SO(scheme_pi);
  REGISTER_SO(scheme_plus_i);
  REGISTER_SO(scheme_minus_i);
  scheme_zerod = alloc_double(0.0);
  scheme_nzerod = alloc_double(scheme_floating_point_nzero);
  scheme_nan_object = alloc_double(scheme_nan_val);
  scheme_inf_object = alloc_double(scheme_infinity_val);
  scheme_minus_inf_object = alloc_double(scheme_minus_infinity_val);
  // atan2(0, -1) is the angle of the negative x axis, which is pi to double precision.
  scheme_pi = alloc_double(atan2(0.0, -1.0));
  // Both parts are exact, so multiplying an exact number by this keeps it exact.
  scheme_plus_i = scheme_make_complex(scheme_make_integer(0), scheme_make_integer(1));
  scheme_minus_i = scheme_make_complex(scheme_make_integer(0), scheme_make_integer(-1));
}

/* ------------------------------------------------------ native conversions */

Scheme_Object *scheme_make_integer_value(long i) {
  if (SCHEME_FITS_FIXNUM(i)) return scheme_make_integer(i);
  return scheme_make_bignum(i);
}

// The comparison is made unsigned, so a value with the top bit set is not mistaken for a negative
// number. An unsigned value needs no lower bound.
Scheme_Object *scheme_make_integer_value_from_unsigned(unsigned long i) {
  if (i <= (unsigned long)SCHEME_MAX_FIXNUM) return scheme_make_integer((long)i);
  return scheme_make_bignum_from_unsigned(i);
}

// Returns 1 and sets *v when the value fits a signed 32-bit integer, else 0 with *v untouched.
// Objects that are not exact integers also give 0.
int scheme_get_int_val(Scheme_Object *o, long *v) {
  if (SCHEME_INTP(o)) {
    *v = SCHEME_INT_VAL(o);
    return 1;
  }
  if (!SCHEME_BIGNUMP(o) || SCHEME_BIGLEN(o) > 2) return 0;
  long long m = 0;
  // Digits hold 30 bits each, lowest first, so at most two of them make 60 bits and fit a long
  // long. Digits {0, 2} give 2 << 30 = 2147483648.
  for (int i = SCHEME_BIGLEN(o) - 1; i >= 0; i--) m = (m << 30) | SCHEME_BIGDIG(o)[i];
  if (!SCHEME_BIGPOS(o)) m = -m;
  // The range is tested after the sign is applied, because it is lopsided: -2147483648 is accepted
  // and 2147483648 is not.
  if (m < -2147483647LL - 1 || m > 2147483647LL) return 0;
  *v = (long)m;
  return 1;
}

int scheme_get_unsigned_int_val(Scheme_Object *o, unsigned long *v) {
  if (SCHEME_INTP(o)) {
    if (SCHEME_INT_VAL(o) < 0) return 0;
    *v = (unsigned long)SCHEME_INT_VAL(o);
    return 1;
  }
  if (!SCHEME_BIGNUMP(o) || !SCHEME_BIGPOS(o) || SCHEME_BIGLEN(o) > 2) return 0;
  // The second digit starts at bit 30, so just its two lowest bits fit in 32. The largest value
  // accepted has 3 there and all ones below, which is 4294967295.
  if (SCHEME_BIGLEN(o) == 2 && SCHEME_BIGDIG(o)[1] > 3) return 0;
  unsigned long m = 0;
  for (int i = SCHEME_BIGLEN(o) - 1; i >= 0; i--) m = (m << 30) | SCHEME_BIGDIG(o)[i];
  *v = m;
  return 1;
}

// Nonreal complex numbers and non-numbers give 0.0 without an error, so callers must check the
// type first. An exact value outside the double range may come back as zero or infinity, which
// scheme_log_prim and general_power test for.
double scheme_real_to_double(Scheme_Object *r) {
  if (SCHEME_INTP(r)) return (double)SCHEME_INT_VAL(r);
  switch (_SCHEME_TYPE(r)) {
    case scheme_bignum_type: return scheme_bignum_to_double(r);
    case scheme_rational_type: return scheme_rational_to_double(r);
    case scheme_double_type: return SCHEME_DBL_VAL(r);
    case scheme_complex_izi_type: return scheme_real_to_double(SCHEME_CPX_R(r));
    default: return 0.0;
  }
}

double scheme_get_val_as_double(Scheme_Object *n) { return scheme_real_to_double(n); }
double scheme_exact_to_inexact_double(Scheme_Object *n) { return scheme_real_to_double(n); }

int scheme_is_exact(Scheme_Object *n) {
  switch (num_kind(n)) {
    case NK_FIX:
    case NK_BIG:
    case NK_RAT: return 1;
    case NK_DBL: return 0;
    case NK_CPX: return scheme_complex_is_exact(n);
    default:
      // The single-float type has no kind of its own and so lands in the default branch, where it
      // has to be told apart from non-numbers.
      if (SCHEME_HAS_TYPE(n, scheme_float_type)) return 0;
      scheme_raise_wrong_type("exact?", "number", 0, 1, &n);
  }
}

int scheme_is_inexact(Scheme_Object *n) {
  // Checked here as well, so that the error names inexact? and not exact?, which scheme_is_exact
  // would report.
  if (!SCHEME_NUMBERP(n)) scheme_raise_wrong_type("inexact?", "number", 0, 1, &n);
  return !scheme_is_exact(n);
}

int scheme_is_integer_value(const Scheme_Object *n) {
  if (SCHEME_INTP(n)) return 1;
  switch (_SCHEME_TYPE(n)) {
    case scheme_bignum_type: return 1;
    case scheme_double_type: {
      double d = SCHEME_DBL_VAL(n);
      // An infinity equals its own floor and so counts as an integer, which parity and gcd must
      // allow for. NaN is excluded explicitly.
      return !MZ_IS_NAN(d) && d == floor(d);
    }
    // A complex number with an inexact zero imaginary part is judged by its real part, so 2.0+0.0i
    // is an integer.
    case scheme_complex_izi_type: return scheme_is_integer_value(SCHEME_CPX_R(n));
    default: return 0;
  }
}

static Scheme_Object *small_integer_sym(void) {
  static Scheme_Object *sym;
  if (!sym) {
    // The static is registered before the symbol is stored, so that the collector treats it as a
    // root from then on.
    REGISTER_SO(sym);
    sym = scheme_intern_symbol("small integer");
  }
  return sym;
}

// Accepts a whole number in the signed 32-bit range and stores it in *v. With `where` null, a bad
// value just returns 0; with a name, it raises an error in that name. *v is left alone on failure.
int scheme_double_to_int(const char *where, double d, long *v) {
  if (!MZ_IS_NAN(d) && !MZ_IS_INFINITY(d) && d == floor(d) && d >= -2147483648.0 && d <= 2147483647.0) {
    *v = (long)d;
    return 1;
  }
  if (where) {
    if (MZ_IS_NAN(d) || MZ_IS_INFINITY(d))
      scheme_raise_exn(MZEXN_APPLICATION_TYPE, scheme_make_double(d), small_integer_sym(),
                       "%s: no %s representation for %s", where, "small integer", scheme_double_to_string(d));
    scheme_raise_exn(MZEXN_APPLICATION_TYPE, scheme_make_double(d), small_integer_sym(),
                     "%s: no fixnum representation for %f", where, d);
  }
  return 0;
}

// Returns 1 for a finite value. For NaN or an infinity it raises an error when `where` is given
// and returns 0 when it is null; `what` names the wanted representation in the message.
int scheme_check_finite_double(const char *where, double d, const char *what) {
  if (!MZ_IS_NAN(d) && !MZ_IS_INFINITY(d)) return 1;
  if (where)
    scheme_raise_exn(MZEXN_APPLICATION_TYPE, scheme_make_double(d), small_integer_sym(),
                     "%s: no %s representation for %s", where, what, scheme_double_to_string(d));
  return 0;
}

/* ------------------------------------------------------------- predicates */

static Scheme_Object *number_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_NUMBERP(argv[0])); }
static Scheme_Object *real_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_REALP(argv[0])); }
static Scheme_Object *integer_p(int argc, Scheme_Object **argv) {
  return scheme_bool(scheme_is_integer_value(argv[0]));
}
static Scheme_Object *exact_p(int argc, Scheme_Object **argv) {
  if (!SCHEME_NUMBERP(argv[0])) scheme_raise_wrong_type("exact?", "number", 0, argc, argv);
  return scheme_bool(scheme_is_exact(argv[0]));
}
static Scheme_Object *inexact_p(int argc, Scheme_Object **argv) {
  if (!SCHEME_NUMBERP(argv[0])) scheme_raise_wrong_type("inexact?", "number", 0, argc, argv);
  return scheme_bool(!scheme_is_exact(argv[0]));
}

static __attribute__((noinline)) Scheme_Object *parity_other(const char *name, int want_odd, int argc,
                                                             Scheme_Object **argv) {
  Scheme_Object *o = num_izi_real(argv[0]);
  if (SCHEME_INTP(o)) return scheme_bool((SCHEME_INT_VAL(o) & 1) == want_odd);
  // The lowest digit alone decides parity, since every higher digit contributes a multiple of
  // 2^30. The sign is kept apart from the digits and does not matter.
  if (SCHEME_BIGNUMP(o)) return scheme_bool((int)(SCHEME_BIGDIG(o)[0] & 1) == want_odd);
  if (SCHEME_DBLP(o) && scheme_is_integer_value(o)) {
    double d = SCHEME_DBL_VAL(o);
    // An infinity answers true to both odd? and even?. It must be caught before fmod, which gives
    // NaN for it.
    if (MZ_IS_INFINITY(d)) return scheme_true;
    // Compared with zero and not with one because fmod keeps the sign: fmod(-3.0, 2.0) is -1.0.
    return scheme_bool((fmod(d, 2.0) != 0.0) == want_odd);
  }
  scheme_raise_wrong_type(name, "integer", 0, argc, argv);
}

/* Fixnums at once, with no frame; the other numbers out of line. */
static inline Scheme_Object *parity(const char *name, int want_odd, int argc, Scheme_Object **argv) {
  // The low bit also works for negative fixnums in two's complement: -3 & 1 is 1.
  if (SCHEME_INTP(argv[0])) return scheme_bool((SCHEME_INT_VAL(argv[0]) & 1) == want_odd);
  return parity_other(name, want_odd, argc, argv);
}

Scheme_Object *scheme_odd_p(int argc, Scheme_Object **argv) { return parity("odd?", 1, argc, argv); }
static Scheme_Object *even_p(int argc, Scheme_Object **argv) { return parity("even?", 0, argc, argv); }

/* -------------------------------------------------------------- gcd, lcm */

Scheme_Object *scheme_gcd(Scheme_Object *a, Scheme_Object *b) {
  a = num_izi_real(a);
  b = num_izi_real(b);
  // Euclid's method on absolute values. For 12 and 18 the pair (x, y) goes (18, 12), (12, 6), (6,
  // 0), giving 6. When y is 0 from the start the result is x, so the gcd of 0 and n is |n|.
  if (SCHEME_INTP(a) && SCHEME_INTP(b)) {
    long x = SCHEME_INT_VAL(a), y = SCHEME_INT_VAL(b);
    if (x < 0) x = -x;
    if (y < 0) y = -y;
    if (x < y) {
      long t = x;
      x = y;
      y = t;
    }
    while (y) {
      long t = x % y;
      x = y;
      y = t;
    }
    // The absolute value of the smallest fixnum is one above the largest fixnum, so the result may
    // need a bignum.
    return scheme_make_integer_value(x);
  }
  // With at least one bignum and no double the work stays exact. A single double on either side
  // makes the whole computation, and its result, inexact.
  if (!SCHEME_DBLP(a) && !SCHEME_DBLP(b)) return scheme_bignum_gcd(a, b);
  double x = fabs(scheme_real_to_double(a)), y = fabs(scheme_real_to_double(b));
  if (x < y) {
    double t = x;
    x = y;
    y = t;
  }
  // After the swap x is the larger, so this catches an infinity on either side. It has to be
  // handled apart because fmod of an infinity is NaN; the gcd of an infinity and y is taken to be
  // y.
  if (MZ_IS_POS_INFINITY(x)) return scheme_make_double(y);
  if (y > 0) {
    for (;;) {
      double r = fmod(x, y);
      // Written as a negated test so that a NaN remainder ends the loop as well as a zero one.
      if (!(r > 0)) break;
      x = y;
      y = r;
    }
    return scheme_make_double(y);
  }
  return scheme_make_double(x);
}

// Divides by the gcd before multiplying, which keeps the intermediate value small: for 4 and 6 the
// gcd is 2, 6 / 2 is 3, and 4 * 3 is 12. The product may be negative, so its absolute value is
// returned.
Scheme_Object *scheme_lcm(Scheme_Object *a, Scheme_Object *b) {
  Scheme_Object *g = scheme_gcd(a, b);
  Scheme_Object *r = scheme_bin_mult(num_izi_real(a), scheme_generic_integer_quotient(num_izi_real(b), g));
  return scheme_abs(1, &r);
}

static Scheme_Object *gcd_lcm(const char *name, int lcm, int argc, Scheme_Object **argv) {
  // All arguments are checked before any arithmetic, so an error gives the position of the bad one
  // and the helpers receive integers.
  for (int i = 0; i < argc; i++)
    if (!scheme_is_integer_value(argv[i])) scheme_raise_wrong_type(name, "integer", i, argc, argv);
  // 0 for gcd and 1 for lcm are the neutral starting values. They are also the results for no
  // arguments, and a single negative argument folds to its absolute value.
  Scheme_Object *r = scheme_make_integer(lcm ? 1 : 0);
  for (int i = 0; i < argc; i++) r = lcm ? scheme_lcm(r, argv[i]) : scheme_gcd(r, argv[i]);
  return r;
}

static Scheme_Object *gcd_prim(int argc, Scheme_Object **argv) { return gcd_lcm("gcd", 0, argc, argv); }
static Scheme_Object *lcm_prim(int argc, Scheme_Object **argv) { return gcd_lcm("lcm", 1, argc, argv); }

/* --------------------------------------------------------------- rounding */

enum { R_FLOOR, R_CEILING, R_TRUNCATE, R_ROUND };

// Rounds to the nearest whole number, with ties going to the even one, whatever the C library's
// rounding mode. 2.5 splits into t = 2 and f = 0.5, and 2 is even, so it stays 2; 3.5 becomes 4.
// Putting the sign back last turns -0.4 into -0.0.
static double round_even(double x) {
  double a = fabs(x), t;
  double f = modf(a, &t);
  if (f > 0.5 || (f == 0.5 && fmod(t, 2.0) != 0.0)) t += 1.0;
  return copysign(t, x);
}

// Exact integers are returned as the same object, rationals round to an exact integer, and doubles
// stay doubles: 7/2 and 3.5 both round to 4, but the second result is 4.0. In both inner switches
// R_ROUND is the default branch.
static Scheme_Object *do_round(const char *name, int mode, int argc, Scheme_Object **argv) {
  Scheme_Object *o = num_izi_real(argv[0]);
  switch (num_kind(o)) {
    case NK_FIX:
    case NK_BIG: return o;
    case NK_RAT:
      switch (mode) {
        case R_FLOOR: return scheme_rational_floor(o);
        case R_CEILING: return scheme_rational_ceiling(o);
        case R_TRUNCATE: return scheme_rational_truncate(o);
        default: return scheme_rational_round(o);
      }
    case NK_DBL: {
      double d = SCHEME_DBL_VAL(o), r;
      switch (mode) {
        case R_FLOOR: r = floor(d); break;
        case R_CEILING: r = ceil(d); break;
        // Moves toward zero: -2.5 takes the ceil branch and gives -2.0. NaN fails d > 0 and passes
        // through ceil unchanged.
        case R_TRUNCATE: r = d > 0 ? floor(d) : ceil(d); break;
        default: r = round_even(d); break;
      }
      return scheme_make_double(r);
    }
    default: scheme_raise_wrong_type(name, "real number", 0, argc, argv);
  }
}

static Scheme_Object *floor_prim(int argc, Scheme_Object **argv) { return do_round("floor", R_FLOOR, argc, argv); }
static Scheme_Object *ceiling_prim(int argc, Scheme_Object **argv) {
  return do_round("ceiling", R_CEILING, argc, argv);
}
static Scheme_Object *truncate_prim(int argc, Scheme_Object **argv) {
  return do_round("truncate", R_TRUNCATE, argc, argv);
}
static Scheme_Object *round_prim(int argc, Scheme_Object **argv) { return do_round("round", R_ROUND, argc, argv); }

static Scheme_Object *num_den(const char *name, int want_num, int argc, Scheme_Object **argv) {
  Scheme_Object *o = num_izi_real(argv[0]);
  switch (num_kind(o)) {
    case NK_FIX:
    case NK_BIG: return want_num ? o : scheme_make_integer(1);
    case NK_RAT: return want_num ? SCHEME_RAT_NUM(o) : SCHEME_RAT_DEN(o);
    case NK_DBL: {
      double d = SCHEME_DBL_VAL(o);
      if (MZ_IS_NAN(d)) return o;
      if (MZ_IS_INFINITY(d)) return want_num ? o : scheme_make_double(1.0);
      // Zero is answered before the trip through an exact rational, which has no negative zero and
      // would lose the sign of -0.0.
      if (d == 0.0) return want_num ? o : scheme_make_double(1.0);
      // The double is converted to the exact fraction it stands for, and the wanted part is made
      // inexact again: 0.75 becomes 3/4, giving 3.0 and 4.0. A whole double converts to an integer
      // instead of a rational, and its denominator is then 1.
      Scheme_Object *e = scheme_rational_from_double(d);
      Scheme_Object *p = SCHEME_RATIONALP(e) ? (want_num ? SCHEME_RAT_NUM(e) : SCHEME_RAT_DEN(e))
                                             : (want_num ? e : scheme_make_integer(1));
      return scheme_make_double(scheme_real_to_double(p));
    }
    default: scheme_raise_wrong_type(name, "real number", 0, argc, argv);
  }
}

static Scheme_Object *numerator_prim(int argc, Scheme_Object **argv) { return num_den("numerator", 1, argc, argv); }
static Scheme_Object *denominator_prim(int argc, Scheme_Object **argv) { return num_den("denominator", 0, argc, argv); }

/* ---------------------------------------------------------- transcendental */

static Scheme_Object *gen1(Scheme_Object *(*f)(int, Scheme_Object **), Scheme_Object *v) {
  // Primitives take an argument vector, so a single value is wrapped in one on the stack for calls
  // from native code.
  Scheme_Object *a[1] = {v};
  return f(1, a);
}

static const double LN_2 = 0.69314718055994530942, PI = 3.14159265358979323846;

static Scheme_Object *i_times(Scheme_Object *z) { return scheme_bin_mult(scheme_plus_i, z); }

Scheme_Object *scheme_exp_prim(Scheme_Object *z) {
  // Exact 0 gives exact 1; every other real argument gives a double.
  if (z == scheme_make_integer(0)) return scheme_make_integer(1);
  if (SCHEME_HAS_TYPE(z, scheme_complex_type)) {
    Scheme_Object *a = SCHEME_CPX_R(z), *b = SCHEME_CPX_I(z);
    // Uses e^(a+bi) = e^a (cos b + i sin b). The recursion is on the real part a and so goes one
    // level deep. If a is exact 0, the factor is exact 1 and leaves the cosine and sine as they
    // are.
    Scheme_Object *ea = scheme_exp_prim(a);
    double bd = scheme_real_to_double(b);
    Scheme_Object *c = scheme_make_complex(scheme_make_double(cos(bd)), scheme_make_double(sin(bd)));
    return scheme_bin_mult(ea, c);
  }
  double d = scheme_real_to_double(z);
  if (MZ_IS_NAN(d)) return scheme_nan_object;
  if (MZ_IS_POS_INFINITY(d)) return scheme_inf_object;
  // Negative infinity gives the shared inexact zero, not exact 0.
  if (MZ_IS_NEG_INFINITY(d)) return scheme_zerod;
  return scheme_make_double(exp(d));
}

static Scheme_Object *exp_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *z = argv[0];
  if (!SCHEME_NUMBERP(z)) scheme_raise_wrong_type("exp", "number", 0, argc, argv);
  if (SCHEME_COMPLEX_IZIP(z)) {
    /* exp(a + 0.0i) keeps the inexact zero imaginary part through the rule */
    Scheme_Object *a = SCHEME_CPX_R(z), *b = SCHEME_CPX_I(z);
    Scheme_Object *ea = scheme_exp_prim(a);
    double bd = SCHEME_DBL_VAL(b);
    return scheme_bin_mult(ea, scheme_make_complex(scheme_make_double(cos(bd)), scheme_make_double(sin(bd))));
  }
  return scheme_exp_prim(z);
}

// Gives the angle in radians. An exact real yields exact 0 or pi by its sign, and exact 0 has no
// angle and raises an error. For doubles the sign of zero counts: 0.0 gives exact 0 and -0.0 gives
// pi.
Scheme_Object *scheme_angle_of(Scheme_Object *z) {
  if (SCHEME_COMPLEXP(z))
    return scheme_make_double(atan2(scheme_real_to_double(SCHEME_CPX_I(z)), scheme_real_to_double(SCHEME_CPX_R(z))));
  if (SCHEME_DBLP(z)) {
    double d = SCHEME_DBL_VAL(z);
    if (MZ_IS_NAN(d)) return scheme_nan_object;
    if (d > 0 || (d == 0.0 && !signbit(d))) return scheme_make_integer(0);
    return scheme_pi;
  }
  if (z == scheme_make_integer(0)) scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, z, "angle: undefined for 0");
  return num_exact_sign(z) > 0 ? scheme_make_integer(0) : scheme_pi;
}

/* sqrt(x^2 + y^2) in extended precision, whose range holds every square of
   a double: nothing overflows or underflows in between. */
static double scaled_hypot(double x, double y) {
  // Tested before the sum so that an infinite part wins even when the other part is NaN, as the C
  // function hypot does.
  if (MZ_IS_INFINITY(x) || MZ_IS_INFINITY(y)) return HUGE_VAL;
  long double lx = x, ly = y;
  return (double)sqrtl(lx * lx + ly * ly);
}

static Scheme_Object *magnitude_of(Scheme_Object *z) {
  if (SCHEME_COMPLEXP(z)) {
    Scheme_Object *r = SCHEME_CPX_R(z), *i = SCHEME_CPX_I(z);
    // One inexact part is enough to compute in doubles. With two exact parts the sum of squares is
    // exact, and 3+4i has the exact magnitude 5 from the square root of 25.
    if (SCHEME_DBLP(r) || SCHEME_DBLP(i))
      return scheme_make_double(scaled_hypot(scheme_real_to_double(r), scheme_real_to_double(i)));
    return gen1(scheme_sqrt, scheme_bin_plus(scheme_bin_mult(r, r), scheme_bin_mult(i, i)));
  }
  return gen1(scheme_abs, z);
}

// Uses log z = log |z| + i * angle(z). The magnitude is not negative, so the nested
// scheme_log_prim call stays on its real branch and does not come back here. For -1 the first term
// is exact 0 and the result is pi times i.
static Scheme_Object *complex_log(Scheme_Object *z) {
  Scheme_Object *m = magnitude_of(z);
  return scheme_bin_plus(scheme_log_prim(m), i_times(scheme_angle_of(z)));
}

Scheme_Object *scheme_log_prim(Scheme_Object *z) {
  // Exact 1 has the exact logarithm 0. Exact 0 is an error, whereas 0.0 passes on to the C log and
  // gives negative infinity.
  if (z == scheme_make_integer(1)) return scheme_make_integer(0);
  if (z == scheme_make_integer(0)) scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, z, "log: undefined for 0");
  if (SCHEME_COMPLEXP(z)) return complex_log(z);
  double d = scheme_real_to_double(z);
  // A huge bignum becomes infinite as a double, and a tiny rational becomes 0.0, although both
  // have ordinary logarithms. The base-2 logarithm is taken from the exact value and multiplied by
  // ln 2: 2^5000 gives 5000 * 0.693..., about 3465.7.
  if (!SCHEME_DBLP(z) && (d == 0.0 || MZ_IS_INFINITY(d))) {
    /* an exact value beyond the double range */
    if (num_exact_sign(z) < 0) return complex_log(z);
    return scheme_make_double(num_exact_log2(z) * LN_2);
  }
  if (MZ_IS_NAN(d)) return scheme_nan_object;
  if (MZ_IS_POS_INFINITY(d)) return scheme_inf_object;
  if (MZ_IS_NEG_INFINITY(d)) return scheme_nan_object;
  if (d >= 0) return scheme_make_double(log(d));
  // The remaining values are negative reals, whose logarithm is complex with an imaginary part of
  // pi.
  return complex_log(z);
}

static Scheme_Object *log_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_NUMBERP(argv[0])) scheme_raise_wrong_type("log", "number", 0, argc, argv);
  return scheme_log_prim(argv[0]);
}

// Selects the function in trig. T_ACOS is handled by the default branches there, so a value added
// here needs cases of its own.
enum { T_SIN, T_COS, T_TAN, T_ASIN, T_ACOS };

// Uses sin z = (e^(iz) - e^(-iz)) / 2i, built from the generic arithmetic so that the parts may be
// of any numeric kind.
static Scheme_Object *complex_sin(Scheme_Object *z) {
  Scheme_Object *iz = i_times(z);
  Scheme_Object *d =
      scheme_bin_minus(scheme_exp_prim(iz), scheme_exp_prim(scheme_bin_minus(scheme_make_integer(0), iz)));
  return scheme_bin_div(d, scheme_bin_mult(scheme_make_integer(2), scheme_plus_i));
}

// The same two exponentials as in complex_sin, added and halved: cos z = (e^(iz) + e^(-iz)) / 2.
static Scheme_Object *complex_cos(Scheme_Object *z) {
  Scheme_Object *iz = i_times(z);
  Scheme_Object *s =
      scheme_bin_plus(scheme_exp_prim(iz), scheme_exp_prim(scheme_bin_minus(scheme_make_integer(0), iz)));
  return scheme_bin_div(s, scheme_make_integer(2));
}

// The square root of 1 - z*z, shared by the inverse sine and cosine. For a real z beyond 1 in size
// the difference is negative, and scheme_sqrt returns an imaginary number.
static Scheme_Object *one_minus_sq_root(Scheme_Object *z) {
  return gen1(scheme_sqrt, scheme_bin_minus(scheme_make_integer(1), scheme_bin_mult(z, z)));
}

// Uses asin z = -i log(iz + sqrt(1 - z*z)). trig also sends real arguments outside -1 to 1 here.
static Scheme_Object *complex_asin(Scheme_Object *z) {
  Scheme_Object *w = scheme_bin_plus(i_times(z), one_minus_sq_root(z));
  return scheme_bin_mult(scheme_minus_i, scheme_log_prim(w));
}

// Uses acos z = -i log(z + i sqrt(1 - z*z)); the i multiplies the root here and not z as in
// complex_asin.
static Scheme_Object *complex_acos(Scheme_Object *z) {
  Scheme_Object *w = scheme_bin_plus(z, i_times(one_minus_sq_root(z)));
  return scheme_bin_mult(scheme_minus_i, scheme_log_prim(w));
}

static Scheme_Object *trig(const char *name, int fn, int argc, Scheme_Object **argv) {
  Scheme_Object *z = argv[0];
  if (!SCHEME_NUMBERP(z)) scheme_raise_wrong_type(name, "number", 0, argc, argv);
  // Exact arguments with an exact answer are settled first: sin, tan and asin of 0 are 0, cos of 0
  // is 1, and acos of 1 is 0. The comparison is by identity with the fixnum, so 0.0 does not match
  // and gives an inexact result.
  switch (fn) {
    case T_SIN:
    case T_TAN:
      if (z == scheme_make_integer(0)) return z;
      break;
    case T_COS:
      if (z == scheme_make_integer(0)) return scheme_make_integer(1);
      break;
    case T_ASIN:
      if (z == scheme_make_integer(0)) return z;
      break;
    default:
      if (z == scheme_make_integer(1)) return scheme_make_integer(0);
      break;
  }
  if (SCHEME_HAS_TYPE(z, scheme_complex_type)) {
    switch (fn) {
      case T_SIN: return complex_sin(z);
      case T_COS: return complex_cos(z);
      case T_TAN: return scheme_bin_div(complex_sin(z), complex_cos(z));
      case T_ASIN: return complex_asin(z);
      default: return complex_acos(z);
    }
  }
  double d = scheme_real_to_double(z);
  // Catches infinities for all five functions, including asin and acos, which would otherwise
  // treat them as out of range and take the complex route.
  if (MZ_IS_NAN(d) || MZ_IS_INFINITY(d)) return scheme_nan_object;
  switch (fn) {
    case T_SIN: return scheme_make_double(sin(d));
    case T_COS: return scheme_make_double(cos(d));
    case T_TAN: return scheme_make_double(tan(d));
    case T_ASIN:
      // Outside -1 to 1 the C function has no real answer, so the complex formula is used. The
      // value is reduced to its real part first and keeps its exactness on the way in.
      if (d > 1 || d < -1) return complex_asin(num_izi_real(z));
      return scheme_make_double(asin(d));
    default:
      if (d > 1 || d < -1) return complex_acos(num_izi_real(z));
      return scheme_make_double(acos(d));
  }
}

static Scheme_Object *sin_prim(int argc, Scheme_Object **argv) { return trig("sin", T_SIN, argc, argv); }
static Scheme_Object *cos_prim(int argc, Scheme_Object **argv) { return trig("cos", T_COS, argc, argv); }
static Scheme_Object *tan_prim(int argc, Scheme_Object **argv) { return trig("tan", T_TAN, argc, argv); }
static Scheme_Object *asin_prim(int argc, Scheme_Object **argv) { return trig("asin", T_ASIN, argc, argv); }
static Scheme_Object *acos_prim(int argc, Scheme_Object **argv) { return trig("acos", T_ACOS, argc, argv); }

static Scheme_Object *atan_prim(int argc, Scheme_Object **argv) {
  if (argc == 1) {
    Scheme_Object *z = argv[0];
    if (!SCHEME_NUMBERP(z)) scheme_raise_wrong_type("atan", "number", 0, argc, argv);
    if (z == scheme_make_integer(0)) return z;
    if (SCHEME_HAS_TYPE(z, scheme_complex_type)) {
      if (scheme_bin_eq(z, scheme_plus_i) || scheme_bin_eq(z, scheme_minus_i)) return scheme_minus_inf_object;
      // Uses atan z = (i / 2) log((i + z) / (i - z)). The two arguments plus and minus i were
      // dealt with above, since one makes the divisor zero and the other the logarithm's argument.
      Scheme_Object *q = scheme_bin_div(scheme_bin_plus(scheme_plus_i, z), scheme_bin_minus(scheme_plus_i, z));
      return i_times(scheme_bin_mult(scheme_make_double(0.5), scheme_log_prim(q)));
    }
    // The angle of the point (1, z), which is the one-argument arctangent.
    return scheme_make_double(atan2(scheme_real_to_double(z), 1.0));
  }
  Scheme_Object *y = num_izi_real(argv[0]), *x = num_izi_real(argv[1]);
  if (!SCHEME_REALP(y)) scheme_raise_wrong_type("atan (with two arguments)", "real number", 0, argc, argv);
  if (!SCHEME_REALP(x)) scheme_raise_wrong_type("atan", "real number", 1, argc, argv);
  // Two exact zeros are an error. If either zero is inexact, the test further down answers 0.0
  // instead.
  if (y == scheme_make_integer(0) && x == scheme_make_integer(0))
    scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, argv[0], "atan: undefined for 0 and 0");
  double yd = scheme_real_to_double(y), xd = scheme_real_to_double(x);
  // Decided here because atan2 looks at the signs of its zeros and would return pi for 0.0 and
  // -0.0.
  if (MZ_DBL_ZEROISH(yd) && MZ_DBL_ZEROISH(xd)) return scheme_zerod;
  return scheme_make_double(atan2(yd, xd));
}

/* ------------------------------------------------------------ sqrt, expt */

Scheme_Object *scheme_sqrt(int argc, Scheme_Object **argv) {
  Scheme_Object *z = argv[0];
  if (!SCHEME_NUMBERP(z)) scheme_raise_wrong_type("sqrt", "number", 0, argc, argv);
  // The root is taken of the real part. If that was negative the result is already complex and is
  // returned alone; otherwise the original inexact zero imaginary part is put back.
  if (SCHEME_COMPLEX_IZIP(z)) {
    Scheme_Object *r = gen1(scheme_sqrt, SCHEME_CPX_R(z));
    if (SCHEME_COMPLEXP(r)) return r;
    return scheme_make_complex(r, SCHEME_CPX_I(z));
  }
  if (SCHEME_HAS_TYPE(z, scheme_complex_type)) return scheme_complex_sqrt(z);
  // A double is compared by value, so -0.0 and NaN do not count as negative and reach the C sqrt,
  // which returns them unchanged.
  int neg = SCHEME_DBLP(z) ? SCHEME_DBL_VAL(z) < 0 : num_exact_sign(z) < 0;
  if (neg) {
    // The root of the negated value becomes the imaginary part, with an exact zero real part: -4
    // gives 2i with both parts exact. The negated value is positive, so the recursion goes one
    // level deep.
    Scheme_Object *s = gen1(scheme_sqrt, num_negate(z));
    return scheme_make_complex(scheme_make_integer(0), s);
  }
  switch (num_kind(z)) {
    case NK_FIX:
    case NK_BIG: return scheme_integer_sqrt(z);
    case NK_RAT: return scheme_rational_sqrt(z);
    default: return scheme_make_double(sqrt(SCHEME_DBL_VAL(z)));
  }
}

static int is_odd_integer(Scheme_Object *e) {
  // Must come first: odd? raises an error for a non-integer, while here the answer should simply
  // be no.
  if (!scheme_is_integer_value(e)) return 0;
  Scheme_Object *a[1] = {e};
  return SCHEME_TRUEP(scheme_odd_p(1, a));
}

// scheme_complex_power reads both operands as complex objects, so a real is given an exact zero
// imaginary part.
static Scheme_Object *raise_to_complex(Scheme_Object *v) {
  if (SCHEME_COMPLEXP(v)) return v;
  return scheme_make_complex_raw(v, scheme_make_integer(0));
}

/* An exact power whose result would have 2^30 bits or more is refused at
   once, as the shifts refuse such results: it cannot be held anyway, and
   computing it would take very long. */
#define MAX_POWER_BITS (1L << 30)

// Estimates the size of the result as the exponent times the bit length of the larger of numerator
// and denominator. Base 4 has about 2 bits, so an exponent of 2^29 reaches 2^30 and is refused,
// while base 2 with the same exponent passes. The exponent is not negative here, because
// scheme_expt has already flipped its sign.
static void check_power_size(Scheme_Object *b, Scheme_Object *e) {
  Scheme_Object *n = b, *d = scheme_make_integer(1);
  if (num_kind(b) == NK_RAT) {
    n = SCHEME_RAT_NUM(b);
    d = SCHEME_RAT_DEN(b);
  }
  if (n == scheme_make_integer(0)) return;
  double ln = num_integer_log2(n), ld = num_integer_log2(d);
  double bits = ln > ld ? ln : ld;
  if (bits == 0.0) return; /* a base of 1 or -1 */
  // Once the base is known not to be 0, 1 or -1, a bignum exponent is too large whatever the base,
  // so it needs no multiplication.
  if (!SCHEME_INTP(e) || bits * (double)SCHEME_INT_VAL(e) >= (double)MAX_POWER_BITS)
    scheme_raise_out_of_memory("expt", NULL);
}

// The core of expt, to be reached through scheme_expt: it relies on that function to have turned
// negative integer exponents of an exact base positive, and to have refused exact zero to a
// negative power.
static Scheme_Object *general_power(Scheme_Object *b, Scheme_Object *e) {
  if (e == scheme_make_integer(0)) return scheme_make_integer(1);
  int kb = num_kind(b), ke = num_kind(e);
  if (b == scheme_make_integer(0)) {
    if (ke == NK_DBL && SCHEME_DBL_VAL(e) == 0.0) return scheme_make_double(pow(0.0, SCHEME_DBL_VAL(e)));
    if (ke == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(e))) return scheme_nan_object;
    return scheme_make_integer(0);
  }
  // Settled before the exact cases, so that the kind comparisons below deal with real numbers
  // alone. They rely on the kinds being ordered: up to NK_BIG is an exact integer, up to NK_RAT an
  // exact real.
  if (kb == NK_CPX || ke == NK_CPX) {
    if (kb == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(b))) return scheme_nan_object;
    if (ke == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(e))) return scheme_nan_object;
    return scheme_complex_power(raise_to_complex(b), raise_to_complex(e));
  }
  // Must run before either exact power is started, since its purpose is to avoid that work.
  if (kb <= NK_RAT && ke <= NK_BIG) check_power_size(b, e);
  if (kb <= NK_BIG && ke <= NK_BIG) {
    // A shift suffices for small powers of two. The exponent is from 1 to 29 here, and 2^29 =
    // 536870912 still fits a fixnum.
    if (b == scheme_make_integer(2) && SCHEME_INTP(e) && SCHEME_INT_VAL(e) < 30)
      return scheme_make_integer(1L << SCHEME_INT_VAL(e));
    // Fixnum operands are presented as bignums in these stack buffers, which must outlive the
    // call. The result is normalized so that a small power such as 3^2 comes back as the fixnum 9.
    Scheme_Small_Bignum sb, se;
    return scheme_bignum_normalize(
        scheme_bignum_power((Scheme_Object *)num_as_big(b, &sb), (Scheme_Object *)num_as_big(e, &se)));
  }
  if (kb <= NK_RAT && ke <= NK_RAT) {
    if (ke <= NK_BIG) return scheme_generic_integer_power(b, e);
    if (kb == NK_RAT) return scheme_rational_power(b, e);
    // An integer base is dressed as a rational on the stack, so that scheme_rational_power handles
    // both integer and fractional bases for a fractional exponent.
    Scheme_Rational rb;
    return scheme_rational_power(num_as_rational(b, &rb), e);
  }
  /* a double on either side */
  if (ke == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(e))) return scheme_nan_object;
  if (kb == NK_DBL && MZ_IS_NAN(SCHEME_DBL_VAL(b))) return scheme_nan_object;
  double bd = scheme_real_to_double(b), ed = scheme_real_to_double(e);
  int integral = ke == NK_FIX || ke == NK_BIG || (ke == NK_DBL && ed == floor(ed));
  if (kb <= NK_RAT && (bd == 0.0 || MZ_IS_INFINITY(bd)) && !MZ_IS_INFINITY(ed)) {
    /* an exact base beyond the double range: |b|^e = 2^(e log2 |b|) */
    if (ed == 0.5) return gen1(scheme_exact_to_inexact, gen1(scheme_sqrt, b));
    double l = ed * num_exact_log2(b);
    // Splits 2^l into a fraction and a power of two, so that exp2 works on a value from 0 up to 1
    // and ldexp scales it: l = 10.5 gives 2^0.5 * 2^10. Beyond 2000 either way the result is
    // outside the double range, and cutting it off there also keeps the conversion to int in
    // bounds.
    double m = l > 2000 ? HUGE_VAL : l < -2000 ? 0.0 : ldexp(exp2(l - floor(l)), (int)floor(l));
    if (bd > 0) return scheme_make_double(m);
    if (integral) return scheme_make_double(fmod(ed, 2.0) != 0.0 ? -m : m);
    return scheme_make_complex(scheme_make_double(m * cos(PI * ed)), scheme_make_double(m * sin(PI * ed)));
  }
  // A negative base with a fractional exponent has a complex result, where pow would give NaN:
  // -4.0 to the power 0.5 is near 2i. Whole and infinite exponents go to pow.
  if (bd < 0 && !integral && !MZ_IS_INFINITY(ed)) return scheme_complex_power(raise_to_complex(b), raise_to_complex(e));
  return scheme_make_double(pow(bd, ed));
}

Scheme_Object *scheme_expt(int argc, Scheme_Object **argv) {
  Scheme_Object *b = argv[0], *e = argv[1];
  if (!SCHEME_NUMBERP(b)) scheme_raise_wrong_type("expt", "number", 0, argc, argv);
  if (!SCHEME_NUMBERP(e)) scheme_raise_wrong_type("expt", "number", 1, argc, argv);
  // Exponent 1 returns the base itself, exactness included, and an exact base of 1 is returned for
  // any exponent, even NaN.
  if (e == scheme_make_integer(1)) return b;
  if (b == scheme_make_integer(1)) return b;
  // An exact zero base needs an exponent that is not negative, or, if complex, one whose real part
  // is positive. An exponent of exact 0 passes and gives 1 in general_power; -1 raises the error,
  // since it would divide by zero.
  if (b == scheme_make_integer(0)) {
    if (SCHEME_DBLP(e) && MZ_IS_NAN(SCHEME_DBL_VAL(e))) return scheme_nan_object;
    int bad;
    if (SCHEME_HAS_TYPE(e, scheme_complex_type))
      bad = !scheme_bin_gt(SCHEME_CPX_R(e), scheme_make_integer(0));
    else {
      Scheme_Object *a[1] = {e};
      bad = SCHEME_TRUEP(scheme_negative_p(1, a));
    }
    if (bad)
      scheme_raise_exn(MZEXN_APPLICATION_DIVIDE_BY_ZERO, e, "expt: undefined for 0 and %s",
                       scheme_number_to_string(10, e));
  }
  // Powers of 0.0 and -0.0 for finite nonzero exponents, decided by sign and parity. A base of
  // -0.0 keeps its minus sign for odd integer exponents alone: to the power 3 it gives -0.0, to
  // the power -1 negative infinity, and to the power -2 positive infinity.
  if (SCHEME_DBLP(b) && SCHEME_DBL_VAL(b) == 0.0 && SCHEME_REALP(e) && e != scheme_make_integer(0)) {
    Scheme_Object *er = num_izi_real(e);
    if (!SCHEME_DBLP(er) ||
        (!MZ_IS_NAN(SCHEME_DBL_VAL(er)) && !MZ_IS_INFINITY(SCHEME_DBL_VAL(er)) && SCHEME_DBL_VAL(er) != 0.0)) {
      int odd_neg = scheme_minus_zero_p(SCHEME_DBL_VAL(b)) && is_odd_integer(er);
      Scheme_Object *a[1] = {er};
      if (SCHEME_FALSEP(scheme_positive_p(1, a))) return odd_neg ? scheme_minus_inf_object : scheme_inf_object;
      return odd_neg ? scheme_nzerod : scheme_zerod;
    }
  }
  int invert = 0;
  // With an exact integer exponent below zero the positive power is computed and then inverted,
  // which keeps exact results exact: 2 to the power -3 becomes 8 and then 1/8. Double bases are
  // left out because pow takes negative exponents directly.
  if (!SCHEME_DBLP(b) && num_exact_integerp(e) && num_exact_sign(e) <= 0) {
    if (e != scheme_make_integer(0)) invert = 1;
    e = num_integer_negate(e);
  }
  Scheme_Object *r = general_power(b, e);
  if (invert) r = scheme_bin_div(scheme_make_integer(1), r);
  return r;
}

/* ------------------------------------------------------ parts and polar */

static Scheme_Object *make_rectangular(int argc, Scheme_Object **argv) {
  if (!SCHEME_REALP(argv[0])) scheme_raise_wrong_type("make-rectangular", "real number", 0, argc, argv);
  if (!SCHEME_REALP(argv[1])) scheme_raise_wrong_type("make-rectangular", "real number", 1, argc, argv);
  Scheme_Object *x = num_izi_real(argv[0]), *y = num_izi_real(argv[1]);
  int xd = SCHEME_DBLP(x), yd = SCHEME_DBLP(y);
  // When one part is a double the other is made a double too, so 1.5 and 2 give 1.5+2.0i. An exact
  // zero is the exception and stays exact in either position.
  if (xd && !yd && y != scheme_make_integer(0)) y = scheme_make_double(scheme_real_to_double(y));
  if (yd && !xd && x != scheme_make_integer(0)) x = scheme_make_double(scheme_real_to_double(x));
  return scheme_make_complex(x, y);
}

Scheme_Object *scheme_make_polar(int argc, Scheme_Object **argv) {
  if (!SCHEME_REALP(argv[0])) scheme_raise_wrong_type("make-polar", "real number", 0, argc, argv);
  if (!SCHEME_REALP(argv[1])) scheme_raise_wrong_type("make-polar", "real number", 1, argc, argv);
  Scheme_Object *m = num_izi_real(argv[0]), *a = num_izi_real(argv[1]);
  // An exact zero angle returns the magnitude as it is. The cosine and sine of any other angle are
  // doubles, and the result is then inexact.
  if (a == scheme_make_integer(0)) return m;
  return scheme_make_complex(scheme_bin_mult(m, gen1(cos_prim, a)), scheme_bin_mult(m, gen1(sin_prim, a)));
}

static Scheme_Object *real_part(int argc, Scheme_Object **argv) {
  Scheme_Object *z = argv[0];
  if (!SCHEME_NUMBERP(z)) scheme_raise_wrong_type("real-part", "number", 0, argc, argv);
  return SCHEME_COMPLEXP(z) ? SCHEME_CPX_R(z) : z;
}

static Scheme_Object *imag_part(int argc, Scheme_Object **argv) {
  Scheme_Object *z = argv[0];
  if (!SCHEME_NUMBERP(z)) scheme_raise_wrong_type("imag-part", "number", 0, argc, argv);
  // A real number has an exact zero imaginary part, even when the number itself is inexact.
  return SCHEME_COMPLEXP(z) ? SCHEME_CPX_I(z) : scheme_make_integer(0);
}

static Scheme_Object *angle_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_NUMBERP(argv[0])) scheme_raise_wrong_type("angle", "number", 0, argc, argv);
  return scheme_angle_of(argv[0]);
}

static Scheme_Object *magnitude_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_NUMBERP(argv[0])) scheme_raise_wrong_type("magnitude", "number", 0, argc, argv);
  return magnitude_of(argv[0]);
}

/* --------------------------------------------------------------- exactness */

Scheme_Object *scheme_exact_to_inexact(int argc, Scheme_Object **argv) {
  Scheme_Object *z = argv[0];
  switch (num_kind(z)) {
    case NK_FIX: return scheme_make_double((double)SCHEME_INT_VAL(z));
    case NK_BIG: return scheme_make_double(scheme_bignum_to_double(z));
    case NK_RAT: return scheme_make_double(scheme_rational_to_double(z));
    case NK_DBL: return z;
    // The two parts are converted separately by recursion, so a number with one exact and one
    // inexact part ends up with both inexact.
    case NK_CPX:
      return scheme_make_complex(gen1(scheme_exact_to_inexact, SCHEME_CPX_R(z)),
                                 gen1(scheme_exact_to_inexact, SCHEME_CPX_I(z)));
    default: scheme_raise_wrong_type("exact->inexact", "number", 0, argc, argv);
  }
}

Scheme_Object *scheme_inexact_to_exact(int argc, Scheme_Object **argv) {
  Scheme_Object *z = argv[0];
  switch (num_kind(z)) {
    case NK_FIX:
    case NK_BIG:
    case NK_RAT: return z;
    case NK_DBL: {
      double d = SCHEME_DBL_VAL(z);
      double t = d > 0 ? floor(d) : ceil(d);
      // Whole doubles in the fixnum range skip the rational conversion: 3.0 gives 3, and -0.0
      // gives exact 0. The bounds must be tested before the cast, which is undefined for values
      // too large for a long. NaN fails t == d and goes on to the general conversion.
      if (t == d && t >= (double)SCHEME_MIN_FIXNUM && t <= (double)SCHEME_MAX_FIXNUM)
        return scheme_make_integer((long)t);
      return scheme_rational_from_double(d);
    }
    case NK_CPX:
      return scheme_make_complex(gen1(scheme_inexact_to_exact, SCHEME_CPX_R(z)),
                                 gen1(scheme_inexact_to_exact, SCHEME_CPX_I(z)));
    default: scheme_raise_wrong_type("inexact->exact", "number", 0, argc, argv);
  }
}

/* ------------------------------------------------------------------ bitwise */

static Scheme_Object *bitop(const char *name, int op, int argc, Scheme_Object **argv) {
  Scheme_Object *r = argv[0];
  if (!num_exact_integerp(r)) scheme_raise_wrong_type(name, "exact integer", 0, argc, argv);
  for (int i = 1; i < argc; i++) {
    Scheme_Object *o = argv[i];
    if (!num_exact_integerp(o)) scheme_raise_wrong_type(name, "exact integer", i, argc, argv);
    if (SCHEME_INTP(r) && SCHEME_INTP(o)) {
      intptr_t a = (intptr_t)r, b = (intptr_t)o;
      // Works on the tagged words without unpacking them. A fixnum n is stored as 2n + 1; and and
      // or keep the low tag bit, but xor clears it, so it is set again. For 5 and 3 the words are
      // 11 and 7: their xor is 12, with the tag 13, which stands for 6.
      r = (Scheme_Object *)(op == 0 ? (a & b) : op == 1 ? (a | b) : ((a ^ b) | 1));
    } else {
      // One side may still be a fixnum, so both are viewed as bignums, with stack buffers for the
      // small one.
      Scheme_Small_Bignum sa, sb;
      Scheme_Object *x = (Scheme_Object *)num_as_big(r, &sa), *y = (Scheme_Object *)num_as_big(o, &sb);
      r = op == 0 ? scheme_bignum_and(x, y) : op == 1 ? scheme_bignum_or(x, y) : scheme_bignum_xor(x, y);
    }
  }
  return r;
}

static Scheme_Object *bitwise_and(int argc, Scheme_Object **argv) { return bitop("bitwise-and", 0, argc, argv); }
static Scheme_Object *bitwise_or(int argc, Scheme_Object **argv) { return bitop("bitwise-ior", 1, argc, argv); }
static Scheme_Object *bitwise_xor(int argc, Scheme_Object **argv) { return bitop("bitwise-xor", 2, argc, argv); }

static Scheme_Object *bitwise_not(int argc, Scheme_Object **argv) {
  Scheme_Object *o = argv[0];
  // The complement of n is -n - 1, which maps the fixnum range onto itself, so no overflow check
  // is needed: 5 gives -6.
  if (SCHEME_INTP(o)) return scheme_make_integer(~SCHEME_INT_VAL(o));
  if (SCHEME_BIGNUMP(o)) return scheme_bignum_not(o);
  scheme_raise_wrong_type("bitwise-not", "exact integer", 0, argc, argv);
}

static Scheme_Object *arithmetic_shift(int argc, Scheme_Object **argv) {
  Scheme_Object *n = argv[0], *s = argv[1];
  if (!num_exact_integerp(n)) scheme_raise_wrong_type("arithmetic-shift", "exact integer", 0, argc, argv);
  if (!num_exact_integerp(s)) scheme_raise_wrong_type("arithmetic-shift", "exact integer", 1, argc, argv);
  if (SCHEME_BIGNUMP(s)) {
    // A right shift by a bignum count moves out every bit of any number that fits in memory. What
    // remains is the sign: -1 for a negative number and 0 otherwise.
    if (!SCHEME_BIGPOS(s)) return scheme_make_integer(num_exact_sign(n) < 0 ? -1 : 0);
    scheme_raise_out_of_memory("arithmetic-shift", NULL);
  }
  long c = SCHEME_INT_VAL(s);
  if (!c || n == scheme_make_integer(0)) return n;
  // Handles positive fixnums alone; negative ones take the bignum route below, along with left
  // shifts too large for a fixnum.
  if (SCHEME_INTP(n) && SCHEME_INT_VAL(n) > 0) {
    long v = SCHEME_INT_VAL(n);
    // Shifting a C integer by its full width or more is undefined, so large right shifts are
    // answered without shifting. A fixnum has no bits left by then.
    if (c < -31) return scheme_make_integer(0);
    if (c < 0) return scheme_make_integer(v >> -c);
    if (c < 30) {
      // The value is below 2^30 and the count below 30, so the product stays under 2^60 and cannot
      // overflow a long long. If it exceeds the fixnum range, control falls through to the bignum
      // shift.
      long long r = (long long)v << c;
      if (r <= SCHEME_MAX_FIXNUM) return scheme_make_integer((long)r);
    }
  }
  Scheme_Small_Bignum sn;
  return scheme_bignum_shift((Scheme_Object *)num_as_big(n, &sn), c);
}

/* ------------------------------------------------------------------ init */

static Scheme_Object *sqrt_prim(int argc, Scheme_Object **argv) { return scheme_sqrt(argc, argv); }
static Scheme_Object *expt_prim(int argc, Scheme_Object **argv) { return scheme_expt(argc, argv); }

// Gives each name its function, argument counts (-1 for no upper limit) and flags. complex? shares
// its function with number?, and rational? with real?, so the members of each pair give the same
// answers. The functions trust these counts: bitop, for one, reads argv[0] without a test. A
// function marked for folding should depend on its arguments alone.
static const Scheme_Primitive_Def number_prims[] = {
    {"number?", number_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"complex?", number_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"real?", real_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"rational?", real_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"integer?", integer_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"exact?", exact_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"inexact?", inexact_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"odd?", scheme_odd_p, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_ODD)},
    {"even?", even_p, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_EVEN)},
    {"bitwise-and", bitwise_and, 1, -1, SCHEME_PRIM_FOLDING},
    {"bitwise-ior", bitwise_or, 1, -1, SCHEME_PRIM_FOLDING},
    {"bitwise-xor", bitwise_xor, 1, -1, SCHEME_PRIM_FOLDING},
    {"bitwise-not", bitwise_not, 1, 1, SCHEME_PRIM_FOLDING},
    {"arithmetic-shift", arithmetic_shift, 2, 2, SCHEME_PRIM_FOLDING},
    {"gcd", gcd_prim, 0, -1, SCHEME_PRIM_FOLDING},
    {"lcm", lcm_prim, 0, -1, SCHEME_PRIM_FOLDING},
    {"floor", floor_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"ceiling", ceiling_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"truncate", truncate_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"round", round_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"numerator", numerator_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"denominator", denominator_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"exp", exp_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"log", log_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"sin", sin_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"cos", cos_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"tan", tan_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"asin", asin_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"acos", acos_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"atan", atan_prim, 1, 2, SCHEME_PRIM_FOLDING},
    {"sqrt", sqrt_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"expt", expt_prim, 2, 2, SCHEME_PRIM_FOLDING},
    {"make-rectangular", make_rectangular, 2, 2, SCHEME_PRIM_FOLDING},
    {"make-polar", scheme_make_polar, 2, 2, SCHEME_PRIM_FOLDING},
    {"real-part", real_part, 1, 1, SCHEME_PRIM_FOLDING},
    {"imag-part", imag_part, 1, 1, SCHEME_PRIM_FOLDING},
    {"angle", angle_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"magnitude", magnitude_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"exact->inexact", scheme_exact_to_inexact, 1, 1, SCHEME_PRIM_FOLDING},
    {"inexact->exact", scheme_inexact_to_exact, 1, 1, SCHEME_PRIM_FOLDING},
};

void scheme_init_number(Scheme_Env *env) {
  // Must come first: the primitives use shared objects such as scheme_plus_i and scheme_pi as soon
  // as they can be called. On a later call for another environment this does nothing, and just the
  // bindings are added.
  init_constants();
  scheme_add_primitives(number_prims, env);
}
