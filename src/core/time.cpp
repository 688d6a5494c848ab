/* Clock primitives: milliseconds, seconds, seconds->date and time-apply. */
#include <string.h>
#include <sys/timeb.h>
#include <time.h>
#include <windows.h>

#include "scheme_value.h"
#include "core/time.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/structure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"
#include "data/number.h"
#include "data/number_text.h"

// Reads the clocks and offers them to Scheme code, together with a date conversion and a timed
// procedure call built on them. Wall time, processor time and the finer collection clock come from
// separate C functions, which the static primitives wrap. The total below is shared state:
// scheme_add_collection_time raises it, and time_apply reads it before and after a call to find
// the collection time spent within. scheme_init_time enters the primitive table into an
// environment.
long scheme_total_gc_time;

// The result wraps at the 32 bits of this platform's unsigned long, about every 49.7 days, so it
// serves for differences between readings.
unsigned long scheme_get_milliseconds(void) {
  struct timeb t;
  ftime(&t);
  return (unsigned long)t.time * 1000 + t.millitm;
}

/* Processor time (user and kernel) of the process; the runtime library's
   clock() counts wall time here. */
long scheme_get_process_milliseconds(void) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
    return (long)((double)clock() * 1000.0 / CLOCKS_PER_SEC);
  // FILETIME splits a count of 100-nanosecond units into two 32-bit halves; the high half is
  // widened before the shift so that its bits survive.
  unsigned long long k = ((unsigned long long)kernel.dwHighDateTime << 32) | kernel.dwLowDateTime;
  unsigned long long u = ((unsigned long long)user.dwHighDateTime << 32) | user.dwLowDateTime;
  // 10000 units make one millisecond: 25000000 units in all give 2500.
  return (long)((k + u) / 10000);
}

long scheme_get_seconds(void) { return (long)time(NULL); }

long long scheme_get_collection_clock(void) {
  static long long frequency;
  if (!frequency) {
    LARGE_INTEGER f;
    // A frequency of 0 means not read yet; the fallback of 1 keeps the divisions below from
    // dividing by zero.
    frequency = QueryPerformanceFrequency(&f) && f.QuadPart ? f.QuadPart : 1;
  }
  LARGE_INTEGER c;
  if (!QueryPerformanceCounter(&c)) return (long long)GetTickCount() * 1000;
  /* split, so that a counter of many hours does not overflow the product */
  return c.QuadPart / frequency * 1000000 + c.QuadPart % frequency * 1000000 / frequency;
}

void scheme_add_collection_time(long long microseconds) {
  // Microseconds not yet in the total, 0 to 999 between calls. Lengths of 1500 and then 700 add 1
  // and leave 500, then make 1200, add 1 and leave 200.
  static long long carried;
  if (microseconds <= 0) return;
  carried += microseconds;
  scheme_total_gc_time += (long)(carried / 1000);
  carried %= 1000;
}

/* the clock's top bit does not fit a fixnum */
static Scheme_Object *current_milliseconds(int argc, Scheme_Object **argv) {
  return scheme_make_integer((long)scheme_get_milliseconds());
}
static Scheme_Object *current_process_milliseconds(int argc, Scheme_Object **argv) {
  return scheme_make_integer(scheme_get_process_milliseconds());
}
static Scheme_Object *current_gc_milliseconds(int argc, Scheme_Object **argv) {
  return scheme_make_integer(scheme_total_gc_time);
}
static Scheme_Object *current_seconds(int argc, Scheme_Object **argv) {
  return scheme_make_integer_value(scheme_get_seconds());
}

