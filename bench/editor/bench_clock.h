/* The benchmarks' clock: microseconds from the performance counter. */
#ifndef BENCH_EDITOR_BENCH_CLOCK_H
#define BENCH_EDITOR_BENCH_CLOCK_H

#include <windows.h>

inline double now_us()
{
  static LARGE_INTEGER freq;
  if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart * 1e6 / freq.QuadPart;
}

#endif
