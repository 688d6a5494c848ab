/* Allocation: size classes, kinds, reuse of dropped memory, explicit
   freeing, large objects and coalescing of free runs. */
#include "gc_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

TEST(Startup, OneCollectionHasHappened) { EXPECT_EQ(gc_no_after_init, 1u); }

TEST(SizeMap, InitialEntries)
{
  struct {
    size_t bytes;
    unsigned words;
  } cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 4}, {16, 4}, {17, 6}, {48, 12}, {61, 16}, {64, 16}};
  for (auto &c : cases) EXPECT_EQ(GC_size_map[c.bytes], c.words) << c.bytes << " bytes";
}

TEST(SizeMap, ExtendingAFreshMap)
{
  unsigned short saved[sizeof GC_size_map / sizeof GC_size_map[0]];
  memcpy(saved, GC_size_map, sizeof saved);
  struct {
    size_t bytes;
    unsigned words;
  } fresh[] = {{100, 26}, {300, 78}, {1000, 256}, {2048, 512}};
  for (auto &c : fresh) {
    for (size_t i = 65; i <= GC_MAXOBJBYTES; i++) GC_size_map[i] = 0;
    GC_extend_size_map(c.bytes);
    EXPECT_EQ(GC_size_map[c.bytes], c.words) << c.bytes << " bytes";
  }
  /* A request just above an existing class starts a bigger class. */
  for (size_t i = 65; i <= GC_MAXOBJBYTES; i++) GC_size_map[i] = 0;
  GC_extend_size_map(100);
  GC_extend_size_map(110);
  EXPECT_EQ(GC_size_map[104], 26);
  EXPECT_EQ(GC_size_map[110], 30);
  EXPECT_EQ(GC_size_map[105], 30);
  memcpy(GC_size_map, saved, sizeof saved);
}

/* Requests of a size known when compiling take their class without the
   map: the map's first 65 entries must never change, whatever sizes are
   asked for later, and the object handed out must be of that class. */
TEST(SizeMap, ClassesOfSmallConstantSizesAreTheMapsForGood)
{
  unsigned short saved[sizeof GC_size_map / sizeof GC_size_map[0]];
  memcpy(saved, GC_size_map, sizeof saved);
  for (size_t first : {65, 66, 70, 73, 80, 100}) {
    for (size_t i = 65; i <= GC_MAXOBJBYTES; i++) GC_size_map[i] = 0;
    for (size_t b = first; b <= GC_MAXOBJBYTES; b += 7) GC_extend_size_map(b);
    for (size_t b = 0; b <= 64; b++) ASSERT_EQ(GC_size_map[b], GC_FIXED_CLASS(b)) << b << " bytes, from " << first;
  }
  memcpy(GC_size_map, saved, sizeof saved);
  struct {
    word *p;
    size_t bytes;
  } made[] = {{(word *)GC_alloc(0), 0},   {(word *)GC_alloc(4), 4},   {(word *)GC_alloc(12), 12},
              {(word *)GC_alloc(17), 17}, {(word *)GC_alloc(64), 64}, {(word *)GC_alloc(65), 65}};
  for (auto &m : made) {
    EXPECT_EQ(HDR(m.p)->hb_sz, GC_size_map[m.bytes]) << m.bytes << " bytes";
    EXPECT_EQ(HDR(m.p)->hb_obj_kind, GC_NORMAL) << m.bytes << " bytes";
  }
}

TEST(Alloc, SmallAndLargeBoundary)
{
  struct {
    size_t bytes;
    word expect_words;
  } cases[] = {{0, 1}, {2048, 512}, {2049, 513}};
  for (auto &c : cases) {
    void *p = GC_alloc(c.bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HDR(p)->hb_sz, c.expect_words) << c.bytes;
  }
  /* 2049 bytes take a whole block of their own. */
  char *big = (char *)GC_alloc(2049);
  EXPECT_EQ(HBLKDISPL(big), 0u);
  EXPECT_EQ(GC_object_start(big + 2051), big);
  EXPECT_EQ(GC_object_start(big + 2052), nullptr);
}

/* Objects of one size filled with a pattern; every tenth stays alive,
   so that their blocks are swept lazily rather than freed whole. */
static void *survivors[400];

