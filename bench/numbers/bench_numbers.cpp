/* Times the numeric tower's C functions on the benchmark's work:
   factorial of 1000 and 5000, the decimal digits of 2^10000, mid-sized
   numbers printed and read in radix 2, 8, 10 and 16 (medians of
   batches), 10^5 and 10^6 decimal digits printed, products from 100 to 5000 digits, gcds of long numbers, a sum of rationals, and a
   floating-point loop through the generic operations, then long
   quotients and a large power.
     bench_numbers.exe [word]    only the rows whose names hold the word */
#include "scheme.h"
#include "data/bignum.h"
#include "data/bignum_internal.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

static double now_ms(void) {
  static LARGE_INTEGER freq;
  LARGE_INTEGER t;
  if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t);
  return 1000.0 * (double)t.QuadPart / (double)freq.QuadPart;
}

/* The rows asked for: all, or those whose names hold this word. */
static const char *only_rows;
static bool wanted(const char *what) { return !only_rows || strstr(what, only_rows); }
/* A group of rows whose names hold `key`: asked for by a word inside the
   key or holding it. */
static bool group_wanted(const char *key) { return wanted(key) || strstr(only_rows, key); }

static Scheme_Object *factorial(long n) {
  Scheme_Object *acc = scheme_make_integer(1);
  for (long i = 2; i <= n; i++) acc = scheme_bin_mult(acc, scheme_make_integer(i));
  return acc;
}

static void report(const char *what, double ms, int reps, const char *detail) {
  printf("%-34s %10.3f ms  (%s)\n", what, ms / reps, detail);
}

static int compare_doubles(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y;
}

/* Median over 15 batches of `reps` calls, in microseconds per call. */
static void median_us(const char *what, int radix, Scheme_Object *v, int reps) {
  if (!wanted(what)) return;
  double per[15];
  char *text = scheme_number_to_string(radix < 0 ? -radix : radix, v);
  long len = (long)strlen(text);
  int dz = 0;
  for (int b = 0; b < 15; b++) {
    double t0 = now_ms();
    for (int i = 0; i < reps; i++) {
      if (radix > 0)
        scheme_number_to_string(radix, v);
      else
        scheme_read_number(text, len, 0, 0, 0, -radix, 1, NULL, &dz, 0);
    }
    per[b] = 1000.0 * (now_ms() - t0) / reps;
  }
  qsort(per, 15, sizeof per[0], compare_doubles);
  printf("%-34s %10.2f us  (median, %lu characters)\n", what, per[7], (unsigned long)len);
}

/* Median over `batches` batches of `reps` calls of work(args), in ms. */
static void median_ms(const char *what, Scheme_Object *(*work)(Scheme_Object **), Scheme_Object **args, int reps,
                      int batches, const char *detail) {
  if (!wanted(what)) return;
  double per[15];
  for (int b = 0; b < batches; b++) {
    double t0 = now_ms();
    for (int i = 0; i < reps; i++) work(args);
    per[b] = (now_ms() - t0) / reps;
  }
  qsort(per, batches, sizeof per[0], compare_doubles);
  printf("%-34s %10.3f ms  (median, %s)\n", what, per[batches / 2], detail);
}

static Scheme_Object *product_of(Scheme_Object **args) { return scheme_bin_mult(args[0], args[1]); }

static Scheme_Object *quotient_of(Scheme_Object **args) {
  Scheme_Object *q;
  scheme_bignum_divide(args[0], args[1], &q, nullptr, 1);
  return q;
}

static Scheme_Object *power_of(Scheme_Object **args) { return scheme_expt(2, args); }

static Scheme_Object *gcd_of(Scheme_Object **args) { return scheme_gcd(args[0], args[1]); }

static Scheme_Object *decimal_of(Scheme_Object **args) {
  scheme_number_to_string(10, args[0]);
  return args[0];
}

/* sum of 1/i for i = 1 .. n */
static Scheme_Object *harmonic(Scheme_Object **args) {
  Scheme_Object *s = scheme_make_integer(0);
  long n = SCHEME_INT_VAL(args[0]);
  for (long i = 1; i <= n; i++) s = scheme_bin_plus(s, scheme_bin_div(scheme_make_integer(1), scheme_make_integer(i)));
  return s;
}

static Scheme_Object *power(long b, long e) {
  Scheme_Object *args[2] = {scheme_make_integer(b), scheme_make_integer(e)};
  return scheme_expt(2, args);
}