static Scheme_Object *seconds_to_date(int argc, Scheme_Object **argv) {
  Scheme_Object *secs = argv[0];
  if (!SCHEME_EXACT_INTEGERP(secs)) scheme_raise_wrong_type("seconds->date", "exact integer", 0, argc, argv);
  long v;
  struct tm local, *tm = NULL;
  if (scheme_get_int_val(secs, &v) && v >= -2147483647L - 1 && v <= 2147483647L) {
    time_t t = (time_t)v;
    struct tm *r = localtime(&t);
    if (r) {
      // localtime returns a buffer that later calls overwrite, so the fields are copied. tm stays
      // NULL both for a number outside 32 bits and for a time localtime rejects.
      local = *r;
      tm = &local;
    }
  }
  if (!tm)
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, secs, "seconds->date: integer %s is out-of-range",
                     scheme_number_to_string(10, secs));
  int dst = tm->tm_isdst != 0;
  _tzset();
  // _timezone counts seconds west of UTC, hence the sign: one hour east it is -3600, which gives
  // 3600, or 7200 in summer time.
  long offset = -(long)_timezone + (dst ? 3600 : 0);
  Scheme_Object *f[10];
  f[0] = scheme_make_integer(tm->tm_sec);
  f[1] = scheme_make_integer(tm->tm_min);
  f[2] = scheme_make_integer(tm->tm_hour);
  f[3] = scheme_make_integer(tm->tm_mday);
  f[4] = scheme_make_integer(tm->tm_mon + 1);
  f[5] = scheme_make_integer(tm->tm_year + 1900);
  f[6] = scheme_make_integer(tm->tm_wday);
  f[7] = scheme_make_integer(tm->tm_yday);
  f[8] = scheme_bool(dst);
  f[9] = scheme_make_integer(offset);
  return scheme_make_struct_instance(scheme_date, 10, f);
}

static Scheme_Object *time_apply(int argc, Scheme_Object **argv) {
  if (!SCHEME_PROCP(argv[0])) scheme_raise_wrong_type("time-apply", "procedure", 0, argc, argv);
  int n = scheme_proper_list_length(argv[1]);
  if (n < 0) scheme_raise_wrong_type("time-apply", "proper list", 1, argc, argv);
  Scheme_Object **args = MALLOC_N(Scheme_Object *, n ? n : 1);
  Scheme_Object *l = argv[1];
  for (int i = 0; i < n; i++, l = SCHEME_CDR(l)) args[i] = SCHEME_CAR(l);
  // Checked before the clocks are read, so a wrong argument count is reported as an error of
  // time-apply itself.
  if (SCHEME_FALSEP(scheme_get_or_check_arity(argv[0], n))) {
    long len;
    char *s = scheme_make_arity_error_message(argv[0], n, args, &len);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, argv[0], "time-apply: arity mismatch for %t", s, len);
  }
  long gc0 = scheme_total_gc_time, cpu0 = scheme_get_process_milliseconds();
  unsigned long real0 = scheme_get_milliseconds();
  Scheme_Object *v = scheme_eval_loop(argv[0], n, args, -1);
  long gc1 = scheme_total_gc_time, cpu1 = scheme_get_process_milliseconds();
  unsigned long real1 = scheme_get_milliseconds();
  Scheme_Object *results;
  // Multiple results lie in the thread's own array, so they are gathered into a list before other
  // evaluation can replace them.
  if (v == SCHEME_MULTIPLE_VALUES) {
    Scheme_Thread *p = scheme_current_thread;
    results = scheme_list_from_array((int)SCHEME_MULTIPLE_COUNT(p), SCHEME_MULTIPLE_ARRAY(p));
  } else
    results = scheme_make_pair(v, scheme_null);
  Scheme_Object **r = MALLOC_N(Scheme_Object *, 4);
  r[0] = results;
  r[1] = scheme_make_integer(cpu1 - cpu0);
  // Unsigned subtraction stays right when the clock wraps between the readings: 10 - 4294967290
  // gives 16.
  r[2] = scheme_make_integer((long)(real1 - real0));
  r[3] = scheme_make_integer(gc1 - gc0);
  return scheme_return_values(r, 4);
}

static const Scheme_Primitive_Def time_prims[] = {
    {"current-milliseconds", current_milliseconds, 0, 0},
    {"current-process-milliseconds", current_process_milliseconds, 0, 0},
    {"current-gc-milliseconds", current_gc_milliseconds, 0, 0},
    {"current-seconds", current_seconds, 0, 0},
    {"seconds->date", seconds_to_date, 1, 1},
    SCHEME_RESULTS_DEF("time-apply", time_apply, 2, 2, 4),
};

void scheme_init_time(Scheme_Env *env) { scheme_add_primitives(time_prims, env); }
