/* Marking and roots: what keeps an object alive (stack, registers, root
   ranges, interior pointers where they count), mark-stack overflow,
   false pointers, black lists and the push-last-roots hook. */
#include "gc_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

/* An object of `bytes` with a counting finalizer; answers base + offset. */
static char *__attribute__((noinline)) make_tracked(size_t bytes, size_t offset, int *fin, Hidden *base)
{
  char *p = (char *)GC_alloc(bytes);
  GC_register_finalizer(p, count_finalizer, fin, 0, 0);
  *base = Hidden(p);
  return p + offset;
}

static bool __attribute__((noinline)) starts_at(void *p, Hidden base) { return GC_object_start(p) == base.get(); }

/* Stores a tracked object (or an address inside it) into *slot. */
static void __attribute__((noinline)) track_into(void **slot, size_t bytes, size_t offset, int *fin)
{
  Hidden h;
  *slot = make_tracked(bytes, offset, fin, &h);
}

TEST(Roots, StackWordsKeepObjectsAliveWhereverTheyPoint)
{
  struct {
    size_t bytes, offset;
  } cases[] = {{64, 0}, {64, 20}, {64, 63}, {5 * 4096, 3 * 4096 + 100}, {2049, 2048}};
  for (auto &c : cases) {
    static int fin;
    fin = 0;
    Hidden base;
    char *volatile ref = make_tracked(c.bytes, c.offset, &fin, &base);
    collect_clean();
    EXPECT_EQ(fin, 0) << c.bytes << "+" << c.offset;
    EXPECT_TRUE(starts_at(ref, base));
    ref = 0;
    collect_clean();
    EXPECT_EQ(fin, 1) << c.bytes << "+" << c.offset;
  }
}

static void collect_clean_thunk() { collect_clean(2); }

/* Keeps the object only in esi across a collection. */
static void __attribute__((noinline)) collect_holding_in_register(word hidden)
{
  void (*fn)() = collect_clean_thunk;
  __asm__ volatile("movl %0, %%esi\n\t"
                   "notl %%esi\n\t"
                   "movl %1, %%eax\n\t"
                   "movl %%esp, %%edi\n\t"
                   "andl $-16, %%esp\n\t"
                   "call *%%eax\n\t"
                   "movl %%edi, %%esp\n\t"
                   "xorl %%esi, %%esi\n\t"
                   :
                   : "m"(hidden), "m"(fn)
                   : "eax", "ecx", "edx", "esi", "edi", "memory", "cc");
}

TEST(Roots, RegisterKeepsObjectAlive)
{
  static int fin = 0;
  Hidden base;
  make_tracked(40, 12, &fin, &base);
  collect_holding_in_register(base.bits);
  EXPECT_EQ(fin, 0);
  collect_clean();
  EXPECT_EQ(fin, 1);
}

static void *root_slots[3];
static void *unregistered_slot;

TEST(Roots, RootRangesKeepObjectsAliveUntilRemoved)
{
  GC_add_root(root_slots);
  static int fin[3];
  word size_before = GC_root_size;
  for (int i = 0; i < 3; i++) track_into(&root_slots[i], 32, 0, &fin[i]);
  collect_clean();
  for (int i = 0; i < 3; i++) EXPECT_EQ(fin[i], 0) << i;
  /* Removing the middle slot splits the range. */
  GC_remove_root_range(&root_slots[1], &root_slots[2]);
  EXPECT_EQ(GC_root_size, size_before - sizeof(void *));
  collect_clean();
  EXPECT_EQ(fin[0], 0);
  EXPECT_EQ(fin[1], 1);
  EXPECT_EQ(fin[2], 0);
  GC_remove_root_range(&root_slots[0], &root_slots[3]);
  collect_clean();
  EXPECT_EQ(fin[0], 1);
  EXPECT_EQ(fin[2], 1);
  /* The helpers cover exactly the whole array. */
  GC_add_root(root_slots);
  EXPECT_EQ(GC_root_size, size_before);
  GC_remove_root(root_slots);
  EXPECT_EQ(GC_root_size, size_before - sizeof root_slots);
  EXPECT_EQ(heap_problems(), "");
}

TEST(Roots, UnregisteredStaticDoesNotKeepObjectAlive)
{
  static int fin = 0;
  track_into(&unregistered_slot, 32, 0, &fin);
  collect_clean();
  EXPECT_EQ(fin, 1);
  unregistered_slot = 0;
}

static char merge_area[64];

