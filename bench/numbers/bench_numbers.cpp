/* Times the numeric tower's C functions on the benchmark's work:
   factorial of 1000 and 5000, the decimal digits of 2^10000, and a
   floating-point loop through the generic operations. */
#include "scheme.h"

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

static Scheme_Object *factorial(long n) {
  Scheme_Object *acc = scheme_make_integer(1);
  for (long i = 2; i <= n; i++) acc = scheme_bin_mult(acc, scheme_make_integer(i));
  return acc;
}

static void report(const char *what, double ms, int reps, const char *detail) {
  printf("%-34s %10.3f ms  (%s)\n", what, ms / reps, detail);
}

int main(void) {
  GC_registered_statics_only = 1; /* before the first allocation, as in lumex */
  scheme_basic_env();
  char detail[64];

  int reps = 20;
  double t0 = now_ms();
  Scheme_Object *f = NULL;
  for (int i = 0; i < reps; i++) f = factorial(1000);
  double t1 = now_ms();
  snprintf(detail, sizeof detail, "%lu decimal digits", (unsigned long)strlen(scheme_number_to_string(10, f)));
  report("factorial 1000", t1 - t0, reps, detail);

  reps = 3;
  t0 = now_ms();
  for (int i = 0; i < reps; i++) f = factorial(5000);
  t1 = now_ms();
  snprintf(detail, sizeof detail, "%lu decimal digits", (unsigned long)strlen(scheme_number_to_string(10, f)));
  report("factorial 5000", t1 - t0, reps, detail);

  t0 = now_ms();
  char *s = NULL;
  reps = 3;
  for (int i = 0; i < reps; i++) s = scheme_number_to_string(10, f);
  t1 = now_ms();
  report("factorial 5000 printed, radix 10", t1 - t0, reps, "16326 digits");

  Scheme_Object *args[2] = {scheme_make_integer(2), scheme_make_integer(10000)};
  Scheme_Object *p = scheme_expt(2, args);
  reps = 50;
  t0 = now_ms();
  for (int i = 0; i < reps; i++) s = scheme_number_to_string(10, p);
  t1 = now_ms();
  snprintf(detail, sizeof detail, "%lu digits, ends ...%s", (unsigned long)strlen(s), s + strlen(s) - 6);
  report("2^10000 printed, radix 10", t1 - t0, reps, detail);

  /* x = x * 1.0000001 + 1/(i+1), one million steps, boxed doubles */
  reps = 1;
  t0 = now_ms();
  Scheme_Object *x = scheme_make_double(0.0);
  Scheme_Object *k = scheme_make_double(1.0000001), *one = scheme_make_double(1.0);
  for (long i = 0; i < 1000000; i++)
    x = scheme_bin_plus(scheme_bin_mult(x, k), scheme_bin_div(one, scheme_make_integer(i + 1)));
  t1 = now_ms();
  snprintf(detail, sizeof detail, "result %s", scheme_number_to_string(10, x));
  report("float loop, 10^6 steps", t1 - t0, reps, detail);
  return 0;
}
