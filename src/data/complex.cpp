/* Complex numbers: a real and an imaginary part of any real kind, with the
   generic operations applied to the parts (so exact ones stay exact). */
#include "scheme_value.h"
#include "data/complex.h"
#include "data/arithmetic.h"
#include "data/comparison.h"
#include "data/number.h"
#include "data/number_internal.h"
#include "data/rational.h"

#include <math.h>

// Builds complex numbers and computes with them by applying the generic real operations to their
// parts. Results go through scheme_make_complex, which drops an exact zero imaginary part and
// otherwise has scheme_complex_normalize settle the type tag and the exactness of the real part.
// This constructor skips that step, so its result may still need normalizing. Division and power
// switch to double formulas for inexact or non-integer cases.
Scheme_Object *scheme_make_complex_raw(Scheme_Object *r, Scheme_Object *i) {
  Scheme_Complex *c = (Scheme_Complex *)GC_alloc(sizeof(Scheme_Complex));
  c->so.type = scheme_complex_type;
  c->so.keyex = 0;
  c->r = r;
  c->i = i;
  return (Scheme_Object *)c;
}

// Works in place on o, so it is meant for a freshly built number; callers must use the return
// value, which is the bare real part when the imaginary part is exact 0.
Scheme_Object *scheme_complex_normalize(Scheme_Object *o) {
  Scheme_Complex *c = (Scheme_Complex *)o;
  if (c->i == scheme_make_integer(0)) return c->r;
  if (SCHEME_DBLP(c->i)) {
    // An inexact imaginary part makes the real part inexact too, except for an exact 0: 1+2.0i
    // becomes 1.0+2.0i, while 0+2.0i keeps its exact zero.
    if (c->r != scheme_make_integer(0) && !SCHEME_DBLP(c->r))
      c->r = scheme_make_double(scheme_exact_to_inexact_double(c->r));
    c->so.type = MZ_DBL_ZEROISH(SCHEME_DBL_VAL(c->i)) ? scheme_complex_izi_type : scheme_complex_type;
  } else
    c->so.type = scheme_complex_type;
  return o;
}

// Because of the exact-zero test, (1+2i) + (3-2i) yields the plain integer 4.
Scheme_Object *scheme_make_complex(Scheme_Object *r, Scheme_Object *i) {
  if (i == scheme_make_integer(0)) return r;
  return scheme_complex_normalize(scheme_make_complex_raw(r, i));
}

Scheme_Object *scheme_complex_real_part(Scheme_Object *c) { return SCHEME_CPX_R(c); }
Scheme_Object *scheme_complex_imaginary_part(Scheme_Object *c) { return SCHEME_CPX_I(c); }

int scheme_complex_is_exact(const Scheme_Object *c) {
  return !SCHEME_DBLP(SCHEME_CPX_R(c)) && !SCHEME_DBLP(SCHEME_CPX_I(c));
}

// The parts are compared with numeric =, so exact and inexact parts of equal value match.
int scheme_complex_eq(const Scheme_Object *a, const Scheme_Object *b) {
  return scheme_bin_eq(SCHEME_CPX_R(a), SCHEME_CPX_R(b)) && scheme_bin_eq(SCHEME_CPX_I(a), SCHEME_CPX_I(b));
}

Scheme_Object *scheme_complex_add(const Scheme_Object *a, const Scheme_Object *b) {
  return scheme_make_complex(scheme_bin_plus(SCHEME_CPX_R(a), SCHEME_CPX_R(b)),
                             scheme_bin_plus(SCHEME_CPX_I(a), SCHEME_CPX_I(b)));
}

Scheme_Object *scheme_complex_subtract(const Scheme_Object *a, const Scheme_Object *b) {
  return scheme_make_complex(scheme_bin_minus(SCHEME_CPX_R(a), SCHEME_CPX_R(b)),
                             scheme_bin_minus(SCHEME_CPX_I(a), SCHEME_CPX_I(b)));
}

// (a+bi)(c+di) = (ac-bd) + (ad+bc)i; for (1+2i)(3+4i) that is 3-8 and 4+6, giving -5+10i.
Scheme_Object *scheme_complex_multiply(const Scheme_Object *x, const Scheme_Object *y) {
  Scheme_Object *a = SCHEME_CPX_R(x), *b = SCHEME_CPX_I(x), *c = SCHEME_CPX_R(y), *d = SCHEME_CPX_I(y);
  return scheme_make_complex(scheme_bin_minus(scheme_bin_mult(a, c), scheme_bin_mult(b, d)),
                             scheme_bin_plus(scheme_bin_mult(a, d), scheme_bin_mult(b, c)));
}

/* Smith's division: the divisor is scaled by its larger part, so no
   intermediate overflows or underflows where the quotient is representable. */