TEST(Roots, RegisteringMergesRangesAndCountsBytesOnce)
{
  int sets = GC_n_root_sets;
  word size = GC_root_size;
  char *a = merge_area;
  struct {
    int from, to;
    int new_sets;
    word new_bytes;
  } steps[] = {
      {0, 8, 1, 8},     /* a new set */
      {0, 8, 1, 8},     /* the same range again */
      {8, 16, 1, 16},   /* touching: widened */
      {32, 40, 2, 24},  /* apart: a second set */
      {12, 36, 1, 40},  /* bridges both: one set */
      {0, 40, 1, 40},   /* inside */
  };
  for (auto &s : steps) {
    GC_add_root_range(a + s.from, a + s.to);
    EXPECT_EQ(GC_n_root_sets, sets + s.new_sets) << s.from << ".." << s.to;
    EXPECT_EQ(GC_root_size, size + s.new_bytes) << s.from << ".." << s.to;
  }
  GC_remove_root_range(a, a + sizeof merge_area);
  EXPECT_EQ(GC_n_root_sets, sets);
  EXPECT_EQ(GC_root_size, size);
}

static void *heap_holder[1];
static void *interior_root[1];

TEST(Mark, InteriorPointersCountOnlyFromStackAndRegisters)
{
  GC_add_root(heap_holder);
  GC_add_root(interior_root);
  static int fin_x = 0, fin_y = 0, fin_z = 0;
  heap_holder[0] = GC_alloc(16);
  track_into(&((void **)heap_holder[0])[0], 64, 8, &fin_x); /* middle, from the heap */
  track_into(&interior_root[0], 64, 8, &fin_y);             /* middle, from a root */
  track_into(&((void **)heap_holder[0])[1], 64, 0, &fin_z); /* start, from the heap */
  collect_clean();
  EXPECT_EQ(fin_x, 1);
  EXPECT_EQ(fin_y, 1);
  EXPECT_EQ(fin_z, 0);
  heap_holder[0] = 0;
  interior_root[0] = 0;
}

TEST(Mark, RegisteredDisplacementCountsFromTheHeap)
{
  GC_add_root(heap_holder);
  static int fin = 0;
  GC_register_displacement(4);
  heap_holder[0] = GC_alloc(16);
  track_into(&((void **)heap_holder[0])[0], 64, 4, &fin);
  collect_clean();
  EXPECT_EQ(fin, 0);
  ((void **)heap_holder[0])[0] = 0;
  collect_clean();
  EXPECT_EQ(fin, 1);
  heap_holder[0] = 0;
}

/* A chain of 128-word nodes; word 126 links the next node, so marking
   goes down the chain while the leaves of every node wait on the mark
   stack: deeper than the stack, it overflows. */
static void **fat_chain_root[1];

static void __attribute__((noinline)) build_fat_chain(int levels, std::vector<Hidden> *leaves)
{
  void **prev = 0;
  for (int l = 0; l < levels; l++) {
    void **node = (void **)GC_alloc(128 * sizeof(void *));
    for (int i = 0; i < 128; i++) {
      if (i == 126) continue;
      word *leaf = (word *)GC_alloc(16);
      leaf[0] = 0x1234;
      node[i] = leaf;
      leaves->push_back(Hidden(leaf));
    }
    node[126] = prev;
    prev = node;
  }
  fat_chain_root[0] = prev;
}

static int count_unmarked(const std::vector<Hidden> &leaves)
{
  int n = 0;
  for (auto &h : leaves) n += !GC_is_object_marked(h.get());
  return n;
}

TEST(Mark, OverflowingTheMarkStackStillMarksEverything)
{
  GC_add_root(fat_chain_root);
  std::vector<Hidden> leaves;
  word stack_size = GC_mark_stack_size;
  int levels = (int)(stack_size / 127) + 20;
  build_fat_chain(levels, &leaves);
  collect_clean(1);
  EXPECT_EQ(count_unmarked(leaves), 0);
  EXPECT_EQ(GC_mark_stack_size, 2 * stack_size);
  collect_clean(1);
  EXPECT_EQ(count_unmarked(leaves), 0);
  for (auto &h : leaves) ASSERT_EQ(*(word *)h.get(), 0x1234u);
  EXPECT_EQ(heap_problems(), "");
  fat_chain_root[0] = 0;
}