static void __attribute__((noinline)) fill_and_drop(void *(*alloc)(size_t), size_t size, int n,
                                                    std::set<word> *dead)
{
  for (int i = 0; i < n; i++) {
    unsigned char *p = (unsigned char *)alloc(size);
    memset(p, 0xAB, size);
    if (i % 10 == 0) survivors[i / 10] = p;
    else dead->insert((word)p);
  }
}

static void *alloc_normal(size_t n) { return GC_alloc(n); }
static void *alloc_ptrfree(size_t n) { return GC_alloc_ptrfree(n); }

TEST(Alloc, DroppedMemoryIsReusedClearedByKind)
{
  GC_add_root(survivors);
  struct {
    const char *name;
    void *(*alloc)(size_t);
    bool cleared;
  } kinds[] = {{"normal", alloc_normal, true}, {"ptrfree", alloc_ptrfree, false}};
  for (auto &k : kinds) {
    const size_t size = 40;
    std::set<word> dead;
    fill_and_drop(k.alloc, size, 4000, &dead);
    collect_clean();
    int reused = 0, zero = 0, kept = 0;
    for (int i = 0; i < 4000; i++) {
      unsigned char *p = (unsigned char *)k.alloc(size);
      if (!dead.count((word)p)) continue;
      reused++;
      bool all_zero = true, rest_pattern = true;
      for (size_t j = 0; j < size; j++) {
        if (p[j] != 0) all_zero = false;
        if (j >= 4 && p[j] != 0xAB) rest_pattern = false;
      }
      zero += all_zero;
      kept += rest_pattern;
    }
    EXPECT_GT(reused, 3000) << k.name;
    if (k.cleared) EXPECT_EQ(zero, reused) << k.name;
    else EXPECT_EQ(kept, reused) << k.name; /* only the link word changed */
    memset(survivors, 0, sizeof survivors);
  }
}

/* Filled objects of one request size, patterned over their whole size
   class; every tenth stays alive. */
static void __attribute__((noinline)) fill_filled_and_drop(size_t size, int n, std::set<word> *dead)
{
  for (int i = 0; i < n; i++) {
    unsigned char *p = (unsigned char *)GC_alloc_filled(size);
    memset(p, 0xAB, WORDS_TO_BYTES(HDR(p)->hb_sz));
    if (i % 10 == 0) survivors[i / 10] = p;
    else dead->insert((word)p);
  }
}

TEST(Alloc, FilledObjectsAreClearedOnlyPastTheRequest)
{
  GC_add_root(survivors);
  /* 34 bytes take a 40-byte class, 300 bytes a 312-byte one: the words
     from the one the request ends in up to the class size read 0. */
  for (size_t size : {(size_t)34, (size_t)300}) {
    std::set<word> dead;
    fill_filled_and_drop(size, 4000, &dead);
    collect_clean();
    int reused = 0, right = 0;
    for (int i = 0; i < 4000; i++) {
      unsigned char *p = (unsigned char *)GC_alloc_filled(size);
      size_t class_bytes = WORDS_TO_BYTES(HDR(p)->hb_sz), kept_end = size / 4 * 4;
      ASSERT_GT(class_bytes, kept_end) << size;
      if (!dead.count((word)p)) continue;
      reused++;
      bool ok = true;
      for (size_t j = 4; j < class_bytes; j++)
        if (p[j] != (j < kept_end ? 0xAB : 0)) ok = false;
      right += ok;
      memset(p, 0, size); /* filled, as the caller must */
    }
    EXPECT_GT(reused, 3000) << size;
    EXPECT_EQ(right, reused) << size;
    memset(survivors, 0, sizeof survivors);
  }
  EXPECT_EQ(heap_problems(), "");
}

static void __attribute__((noinline)) make_filled_holder(Hidden *holder, int *fin)
{
  char *c = (char *)GC_alloc(64);
  GC_register_finalizer(c, count_finalizer, fin, 0, 0);
  void **f = (void **)GC_alloc_filled(3 * sizeof(void *));
  f[0] = 0;
  f[1] = 0;
  f[2] = c;
  *holder = Hidden(f);
}

static void *filled_root[1];

TEST(Alloc, FilledObjectsAreScannedAndReclaimed)
{
  GC_add_root(filled_root);
  static int fin = 0, holder_fin = 0;
  Hidden holder;
  make_filled_holder(&holder, &fin);
  filled_root[0] = holder.get();
  GC_register_finalizer(holder.get(), count_finalizer, &holder_fin, 0, 0);
  collect_clean(3);
  EXPECT_EQ(fin, 0); /* kept by the filled object's last word */
  filled_root[0] = 0;
  collect_clean(3);
  EXPECT_EQ(holder_fin, 1);
  EXPECT_EQ(fin, 1);
}

