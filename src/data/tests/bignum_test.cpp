/* Exact integer arithmetic across the fixnum boundary and on random
   bignums, checked against 64-bit arithmetic and algebraic identities. */
#include "tests/support.h"
#include "data/bignum_internal.h"

#include <numeric>
#include <random>
#include <vector>

using namespace test_support;

static ::testing::Environment *const basic_environment = ::testing::AddGlobalTestEnvironment(new BasicEnvironment);

static Scheme_Object *ll(long long v) { return scheme_make_bignum_from_long_long(v); }

static long long as_ll(Scheme_Object *o) {
  std::string s = text(o);
  return strtoll(s.c_str(), NULL, 10);
}

static ::testing::AssertionResult normal(Scheme_Object *o) {
  long v;
  if (SCHEME_BIGNUMP(o)) {
    if (scheme_get_int_val(o, &v) && SCHEME_FITS_FIXNUM(v))
      return ::testing::AssertionFailure() << text(o) << " is a bignum in the fixnum range";
    if (SCHEME_BIGLEN(o) && !SCHEME_BIGDIG(o)[SCHEME_BIGLEN(o) - 1])
      return ::testing::AssertionFailure() << text(o) << " has a zero top digit";
  }
  return ::testing::AssertionSuccess();
}

TEST(Bignum, FixnumBoundaryAgainst64BitArithmetic) {
  const long long edge[] = {0,         1,           -1,         2,           -2,           32767,         -32768,
                            46341,     65536,       -65536,     1073741823,  -1073741824,  1073741822,    -1073741823,
                            536870912, -536870912,  1073741824, -1073741825, 2147483647LL, -2147483648LL, 4294967296LL,
                            1LL << 45, -(1LL << 45)};
  for (long long a : edge)
    for (long long b : edge) {
      Scheme_Object *x = ll(a), *y = ll(b);
      Scheme_Object *s = scheme_bin_plus(x, y), *d = scheme_bin_minus(x, y), *p = scheme_bin_mult(x, y);
      ASSERT_TRUE(normal(s) && normal(d) && normal(p));
      ASSERT_EQ(as_ll(s), a + b) << a << "+" << b;
      ASSERT_EQ(as_ll(d), a - b) << a << "-" << b;
      if (a > -(1LL << 31) && a < (1LL << 31) && b > -(1LL << 31) && b < (1LL << 31)) {
        ASSERT_EQ(as_ll(p), a * b) << a << "*" << b;
      }
      if (b) {
        Scheme_Object *q = call("quotient", x, y), *r = call("remainder", x, y), *m = call("modulo", x, y);
        ASSERT_TRUE(normal(q) && normal(r) && normal(m));
        ASSERT_EQ(as_ll(q), a / b) << a << " quotient " << b;
        ASSERT_EQ(as_ll(r), a % b) << a << " remainder " << b;
        long long mm = a % b;
        if (mm && ((mm < 0) != (b < 0))) mm += b;
        ASSERT_EQ(as_ll(m), mm) << a << " modulo " << b;
      }
      ASSERT_EQ(scheme_bin_lt(x, y), a < b);
      ASSERT_EQ(scheme_bin_eq(x, y), a == b);
    }
  long v;
  EXPECT_TRUE(scheme_get_int_val(ll(-2147483648LL), &v) && v == -2147483647L - 1);
  EXPECT_FALSE(scheme_get_int_val(ll(2147483648LL), &v));
  unsigned long u;
  EXPECT_TRUE(scheme_get_unsigned_int_val(ll(4294967295LL), &u) && u == 4294967295UL);
  EXPECT_FALSE(scheme_get_unsigned_int_val(ll(4294967296LL), &u));
  EXPECT_FALSE(scheme_get_unsigned_int_val(ll(-1), &u));
  EXPECT_TRUE(SCHEME_INTP(scheme_make_integer_value(-1073741824L)));
  EXPECT_TRUE(SCHEME_BIGNUMP(scheme_make_integer_value(1073741824L)));
  EXPECT_TRUE(SCHEME_BIGNUMP(scheme_make_integer_value_from_unsigned(1073741824UL)));
  EXPECT_EQ(text(scheme_make_integer_value_from_unsigned(4294967295UL)), "4294967295");
}

/* Operands of at most two digits take a short way through + - * and the
   comparisons; the same operations on them shifted by 2^100 take the
   digit loops, and must agree. */
TEST(Bignum, ShortOperandsAgreeWithTheDigitLoops) {
  const long long M = (1LL << 60) - 1;
  const long long edge[] = {0,           1,           -1,          1073741823,   -1073741824,  1073741824,
                            -1073741825, 2147483647,  -2147483648, 2147483648LL, 4294967295LL, -4294967296LL,
                            3037000499,  1LL << 45,   -(1LL << 59), 1LL << 59,   M - 1,        M,
                            -M,          (1LL << 30) * 12345 + 67};
  Scheme_Object *L = call("expt", scheme_make_integer(2), scheme_make_integer(100));
  for (long long a : edge)
    for (long long b : edge) {
      Scheme_Object *x = ll(a), *y = ll(b), *yl = scheme_bin_plus(y, L);
      ASSERT_EQ(SCHEME_BIGLEN(yl), 4);
      Scheme_Object *s = scheme_bin_plus(x, y), *d = scheme_bin_minus(x, y), *p = scheme_bin_mult(x, y);
      ASSERT_TRUE(normal(s) && normal(d) && normal(p)) << a << " " << b;
      EXPECT_EQ(text(s), text(scheme_bin_minus(scheme_bin_plus(x, yl), L))) << a << "+" << b;
      EXPECT_EQ(text(d), text(scheme_bin_plus(scheme_bin_minus(x, yl), L))) << a << "-" << b;
      EXPECT_EQ(text(p), text(scheme_bin_minus(scheme_bin_mult(x, yl), scheme_bin_mult(x, L)))) << a << "*" << b;
      Scheme_Object *xl = scheme_bin_plus(x, L);
      EXPECT_EQ(scheme_bin_lt(x, y), scheme_bin_lt(xl, yl)) << a << "<" << b;
      EXPECT_EQ(scheme_bin_eq(x, y), a == b) << a << "=" << b;
      EXPECT_EQ(scheme_bin_gt_eq(x, y), a >= b) << a << ">=" << b;
    }
  /* an exact 0 gives back the other operand itself */
  Scheme_Object *big = ll(1LL << 40);
  EXPECT_EQ(scheme_bin_plus(big, scheme_make_integer(0)), big);
  EXPECT_EQ(scheme_bin_plus(scheme_make_integer(0), big), big);
  EXPECT_EQ(scheme_bin_minus(big, scheme_make_integer(0)), big);
}