/* Products of operands of la and lb 30-bit digits, every bit in use. */
static void median_product(long la, long lb, const char *kernel = "") {
  Scheme_Object *args[2] = {scheme_bin_minus(power(3, la * 1893 / 100), scheme_make_integer(1)),
                            scheme_bin_plus(power(7, lb * 1069 / 100), scheme_make_integer(1))};
  char what[64], detail[64];
  snprintf(what, sizeof what, "product, %ld x %ld digits%s", la, lb, kernel);
  snprintf(detail, sizeof detail, "30-bit digits");
  if (!wanted(what)) return;
  long reps = 4000000 / (la * lb) + 1;
  median_ms(what, product_of, args, (int)reps, 9, detail);
}

int main(int argc, char **argv) {
  GC_registered_statics_only = 1; /* before the first allocation, as in lumex */
  scheme_basic_env();
  char detail[64];
  if (argc > 1) only_rows = argv[1];

  int reps = 20;
  double t0, t1;
  char *s = NULL;
  if (group_wanted("factorial")) {
    t0 = now_ms();
    Scheme_Object *f = NULL;
    for (int i = 0; i < reps; i++) f = factorial(1000);
    t1 = now_ms();
    snprintf(detail, sizeof detail, "%lu decimal digits", (unsigned long)strlen(scheme_number_to_string(10, f)));
    report("factorial 1000", t1 - t0, reps, detail);

    reps = 3;
    t0 = now_ms();
    for (int i = 0; i < reps; i++) f = factorial(5000);
    t1 = now_ms();
    snprintf(detail, sizeof detail, "%lu decimal digits", (unsigned long)strlen(scheme_number_to_string(10, f)));
    report("factorial 5000", t1 - t0, reps, detail);

    t0 = now_ms();
    reps = 3;
    for (int i = 0; i < reps; i++) s = scheme_number_to_string(10, f);
    t1 = now_ms();
    report("factorial 5000 printed, radix 10", t1 - t0, reps, "16326 digits");
  }

  Scheme_Object *args[2] = {scheme_make_integer(2), scheme_make_integer(10000)};
  Scheme_Object *p = scheme_expt(2, args);
  if (group_wanted("2^10000 printed")) {
    reps = 50;
    t0 = now_ms();
    for (int i = 0; i < reps; i++) s = scheme_number_to_string(10, p);
    t1 = now_ms();
    snprintf(detail, sizeof detail, "%lu digits, ends ...%s", (unsigned long)strlen(s), s + strlen(s) - 6);
    report("2^10000 printed, radix 10", t1 - t0, reps, detail);
  }

  if (group_wanted("radix") || group_wanted("digits")) {
    Scheme_Object *ten[2] = {scheme_make_integer(10), scheme_make_integer(1000)};
    Scheme_Object *seven[2] = {scheme_make_integer(7), scheme_make_integer(1000)};
    Scheme_Object *d1000 = scheme_bin_minus(scheme_expt(2, ten), scheme_expt(2, seven));
    median_us("2^10000 printed, radix 10", 10, p, 200);
    median_us("2^10000 read, radix 10", -10, p, 200);
    median_us("2^10000 printed, radix 16", 16, p, 200);
    median_us("2^10000 read, radix 16", -16, p, 200);
    median_us("2^10000 printed, radix 8", 8, p, 200);
    median_us("2^10000 printed, radix 2", 2, p, 200);
    Scheme_Object *three[2] = {scheme_make_integer(3), scheme_make_integer(6000)};
    Scheme_Object *t6000 = scheme_expt(2, three); /* every bit in use */
    median_us("3^6000 printed, radix 16", 16, t6000, 200);
    median_us("3^6000 printed, radix 8", 8, t6000, 200);
    median_us("3^6000 printed, radix 2", 2, t6000, 200);
    Scheme_Object *seven300[2] = {scheme_make_integer(7), scheme_make_integer(355)};
    Scheme_Object *d300 = scheme_expt(2, seven300);
    median_us("300 digits read, radix 10", -10, d300, 5000);
    median_us("1000 digits printed, radix 10", 10, d1000, 1000);
    median_us("1000 digits read, radix 10", -10, d1000, 1000);
    median_us("factorial 1000 printed, radix 10", 10, factorial(1000), 100);
    /* long numbers printed whole, every bit in use */
    Scheme_Object *d5[1] = {power(7, 118300)};
    median_ms("10^5 digits printed, radix 10", decimal_of, d5, 1, 9, "99,975 digits");
    Scheme_Object *d6[1] = {power(7, 1183000)};
    median_ms("10^6 digits printed, radix 10", decimal_of, d6, 1, 5, "999,751 digits");
  }
  if (group_wanted("product")) {
    static const long sizes[][2] = {{100, 100},   {200, 200},   {300, 300},   {500, 500},  {800, 800},   {1200, 1200},
                                    {2000, 2000}, {2999, 2999}, {5000, 5000}, {5000, 600}, {3000, 1100}, {2000, 1400}};
    for (const auto &sz : sizes) median_product(sz[0], sz[1]);
    /* the column products again through the SSE2 kernel where the AVX2 one
     was in use */
    if (num_bignum_use_wide_columns(1)) {
      num_bignum_use_wide_columns(0);
      static const long column_sizes[] = {100, 200, 300, 500, 800};
      for (long n : column_sizes) median_product(n, n, ", SSE2");
      num_bignum_use_wide_columns(1);
    }
  }
  if (group_wanted("gcd")) {
    /* gcds of balanced operands sharing a factor of a third of their length */
    Scheme_Object *g4 = scheme_bin_plus(power(11, 3200), scheme_make_integer(1));
    Scheme_Object *gcd4[2] = {scheme_bin_mult(g4, scheme_bin_minus(power(7, 7900), scheme_make_integer(1))),
                              scheme_bin_mult(g4, scheme_bin_plus(power(3, 14000), scheme_make_integer(5)))};
    median_ms("gcd, 10^4 digits", gcd_of, gcd4, 10, 15, "common factor of 3333 digits");
    Scheme_Object *g5 = scheme_bin_plus(power(11, 32000), scheme_make_integer(1));
    Scheme_Object *gcd5[2] = {scheme_bin_mult(g5, scheme_bin_minus(power(7, 79000), scheme_make_integer(1))),
                              scheme_bin_mult(g5, scheme_bin_plus(power(3, 140000), scheme_make_integer(5)))};
    median_ms("gcd, 10^5 digits", gcd_of, gcd5, 1, 5, "common factor of 33325 digits");
  }
  if (group_wanted("sum of 1/i")) {
    Scheme_Object *h[1] = {scheme_make_integer(2000)};
    median_ms("sum of 1/i, i = 1 .. 2000", harmonic, h, 1, 5, "denominator of 866 digits");
  }
  /* x = x * 1.0000001 + 1/(i+1), one million steps, boxed doubles */
  if (group_wanted("float loop")) {
    reps = 1;
    t0 = now_ms();
    Scheme_Object *x = scheme_make_double(0.0);
    Scheme_Object *k = scheme_make_double(1.0000001), *one = scheme_make_double(1.0);
    for (long i = 0; i < 1000000; i++)
      x = scheme_bin_plus(scheme_bin_mult(x, k), scheme_bin_div(one, scheme_make_integer(i + 1)));
    t1 = now_ms();
    snprintf(detail, sizeof detail, "result %s", scheme_number_to_string(10, x));
    report("float loop, 10^6 steps", t1 - t0, reps, detail);
  }

  if (group_wanted("quotient")) {
    /* long quotients: balanced, and of a long dividend by a shorter divisor */
    Scheme_Object *qa = scheme_bin_minus(power(7, 118000), scheme_make_integer(1));
    Scheme_Object *qb = scheme_bin_plus(power(3, 209000), scheme_make_integer(1));
    Scheme_Object *q5[2] = {scheme_bin_mult(qa, qb), scheme_bin_plus(qb, scheme_make_integer(3))};
    median_ms("quotient, 2x10^5 by 10^5 digits", quotient_of, q5, 1, 15, "decimal digits");
    Scheme_Object *q65[2] = {power(7, 1183000), q5[1]};
    median_ms("quotient, 10^6 by 10^5 digits", quotient_of, q65, 1, 5, "decimal digits");
  }
  if (group_wanted("3^10000000")) {
    Scheme_Object *p7[2] = {scheme_make_integer(3), scheme_make_integer(10000000)};
    median_ms("3^10000000", power_of, p7, 1, 5, "4,771,213 decimal digits");
  }
  return 0;
}