static void __attribute__((noinline)) fill_blocks_and_drop(std::vector<Hidden> *objs)
{
  for (int i = 0; i < 2000; i++) objs->push_back(Hidden(GC_alloc(72)));
}

TEST(Alloc, WhollyDeadBlocksAreFreedByTheCollectionItself)
{
  std::vector<Hidden> objs;
  fill_blocks_and_drop(&objs);
  collect_clean(1);
  /* 2000 objects of 72 bytes fill 36 blocks; all but a partly shared
     first and last one are free at once, before any allocation sweeps. */
  std::set<word> blocks, free_blocks;
  for (auto &h : objs) {
    blocks.insert((word)HBLKPTR(h.get()));
    if (in_free_block(h.get())) free_blocks.insert((word)HBLKPTR(h.get()));
  }
  EXPECT_GE(free_blocks.size() + 2, blocks.size());
}

/* Blocks whose objects all stay alive beside one that holds a single dead
   object (or one freed explicitly): after a collection, allocation hands
   out the dead object again, cleared when the kind clears, and never one
   that is still alive. */
static void *held[3 * 1024];

static void __attribute__((noinline)) fill_blocks_keep_all_but(void *(*alloc)(size_t), size_t size, int n,
                                                                int dropped, bool free_it, Hidden *dead)
{
  for (int i = 0; i < n; i++) {
    word *p = (word *)alloc(size);
    for (word j = 1; j < HDR(p)->hb_sz; j++) p[j] = 0x55555555;
    held[i] = p;
  }
  *dead = Hidden(held[dropped]);
  if (free_it) GC_free_object(held[dropped]);
  held[dropped] = 0;
}

static void *alloc_uncollectable(size_t n) { return GC_alloc_uncollectable(n); }

TEST(Alloc, DeadObjectAmongLiveBlocksComesBackAndLiveOnesNever)
{
  GC_add_root(held);
  struct {
    const char *name;
    void *(*alloc)(size_t);
    size_t bytes;
    bool free_it;
  } cases[] = {
      {"1 word", alloc_normal, 4, false},      {"2 words", alloc_normal, 8, false},
      {"4 words", alloc_normal, 12, false},    {"pointer-free 4 words", alloc_ptrfree, 16, false},
      {"12 words", alloc_normal, 48, false},   {"uncollectable, freed", alloc_uncollectable, 12, true},
  };
  for (auto &c : cases) {
    word words = GC_size_map[c.bytes];
    int per_block = (int)(HBLK_WORDS / words);
    int n = 3 * per_block < 3 * 1024 ? 3 * per_block : 3 * 1024;
    Hidden dead;
    fill_blocks_keep_all_but(c.alloc, c.bytes, n, n / 2, c.free_it, &dead);
    collect_clean(1);
    std::set<word> live;
    for (int i = 0; i < n; i++)
      if (held[i]) live.insert((word)held[i]);
    bool found = false;
    for (int i = 0; i < 4 * n && !found; i++) {
      word *p = (word *)c.alloc(c.bytes);
      ASSERT_EQ(live.count((word)p), 0u) << c.name << ": a live object was handed out";
      if (p != dead.get()) continue;
      found = true;
      if (c.alloc == alloc_uncollectable) GC_free_object(p);
      if (c.alloc != alloc_ptrfree) {
        for (word j = 1; j < words; j++) EXPECT_EQ(p[j], 0u) << c.name;
      }
    }
    EXPECT_TRUE(found) << c.name << ": the dead object never came back";
    for (int i = 0; i < n; i++)
      if (held[i] && c.alloc == alloc_uncollectable) GC_free_object(held[i]);
    memset(held, 0, sizeof held);
  }
}

/* A fresh block is cut into the objects of its size, whatever its memory
   held: the free list runs through them in address order and then on into
   the objects that were on it, and every word but the link is zero where
   the kind clears. */
static void scribble_free_runs()
{
  for (int i = 1; i <= N_HBLK_FLS; i++)
    for (struct hblk *h = GC_hblkfreelist[i]; h != 0; h = HDR(h)->hb_next) memset(h, 0xAB, HDR(h)->hb_sz);
}