static Scheme_Object *random_int(std::mt19937_64 &rng, int max_digits) {
  int n = 1 + rng() % max_digits;
  std::string s = (rng() & 1) ? "-" : "";
  for (int k = 0; k < n; k++) s += (char)('0' + rng() % 10);
  return scheme_read_bignum(s.c_str(), 0, 10);
}

TEST(Bignum, RandomIdentities) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 600; i++) {
    Scheme_Object *a = random_int(rng, i < 300 ? 25 : 200), *b = random_int(rng, i < 300 ? 25 : 120);
    if (b == scheme_make_integer(0)) continue;
    Scheme_Object *s = scheme_bin_plus(a, b);
    ASSERT_TRUE(normal(s));
    ASSERT_TRUE(scheme_bin_eq(scheme_bin_minus(s, b), a));
    Scheme_Object *p = scheme_bin_mult(a, b);
    ASSERT_TRUE(normal(p));
    ASSERT_TRUE(scheme_bin_eq(call("quotient", p, b), a));
    ASSERT_TRUE(scheme_bin_eq(call("remainder", p, b), scheme_make_integer(0)));
    /* a = q*b + r, |r| < |b|, r has the dividend's sign */
    Scheme_Object *q = call("quotient", a, b), *r = call("remainder", a, b), *m = call("modulo", a, b);
    ASSERT_TRUE(normal(q) && normal(r) && normal(m));
    ASSERT_TRUE(scheme_bin_eq(scheme_bin_plus(scheme_bin_mult(q, b), r), a)) << text(a) << " / " << text(b);
    ASSERT_TRUE(scheme_bin_lt(call("abs", r), call("abs", b)));
    ASSERT_TRUE(r == scheme_make_integer(0) ||
                scheme_bin_lt(r, scheme_make_integer(0)) == scheme_bin_lt(a, scheme_make_integer(0)));
    ASSERT_TRUE(m == scheme_make_integer(0) ||
                scheme_bin_lt(m, scheme_make_integer(0)) == scheme_bin_lt(b, scheme_make_integer(0)));
    ASSERT_TRUE(scheme_bin_eq(call("modulo", scheme_bin_minus(m, a), b), scheme_make_integer(0)));
    /* the exact quotient is a rational in lowest terms */
    Scheme_Object *f = scheme_bin_div(a, b);
    if (SCHEME_RATIONALP(f)) {
      ASSERT_TRUE(scheme_bin_lt(scheme_make_integer(1), SCHEME_RAT_DEN(f)));
      ASSERT_TRUE(scheme_bin_eq(scheme_gcd(SCHEME_RAT_NUM(f), SCHEME_RAT_DEN(f)), scheme_make_integer(1)));
      ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(f, b), a));
    } else
      ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(f, b), a));
    /* gcd divides both and leaves coprime cofactors */
    Scheme_Object *g = scheme_gcd(a, b);
    ASSERT_TRUE(scheme_bin_eq(call("remainder", a, g), scheme_make_integer(0)));
    ASSERT_TRUE(scheme_bin_eq(call("remainder", b, g), scheme_make_integer(0)));
    ASSERT_TRUE(scheme_bin_eq(scheme_gcd(call("quotient", a, g), call("quotient", b, g)), scheme_make_integer(1)));
    /* shifts are products and floors of powers of two */
    int k = rng() % 200;
    Scheme_Object *two_k = call("expt", scheme_make_integer(2), scheme_make_integer(k));
    ASSERT_TRUE(scheme_bin_eq(call("arithmetic-shift", a, scheme_make_integer(k)), scheme_bin_mult(a, two_k)));
    Scheme_Object *down = call("arithmetic-shift", a, scheme_make_integer(-k));
    ASSERT_TRUE(normal(down));
    ASSERT_TRUE(scheme_bin_eq(down, call("floor", scheme_bin_div(a, two_k)))) << text(a) << " >> " << k;
    /* two's complement identities */
    Scheme_Object *x = call("bitwise-xor", a, b), *o = call("bitwise-ior", a, b), *n = call("bitwise-and", a, b);
    ASSERT_TRUE(normal(x) && normal(o) && normal(n));
    ASSERT_TRUE(scheme_bin_eq(x, scheme_bin_minus(o, n)));
    ASSERT_TRUE(scheme_bin_eq(scheme_bin_plus(a, b), scheme_bin_plus(x, scheme_bin_mult(scheme_make_integer(2), n))));
    Scheme_Object *na = call("bitwise-not", a);
    ASSERT_TRUE(scheme_bin_eq(na, scheme_bin_minus(scheme_make_integer(-1), a)));
    ASSERT_TRUE(scheme_bin_eq(call("bitwise-and", a, na), scheme_make_integer(0)));
    ASSERT_TRUE(scheme_bin_eq(call("bitwise-ior", a, na), scheme_make_integer(-1)));
    /* square roots of squares are exact */
    Scheme_Object *aa = call("abs", a);
    ASSERT_TRUE(scheme_bin_eq(call("sqrt", scheme_bin_mult(aa, aa)), aa));
    if (scheme_bin_lt(scheme_make_integer(1), aa)) {
      ASSERT_TRUE(SCHEME_DBLP(call("sqrt", scheme_bin_plus(scheme_bin_mult(aa, aa), scheme_make_integer(1)))));
    }
  }
}

/* A random integer of about n 30-bit digits, read from hexadecimal text. */
static Scheme_Object *random_digits(std::mt19937_64 &rng, int n) {
  std::string s = (rng() & 1) ? "-" : "";
  s += "123456789abcdef"[rng() % 15];
  for (int k = 1; k < n * 15 / 2; k++) s += "0123456789abcdef"[rng() % 16];
  return scheme_read_bignum(s.c_str(), 0, 16);
}

/* Tests of the products, divisions, decimal texts and gcds run once through
   each column kernel: the AVX2 one (skipped where the processor or the
   system lacks it) and the SSE2 one. */