TEST(Mark, LongListIsFullyMarked)
{
  static void *list_root[1];
  GC_add_root(list_root);
  void **head = 0;
  for (int i = 0; i < 200000; i++) {
    void **c = (void **)GC_alloc(8);
    c[0] = head;
    c[1] = (void *)(word)(2 * i + 1);
    head = c;
  }
  list_root[0] = head;
  head = 0;
  collect_clean();
  /* every cell marked: a dead one would keep its words until swept */
  int n = 0;
  for (void **c = (void **)list_root[0]; c; c = (void **)c[0]) {
    ASSERT_TRUE(GC_is_object_marked(c)) << "cell " << n;
    ASSERT_EQ((word)c[1], (word)(2 * (199999 - n) + 1));
    n++;
  }
  EXPECT_EQ(n, 200000);
  list_root[0] = 0;
}

/* A tree of four-word objects whose every word leads on: to the next
   node, to a large object, to the middle of an object (which does not
   keep it) or nowhere (a fixnum), so that each word position is followed
   and the objects found meanwhile wait their turn. */
static void *quad_root[1];

static void *__attribute__((noinline)) build_quad(int depth, int *serial, std::vector<Hidden> *kept, int *fin,
                                                   int *middles)
{
  void **node = (void **)GC_alloc(16);
  kept->push_back(Hidden(node));
  /* a dead neighbour: what lies past a node holds nothing that leads on */
  GC_alloc(16);
  for (int i = 0; i < 4; i++) {
    int n = (*serial)++;
    if (depth > 0) {
      node[i] = build_quad(depth - 1, serial, kept, fin, middles);
    } else if (n % 4 == 0) {
      node[i] = GC_alloc(3000);
      kept->push_back(Hidden(node[i]));
    } else if (n % 4 == 1) {
      track_into(&node[i], 16, 12, fin); /* displacement 12 is never registered */
      (*middles)++;
    } else {
      node[i] = (void *)(word)(2 * n + 1);
    }
  }
  return node;
}

TEST(Mark, EveryWordOfFourWordObjectsIsFollowed)
{
  GC_add_root(quad_root);
  static int fin = 0;
  std::vector<Hidden> kept;
  int serial = 0, middles = 0;
  quad_root[0] = build_quad(6, &serial, &kept, &fin, &middles);
  collect_clean();
  int unmarked = 0;
  for (auto &h : kept) unmarked += !GC_is_object_marked(h.get());
  EXPECT_EQ(unmarked, 0);
  EXPECT_EQ(fin, middles);
  EXPECT_GT(middles, 1000);
  EXPECT_EQ(heap_problems(), "");
  quad_root[0] = 0;
}

/* -------------------------------------------------------- false pointers */

struct Cell {
  Cell *next;
  word check;
  word pad[2];
};

static Cell *live_ring[1];
static word noise_root[8192];

static word check_of(word i) { return i * 2654435761u; }

static void __attribute__((noinline)) build_ring(int n)
{
  Cell *first = 0, *prev = 0;
  for (int i = 0; i < n; i++) {
    Cell *c = (Cell *)GC_alloc(sizeof(Cell));
    c->check = check_of(i);
    if (prev) prev->next = c;
    else first = c;
    prev = c;
  }
  prev->next = first;
  live_ring[0] = first;
}

static int ring_errors(int n)
{
  Cell *c = live_ring[0];
  for (int i = 0; i < n; i++, c = c->next)
    if (c == 0 || c->check != check_of(i)) return n - i;
  return c == live_ring[0] ? 0 : 1;
}

/* Words that look like pointers: into objects' middles, into free runs,
   at the edges of the plausible range, and at random. */
static word noise_word(std::mt19937 &rng, const std::vector<word> &objects)
{
  switch (rng() % 5) {
  case 0:
    return rng();
  case 1:
    return objects[rng() % objects.size()] + (rng() % 64);
  case 2: {
    word lo = GC_least_plausible_heap_addr, hi = GC_greatest_plausible_heap_addr;
    return lo + rng() % (hi - lo);
  }
  case 3: {
    /* Somewhere in a heap section, any block, in use or free. */
    word s = rng() % GC_n_heap_sects;
    return (word)GC_heap_sects[s].hs_start + rng() % GC_heap_sects[s].hs_bytes;
  }
  default:
    return (rng() % 2) ? GC_least_plausible_heap_addr + (rng() % 8) : GC_greatest_plausible_heap_addr - (rng() % 8);
  }
}