TEST(Alloc, AFreshBlockIsCutIntoItsObjectsInAddressOrder)
{
  struct {
    const char *name;
    int kind;
    word words;
  } cases[] = {
      {"normal, 1 word", GC_NORMAL, 1},        {"normal, 2 words", GC_NORMAL, 2},
      {"normal, 4 words", GC_NORMAL, 4},       {"normal, 6 words", GC_NORMAL, 6},
      {"normal, 512 words", GC_NORMAL, 512},   {"pointer-free, 2 words", GC_PTRFREE, 2},
      {"pointer-free, 4 words", GC_PTRFREE, 4}, {"uncollectable, 4 words", GC_UNCOLLECTABLE, 4},
      {"filled, 4 words", GC_FILLED, 4},
  };
  for (auto &c : cases) {
    scribble_free_runs();
    void **flh = &GC_fast.freelist[c.kind][c.words];
    word before = (word)*flh;
    GC_new_free_list(c.words, c.kind, 0);
    word *p = (word *)*flh;
    ASSERT_EQ(HBLKDISPL(p), 0u) << c.name;
    bool cleared = GC_obj_kinds[c.kind].ok_init;
    word n = HBLK_WORDS / c.words, bad_links = 0, bad_words = 0;
    for (word i = 0; i < n; i++) {
      word *obj = p + i * c.words;
      bad_links += obj[0] != (i + 1 < n ? (word)(obj + c.words) : before);
      for (word j = 1; j < c.words; j++) bad_words += obj[j] != (cleared ? 0 : 0xABABABABu);
    }
    EXPECT_EQ(bad_links, 0u) << c.name;
    EXPECT_EQ(bad_words, 0u) << c.name << (cleared ? ": not cleared" : ": cleared, or not from a free run");
    if (c.kind == GC_UNCOLLECTABLE) {
      for (word m : HDR(p)->hb_marks) EXPECT_EQ(m, ~(word)0) << c.name;
    }
    EXPECT_EQ(heap_problems(), "") << c.name;
  }
}

/* A free list in use when a collection comes: its objects stay free even
   when a pointer reaches them (the links between them would mark the whole
   list), and the allocations after the collection hand each of them out
   once, never the live object of their block. When the only object taken
   from the block is dead too, the block itself is freed with the list
   dropped, and its memory serves a large object without a small one
   handed out inside it. */
static void *refill_root[2];

static void __attribute__((noinline)) take_one_from_a_fresh_block(bool keep, Hidden *taken, std::set<word> *rest)
{
  GC_new_free_list(4, GC_NORMAL, 0);
  word *obj = (word *)GC_alloc(16);
  *taken = Hidden(obj);
  if (keep) refill_root[0] = obj;
  for (word *p = (word *)GC_fast.freelist[GC_NORMAL][4]; p && HBLKPTR(p) == HBLKPTR(obj); p = (word *)*p)
    rest->insert((word)p);
  refill_root[1] = GC_fast.freelist[GC_NORMAL][4];
}

TEST(Alloc, AFreeListInUseAcrossACollection)
{
  GC_add_root(refill_root);
  for (bool keep_taken : {true, false}) {
    std::set<word> rest;
    Hidden taken;
    take_one_from_a_fresh_block(keep_taken, &taken, &rest);
    ASSERT_EQ(rest.size(), HBLK_WORDS / 4 - 1);
    collect_clean(1);
    refill_root[1] = 0;
    EXPECT_EQ(heap_problems(), "") << keep_taken;
    if (keep_taken) {
      std::set<word> again;
      GC_word collections = GC_get_gc_no();
      for (int i = 0; i < 200000 && again.size() < rest.size(); i++) {
        word p = (word)GC_alloc(16);
        ASSERT_NE(p, (word)taken.get()) << "the live object was handed out";
        if (rest.count(p)) {
          EXPECT_TRUE(again.insert(p).second) << "handed out twice";
        }
      }
      EXPECT_EQ(GC_get_gc_no(), collections) << "a collection came between: objects may come back again";
      EXPECT_EQ(again.size(), rest.size()) << "free objects kept as if live";
    } else {
      EXPECT_TRUE(in_free_block(taken.get()));
      char *big = 0;
      for (int i = 0; i < 64 && HBLKPTR(taken.get()) != HBLKPTR(big); i++) big = (char *)GC_alloc(4096);
      for (int i = 0; i < 1024; i++) {
        word p = (word)GC_alloc(16);
        EXPECT_FALSE(big && p >= (word)big && p < (word)big + 4096) << "a small object inside a large one";
      }
    }
    refill_root[0] = 0;
  }
}