class BignumKernels : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    bool wide = GetParam();
    if (num_bignum_use_wide_columns(wide) != wide) GTEST_SKIP() << "no AVX2 in this processor or system";
  }
  void TearDown() override { num_bignum_use_wide_columns(1); }
};

INSTANTIATE_TEST_SUITE_P(Columns, BignumKernels, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "AVX2" : "SSE2"; });

/* Long operands take the split multiplication: products of every balance of
   lengths around its thresholds, checked by the long division and by the
   product's value modulo a prime computed from the digits. */
TEST_P(BignumKernels, LongProductsAgreeWithDivisionAndResidues) {
  std::mt19937_64 rng(23);
  const int digits[] = {7, 8, 30, 63, 64, 65, 128, 129, 333, 700, 1500, 2999, 3000, 4000};
  const Scheme_Object *prime = scheme_make_integer(1000000007);
  for (int la : digits)
    for (int lb : digits) {
      if (lb > la) continue;
      Scheme_Object *a = random_digits(rng, la), *b = random_digits(rng, lb);
      Scheme_Object *p = scheme_bin_mult(a, b);
      ASSERT_TRUE(normal(p));
      ASSERT_TRUE(scheme_bin_eq(call("quotient", p, b), a)) << la << " x " << lb;
      ASSERT_TRUE(scheme_bin_eq(call("remainder", p, b), scheme_make_integer(0)));
      Scheme_Object *ra = call("modulo", a, (Scheme_Object *)prime), *rb = call("modulo", b, (Scheme_Object *)prime);
      ASSERT_TRUE(scheme_bin_eq(call("modulo", p, (Scheme_Object *)prime),
                                call("modulo", scheme_bin_mult(ra, rb), (Scheme_Object *)prime)));
      /* a square, and all-ones digits that carry through every piece */
      ASSERT_TRUE(scheme_bin_eq(call("quotient", scheme_bin_mult(a, a), a), a));
    }
  /* transforms of many points: residues modulo two primes; the kept
     twiddles grow, a transform too long to keep its space takes fresh
     space, and a shorter one after them reads the longest table made */
  for (int len : {20000, 90000, 270000, 3000}) {
    Scheme_Object *a = random_digits(rng, len), *b = random_digits(rng, len - 77);
    Scheme_Object *p = scheme_bin_mult(a, b);
    for (long q : {1000000007L, 998244353L}) {
      Scheme_Object *m = scheme_make_integer(q);
      ASSERT_TRUE(scheme_bin_eq(call("modulo", p, m),
                                call("modulo", scheme_bin_mult(call("modulo", a, m), call("modulo", b, m)), m)))
          << len;
    }
  }
  Scheme_Object *ones =
      scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(30 * 5000)), scheme_make_integer(1));
  Scheme_Object *sq = scheme_bin_mult(ones, ones); /* (2^n - 1)^2 = 2^2n - 2^(n+1) + 1 */
  Scheme_Object *expect =
      scheme_bin_plus(scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(60 * 5000)),
                                       call("expt", scheme_make_integer(2), scheme_make_integer(30 * 5000 + 1))),
                      scheme_make_integer(1));
  EXPECT_TRUE(scheme_bin_eq(sq, expect));
}

/* The transform by itself, where a fault would otherwise only show as a
   failed rounding check and a slower product by another method: short
   and unbalanced operands, squares, lengths whose transforms keep their
   space and those too long to, and digits at the edges of their pieces. */
TEST_P(BignumKernels, TransformProductsPassTheirCheck) {
  std::mt19937_64 rng(97);
  const long sizes[][2] = {{1, 1},       {3, 2},       {40, 9},     {300, 299},
                           {1000, 1000}, {4096, 4095}, {5000, 600}, {30000, 29000}};
  for (const auto &sz : sizes)
    for (int square = 0; square < 2; square++) {
      Scheme_Object *a = random_digits(rng, sz[0]), *b = square ? a : random_digits(rng, sz[1]);
      Scheme_Object *p = num_bignum_multiply_by_transform(a, b);
      ASSERT_TRUE(p) << sz[0] << " x " << sz[1] << (square ? " squared" : "");
      Scheme_Object *expect = sz[0] <= 5000 ? num_bignum_multiply_by_rows(a, b) : nullptr;
      if (expect)
        ASSERT_TRUE(scheme_bin_eq(p, expect)) << sz[0] << " x " << sz[1];
      else
        ASSERT_TRUE(scheme_bin_eq(call("quotient", p, b), a)) << sz[0] << " x " << sz[1];
    }
  /* all-ones digits: the largest pieces; and transforms in fresh space:
     300,000 digits a side (2^21 points, the longest table kept), a square
     of 600,000 (2^22, a table of its own), and 300,000 again after it */
  Scheme_Object *ones =
      scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(30 * 7000)), scheme_make_integer(1));
  Scheme_Object *sq = num_bignum_multiply_by_transform(ones, ones);
  ASSERT_TRUE(sq);
  EXPECT_TRUE(scheme_bin_eq(sq, num_bignum_multiply_by_rows(ones, ones)));
  for (int len : {300000, 600000, 300000}) {
    Scheme_Object *a = random_digits(rng, len), *b = len > 300000 ? a : random_digits(rng, len - 1000);
    Scheme_Object *p = num_bignum_multiply_by_transform(a, b);
    ASSERT_TRUE(p) << len;
    for (long q : {1000000007L, 998244353L}) {
      Scheme_Object *m = scheme_make_integer(q);
      EXPECT_TRUE(scheme_bin_eq(call("modulo", p, m),
                                call("modulo", scheme_bin_mult(call("modulo", a, m), call("modulo", b, m)), m)))
          << len;
    }
  }
}

/* Digit patterns for products: each shows a fault of one step of the
   split methods (pieces cut at a third, their values at -1 of either sign
   or zero, carries through all-ones digits, zero digits at the top or
   bottom of a piece). */
enum DigitPattern {
  RANDOM,
  ALL_ONES,
  LOW_ZERO,
  MIDDLE_ZERO,
  PIECE_TOPS_ZERO,
  MIDDLE_HEAVY,
  ZERO_AT_MINUS_ONE,
  TOP_BIT
};

