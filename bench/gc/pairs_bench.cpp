/* Pairs the way the interpreter makes them (12-byte objects of the normal
   kind: a type word, a car and a cdr): a long-lived list is built and held
   while short-lived pairs are made and dropped, so that every collection
   marks the whole list again and the sweep finds blocks that are wholly
   live beside blocks that are wholly dead; then forty collections with
   nothing allocated between them time the marking of the list alone.
   Prints, per phase, the processor time of the process (less disturbed by
   a busy machine than the wall time, printed beside it), the collections,
   and the heap.

   Usage: pairs_bench [live pairs [short-lived pairs [rounds]]]; defaults
   10^6, 2 * 10^7, 3 (the median of the rounds is printed). */
#include "bench_clock.h"
#include "gc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

struct Pair {
  GC_word type;
  Pair *car;
  Pair *cdr;
};

static Pair *roots[2];

static inline Pair *cons(GC_word n, Pair *cdr)
{
  Pair *p = (Pair *)GC_alloc(sizeof(Pair));
  p->type = 1;
  p->car = (Pair *)(n << 1 | 1); /* a fixnum */
  p->cdr = cdr;
  return p;
}

static Pair *build(long n, Pair *acc)
{
  for (long i = n; i > 0; i--) acc = cons((GC_word)i, acc);
  return acc;
}

/* The car of each fresh pair, so that the compiler keeps every allocation. */
static GC_word churn(long n)
{
  GC_word sum = 0;
  for (long i = 0; i < n; i++) sum += (GC_word)cons((GC_word)i, roots[1])->car;
  return sum;
}

struct Phase {
  double cpu, wall;
  GC_word gcs;
};

template <class F>
static Phase timed(F f)
{
  GC_word g0 = GC_get_gc_no();
  double c0 = cpu_ms(), w0 = now_ms();
  f();
  return {cpu_ms() - c0, now_ms() - w0, GC_get_gc_no() - g0};
}

static double median(double *v, int n)
{
  std::sort(v, v + n);
  return v[n / 2];
}

int main(int argc, char **argv)
{
  GC_registered_statics_only = 1;
  GC_add_root_range(roots, roots + 2);
  long live = argc > 1 ? atol(argv[1]) : 1000000;
  long churned = argc > 2 ? atol(argv[2]) : 20000000;
  int rounds = argc > 3 ? atoi(argv[3]) : 3;
  if (rounds < 1 || rounds > 64) rounds = 3;
  printf("pairs of %u bytes: %ld held, %ld made and dropped, median of %d rounds\n", (unsigned)sizeof(Pair), live,
         churned, rounds);
  double bc[64], bw[64], cc[64], cw[64], kc[64], kw[64];
  GC_word bg = 0, cg = 0, kg = 0;
  long length = 0;
  for (int r = 0; r < rounds; r++) {
    roots[0] = 0;
    Phase b = timed([&] { roots[0] = build(live, 0); });
    Phase c = timed([&] { churn(churned); });
    Phase k = timed([&] {
      for (int i = 0; i < 40; i++) GC_collect_now();
    });
    length = 0;
    for (Pair *p = roots[0]; p; p = p->cdr) length++;
    bc[r] = b.cpu, bw[r] = b.wall, cc[r] = c.cpu, cw[r] = c.wall;
    kc[r] = k.cpu, kw[r] = k.wall;
    bg = b.gcs, cg = c.gcs, kg = k.gcs;
  }
  printf("%-8s %10s %10s %6s\n", "phase", "cpu ms", "wall ms", "gcs");
  printf("%-8s %10.1f %10.1f %6lu\n", "build", median(bc, rounds), median(bw, rounds), (unsigned long)bg);
  printf("%-8s %10.1f %10.1f %6lu\n", "churn", median(cc, rounds), median(cw, rounds), (unsigned long)cg);
  printf("%-8s %10.1f %10.1f %6lu\n", "collect", median(kc, rounds), median(kw, rounds), (unsigned long)kg);
  printf("ns per short-lived pair: %.2f; ns per held pair and collection: %.2f; heap %lu KB\n",
         1e6 * median(cc, rounds) / (double)churned, 1e6 * median(kc, rounds) / 40.0 / (double)live,
         (unsigned long)(GC_get_heap_size() / 1024));
  if (length != live) {
    printf("LIST LENGTH %ld, EXPECTED %ld\n", length, live);
    return 1;
  }
  return 0;
}