/* Dead frames below the stack pointer: after a collection, an allocation
   on the general path above them clears them, so that deeper frames made
   later, whose slots are never written, show the collector nothing that
   the dead ones held. */
static const GC_word stale_word = 0x5a17e0f0;

static void __attribute__((noinline)) leave_in_frames(int depth)
{
  volatile GC_word slots[32];
  for (int i = 0; i < 32; i++) slots[i] = stale_word;
  if (depth > 0)
    leave_in_frames(depth - 1);
  else
    (void)GC_generic_alloc(8, GC_PTRFREE); /* notes the depth */
  (void)slots[0];
}

/* How many words of what leave_in_frames wrote the same frames find. */
static int __attribute__((noinline)) stale_words_under(int depth)
{
  GC_word slots[32];
  __asm__ volatile("" : : "r"(slots) : "memory"); /* there, never written */
  int n = 0;
  for (int i = 0; i < 32; i++) n += ((volatile GC_word *)slots)[i] == stale_word;
  return n + (depth > 0 ? stale_words_under(depth - 1) : 0);
}

TEST(StackClearing, DeadFramesAreClearedBeforeDeeperOnesReuseThem)
{
  for (int depth : {4, 60, 600}) {
    leave_in_frames(depth);
    GC_collect_now();
    (void)GC_generic_alloc(8, GC_PTRFREE); /* here, above the dead frames */
    EXPECT_EQ(stale_words_under(depth), 0) << depth << " frames deep";
  }
}

static void __attribute__((noinline)) churn(int n)
{
  for (int i = 0; i < n; i++) {
    void *p = GC_alloc(8 + (i % 13) * 24);
    ((word *)p)[0] = i;
  }
}

TEST(Alloc, HeapStaysBoundedUnderChurn)
{
  churn(20000);
  collect_clean();
  size_t heap = GC_get_heap_size();
  for (int round = 0; round < 40; round++) churn(20000); /* about 200 KB a round */
  EXPECT_LE(GC_get_heap_size(), heap + 2 * 1024 * 1024);
  EXPECT_EQ(heap_problems(), "");
}

static void __attribute__((noinline)) make_uncollectable(Hidden *unc, Hidden *child, int *fin)
{
  void **u = (void **)GC_alloc_uncollectable(16);
  char *c = (char *)GC_alloc(64);
  strcpy(c, "still here");
  GC_register_finalizer(c, count_finalizer, fin, 0, 0);
  u[0] = c;
  *unc = Hidden(u);
  *child = Hidden(c);
}

static bool __attribute__((noinline)) uncollectable_intact(Hidden unc, Hidden child)
{
  return strcmp((char *)child.get(), "still here") == 0 && ((void **)unc.get())[0] == child.get();
}

TEST(Alloc, UncollectableSurvivesAndKeepsItsReferentAlive)
{
  static int fin = 0;
  Hidden unc, child;
  make_uncollectable(&unc, &child, &fin);
  collect_clean(3);
  EXPECT_EQ(fin, 0);
  EXPECT_TRUE(uncollectable_intact(unc, child));
  /* Given back explicitly, it no longer holds the child. */
  GC_free_object(unc.get());
  collect_clean(2);
  EXPECT_EQ(fin, 1);
}

static void __attribute__((noinline)) make_stubborn(Hidden *out, int *fin, bool finish)
{
  char *s = (char *)GC_alloc_stubborn(32);
  for (int i = 0; i < 32; i++) ASSERT_EQ(s[i], 0);
  GC_register_finalizer(s, count_finalizer, fin, 0, 0);
  if (finish) GC_end_stubborn_change(s);
  *out = Hidden(s);
}

TEST(Alloc, StubbornObjectsBehaveLikeNormalOnes)
{
  for (bool finish : {false, true}) {
    static int fin;
    fin = 0;
    Hidden h;
    make_stubborn(&h, &fin, finish);
    collect_clean(2);
    EXPECT_EQ(fin, 1) << "finished " << finish;
  }
  /* Kept reachable, it survives. */
  static int fin2 = 0;
  char *s = (char *)GC_alloc_stubborn(32);
  GC_register_finalizer(s, count_finalizer, &fin2, 0, 0);
  collect_clean(2);
  EXPECT_EQ(fin2, 0);
  GC_end_stubborn_change(s);
}