static Scheme_Object *patterned(std::mt19937_64 &rng, long n, long k, DigitPattern kind) {
  std::vector<bigdig> d(n, 0);
  for (long i = 0; i < n; i++) {
    bigdig r = (bigdig)(rng() & SCHEME_BIGDIG_MASK);
    switch (kind) {
      case RANDOM: d[i] = r; break;
      case ALL_ONES: d[i] = SCHEME_BIGDIG_MASK; break;
      case LOW_ZERO: d[i] = i < n / 2 ? 0 : r; break;
      case MIDDLE_ZERO: d[i] = i >= k && i < 2 * k ? 0 : r; break;
      case PIECE_TOPS_ZERO: d[i] = (i % k) >= k - 3 || (i % k) < 2 ? 0 : r; break;
      case MIDDLE_HEAVY: d[i] = i >= k && i < 2 * k ? SCHEME_BIGDIG_MASK : r & 7; break;
      case ZERO_AT_MINUS_ONE: d[i] = 0; break;
      case TOP_BIT: d[i] = 0; break;
    }
  }
  d[n - 1] = kind == TOP_BIT ? 1 << 29 : d[n - 1] | 1;
  if (kind == ZERO_AT_MINUS_ONE && n - 1 >= k) { /* Y (1 + X)^2, or Y (1 + X) when shorter than two pieces */
    long j = n - 1 >= 2 * k ? n - 1 - 2 * k : n - 1 - k;
    d[j] = 1;
    d[j + k] = n - 1 >= 2 * k ? 2 : 1;
    if (n - 1 >= 2 * k) d[j + 2 * k] = 1;
  }
  std::string bits;
  for (long i = n - 1; i >= 0; i--)
    for (int b = 29; b >= 0; b--) bits += (d[i] >> b) & 1 ? '1' : '0';
  Scheme_Object *v = scheme_read_bignum(bits.c_str(), (int)bits.find('1'), 2);
  return (rng() & 1) ? scheme_bin_minus(scheme_make_integer(0), v) : v;
}

/* Every product method against the plain row product, for lengths on
   both sides of each switch (Karatsuba, Toom-3, the balance that picks
   between them, pieces of the shorter's size, the transform for products
   and for squares, for an unbalanced pair too) and for each
   digit pattern in both operands, with squares. */
TEST_P(BignumKernels, ProductsAgreeWithTheRowProductAcrossMethods) {
  std::mt19937_64 rng(41);
  const long sizes[][2] = {{127, 127},   {128, 128},   {129, 64},    {191, 191},   {192, 192},   {193, 100},
                           {299, 299},   {300, 300},   {301, 300},   {302, 201},   {700, 467},   {450, 300},
                           {450, 301},   {599, 300},   {600, 300},   {601, 300},   {900, 899},   {905, 604},
                           {999, 999},   {1000, 1000}, {1501, 1001}, {1499, 1499}, {1500, 1500}, {1501, 1500},
                           {2999, 2999}, {3000, 3000}, {4100, 3000}, {5000, 4999}, {5000, 700},  {4000, 129},
                           {3333, 1111}, {2500, 500},  {2500, 499},  {2001, 999},  {2000, 999},  {399, 399},
                           {400, 400},   {401, 399},   {499, 300},   {500, 300}};
  const DigitPattern kinds[] = {RANDOM,          ALL_ONES,     LOW_ZERO,          MIDDLE_ZERO,
                                PIECE_TOPS_ZERO, MIDDLE_HEAVY, ZERO_AT_MINUS_ONE, TOP_BIT};
  for (const auto &sz : sizes) {
    long k = (sz[0] + 2) / 3;
    for (DigitPattern ka : kinds)
      for (DigitPattern kb : {RANDOM, ka}) {
        Scheme_Object *a = patterned(rng, sz[0], k, ka), *b = patterned(rng, sz[1], k, kb);
        Scheme_Object *p = scheme_bin_mult(a, b), *q = scheme_bin_mult(b, a);
        ASSERT_TRUE(normal(p));
        ASSERT_TRUE(scheme_bin_eq(p, num_bignum_multiply_by_rows(a, b)))
            << sz[0] << " x " << sz[1] << ", patterns " << ka << " and " << kb;
        ASSERT_TRUE(scheme_bin_eq(p, q)) << sz[0] << " x " << sz[1] << " in the other order";
        if (kb == RANDOM) {
          ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(a, a), num_bignum_multiply_by_rows(a, a)))
              << sz[0] << " squared, pattern " << ka;
        }
      }
  }
  /* the column product's blocks: fewer rows than a pass takes, leftover
     rows, the rows between normalisations, every count of columns modulo
     a register's four, slices of the longer operand and more rows than a
     block, all-ones digits making the largest column sums */
  const long longer[] = {1,  2,  3,  4,   5,   6,   7,   8,   9,   10,  11,  12,
                         13, 16, 25, 100, 127, 255, 256, 257, 258, 259, 260, 513};
  const long shorter[] = {1, 2, 3, 4, 5, 6, 7, 12, 13, 16, 17, 25, 63, 127, 128, 129, 130};
  for (long la : longer)
    for (long lb : shorter) {
      if (lb > la) continue;
      for (DigitPattern kind : {RANDOM, ALL_ONES, MIDDLE_ZERO}) {
        Scheme_Object *a = patterned(rng, la, (la + 2) / 3, kind), *b = patterned(rng, lb, (lb + 2) / 3, kind);
        ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(a, b), num_bignum_multiply_by_rows(a, b)))
            << la << " x " << lb << ", pattern " << kind;
      }
    }
  /* transforms of pieces wider than 15 bits (16, 17 or 18 bits at these
     lengths, of 2^12 to 2^15 points), on random digits and on pieces that
     all sit at the edge of their balanced range, so that every sum is as
     large as it can be */
  for (long n : {1060L, 1100L, 1200L, 2250L, 4500L, 8500L}) {
    Scheme_Object *a = patterned(rng, n, (n + 2) / 3, RANDOM), *b = patterned(rng, n - 3, (n + 2) / 3, RANDOM);
    ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(a, b), num_bignum_multiply_by_rows(a, b))) << n;
    ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(a, a), num_bignum_multiply_by_rows(a, a))) << n << " squared";
    for (long w : {16L, 17L, 18L}) {
      /* 2^(w-1) in every w-bit piece: 2^(w-1) (2^(wk) - 1) / (2^w - 1) */
      long k = 30 * n / w;
      Scheme_Object *edge =
          call("quotient",
               scheme_bin_mult(call("expt", scheme_make_integer(2), scheme_make_integer(w - 1)),
                               scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(w * k)),
                                                scheme_make_integer(1))),
               scheme_make_integer((1L << w) - 1));
      ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(edge, edge), num_bignum_multiply_by_rows(edge, edge)))
          << n << ", " << w;
      ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(edge, b), num_bignum_multiply_by_rows(edge, b))) << n << ", " << w;
    }
  }
  /* random lengths between the switches */
  for (int i = 0; i < 40; i++) {
    long la = 100 + (long)(rng() % 3500), lb = 100 + (long)(rng() % la);
    Scheme_Object *a = patterned(rng, la, (la + 2) / 3, RANDOM), *b = patterned(rng, lb, (la + 2) / 3, RANDOM);
    ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(a, b), num_bignum_multiply_by_rows(a, b))) << la << " x " << lb;
  }
  /* signs of the row product itself, and zero */
  Scheme_Object *m =
      scheme_bin_minus(scheme_make_integer(0), call("expt", scheme_make_integer(3), scheme_make_integer(80)));
  EXPECT_EQ(text(num_bignum_multiply_by_rows(m, m)),
            text(call("expt", scheme_make_integer(3), scheme_make_integer(160))));
  EXPECT_EQ(text(num_bignum_multiply_by_rows(m, scheme_make_integer(0))), "0");
}

