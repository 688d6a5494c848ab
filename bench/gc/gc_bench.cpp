/* Binary trees built and dropped, once with the collector and once with
   malloc/free on the same work, in one run. Prints both times, their
   ratio, and the collector's peak heap against the peak of live bytes.

   Per depth D: a stretch tree of depth D+1 is built and dropped; a
   long-lived tree of depth D is built and kept; then for d = 4, 6, ..., D
   2^(D-d+4) trees of depth d are built and dropped (malloc/free: freed
   node by node).

   Usage: gc_bench [depth [rounds]]; without arguments depths 16 to 18,
   one round each (best of the rounds is printed). */
#include "bench_clock.h"
#include "gc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct Node {
  Node *left;
  Node *right;
  int i, j;
};

static long nodes_of(int depth) { return (1L << (depth + 1)) - 1; }

/* ---------------------------------------------------------- collector */

static Node *long_lived_root[1];
static size_t peak_heap = 0;

static inline void note_heap()
{
  size_t h = GC_get_heap_size();
  if (h > peak_heap) peak_heap = h;
}

static Node *gc_make(int depth)
{
  Node *n = (Node *)GC_alloc(sizeof(Node));
  if (depth > 0) {
    n->left = gc_make(depth - 1);
    n->right = gc_make(depth - 1);
  }
  n->i = depth;
  return n;
}

static long check(const Node *n) { return n->left ? 1 + check(n->left) + check(n->right) : 1; }

static long gc_run(int depth)
{
  long checksum = 0;
  checksum += check(gc_make(depth + 1));
  note_heap();
  long_lived_root[0] = gc_make(depth);
  for (int d = 4; d <= depth; d += 2) {
    long iterations = 1L << (depth - d + 4);
    for (long k = 0; k < iterations; k++) {
      Node *t = gc_make(d);
      checksum += t->i;
      if ((k & 15) == 0) note_heap();
    }
    note_heap();
  }
  checksum += check(long_lived_root[0]);
  long_lived_root[0] = 0;
  return checksum;
}

/* -------------------------------------------------------- malloc/free */

static Node *c_make(int depth)
{
  Node *n = (Node *)malloc(sizeof(Node));
  if (depth > 0) {
    n->left = c_make(depth - 1);
    n->right = c_make(depth - 1);
  } else {
    n->left = n->right = 0;
  }
  n->i = depth;
  n->j = 0;
  return n;
}

static void c_free(Node *n)
{
  if (n->left) {
    c_free(n->left);
    c_free(n->right);
  }
  free(n);
}

static long c_run(int depth)
{
  long checksum = 0;
  Node *stretch = c_make(depth + 1);
  checksum += check(stretch);
  c_free(stretch);
  Node *long_lived = c_make(depth);
  for (int d = 4; d <= depth; d += 2) {
    long iterations = 1L << (depth - d + 4);
    for (long k = 0; k < iterations; k++) {
      Node *t = c_make(d);
      checksum += t->i;
      c_free(t);
    }
  }
  checksum += check(long_lived);
  c_free(long_lived);
  return checksum;
}

int main(int argc, char **argv)
{
  GC_registered_statics_only = 1;
  GC_add_root_range(long_lived_root, long_lived_root + 1);
  int from = 16, to = 18, rounds = 1;
  if (argc > 1) from = to = atoi(argv[1]);
  if (argc > 2) rounds = atoi(argv[2]);
  printf("binary trees, node %u bytes, collector divisor %lu, best of %d rounds\n", (unsigned)sizeof(Node),
         (unsigned long)GC_free_space_divisor, rounds);
  printf("%5s %10s %10s %7s %10s %10s %6s %6s\n", "depth", "gc ms", "malloc ms", "ratio", "peak KB", "live KB",
         "heap/", "gcs");
  int failures = 0;
  for (int depth = from; depth <= to; depth++) {
    double best_gc = 1e30, best_c = 1e30;
    long sum_gc = 0, sum_c = 0;
    GC_word gcs = 0;
    peak_heap = 0;
    for (int r = 0; r < rounds; r++) {
      GC_word gc0 = GC_get_gc_no();
      double t0 = now_ms();
      sum_gc = gc_run(depth);
      double t1 = now_ms();
      sum_c = c_run(depth);
      double t2 = now_ms();
      if (t1 - t0 < best_gc) best_gc = t1 - t0;
      if (t2 - t1 < best_c) best_c = t2 - t1;
      gcs = GC_get_gc_no() - gc0;
    }
    /* Most nodes held at once: the stretch tree alone, or the long-lived
       tree with the largest temporary tree. */
    long live_nodes = nodes_of(depth + 1);
    if (2 * nodes_of(depth) > live_nodes) live_nodes = 2 * nodes_of(depth);
    size_t live = (size_t)live_nodes * sizeof(Node);
    double ratio = best_gc / best_c;
    double heap_ratio = (double)peak_heap / (double)live;
    printf("%5d %10.1f %10.1f %7.2f %10u %10u %6.2f %6lu%s\n", depth, best_gc, best_c, ratio,
           (unsigned)(peak_heap / 1024), (unsigned)(live / 1024), heap_ratio, (unsigned long)gcs,
           sum_gc == sum_c ? "" : "  CHECKSUM MISMATCH");
    if (sum_gc != sum_c) failures++;
  }
  return failures ? 1 : 0;
}
