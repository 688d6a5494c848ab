/* Number text round trips checked against exact arithmetic: random doubles
   print with digits that read back to the same double, decimal texts read
   to the nearest double, and random integers survive every radix. */
#include "tests/support.h"

#include <random>

using namespace test_support;

static ::testing::Environment *const basic_environment = ::testing::AddGlobalTestEnvironment(new BasicEnvironment);

extern "C" int __mingw_snprintf(char *, size_t, const char *, ...);

static double random_double(std::mt19937_64 &rng) {
  for (;;) {
    uint64_t bits = rng();
    double d;
    memcpy(&d, &bits, 8);
    if (isfinite(d)) return d;
  }
}

/* digits of the %g text, without the ".0" added to integral texts */
static int significant_digits(const std::string &t) {
  std::string u = t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0 ? t.substr(0, t.size() - 2) : t;
  const char *s = u.c_str();
  int n = 0, started = 0;
  for (; *s && *s != 'e'; s++) {
    if (*s >= '1' && *s <= '9') started = 1;
    if (started && *s >= '0' && *s <= '9') n++;
  }
  return n;
}

TEST(NumberText, DoublesPrintDigitsThatReadBackExactly) {
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 3000; i++) {
    double d = i < 2000 ? random_double(rng) : ldexp((double)(rng() >> 11), (int)(rng() % 200) - 100);
    std::string s = text(dbl(d));
    Scheme_Object *back = num(s.c_str());
    ASSERT_TRUE(SCHEME_DBLP(back)) << s;
    ASSERT_TRUE(same_bits(SCHEME_DBL_VAL(back), d)) << s;
    /* the decimal value of the text, exactly, has d as its nearest double */
    Scheme_Object *q = exact_num(s.c_str());
    ASSERT_TRUE(SCHEME_TRUEP(q)) << s;
    ASSERT_TRUE(nearest_double(q, d)) << s;
    /* beyond 14 digits no shorter precision reads back */
    int p = significant_digits(s);
    if (p > 14) {
      char shorter[64];
      __mingw_snprintf(shorter, sizeof shorter, "%.*g", p - 1, d);
      Scheme_Object *sq = exact_num(shorter);
      Scheme_Object *sd = scheme_exact_to_inexact(1, &sq);
      ASSERT_FALSE(same_bits(SCHEME_DBL_VAL(sd), d)) << s << " could be " << shorter;
    }
  }
}

TEST(NumberText, DoubleTextForms) {
  struct {
    double d;
    const char *text;
  } cases[] = {{0.1, "0.1"},
               {100.0, "100.0"},
               {-0.0, "-0.0"},
               {0.0, "0.0"},
               {1e20, "1e+020"},
               {1e-5, "1e-005"},
               {1e300, "1e+300"},
               {-2.5e-300, "-2.5e-300"},
               {1.0 / 3, "0.3333333333333333"},
               {0.1 + 0.2, "0.30000000000000004"},
               {INFINITY, "+inf.0"},
               {-INFINITY, "-inf.0"},
               {NAN, "+nan.0"},
               {123456789012345.0, "123456789012345.0"},
               {4.9406564584124654e-324, "4.9406564584125e-324"}};
  for (auto &c : cases) EXPECT_EQ(scheme_double_to_string(c.d), std::string(c.text)) << c.text;
}

extern "C" double __mingw_strtod(const char *, char **);

/* The printed form by its definition: "%.*g" from precision 14 up until
   the text reads back, exponents of three digits, ".0" after a text with
   neither a point nor an exponent. */