/* Long decimal texts (made by products from a fraction of the number, then
   corrected) agree with those made by divisions: random numbers and digit
   patterns at lengths around where the method changes (20000 limbs) and
   where its blocks double, and numbers whose digits run as 9s or 0s. */
TEST_P(BignumKernels, LongDecimalTextsAgreeWithTheDivisionMethod) {
  std::mt19937_64 rng(53);
  const long sizes[] = {20001, 20002, 32653, 40000};
  for (long n : sizes)
    for (DigitPattern kind : {RANDOM, ALL_ONES, LOW_ZERO, MIDDLE_ZERO, TOP_BIT}) {
      Scheme_Object *x = patterned(rng, n, (n + 2) / 3, kind);
      std::string sign = scheme_bin_lt(x, scheme_make_integer(0)) ? "-" : "";
      ASSERT_EQ(text(x), sign + num_decimal_text_by_division(x)) << n << " limbs, pattern " << kind;
    }
  const long runs[][2] = {{180618, 0}, {180618, 90309}, {294912, 147456}, {294913, 288}, {300000, 1}};
  for (const auto &r : runs) {
    Scheme_Object *p = call("expt", scheme_make_integer(10), scheme_make_integer(r[0]));
    Scheme_Object *q = call("expt", scheme_make_integer(10), scheme_make_integer(r[1]));
    for (Scheme_Object *x : {scheme_bin_minus(p, q), scheme_bin_plus(p, q),
                             scheme_bin_minus(scheme_bin_plus(p, q), scheme_make_integer(1))})
      ASSERT_EQ(text(x), num_decimal_text_by_division(x)) << "10^" << r[0] << " and 10^" << r[1];
  }
}

/* The correction of a long text: it reaches `low` modulo 2^30 by adding or
   taking off, carries and borrows running through 9s and 0s. */
TEST(Bignum, DecimalTextCorrectionReachesTheLowLimb) {
  struct Case {
    std::string text;
    long change;
    std::string expected;
  };
  const std::string z30(30, '0'), n30(30, '9');
  const Case cases[] = {{"7" + z30, 0, "7" + z30},
                        {"0" + n30, 1, "1" + z30},
                        {"1" + z30, -1, "0" + n30},
                        {"12" + n30, 2, "13" + std::string(29, '0') + "1"},
                        {"2" + z30 + "5", -7, "1" + n30 + "8"},
                        {z30 + "0000000000", 536870911, z30 + "0536870911"},
                        {z30 + "1000000000", -536870911, z30 + "0463129089"}};
  for (const Case &c : cases) {
    std::string t = c.text;
    uint32_t v = 0;
    for (size_t i = t.size() - 30; i < t.size(); i++) v = v * 10 + (uint32_t)(t[i] - '0');
    num_correct_decimal_text(&t[0], (long)t.size(), (unsigned)((v + (uint32_t)c.change) & SCHEME_BIGDIG_MASK));
    EXPECT_EQ(t, c.expected) << c.text << " by " << c.change;
  }
}

/* Long divisions through the reciprocal: dividends made as q d + r from a
   known quotient and remainder, for divisors and quotients around the
   lengths where the method changes, give back exactly q and r, with the
   signs of truncation. Remainders of 0 and |d| - 1 sit at the edges of the
   estimate's corrections; divisors of one bit or all ones at the edges of
   the reciprocal. */