static Scheme_Object *inexact_divide(double a, double b, double c, double d) {
  double re, im;
  // The caller guarantees that c and d are not both zero. For (1+2i)/(3+4i) the else branch runs:
  // r = 0.75, den = 6.25, re = 2.75/6.25 = 0.44 and im = 0.5/6.25 = 0.08.
  if (fabs(c) >= fabs(d)) {
    double r = d / c, den = c + d * r;
    re = (a + b * r) / den;
    im = (b - a * r) / den;
  } else {
    double r = c / d, den = c * r + d;
    re = (a * r + b) / den;
    im = (b * r - a) / den;
  }
  return scheme_make_complex(scheme_make_double(re), scheme_make_double(im));
}

Scheme_Object *scheme_complex_divide(const Scheme_Object *x, const Scheme_Object *y) {
  Scheme_Object *a = SCHEME_CPX_R(x), *b = SCHEME_CPX_I(x), *c = SCHEME_CPX_R(y), *d = SCHEME_CPX_I(y);
  if (a == scheme_make_integer(0) && b == scheme_make_integer(0)) return scheme_make_integer(0);
  if (SCHEME_DBLP(a) || SCHEME_DBLP(b) || SCHEME_DBLP(c) || SCHEME_DBLP(d)) {
    double cd = scheme_real_to_double(c), dd = scheme_real_to_double(d);
    // A divisor whose parts are both zero as doubles falls through, leaving the outcome to
    // scheme_bin_div.
    if (cd != 0.0 || dd != 0.0) return inexact_divide(scheme_real_to_double(a), scheme_real_to_double(b), cd, dd);
  }
  // Multiplies by the conjugate of the divisor, which keeps exact parts exact: (1+2i)/(3+4i) has n
  // = 25 and gives 11/25 + 2/25i.
  Scheme_Object *n = scheme_bin_plus(scheme_bin_mult(c, c), scheme_bin_mult(d, d));
  Scheme_Object *r = scheme_bin_div(scheme_bin_plus(scheme_bin_mult(a, c), scheme_bin_mult(b, d)), n);
  Scheme_Object *i = scheme_bin_div(scheme_bin_minus(scheme_bin_mult(b, c), scheme_bin_mult(a, d)), n);
  return scheme_make_complex(r, i);
}

Scheme_Object *scheme_complex_add1(const Scheme_Object *c) {
  return scheme_make_complex(scheme_bin_plus(SCHEME_CPX_R(c), scheme_make_integer(1)), SCHEME_CPX_I(c));
}

Scheme_Object *scheme_complex_sub1(const Scheme_Object *c) {
  return scheme_make_complex(scheme_bin_minus(SCHEME_CPX_R(c), scheme_make_integer(1)), SCHEME_CPX_I(c));
}

Scheme_Object *scheme_complex_power(const Scheme_Object *base, const Scheme_Object *expt) {
  // An exact integer exponent uses repeated generic arithmetic, so an exact base need not pass
  // through doubles.
  Scheme_Object *er = SCHEME_CPX_R(expt), *ei = SCHEME_CPX_I(expt);
  if (ei == scheme_make_integer(0) && num_exact_integerp(er))
    return scheme_generic_integer_power((Scheme_Object *)base, er);
  double x = scheme_real_to_double(SCHEME_CPX_R(base)), y = scheme_real_to_double(SCHEME_CPX_I(base));
  double u = scheme_real_to_double(er), v = scheme_real_to_double(ei);
  // Polar form: with the base as r·e^(i·theta) and the exponent as u+vi, the magnitude is
  // r^u·e^(-theta·v) and the angle v·ln r + theta·u.
  double r = sqrt(y * y + x * x);
  double theta = atan2(y, x);
  double mag = pow(r, u) * exp(-theta * v);
  double ang = v * log(r) + theta * u;
  return scheme_make_complex(scheme_make_double(mag * cos(ang)), scheme_make_double(mag * sin(ang)));
}

static Scheme_Object *gen_sqrt(Scheme_Object *v) {
  Scheme_Object *a[1] = {v};
  return scheme_sqrt(1, a);
}

// With m as the modulus, the imaginary part of the root is s = sqrt((m-a)/2) and the real part t =
// b/(2s). For 3+4i: m = 5, h = 1, s = 1, t = 2, so the root is 2+i.
Scheme_Object *scheme_complex_sqrt(const Scheme_Object *c) {
  Scheme_Object *a = SCHEME_CPX_R(c), *b = SCHEME_CPX_I(c);
  Scheme_Object *m = gen_sqrt(scheme_bin_plus(scheme_bin_mult(a, a), scheme_bin_mult(b, b)));
  Scheme_Object *h = scheme_bin_div(scheme_bin_minus(m, a), scheme_make_integer(2));
  /* rounding can leave m just below a */
  if (SCHEME_DBLP(h) && SCHEME_DBL_VAL(h) < 0) h = scheme_zerod;
  Scheme_Object *s = gen_sqrt(h);
  Scheme_Object *t = scheme_bin_div(b, scheme_bin_mult(scheme_make_integer(2), s));
  // Of the two roots, the one with the non-negative real part is returned: 3-4i gives t = -2 and s
  // = 1, which becomes 2-i.
  if (scheme_bin_lt(t, scheme_make_integer(0))) return scheme_make_complex(num_negate(t), num_negate(s));
  return scheme_make_complex(t, s);
}