static void __attribute__((noinline)) noisy_garbage(std::mt19937 &rng, std::vector<word> *objects, word *heap_noise,
                                                    int n)
{
  objects->clear();
  for (int i = 0; i < n; i++) {
    size_t sz = 8 + rng() % 3000;
    word *p = (word *)GC_alloc(sz);
    objects->push_back((word)p);
    if (rng() % 7 == 0) GC_free_object(p);
  }
  for (int i = 0; i < 512; i++) heap_noise[i] = noise_word(rng, *objects);
}

static void __attribute__((noinline)) collect_with_stack_noise(std::mt19937 &rng, const std::vector<word> &objects)
{
  volatile word on_stack[1024];
  for (int i = 0; i < 1024; i++) on_stack[i] = noise_word(rng, objects);
  GC_collect_now();
  __asm__ volatile("" : : "r"(on_stack) : "memory");
}

TEST(Mark, RandomWordsThatLookLikePointersNeverBreakACollection)
{
  GC_add_root(live_ring);
  GC_add_root(noise_root);
  std::mt19937 rng(12345);
  const int ring = 20000;
  build_ring(ring);
  word *heap_noise = (word *)GC_alloc(512 * sizeof(word));
  noise_root[0] = (word)heap_noise;
  std::vector<word> objects;
  for (int round = 0; round < 60; round++) {
    noisy_garbage(rng, &objects, heap_noise, 300);
    for (int i = 1; i < 8192; i++) noise_root[i] = noise_word(rng, objects);
    collect_with_stack_noise(rng, objects);
    ASSERT_EQ(ring_errors(ring), 0) << "round " << round;
  }
  EXPECT_EQ(heap_problems(), "");
  memset(noise_root, 0, sizeof noise_root);
  live_ring[0] = 0;
}

/* ------------------------------------------------------------ black lists */

/* Pages in the middle of free runs that no table lists, even after a
   collection: no stale word anywhere points at them. */
static void *run_keep[12];

static void __attribute__((noinline)) make_free_runs(std::vector<Hidden> *pages)
{
  for (int i = 0; i < 12; i++) run_keep[i] = GC_alloc_ptrfree(16 * HBLKSIZE);
  for (int i = 0; i < 12; i++) {
    pages->push_back(Hidden((char *)run_keep[i] + 8 * HBLKSIZE));
    GC_free_object(run_keep[i]);
    run_keep[i] = 0;
  }
}

static std::vector<Hidden> clean_free_pages(size_t n)
{
  GC_add_root(run_keep);
  std::vector<Hidden> candidates, clean;
  make_free_runs(&candidates);
  collect_clean(1);
  for (auto &h : candidates)
    if (clean.size() < n && HDR(h.get()) == 0 && GC_black_list_bits((word)h.get()) == 0) clean.push_back(h);
  return clean;
}

TEST(BlackList, FalseStackPointerKeepsItsPageFromBeingHandedOut)
{
  static void *keep[256];
  GC_add_root(keep);
  std::vector<Hidden> pages = clean_free_pages(1);
  ASSERT_EQ(pages.size(), 1u);
  word page = (word)pages[0].get();
  char *volatile fake = (char *)page + 12; /* an integer that looks like a pointer */
  collect_clean(1);
  EXPECT_NE(GC_black_list_bits(page) & 8, 0) << "recorded on the stack list";
  EXPECT_EQ((word)GC_is_black_listed((struct hblk *)page, HBLKSIZE), page + HBLKSIZE);
  /* Normal objects of one block and blocks of small objects avoid it. */
  for (int i = 0; i < 256; i++) {
    char *p = (char *)GC_alloc(i % 2 ? 3000 : 512);
    keep[i] = p;
    ASSERT_NE((word)HBLKPTR(p), page) << i;
  }
  memset(keep, 0, sizeof keep);
  fake = 0;
}

static word blacklist_holder[3];

static void __attribute__((noinline)) plant_heap_words(const std::vector<Hidden> &pages, const word *low_bits)
{
  for (int i = 0; i < 3; i++) {
    word *holder = (word *)GC_alloc(8);
    holder[0] = (word)pages[i].get() + 64 + low_bits[i];
    blacklist_holder[i] = (word)holder;
  }
}

TEST(BlackList, OnlyWordAlignedHeapWordsAreRecorded)
{
  GC_add_root(blacklist_holder);
  const word low_bits[3] = {1, 3, 0};
  const bool listed[3] = {false, false, true};
  std::vector<Hidden> pages = clean_free_pages(3);
  ASSERT_EQ(pages.size(), 3u);
  plant_heap_words(pages, low_bits);
  collect_clean(1);
  for (int i = 0; i < 3; i++) {
    int bits = GC_black_list_bits((word)pages[i].get());
    EXPECT_EQ(bits & 3, listed[i] ? 2 : 0) << "low bits " << low_bits[i] << ", tables " << bits;
  }
  memset(blacklist_holder, 0, sizeof blacklist_holder);
}