TEST_P(BignumKernels, LongDivisionsGiveBackKnownQuotientsAndRemainders) {
  std::mt19937_64 rng(31);
  struct Case {
    int divisor, quotient;
  };
  /* quotients from a sixth of the divisor's length to past twice it:
     short ones from the divisor's top, those near its length from its
     reciprocal, longer ones by blocks of its length */
  const Case cases[] = {{149, 149},   {150, 150},    {151, 149},   {149, 151},   {160, 160},   {400, 150},
                        {150, 400},   {600, 600},    {2000, 170},  {2000, 1990}, {1500, 3100}, {170, 9000},
                        {5000, 5000}, {3000, 20000}, {1000, 740},  {1000, 760},  {1000, 1001}, {1000, 1500},
                        {1000, 1991}, {1000, 2000},  {1000, 2001}, {400, 300},   {4000, 3999}};
  Scheme_Object *zero = scheme_make_integer(0), *one = scheme_make_integer(1);
  for (const Case &c : cases)
    for (int kind = 0; kind < 4; kind++) {
      Scheme_Object *d = random_digits(rng, c.divisor), *q = random_digits(rng, c.quotient);
      if (kind == 1) /* all ones, then one bit */
        d = scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(30 * c.divisor - 7)), one);
      if (kind == 2) d = call("expt", scheme_make_integer(-2), scheme_make_integer(30 * c.divisor - 3));
      Scheme_Object *ad = call("abs", d);
      Scheme_Object *r = kind == 0   ? call("remainder", random_digits(rng, c.divisor), d)
                         : kind == 1 ? zero
                                     : scheme_bin_minus(ad, one);
      /* n = q d + r with r of n's sign and below |d| */
      r = call("abs", r);
      Scheme_Object *qd = scheme_bin_mult(q, d);
      int neg = scheme_bin_lt(qd, zero);
      Scheme_Object *n = neg ? scheme_bin_minus(qd, r) : scheme_bin_plus(qd, r);
      Scheme_Object *sr = neg ? scheme_bin_minus(zero, r) : r;
      Scheme_Object *gq = call("quotient", n, d), *gr = call("remainder", n, d);
      ASSERT_TRUE(normal(gq) && normal(gr));
      ASSERT_TRUE(scheme_bin_eq(gq, q)) << c.divisor << " / " << c.quotient << " kind " << kind;
      ASSERT_TRUE(scheme_bin_eq(gr, sr)) << c.divisor << " / " << c.quotient << " kind " << kind;
      /* modulo takes the divisor's sign */
      Scheme_Object *m = call("modulo", n, d);
      ASSERT_TRUE(scheme_bin_eq(m, sr) || scheme_bin_eq(m, scheme_bin_plus(sr, d)));
      /* one more than the remainder's room moves the quotient by one */
      if (kind == 3) {
        Scheme_Object *n1 = neg ? scheme_bin_minus(n, one) : scheme_bin_plus(n, one);
        ASSERT_TRUE(scheme_bin_eq(call("remainder", n1, d), zero));
        ASSERT_TRUE(scheme_bin_eq(call("abs", call("quotient", n1, d)), scheme_bin_plus(call("abs", q), one)));
      }
    }
  /* far past the thresholds: p = a b, (p + 1) / b gives a and leaves 1,
     and the short quotient p / a is b */
  for (int len : {12000, 40000}) {
    Scheme_Object *a = random_digits(rng, len), *b = call("abs", random_digits(rng, len / 3));
    Scheme_Object *p = call("abs", scheme_bin_mult(a, b));
    ASSERT_TRUE(scheme_bin_eq(call("quotient", scheme_bin_plus(p, one), b), call("abs", a))) << len;
    ASSERT_TRUE(scheme_bin_eq(call("remainder", scheme_bin_plus(p, one), b), one)) << len;
    ASSERT_TRUE(scheme_bin_eq(call("quotient", p, call("abs", a)), b)) << len;
  }
}

/* Quotients next to a power of the base 2^30, where the reciprocal's
   estimate lands on either side of a limb boundary and its corrections
   step across it: dividends B^m - 1, B^m and B^m + 1, and d B^k - 1, d B^k
   and d B^k + d - 1 with their known quotients and remainders, over
   divisors B^n - 1, B^n + 1, B^n - B^(n/2) and 2^(30 n - 1), for lengths on
   both sides of the reciprocal's threshold and dividends from a limb
   longer than the divisor to three times its length. */
TEST_P(BignumKernels, QuotientsNextToPowersOfTheBase) {
  Scheme_Object *zero = scheme_make_integer(0), *one = scheme_make_integer(1);
  auto two_to = [](long e) { return call("expt", scheme_make_integer(2), scheme_make_integer(e)); };
  for (long n : {2L, 149L, 150L, 151L, 600L, 2000L}) {
    Scheme_Object *divisors[] = {scheme_bin_minus(two_to(30 * n), one), scheme_bin_plus(two_to(30 * n), one),
                                 scheme_bin_minus(two_to(30 * n), two_to(30 * (n / 2))), two_to(30 * n - 1)};
    for (long m : {n + 1, 2 * n - 1, 2 * n, 2 * n + 1, 3 * n})
      for (int di = 0; di < 4; di++) {
        Scheme_Object *d = divisors[di], *bk = two_to(30 * (m - n)), *dbk = scheme_bin_mult(d, bk);
        struct Case {
          Scheme_Object *x, *q, *r; /* q and r null: checked by q d + r = x only */
        };
        const Case cases[] = {{scheme_bin_minus(two_to(30 * m), one), nullptr, nullptr},
                              {two_to(30 * m), nullptr, nullptr},
                              {scheme_bin_plus(two_to(30 * m), one), nullptr, nullptr},
                              {scheme_bin_minus(dbk, one), scheme_bin_minus(bk, one), scheme_bin_minus(d, one)},
                              {dbk, bk, zero},
                              {scheme_bin_plus(dbk, scheme_bin_minus(d, one)), bk, scheme_bin_minus(d, one)}};
        for (int ci = 0; ci < 6; ci++) {
          const Case &c = cases[ci];
          Scheme_Object *q = call("quotient", c.x, d), *r = call("remainder", c.x, d);
          ASSERT_TRUE(normal(q) && normal(r));
          ASSERT_TRUE(!scheme_bin_lt(r, zero) && scheme_bin_lt(r, d))
              << n << " limbs by " << m << ", divisor " << di << ", dividend " << ci;
          ASSERT_TRUE(scheme_bin_eq(scheme_bin_plus(scheme_bin_mult(q, d), r), c.x))
              << n << " limbs by " << m << ", divisor " << di << ", dividend " << ci;
          if (c.q) {
            ASSERT_TRUE(scheme_bin_eq(q, c.q)) << n << " limbs by " << m << ", divisor " << di << ", dividend " << ci;
            ASSERT_TRUE(scheme_bin_eq(r, c.r)) << n << " limbs by " << m << ", divisor " << di << ", dividend " << ci;
          }
        }
      }
  }
}

/* Squares on both sides of the lengths where the transform's points
   double for each width of its pieces (15 to 18 bits: 4, 3.75, 3.53 and
   3.33 pieces a limb of the square), on random and all-ones limbs,
   against the row product. */
TEST_P(BignumKernels, SquaresAtTheTransformsLengthsAgreeWithTheRowProduct) {
  std::mt19937_64 rng(61);
  const long lengths[] = {1023, 1024, 1025, 1091, 1092, 1093, 1159, 1160, 1161, 1228,
                          1229, 2047, 2048, 2049, 2184, 2185, 4095, 4096, 4097};
  for (long n : lengths)
    for (DigitPattern kind : {RANDOM, ALL_ONES}) {
      Scheme_Object *a = patterned(rng, n, (n + 2) / 3, kind);
      ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(a, a), num_bignum_multiply_by_rows(a, a)))
          << n << " limbs squared, pattern " << kind;
    }
}

