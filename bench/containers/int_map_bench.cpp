/* The integer map that every window message goes through (handle to
   wrapper), against std::unordered_map on the same keys: lookups of live
   handles, lookups of absent ones, and churn of handles that come and go.
   Prints nanoseconds per operation and the map's size after the churn.

   int_map_bench.exe [live [rounds]] */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <unordered_map>
#include <vector>

#include "gc.h"
#include "toolkit/draw/int_map.h"

static double now_ns()
{
  static LARGE_INTEGER frequency;
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart * 1e9 / (double)frequency.QuadPart;
}

/* Window handles: multiples of 4 from a scattered base. */
static unsigned long handle(unsigned long i) { return 0x10000 + i * 4 * 7; }

static nyIntMap *map_root;

int main(int argc, char **argv)
{
  GC_registered_statics_only = 1;
  GC_add_root(map_root);
  unsigned long live = argc > 1 ? strtoul(argv[1], nullptr, 10) : 300;
  unsigned long rounds = argc > 2 ? strtoul(argv[2], nullptr, 10) : 2000;
  static int value;
  unsigned long sink = 0; /* returned, so no loop is dropped */

  map_root = new nyIntMap;
  std::unordered_map<unsigned long, void *> baseline;
  for (unsigned long i = 0; i < live; i++) {
    map_root->Put(handle(i), &value);
    baseline[handle(i)] = &value;
  }

  printf("int map bench: %lu live handles, %lu rounds\n", live, rounds);
  printf("%-22s %12s %12s\n", "operation", "nyIntMap", "unordered");

  double t0 = now_ns();
  for (unsigned long r = 0; r < rounds; r++)
    for (unsigned long i = 0; i < live; i++) sink += (unsigned long)map_root->Get(handle(i));
  double t1 = now_ns();
  for (unsigned long r = 0; r < rounds; r++)
    for (unsigned long i = 0; i < live; i++) sink += (unsigned long)baseline.find(handle(i))->second;
  double t2 = now_ns();
  double n = (double)rounds * live;
  printf("%-22s %10.1fns %10.1fns\n", "lookup, present", (t1 - t0) / n, (t2 - t1) / n);

  t0 = now_ns();
  for (unsigned long r = 0; r < rounds; r++)
    for (unsigned long i = 0; i < live; i++) sink += (unsigned long)map_root->Get(handle(i + live) + 2);
  t1 = now_ns();
  for (unsigned long r = 0; r < rounds; r++)
    for (unsigned long i = 0; i < live; i++) sink += baseline.count(handle(i + live) + 2);
  t2 = now_ns();
  printf("%-22s %10.1fns %10.1fns\n", "lookup, absent", (t1 - t0) / n, (t2 - t1) / n);

  /* Windows made and destroyed: each new handle replaces the oldest. */
  unsigned long next = live;
  t0 = now_ns();
  for (unsigned long r = 0; r < rounds * 10; r++, next++) {
    map_root->Put(handle(next), &value);
    map_root->Delete(handle(next - live));
  }
  t1 = now_ns();
  next = live;
  for (unsigned long r = 0; r < rounds * 10; r++, next++) {
    baseline[handle(next)] = &value;
    baseline.erase(handle(next - live));
  }
  t2 = now_ns();
  double m = (double)rounds * 10;
  printf("%-22s %10.1fns %10.1fns\n", "put + delete (churn)", (t1 - t0) / m, (t2 - t1) / m);
  printf("after churn: %d live entries in %d slots (started with %d)\n", map_root->Count(), map_root->Size(),
         nyIntMap::kInitialSize);
  return sink == 42 ? 1 : 0;
}
