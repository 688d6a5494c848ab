/* Stress: 10^7 small allocations of mixed sizes and kinds while a live
   linked structure is rebuilt piece by piece, with finalizers on some of
   its nodes. The structure must stay intact and the heap bounded. */
#include "gc.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

struct Node {
  Node *next;
  char *text;      /* pointer-free string */
  GC_word id;
  GC_word check;
  GC_word payload[1]; /* up to the node's size */
};

static const int SLOTS = 4096;
static Node **slots_root[1];
static GC_word registered = 0, finalized = 0;

static GC_word check_of(const Node *n) { return n->id * 2654435761u ^ (GC_word)n->text[0]; }

static void node_finalizer(void *obj, void *)
{
  Node *n = (Node *)obj;
  if (n->check == check_of(n)) finalized++;
}

static GC_word rng_state = 88172645;
static GC_word next_rand()
{
  rng_state ^= rng_state << 13;
  rng_state ^= rng_state >> 17;
  rng_state ^= rng_state << 5;
  return rng_state;
}

static Node *make_chain(int length, GC_word *id, long long *allocations)
{
  Node *head = 0;
  for (int i = 0; i < length; i++) {
    size_t payload_words = next_rand() % 60;
    Node *n = (Node *)GC_alloc(sizeof(Node) + payload_words * sizeof(GC_word));
    size_t text_len = 1 + next_rand() % 40;
    n->text = (char *)GC_alloc_ptrfree(text_len + 1);
    memset(n->text, 'a' + (int)(*id % 26), text_len);
    n->text[text_len] = 0;
    n->id = (*id)++;
    for (size_t w = 0; w < payload_words; w++) n->payload[w] = n->id + w;
    n->check = check_of(n);
    n->next = head;
    head = n;
    *allocations += 2;
    if (next_rand() % 64 == 0) {
      GC_register_finalizer(n, node_finalizer, 0, 0, 0);
      registered++;
    }
  }
  return head;
}

static long long structure_errors()
{
  long long bad = 0;
  for (int s = 0; s < SLOTS; s++)
    for (Node *n = slots_root[0][s]; n; n = n->next)
      if (n->check != check_of(n) || n->text[0] != 'a' + (int)(n->id % 26)) bad++;
  return bad;
}

static void __attribute__((noinline)) scrub()
{
  volatile char buf[65536];
  for (size_t i = 0; i < sizeof buf; i++) buf[i] = 0;
}

static void __attribute__((noinline)) churn_phase()
{
  slots_root[0] = (Node **)GC_alloc(SLOTS * sizeof(Node *));
  DWORD t0 = GetTickCount();
  GC_word id = 0;
  long long allocations = 0;
  size_t peak_heap = 0;
  GC_word gc_start = GC_get_gc_no();
  const long long target = 10000000;
  while (allocations < target) {
    int s = (int)(next_rand() % SLOTS);
    slots_root[0][s] = make_chain(1 + (int)(next_rand() % 4), &id, &allocations);
    /* Short-lived garbage of other sizes and kinds in between. */
    for (int i = 0; i < 4; i++) {
      GC_word *g = (GC_word *)GC_alloc(4 + next_rand() % 200);
      g[0] = (GC_word)slots_root[0][s];
      allocations++;
    }
    GC_alloc_ptrfree(next_rand() % 500);
    allocations++;
    if ((allocations & 0xfffff) < 12) {
      ASSERT_EQ(structure_errors(), 0) << "after " << allocations << " allocations";
      if (GC_get_heap_size() > peak_heap) peak_heap = GC_get_heap_size();
    }
  }
  if (GC_get_heap_size() > peak_heap) peak_heap = GC_get_heap_size();
  EXPECT_EQ(structure_errors(), 0);
  DWORD elapsed = GetTickCount() - t0;
  printf("%lld allocations in %lu ms, %lu collections, peak heap %u KB, in use %u KB\n", allocations,
         (unsigned long)elapsed, (unsigned long)(GC_get_gc_no() - gc_start), (unsigned)(peak_heap / 1024),
         (unsigned)(GC_in_use_bytes() / 1024));
  /* Live data: 4096 chains of 2.5 nodes of about 160 bytes each, under
     2 MB; the heap must stay within a small multiple of it. */
  EXPECT_LT(peak_heap, (size_t)12 << 20);
}

TEST(Stress, TenMillionMixedAllocations)
{
  GC_add_root_range(slots_root, slots_root + 1);
  churn_phase();
  /* Everything dropped: every registered finalizer runs, in order along
     each chain, within a few collections. */
  slots_root[0] = 0;
  for (int i = 0; i < 8; i++) {
    scrub();
    GC_collect_now();
  }
  printf("finalizers: %lu registered, %lu ran\n", (unsigned long)registered, (unsigned long)finalized);
  EXPECT_GT(registered, 1000u);
  EXPECT_EQ(finalized, registered);
  EXPECT_LT(GC_in_use_bytes(), (size_t)4 << 20);
}

int main(int argc, char **argv)
{
  GC_registered_statics_only = 1;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