TEST(Bignum, PowersAndFactorials) {
  Scheme_Object *f = scheme_make_integer(1);
  for (int i = 2; i <= 100; i++) f = scheme_bin_mult(f, scheme_make_integer(i));
  EXPECT_EQ(
      text(f),
      "93326215443944152681699238856266700490715968264381621468592963895217599993229915608941463976156518286253697920827223758251185210916864000000000000000000000000");
  for (int i = 100; i >= 2; i--) f = call("quotient", f, scheme_make_integer(i));
  EXPECT_TRUE(f == scheme_make_integer(1));
  EXPECT_EQ(text(call("expt", scheme_make_integer(3), scheme_make_integer(100))),
            "515377520732011331036461129765621272702107522001");
  EXPECT_EQ(text(call("expt", scheme_make_integer(-7), scheme_make_integer(33))), "-7730993719707444524137094407");
  std::string p2 = text(call("expt", scheme_make_integer(2), scheme_make_integer(10000)), 16);
  EXPECT_EQ(p2, "1" + std::string(2500, '0'));
  EXPECT_EQ(text(call("expt", scheme_make_integer(2), scheme_make_integer(10000))).size(), 3011u);
}

/* Euclid's algorithm by remainders: the reference for gcd. */
static Scheme_Object *euclid_gcd(Scheme_Object *a, Scheme_Object *b) {
  a = call("abs", a);
  b = call("abs", b);
  while (b != scheme_make_integer(0)) {
    Scheme_Object *t = call("remainder", a, b);
    a = b;
    b = t;
  }
  return a;
}

/* gcd of g x and g y, for random x, y and a common factor g of the given
   digit counts (0: none), against Euclid's and against g times the gcd of
   x and y: sizes around the steps on leading digits (two digits and
   more), the division when one operand is much the longer (also past the
   fast division's length), and both signs in either order; through each
   kernel of Lehmer's rows. */
TEST_P(BignumKernels, GcdAgreesWithEuclidAcrossSizes) {
  std::mt19937_64 rng(41);
  struct Case {
    int x, y, g;
  };
  const Case cases[] = {{1, 1, 0},     {2, 1, 0},       {2, 2, 0},       {3, 2, 0},        {3, 3, 0},
                        {4, 3, 1},     {5, 5, 2},       {6, 3, 0},       {8, 1, 3},        {20, 19, 0},
                        {20, 20, 5},   {40, 17, 0},     {60, 58, 30},    {100, 3, 2},      {150, 149, 0},
                        {155, 1, 150}, {300, 120, 0},   {400, 400, 100}, {490, 9, 0},      {520, 515, 0},
                        {700, 20, 0},  {900, 500, 300}, {1200, 1199, 0}, {1300, 1300, 700}};
  for (const Case &c : cases)
    for (int round = 0; round < 3; round++) {
      Scheme_Object *x = random_digits(rng, c.x), *y = random_digits(rng, c.y);
      Scheme_Object *g = c.g ? call("abs", random_digits(rng, c.g)) : scheme_make_integer(1);
      Scheme_Object *a = scheme_bin_mult(g, x), *b = scheme_bin_mult(g, y);
      Scheme_Object *expect = euclid_gcd(a, b);
      ASSERT_TRUE(scheme_bin_eq(expect, scheme_bin_mult(g, euclid_gcd(x, y))));
      for (int order = 0; order < 2; order++) {
        Scheme_Object *r = order ? scheme_gcd(b, a) : scheme_gcd(a, b);
        ASSERT_TRUE(normal(r));
        ASSERT_TRUE(scheme_bin_eq(r, expect)) << c.x << " " << c.y << " " << c.g << ": " << text(r);
      }
    }
}

/* The edges: zero, equal operands, one dividing the other, operands of one
   digit beside long ones, numbers of all-ones digits (gcd(2^m - 1, 2^n - 1)
   = 2^gcd(m, n) - 1) and consecutive numbers, which share nothing. */
TEST(Bignum, GcdEdgeCases) {
  std::mt19937_64 rng(43);
  Scheme_Object *zero = scheme_make_integer(0), *one = scheme_make_integer(1);
  for (int len : {1, 2, 3, 40, 400}) {
    Scheme_Object *x = random_digits(rng, len), *ax = call("abs", x);
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(x, zero), ax)) << len;
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(zero, x), ax)) << len;
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(x, x), ax)) << len;
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(x, scheme_bin_minus(zero, x)), ax)) << len;
    for (int k : {1, 2, 5, 300}) {
      Scheme_Object *m = scheme_bin_mult(x, random_digits(rng, k));
      EXPECT_TRUE(scheme_bin_eq(scheme_gcd(m, x), ax)) << len << " x " << k;
      EXPECT_TRUE(scheme_bin_eq(scheme_gcd(x, m), ax)) << len << " x " << k;
    }
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(ax, scheme_bin_plus(ax, one)), one)) << len;
    Scheme_Object *small = scheme_make_integer(1000000007);
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(x, small), call("gcd", call("remainder", x, small), small))) << len;
  }
  EXPECT_TRUE(scheme_gcd(zero, zero) == zero);
  struct Ones {
    int m, n;
  };
  const Ones ones[] = {{60, 30}, {90, 60}, {300, 210}, {3000, 1170}, {9000, 8999}, {12000, 4500}, {61, 31}};
  for (const Ones &o : ones) {
    Scheme_Object *a = scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(o.m)), one);
    Scheme_Object *b = scheme_bin_minus(one, call("expt", scheme_make_integer(2), scheme_make_integer(o.n)));
    int g = std::gcd(o.m, o.n);
    Scheme_Object *expect = scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(g)), one);
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(a, b), expect)) << o.m << " " << o.n;
  }
  /* 2^m - 1 and 2^n + 1, long enough for the halves, b far shorter than
     a: the top halves give no step at all. Their gcd is 2^g + 1 when m / g
     is even (g = gcd(m, n)), else 1. */
  const Ones plus[] = {{30030, 16032}, {30000, 16000}, {32000, 24000}, {40000, 16500}, {60000, 45000}};
  for (const Ones &o : plus) {
    Scheme_Object *a = scheme_bin_minus(call("expt", scheme_make_integer(2), scheme_make_integer(o.m)), one);
    Scheme_Object *b = scheme_bin_plus(call("expt", scheme_make_integer(2), scheme_make_integer(o.n)), one);
    int g = std::gcd(o.m, o.n);
    Scheme_Object *expect =
        (o.m / g) % 2 ? one : scheme_bin_plus(call("expt", scheme_make_integer(2), scheme_make_integer(g)), one);
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(a, b), expect)) << o.m << " " << o.n;
    EXPECT_TRUE(scheme_bin_eq(scheme_gcd(b, scheme_bin_minus(scheme_make_integer(0), a)), expect)) << o.m << " " << o.n;
  }
  EXPECT_TRUE(scheme_bin_eq(scheme_gcd(scheme_make_integer(SCHEME_MIN_FIXNUM), scheme_make_integer(SCHEME_MIN_FIXNUM)),
                            scheme_make_integer_value(1073741824L)));
}