/* ------------------------------------------------------ push-last-roots */

/* A saved copy of stack words lives in pointer-free memory: only the hook
   makes what it refers to reachable. */
static word *saved_copy[1];
static int hook_calls = 0;

static void push_saved_copy(int)
{
  hook_calls++;
  if (saved_copy[0]) GC_push_all_stack(saved_copy[0], saved_copy[0] + 16);
  GC_drain_mark_stack();
}

TEST(PushLastRoots, HookMarksSavedStackCopies)
{
  GC_add_root(saved_copy);
  static int fin[3];
  saved_copy[0] = (word *)GC_alloc_ptrfree(16 * sizeof(word));
  memset(saved_copy[0], 0, 16 * sizeof(word));
  track_into((void **)&saved_copy[0][2], 64, 0, &fin[0]);
  track_into((void **)&saved_copy[0][7], 64, 30, &fin[1]); /* interior counts */
  track_into((void **)&saved_copy[0][9], 9000, 8000, &fin[2]);
  GC_push_last_roots_hook = push_saved_copy;
  hook_calls = 0;
  collect_clean();
  EXPECT_GE(hook_calls, 2);
  for (int i = 0; i < 3; i++) EXPECT_EQ(fin[i], 0) << i;
  GC_push_last_roots_hook = 0;
  collect_clean();
  for (int i = 0; i < 3; i++) EXPECT_EQ(fin[i], 1) << i;
  saved_copy[0] = 0;
}

/* A scan passes over words it has already seen inside a marked object; it
   must not pass over a word of another object next to one: small objects
   sharing a block, the later blocks of large ones, words repeated far
   apart. Each object is referred to by some of the copy's words only. */
static const int kCopyWords = 600;
static word *mixed_copy[1];

static void push_mixed_copy(int)
{
  if (mixed_copy[0]) GC_push_all_stack(mixed_copy[0], mixed_copy[0] + kCopyWords);
  GC_drain_mark_stack();
}

TEST(PushLastRoots, EveryObjectAStackCopyPointsIntoSurvives)
{
  struct Kind {
    size_t bytes, offset;
    int count, repeats;
  } kinds[] = {
      {16, 0, 120, 1},       /* many to a block, each named once */
      {16, 12, 60, 3},       /* interior, repeated */
      {48, 20, 40, 2},
      {3 * 4096, 0, 6, 1},   /* large: at its start only */
      {3 * 4096, 9000, 6, 4}, /* large: in its third block only */
      {20000, 4100, 4, 3},
  };
  GC_add_root(mixed_copy);
  mixed_copy[0] = (word *)GC_alloc_ptrfree(kCopyWords * sizeof(word));
  memset(mixed_copy[0], 0, kCopyWords * sizeof(word));
  static int fin[6];
  memset(fin, 0, sizeof fin);
  std::mt19937 rng(7);
  std::vector<int> order;
  int n = 0, objects = 0;
  for (int k = 0; k < 6; k++) {
    for (int i = 0; i < kinds[k].count; i++, objects++) {
      int first = n;
      track_into((void **)&mixed_copy[0][n++], kinds[k].bytes, kinds[k].offset, &fin[k]);
      for (int r = 1; r < kinds[k].repeats; r++) mixed_copy[0][n++] = mixed_copy[0][first];
    }
  }
  ASSERT_LE(n, kCopyWords);
  /* spread the repeats and neighbours over the copy */
  std::shuffle(mixed_copy[0], mixed_copy[0] + n, rng);
  GC_push_last_roots_hook = push_mixed_copy;
  collect_clean();
  for (int k = 0; k < 6; k++) EXPECT_EQ(fin[k], 0) << "kind " << k;
  GC_push_last_roots_hook = 0;
  collect_clean();
  int freed = 0;
  for (int k = 0; k < 6; k++) freed += fin[k];
  EXPECT_EQ(freed, objects);
  mixed_copy[0] = 0;
}

/* Weak-key pairs in pointer-free memory: a value is marked only when its
   key is, to a fixpoint; the loop stops when marking becomes invalid and
   is called again after the rescan. */
struct Pair {
  word key, value, done;
};
static Pair *pairs[1];
static int npairs = 0;
static int invalid_seen = 0;