TEST(Alloc, FreeObjectGivesMemoryBackAtOnce)
{
  GC_free_object(nullptr);
  /* A small object goes to the head of its free list, cleared. */
  word *p = (word *)GC_alloc(24);
  for (int i = 0; i < 6; i++) p[i] = 0x55555555;
  GC_free_object(p);
  word *q = (word *)GC_alloc(24);
  EXPECT_EQ(q, p);
  for (int i = 0; i < 6; i++) EXPECT_EQ(q[i], 0u);
}

/* Two large objects that lie next to each other. */
static bool adjacent_pair(word bytes, char **lo, char **hi)
{
  static char *keep[64];
  static bool registered = false;
  if (!registered) {
    GC_add_root(keep);
    registered = true;
  }
  char *prev = (char *)GC_alloc_ptrfree(bytes);
  for (int i = 0; i < 60; i++) {
    char *next = (char *)GC_alloc_ptrfree(bytes);
    if (next == prev + bytes || prev == next + bytes) {
      *lo = prev < next ? prev : next;
      *hi = prev < next ? next : prev;
      memset(keep, 0, sizeof keep);
      return true;
    }
    keep[i] = prev;
    prev = next;
  }
  memset(keep, 0, sizeof keep);
  return false;
}

TEST(Alloc, FreeingAdjacentLargeObjectsCoalesces)
{
  const word bytes = 3 * HBLKSIZE;
  for (bool low_first : {true, false}) {
    char *lo, *hi;
    ASSERT_TRUE(adjacent_pair(bytes, &lo, &hi));
    word free_before = GC_large_free_bytes;
    GC_free_object(low_first ? lo : hi);
    GC_free_object(low_first ? hi : lo);
    EXPECT_EQ(GC_large_free_bytes, free_before + 2 * bytes);
    hdr *h = HDR(lo);
    ASSERT_FALSE(IS_FORWARDING_ADDR_OR_NIL(h));
    EXPECT_TRUE(HBLK_IS_FREE(h));
    EXPECT_GE(h->hb_sz, 2 * bytes) << (low_first ? "low first" : "high first");
    EXPECT_TRUE(in_free_block(hi + 100));
    EXPECT_EQ(GC_object_start(hi + 100), nullptr);
    EXPECT_EQ(heap_problems(), "");
  }
}

