/* Shared helpers of the number unit tests: start-up, primitive calls and
   exact checks. Scheme values stay in locals (the stack is scanned). */
#ifndef DATA_TESTS_NUM_TEST_UTIL_H
#define DATA_TESTS_NUM_TEST_UTIL_H

#include "scheme.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>

namespace numtest {

inline Scheme_Env *&global_env() {
  static Scheme_Env *env;
  return env;
}

class Env : public ::testing::Environment {
 public:
  void SetUp() override {
    GC_registered_statics_only = 1; /* before the first allocation, as in lumex */
    Scheme_Env *e = scheme_basic_env();
    REGISTER_SO(global_env());
    global_env() = e;
  }
};

/* The number a text reads as (radix 10, decimals inexact), or #f. */
inline Scheme_Object *num(const char *s, int radix = 10) {
  return scheme_read_number(s, -1, 0, 0, 1, radix, 0, NULL, NULL, 0);
}

/* The exact value of a text, as "#e" would read it. */
inline Scheme_Object *exact_num(const char *s, int radix = 10) {
  return scheme_read_number(s, -1, 0, 1, 1, radix, 0, NULL, NULL, 0);
}

inline std::string text(Scheme_Object *o, int radix = 10) { return scheme_number_to_string(radix, o); }

inline Scheme_Object *prim(const char *name) {
  Scheme_Object *p = scheme_lookup_global(scheme_intern_symbol(name), global_env());
  EXPECT_TRUE(p && SCHEME_PRIMP(p)) << name;
  return p;
}

inline Scheme_Object *call(const char *name, Scheme_Object *a) {
  Scheme_Object *args[1] = {a};
  return ((Scheme_Primitive_Proc *)prim(name))->prim_val(1, args);
}

inline Scheme_Object *call(const char *name, Scheme_Object *a, Scheme_Object *b) {
  Scheme_Object *args[2] = {a, b};
  return ((Scheme_Primitive_Proc *)prim(name))->prim_val(2, args);
}

inline Scheme_Object *to_exact(Scheme_Object *o) { return scheme_inexact_to_exact(1, &o); }
inline Scheme_Object *dbl(double d) { return scheme_make_double(d); }

/* The double nearest to the exact real x, ties to even, decided in exact
   arithmetic against d's neighbours. */
inline ::testing::AssertionResult nearest_double(Scheme_Object *x, double d) {
  if (!isfinite(d)) return ::testing::AssertionFailure() << "not finite: " << d;
  double lo = nextafter(d, -INFINITY), hi = nextafter(d, INFINITY);
  Scheme_Object *dx = to_exact(dbl(d));
  Scheme_Object *err = scheme_bin_minus(x, dx);
  Scheme_Object *abs_err = call("abs", err);
  for (double n : {lo, hi}) {
    if (!isfinite(n)) continue;
    Scheme_Object *other = call("abs", scheme_bin_minus(x, to_exact(dbl(n))));
    if (scheme_bin_lt(other, abs_err))
      return ::testing::AssertionFailure() << text(x) << " is nearer to " << text(dbl(n)) << " than to " << text(dbl(d));
    if (scheme_bin_eq(other, abs_err)) {
      uint64_t bits;
      memcpy(&bits, &d, 8);
      if (bits & 1) return ::testing::AssertionFailure() << text(x) << ": tie not to even, got " << text(dbl(d));
    }
  }
  return ::testing::AssertionSuccess();
}

inline bool same_bits(double a, double b) { return !memcmp(&a, &b, sizeof(double)); }

}  // namespace numtest

#endif