static void mark_pairs(int)
{
  hook_calls++;
  for (int i = 0; i < npairs; i++) pairs[0][i].done = 0;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 0; i < npairs; i++) {
      Pair &p = pairs[0][i];
      if (p.done || !GC_is_object_marked((void *)p.key)) continue;
      GC_push_all_stack(&p.value, &p.value + 1);
      GC_drain_mark_stack();
      p.done = 1;
      changed = true;
      if (GC_mark_state_invalid()) {
        invalid_seen++;
        return;
      }
    }
  }
}

static void *key_root[1];
static int fin_live = 0, fin_dead = 0, fin_chain = 0;

/* With the hook installed first: a collection while building must not
   lose what the pairs already hold. */
static void __attribute__((noinline)) build_pairs(std::vector<Hidden> *leaves)
{
  static int dummy = 0;
  npairs = 0;
  pairs[0] = (Pair *)GC_alloc_ptrfree(3 * sizeof(Pair));
  /* A structure deeper than the mark stack, however much it grew while
     the structure was built. */
  int levels;
  do {
    leaves->clear();
    levels = (int)(GC_mark_stack_size / 127) + 20;
    build_fat_chain(levels, leaves);
  } while ((word)levels * 127 <= GC_mark_stack_size + 1000);
  void *chain = fat_chain_root[0];
  GC_register_finalizer(chain, count_finalizer, &fin_chain, 0, 0);
  Hidden k1, v1, k2, v2;
  key_root[0] = make_tracked(32, 0, &dummy, &k1);
  pairs[0][0] = {(word)k1.get(), (word)make_tracked(32, 0, &fin_live, &v1), 0};
  npairs = 1;
  make_tracked(32, 0, &dummy, &k2);
  pairs[0][1] = {(word)k2.get(), (word)make_tracked(32, 0, &fin_dead, &v2), 0};
  npairs = 2;
  /* Value 1 is the key of pair 2, whose value is the deep structure. */
  pairs[0][2] = {(word)v1.get(), (word)chain, 0};
  npairs = 3;
  fat_chain_root[0] = 0;
}

TEST(PushLastRoots, FixpointOverWeakKeyPairs)
{
  GC_add_root(pairs);
  GC_add_root(fat_chain_root);
  GC_add_root(key_root);
  std::vector<Hidden> leaves;
  hook_calls = 0;
  GC_push_last_roots_hook = mark_pairs;
  build_pairs(&leaves);
  hook_calls = 0;
  invalid_seen = 0;
  collect_clean(1);
  EXPECT_EQ(count_unmarked(leaves), 0);
  EXPECT_GT(invalid_seen, 0);
  EXPECT_GT(hook_calls, 1);
  EXPECT_EQ(fin_live, 0);
  EXPECT_EQ(fin_chain, 0);
  EXPECT_EQ(fin_dead, 1);
  GC_push_last_roots_hook = 0;
  pairs[0] = 0;
  npairs = 0;
  key_root[0] = 0;
}

/* GC_is_start_marked answers like GC_is_object_marked for object starts
   of every size and kind, reachable or not, while marking runs. */
static void *start_root[4];
static Hidden start_objs[8];
static std::string start_answers;

static void record_start_marks(int)
{
  start_answers.clear();
  for (auto &h : start_objs) {
    int fast = GC_is_start_marked(h.get()), full = GC_is_object_marked(h.get());
    start_answers += fast == full ? (fast ? "1" : "0") : "?";
  }
}

static void __attribute__((noinline)) make_start_objects()
{
  size_t sizes[] = {8, 200, 2048, 9000};
  for (int i = 0; i < 4; i++) {
    void *kept = i % 2 ? GC_alloc_ptrfree(sizes[i]) : GC_alloc(sizes[i]);
    void *dropped = i % 2 ? GC_alloc(sizes[i]) : GC_alloc_ptrfree(sizes[i]);
    start_root[i] = kept;
    start_objs[2 * i] = Hidden(kept);
    start_objs[2 * i + 1] = Hidden(dropped);
  }
}

TEST(Mark, StartMarkedAnswersLikeObjectMarked)
{
  GC_add_root(start_root);
  make_start_objects();
  GC_push_last_roots_hook = record_start_marks;
  collect_clean(1);
  GC_push_last_roots_hook = 0;
  EXPECT_EQ(start_answers, "10101010");
  static int outside;
  EXPECT_EQ(GC_is_start_marked(&outside), 1);
  memset(start_root, 0, sizeof start_root);
}