static std::string formatted_double(double d) {
  char buf[64];
  for (int p = 14;; p++) {
    __mingw_snprintf(buf, sizeof buf, "%.*g", p, d);
    if (p >= 29 || __mingw_strtod(buf, nullptr) == d) break;
  }
  std::string t = buf;
  size_t e = t.find('e');
  if (e != std::string::npos)
    while (t.size() - e - 2 < 3) t.insert(e + 2, "0");
  if (t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

/* Doubles whose exact value has few decimal digits are printed without the
   platform's formatter: the texts must be the formatter's own, at the
   edges of that shortcut (14 digits, 10^14, the switch to an exponent
   below 10^-4, fractions of up to 20 bits) and on random dyadic values. */
TEST(NumberText, ShortDoublesPrintAsTheFormatterDoes) {
  const double edges[] = {12499.875,
                          -12499.875,
                          0.5,
                          1.0,
                          -1.0,
                          2.0,
                          1e13,
                          99999999999999.0,
                          1e14,
                          100000000000001.0,
                          12345678901234.5,
                          1234567890123.25,
                          0.0001220703125,
                          0.00006103515625,
                          0.000030517578125,
                          9.5367431640625e-07,
                          1.9073486328125e-06,
                          0.00048828125,
                          0.0009765625,
                          0.095367431640625,
                          ldexp(1, -21),
                          ldexp(3, -20),
                          ldexp(0x1fffffffffffffULL, -2),
                          ldexp(0x1fffffffffffffULL, -1),
                          ldexp(1, 46),
                          ldexp(1, 47),
                          4503599627370496.0,
                          0x1p-1022,
                          0x1p-1074,
                          3.0e-320,
                          1e-300};
  for (double d : edges) EXPECT_EQ(scheme_double_to_string(d), formatted_double(d)) << formatted_double(d);
  std::mt19937_64 rng(314);
  for (int i = 0; i < 20000; i++) {
    uint64_t m = rng() >> (11 + rng() % 53);
    double d = ldexp((double)m, (int)(rng() % 40) - 30);
    if (rng() & 1) d = -d;
    ASSERT_EQ(scheme_double_to_string(d), formatted_double(d)) << formatted_double(d);
  }
}

/* Decimal texts read to the nearest double, on the platform-conversion path
   (at most 50 characters) and on the exact path (longer texts). */
TEST(NumberText, DecimalsReadToTheNearestDouble) {
  std::mt19937_64 rng(77);
  const char *hard[] = {"9007199254740993",
                        "9007199254740995",
                        "2.2250738585072011e-308",
                        "2.2250738585072012e-308",
                        "4.9406564584124654e-324",
                        "2.4703282292062327e-324",
                        "2.4703282292062328e-324",
                        "1.7976931348623157e308",
                        "1.7976931348623158e308",
                        "0.1",
                        "123456789012345678901234567890"};
  for (int i = 0; i < 1500 + (int)(sizeof hard / sizeof *hard); i++) {
    std::string m;
    if (i < (int)(sizeof hard / sizeof *hard))
      m = hard[i];
    else {
      int digits = 1 + rng() % 25;
      for (int k = 0; k < digits; k++) m += (char)('0' + rng() % 10);
      m.insert(rng() % (m.size() + 1), ".");
      m += "e" + std::to_string((int)(rng() % 640) - 330);
    }
    if (m.find('.') == std::string::npos && m.find('e') == std::string::npos) m += ".0";
    Scheme_Object *x = exact_num(m.c_str());
    ASSERT_TRUE(SCHEME_TRUEP(x)) << m;
    Scheme_Object *d = num(m.c_str());
    ASSERT_TRUE(SCHEME_DBLP(d)) << m;
    /* the same value written with more than 50 characters */
    std::string padded = m;
    size_t epos = padded.find('e');
    padded.insert(epos == std::string::npos ? padded.size() : epos, std::string(60, '0'));
    Scheme_Object *d2 = num(padded.c_str());
    ASSERT_TRUE(SCHEME_DBLP(d2)) << padded;
    double v = SCHEME_DBL_VAL(d);
    if (isinf(v) || v == 0.0) {
      /* beyond the range: the exact value is past the largest double's
         halfway point, or below half the smallest */
      ASSERT_TRUE(same_bits(v, SCHEME_DBL_VAL(d2))) << m;
      continue;
    }
    ASSERT_TRUE(nearest_double(x, v)) << m;
    ASSERT_TRUE(same_bits(v, SCHEME_DBL_VAL(d2))) << padded;
  }
}

TEST(NumberText, IntegersSurviveEveryRadix) {
  std::mt19937_64 rng(5);
  const int radices[] = {2, 8, 10, 16};
  for (int i = 0; i < 800; i++) {
    int radix = radices[i % 4];
    int len = 1 + rng() % (i < 400 ? 12 : 320);
    std::string s;
    for (int k = 0; k < len; k++) s += "0123456789abcdef"[rng() % radix];
    size_t nz = s.find_first_not_of('0');
    std::string canon = nz == std::string::npos ? "0" : s.substr(nz);
    bool neg = (rng() & 1) && canon != "0";
    if (neg) {
      s = "-" + s;
      canon = "-" + canon;
    }
    Scheme_Object *n = scheme_read_bignum(s.c_str(), 0, radix);
    ASSERT_TRUE(SCHEME_EXACT_INTEGERP(n)) << s;
    /* normal form: a value in the fixnum range is a fixnum */
    long v;
    if (scheme_get_int_val(n, &v) && SCHEME_FITS_FIXNUM(v)) {
      ASSERT_TRUE(SCHEME_INTP(n)) << s;
    }
    ASSERT_EQ(text(n, radix), canon) << radix;
    /* every other radix reads back the same value */
    for (int r : radices) {
      std::string t = text(n, r);
      ASSERT_TRUE(scheme_bin_eq(num(t.c_str(), r), n)) << t << " radix " << r;
    }
  }
}

/* Long texts are read and printed by halves: random digit strings of
   lengths around the split points (and around the sweeps of six 9-digit
   chunks that print the shortest parts) read back to their own text, have the
   value of their digits modulo a prime (reckoned here digit by digit), and
   agree with the hexadecimal text, which is converted bit by bit. */
TEST(NumberText, LongDecimalTextsByHalves) {
  std::mt19937_64 rng(7);
  const long lengths[] = {53, 54, 55, 107, 108, 109, 162, 163, 539, 540, 541, 1151, 1152, 1153, 2305, 4608, 9217, 30000, 200000};
  const uint64_t prime = 1000000007;
  for (long len : lengths)
    for (int zeros = 0; zeros < 3; zeros++) {
      std::string s;
      uint64_t mod = 0;
      for (long k = 0; k < len; k++) {
        /* runs of zeros and nines cross the halves' borders */
        char c = zeros == 1 ? (k % 97 < 40 ? '0' : '9') : (char)('0' + rng() % 10);
        if (k == 0 && c == '0') c = '7';
        s += c;
        mod = (mod * 10 + (uint64_t)(c - '0')) % prime;
      }
      if (zeros == 2) s = "-" + s;
      Scheme_Object *n = scheme_read_bignum(s.c_str(), 0, 10);
      ASSERT_TRUE(SCHEME_BIGNUMP(n)) << len;
      ASSERT_EQ(text(n), s) << len;
      Scheme_Object *m = call("modulo", call("abs", n), scheme_make_integer((long)prime));
      ASSERT_EQ(text(m), std::to_string(mod)) << len;
      std::string hex = text(n, 16);
      ASSERT_TRUE(scheme_bin_eq(num(hex.c_str(), 16), n)) << len;
    }
  /* powers of ten: a one and zeros that must all be printed */
  for (long e : {539L, 540L, 4607L, 4608L, 20000L}) {
    Scheme_Object *p = call("expt", scheme_make_integer(10), scheme_make_integer(e));
    ASSERT_EQ(text(p), "1" + std::string(e, '0'));
    ASSERT_EQ(text(scheme_bin_minus(p, scheme_make_integer(1))), std::string(e, '9'));
  }
  EXPECT_TRUE(scheme_read_bignum((std::string(3000, '1') + "x").c_str(), 0, 10) == scheme_false);
  EXPECT_TRUE(scheme_bin_eq(scheme_read_bignum(std::string(3000, '2').c_str(), 0, 3),
                            scheme_bin_minus(call("expt", scheme_make_integer(3), scheme_make_integer(3000)),
                                             scheme_make_integer(1))));
}

/* Texts in radix 2, 8 and 16 whose bits end just below, at and just
   past limb borders (30 bits), with leading zeros and signs: each reads as
   the value of its digits reckoned one by one, and prints back without the
   zeros. A bad digit anywhere makes the whole text no number. */
TEST(NumberText, PowerOfTwoRadixTextsAcrossLimbBorders) {
  std::mt19937_64 rng(13);
  struct Radix {
    int radix, bits;
  };
  const Radix radices[] = {{2, 1}, {8, 3}, {16, 4}};
  const long limb_bits[] = {29, 30, 31, 59, 60, 61, 89, 90, 91, 300, 3001, 30000};
  for (const Radix &r : radices)
    for (long want : limb_bits)
      for (int kind = 0; kind < 4; kind++) {
        long count = (want + r.bits - 1) / r.bits;
        std::string digits;
        for (long k = 0; k < count; k++) digits += "0123456789abcdef"[rng() % r.radix];
        digits[0] = "0123456789abcdef"[r.radix - 1]; /* all bits of the top digit set */
        if (kind == 1) digits = std::string(count, "0123456789abcdef"[r.radix - 1]);
        std::string zeros = kind == 2 ? std::string(1 + rng() % 40, '0') : "";
        std::string sign = kind == 3 ? "-" : kind == 2 ? "+" : "";
        Scheme_Object *n = scheme_read_bignum((sign + zeros + digits).c_str(), 0, r.radix);
        ASSERT_TRUE(SCHEME_EXACT_INTEGERP(n)) << r.radix << " " << want;
        Scheme_Object *v = scheme_make_integer(0);
        for (char c : digits) {
          long d = c <= '9' ? c - '0' : c - 'a' + 10;
          v = scheme_bin_plus(scheme_bin_mult(v, scheme_make_integer(r.radix)), scheme_make_integer(d));
        }
        if (kind == 3) v = scheme_bin_minus(scheme_make_integer(0), v);
        ASSERT_TRUE(scheme_bin_eq(n, v)) << r.radix << " " << want << " kind " << kind;
        long w;
        if (scheme_get_int_val(n, &w) && SCHEME_FITS_FIXNUM(w)) {
          ASSERT_TRUE(SCHEME_INTP(n)) << digits;
        }
        ASSERT_EQ(text(n, r.radix), (kind == 3 ? "-" : "") + digits) << r.radix << " " << want;
        /* upper-case digits are the same digits */
        std::string upper = digits;
        for (char &c : upper) c = (char)toupper((unsigned char)c);
        ASSERT_TRUE(scheme_bin_eq(scheme_read_bignum(upper.c_str(), 0, r.radix), call("abs", v)));
        for (long at : {0L, count / 2, count - 1}) {
          std::string bad = digits;
          bad[at] = r.radix == 16 ? 'g' : (char)('0' + r.radix);
          ASSERT_TRUE(scheme_read_bignum(bad.c_str(), 0, r.radix) == scheme_false) << r.radix << " " << bad;
        }
      }
  EXPECT_TRUE(scheme_read_bignum("000000000000000000000000000000000000000000", 0, 2) == scheme_make_integer(0));
  EXPECT_TRUE(scheme_read_bignum("-", 0, 16) == scheme_false);
}

TEST(NumberText, ExactConversionsRoundCorrectly) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 1500; i++) {
    /* a random integer of up to 1100 bits */
    int bits = 1 + rng() % 1100;
    std::string h;
    for (int k = 0; k < (bits + 3) / 4; k++) h += "0123456789abcdef"[rng() % 16];
    Scheme_Object *n = scheme_read_bignum(h.c_str(), 0, 16);
    Scheme_Object *d = scheme_exact_to_inexact(1, &n);
    if (!isinf(SCHEME_DBL_VAL(d))) {
      ASSERT_TRUE(nearest_double(n, SCHEME_DBL_VAL(d))) << h;
    }
    /* and a random quotient of two such integers */
    std::string h2;
    int bits2 = 1 + rng() % 1100;
    for (int k = 0; k < (bits2 + 3) / 4; k++) h2 += "0123456789abcdef"[rng() % 16];
    Scheme_Object *m = scheme_read_bignum(h2.c_str(), 0, 16);
    if (m == scheme_make_integer(0)) continue;
    Scheme_Object *q = scheme_bin_div(n, m);
    Scheme_Object *qd = scheme_exact_to_inexact(1, &q);
    double qv = SCHEME_DBL_VAL(qd);
    if (qv != 0.0 && !isinf(qv)) {
      ASSERT_TRUE(nearest_double(q, qv)) << h << "/" << h2;
    }
  }
  /* halfway cases go to even */
  EXPECT_EQ(text(num("#e9007199254740993.0")), "9007199254740993");
  Scheme_Object *half = num("9007199254740993");
  EXPECT_EQ(SCHEME_DBL_VAL(scheme_exact_to_inexact(1, &half)), 9007199254740992.0);
  Scheme_Object *half3 = num("9007199254740995");
  EXPECT_EQ(SCHEME_DBL_VAL(scheme_exact_to_inexact(1, &half3)), 9007199254740996.0);
  Scheme_Object *tiny =
      scheme_bin_div(scheme_make_integer(1), call("expt", scheme_make_integer(2), scheme_make_integer(1075)));
  EXPECT_EQ(SCHEME_DBL_VAL(scheme_exact_to_inexact(1, &tiny)), 0.0); /* exactly half the smallest: to even */
  Scheme_Object *tiny2 =
      scheme_bin_div(scheme_make_integer(3), call("expt", scheme_make_integer(2), scheme_make_integer(1076)));
  EXPECT_EQ(SCHEME_DBL_VAL(scheme_exact_to_inexact(1, &tiny2)), 4.9406564584124654e-324);
}

TEST(NumberText, InexactToExactIsTheDoublesValue) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 1000; i++) {
    double d = random_double(rng);
    Scheme_Object *x = to_exact(dbl(d));
    ASSERT_TRUE(SCHEME_EXACT_INTEGERP(x) || SCHEME_RATIONALP(x));
    Scheme_Object *back = scheme_exact_to_inexact(1, &x);
    ASSERT_TRUE(same_bits(SCHEME_DBL_VAL(back), d == 0.0 ? 0.0 : d));
    if (SCHEME_RATIONALP(x)) {
      /* the denominator is a power of two */
      Scheme_Object *den = SCHEME_RAT_DEN(x);
      ASSERT_TRUE(scheme_bin_eq(call("bitwise-and", den, scheme_bin_minus(den, scheme_make_integer(1))),
                                scheme_make_integer(0)));
    }
  }
}