TEST(Heap, LongRunCountsAndObjectStart)
{
  const word blocks = 5000;
  char *p = (char *)GC_alloc_ptrfree(blocks * HBLKSIZE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((word)HDR(p + 1 * HBLKSIZE), 1u);
  EXPECT_EQ((word)HDR(p + 4095 * HBLKSIZE), 4095u);
  EXPECT_EQ((word)HDR(p + 4999 * HBLKSIZE), 4095u);
  EXPECT_EQ(GC_object_start(p + 4999 * HBLKSIZE + 17), p);
  EXPECT_EQ(GC_object_start(p + blocks * HBLKSIZE - 1), p);
  GC_free_object(p);
  EXPECT_EQ(GC_object_start(p + 100), nullptr);
  EXPECT_EQ((word)HDR(p + 4999 * HBLKSIZE), 0u);
  EXPECT_EQ(heap_problems(), "");
}

/* Runs split and joined by the thousand: the headers that joining frees
   (more than fill the first store of free headers) serve the runs cut
   next, each run keeping its own. */
TEST(Heap, HeadersFreedByJoiningServeNewRuns)
{
  static void *runs[3000];
  GC_add_root(runs);
  for (int round = 0; round < 2; round++) {
    for (auto &r : runs) ASSERT_NE(r = GC_alloc_ptrfree(HBLKSIZE), nullptr);
    EXPECT_EQ(heap_problems(), "") << "allocated, round " << round;
    for (int odd = 0; odd < 2; odd++) {
      for (size_t i = odd; i < 3000; i += 2) {
        GC_free_object(runs[i]);
        runs[i] = nullptr;
      }
      EXPECT_EQ(heap_problems(), "") << (odd ? "all" : "every other one") << " freed, round " << round;
    }
  }
}

TEST(Heap, ObjectStartEdgeCases)
{
  /* Objects of 12 words: 85 fit, the last 16 bytes are an unused tail. */
  char *o = (char *)GC_alloc(48);
  ASSERT_EQ(HDR(o)->hb_sz, 12u);
  char *block = (char *)HBLKPTR(o);
  EXPECT_EQ(GC_object_start(block + 4080), nullptr);
  EXPECT_EQ(GC_object_start(block + 4095), nullptr);
  EXPECT_EQ(GC_object_start(block + 84 * 48 + 47), block + 84 * 48);
  EXPECT_EQ(GC_object_start(o + 13), o);
  /* A large object that ends inside its last block. */
  char *big = (char *)GC_alloc(6000);
  EXPECT_EQ(GC_object_start(big + 5999), big);
  EXPECT_EQ(GC_object_start(big + 6000), nullptr);
  EXPECT_EQ(GC_object_start(big + 4096), big);
  int local;
  EXPECT_EQ(GC_object_start(&local), nullptr);
}

TEST(Heap, InUseBytesCountsWholeBlocks)
{
  ASSERT_EQ(GC_fast.freelist[GC_STUBBORN][2], nullptr);
  size_t before = GC_in_use_bytes();
  void *p = GC_alloc_stubborn(8);
  EXPECT_EQ(GC_in_use_bytes(), before + 4096);
  GC_end_stubborn_change(p);
}

TEST(Heap, GrowthAddsAtLeastSixteenBlocks)
{
  size_t heap = GC_get_heap_size();
  ASSERT_TRUE(GC_expand_heap(1));
  EXPECT_EQ(GC_get_heap_size(), heap + 16 * HBLKSIZE);
  EXPECT_EQ(heap_problems(), "");
}

static void *held_structure[1];

static void __attribute__((noinline)) build_held(int n)
{
  void **prev = 0;
  for (int i = 0; i < n; i++) {
    void **c = (void **)GC_alloc(64);
    c[0] = prev;
    prev = c;
  }
  held_structure[0] = prev;
}

TEST(Collect, LittleAllocationOverMuchLiveDataDoesNotCollect)
{
  GC_add_root(held_structure);
  build_held(60000); /* about 4 MB live */
  collect_clean(1);
  GC_word gc = GC_get_gc_no();
  churn(1000);
  EXPECT_EQ(GC_get_gc_no(), gc);
  held_structure[0] = 0;
}

static void __attribute__((noinline)) drop_megabytes(int mb)
{
  for (int i = 0; i < mb * 4096; i++) ((GC_word *)GC_alloc(256))[0] = i;
}

/* Live data of 16 MB (250000 objects of 64 bytes) is marked again only after about twice as much has
   been allocated, and the heap stays within a small multiple of it. */
TEST(Collect, MuchLiveDataIsMarkedAgainAfterTwiceItsSize)
{
  GC_add_root(held_structure);
  build_held(250000);
  collect_clean(1);
  EXPECT_GE(GC_words_marked, (GC_word)250000 * 64 / 4);
  GC_word gc = GC_get_gc_no();
  drop_megabytes(28);
  EXPECT_EQ(GC_get_gc_no(), gc);
  drop_megabytes(16);
  EXPECT_EQ(GC_get_gc_no(), gc + 1);
  EXPECT_LT(GC_get_heap_size(), (size_t)64 << 20);
  held_structure[0] = 0;
  collect_clean(1);
  EXPECT_EQ(heap_problems(), "");
}

static std::string read_log()
{
  std::string text;
  FILE *f = fopen("gc.log", "rb");
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

TEST(Collect, HeapReportIsCompleteAndAppends)
{
  GC_dump_heap();
  std::string first = read_log();
  GC_dump_heap();
  std::string both = read_log();
  ASSERT_GT(both.size(), first.size());
  EXPECT_EQ(both.compare(0, first.size(), first), 0);
  std::string second = both.substr(first.size());
  for (const char *s : {"***Static roots:\n", "Total size: ", "\n***Heap sections:\n", "Total heap size: ",
                        "blacklisted\n", "\n***Free blocks:\n", "Total of ", " bytes on free list\n",
                        "\n***Blocks in use:\n",
                        "(kind(0=ptrfree,1=normal,2=unc.,3=stubborn):size_in_bytes, #_marks_set)\n",
                        "\nblocks = "})
    EXPECT_NE(second.find(s), std::string::npos) << s;
  EXPECT_EQ(both.find("INCONSISTENT"), std::string::npos);
  EXPECT_EQ(both.find("incorrect"), std::string::npos);
}