/* Long operands, where the gcd is found through the top halves: known
   answers instead of Euclid's. g x and g (x + 1) share exactly g; adjacent
   Fibonacci numbers (every quotient 1, the longest chain of steps) share
   nothing, and gcd(F(m), F(n)) = F(gcd(m, n)); a power of two against an
   odd multiple of it gives quotients far too large for a matrix step. */
TEST(Bignum, LongGcdsGiveKnownAnswers) {
  std::mt19937_64 rng(53);
  Scheme_Object *one = scheme_make_integer(1);
  for (int len : {499, 520, 2000, 7000})
    for (int glen : {1, len / 3, len - 2}) {
      Scheme_Object *g = call("abs", random_digits(rng, glen)), *x = call("abs", random_digits(rng, len));
      Scheme_Object *a = scheme_bin_mult(g, x), *b = scheme_bin_mult(g, scheme_bin_plus(x, one));
      ASSERT_TRUE(scheme_bin_eq(scheme_gcd(a, b), g)) << len << " " << glen;
      ASSERT_TRUE(scheme_bin_eq(scheme_gcd(scheme_bin_minus(scheme_make_integer(0), b), a), g)) << len << " " << glen;
    }
  /* F(60000) has about 41,600 bits */
  const int wanted[] = {6, 15000, 30006, 45000, 59998, 59999, 60000};
  Scheme_Object *fib[7];
  Scheme_Object *f0 = scheme_make_integer(0), *f1 = one;
  for (int i = 1, w = 0; w < 7; i++) {
    if (i == wanted[w]) fib[w++] = f1;
    Scheme_Object *f2 = scheme_bin_plus(f0, f1);
    f0 = f1;
    f1 = f2;
  }
  EXPECT_TRUE(scheme_bin_eq(scheme_gcd(fib[6], fib[5]), one));
  EXPECT_TRUE(scheme_bin_eq(scheme_gcd(fib[6], fib[4]), one));
  EXPECT_TRUE(scheme_bin_eq(scheme_gcd(fib[6], fib[2]), fib[0])); /* gcd(60000, 30006) = 6 */
  EXPECT_TRUE(scheme_bin_eq(scheme_gcd(fib[6], fib[3]), fib[1]));
  Scheme_Object *p2 = call("expt", scheme_make_integer(2), scheme_make_integer(40000));
  Scheme_Object *odd = scheme_bin_plus(call("abs", random_digits(rng, 1400)), one);
  odd = scheme_bin_plus(scheme_bin_mult(odd, scheme_make_integer(2)), one);
  EXPECT_TRUE(scheme_bin_eq(scheme_gcd(p2, scheme_bin_mult(odd, call("expt", scheme_make_integer(2),
                                                                     scheme_make_integer(39000)))),
                            call("expt", scheme_make_integer(2), scheme_make_integer(39000))));
}

/* Sums, differences, products and quotients of rationals with long parts
   are in lowest terms and equal the cross-multiplied value. */
TEST(Bignum, RationalArithmeticStaysInLowestTerms) {
  std::mt19937_64 rng(47);
  Scheme_Object *zero = scheme_make_integer(0);
  for (int i = 0; i < 120; i++) {
    int len = 1 + rng() % (i < 60 ? 4 : 60);
    /* shared factors between the parts make the reductions matter */
    Scheme_Object *f = call("abs", random_digits(rng, 1 + rng() % 3));
    Scheme_Object *an = scheme_bin_mult(f, random_digits(rng, len)), *ad = call("abs", random_digits(rng, len));
    Scheme_Object *bn = random_digits(rng, len), *bd = call("abs", scheme_bin_mult(f, random_digits(rng, len)));
    if (i % 5 == 0) bd = ad;
    if (i % 7 == 0) bn = scheme_make_integer((long)(rng() % 7) - 3);
    if (bn == zero) continue;
    Scheme_Object *a = scheme_bin_div(an, ad), *b = scheme_bin_div(bn, bd);
    const char *ops[] = {"+", "-", "*", "/"};
    for (const char *op : ops) {
      Scheme_Object *r = call(op, a, b);
      Scheme_Object *n = call("numerator", r), *d = call("denominator", r);
      ASSERT_TRUE(normal(n) && normal(d));
      ASSERT_TRUE(scheme_bin_lt(zero, d)) << op;
      ASSERT_TRUE(scheme_bin_eq(euclid_gcd(n, d), scheme_make_integer(1))) << op << " " << text(n) << "/" << text(d);
      if (d == scheme_make_integer(1)) {
        ASSERT_TRUE(SCHEME_EXACT_INTEGERP(r)) << op;
      }
      /* n / d against the value made from the four parts */
      Scheme_Object *pn, *pd;
      if (op[0] == '+' || op[0] == '-') {
        Scheme_Object *x = scheme_bin_mult(an, bd), *y = scheme_bin_mult(bn, ad);
        pn = op[0] == '+' ? scheme_bin_plus(x, y) : scheme_bin_minus(x, y);
        pd = scheme_bin_mult(ad, bd);
      } else if (op[0] == '*') {
        pn = scheme_bin_mult(an, bn);
        pd = scheme_bin_mult(ad, bd);
      } else {
        pn = scheme_bin_mult(an, bd);
        pd = scheme_bin_mult(ad, bn);
      }
      ASSERT_TRUE(scheme_bin_eq(scheme_bin_mult(n, pd), scheme_bin_mult(pn, d))) << op;
    }
  }
}
