/* Clocks of the collector's benchmarks, in milliseconds: the wall clock,
   and the processor time of the process (user and kernel), which a busy
   machine disturbs less. */
#ifndef BENCH_CLOCK_H
#define BENCH_CLOCK_H

#include <windows.h>

static inline double now_ms()
{
  static LARGE_INTEGER freq;
  if (freq.QuadPart == 0) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * (double)t.QuadPart / (double)freq.QuadPart;
}

static inline double cpu_ms()
{
  FILETIME c, e, k, u;
  GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
  unsigned long long t = ((unsigned long long)k.dwHighDateTime << 32 | k.dwLowDateTime) +
                         ((unsigned long long)u.dwHighDateTime << 32 | u.dwLowDateTime);
  return (double)t / 10000.0;
}

#endif
