/* The memory layer: keep-alive, static roots, weak references, shared
   finalization records, never-collected memory and out-of-memory raising. */
#include <string>
#include <vector>
#include "tests/support.h"

using test_support::catch_error;
using test_support::collect;
using test_support::env;
using test_support::Raised;

/* A weak box whose value is referenced only by what `hold` does with it. */
template <class F>
__attribute__((noinline)) Scheme_Object *weak_box_of_fresh(F hold) {
  Scheme_Object *v = scheme_make_pair(scheme_make_integer(1), scheme_null);
  hold(v);
  return scheme_make_weak_box(v);
}

static bool alive(Scheme_Object *wb) { return ((Scheme_Weak_Box *)wb)->val != NULL; }

/* Releases without leaving the pointer in this frame's argument area. */
__attribute__((noinline)) static void release_hidden(uintptr_t h) { scheme_release_keep_alive((Scheme_Object *)~h); }

TEST(KeepAlive, CountedEntries) {
  env();
  uintptr_t h = 0;
  Scheme_Object *wb = weak_box_of_fresh([&](Scheme_Object *o) {
    for (int i = 0; i < 3; i++) scheme_keep_alive(o);
    h = ~(uintptr_t)o;
  });
  collect();
  EXPECT_TRUE(alive(wb)) << "kept alive by the table alone";
  release_hidden(h);
  release_hidden(h);
  collect();
  EXPECT_TRUE(alive(wb)) << "one keep is left";
  release_hidden(h);
  collect();
  EXPECT_FALSE(alive(wb)) << "the third release frees the entry";
  scheme_release_keep_alive(scheme_make_integer(5));  // not in the table: ignored
}

TEST(KeepAlive, GrowsPastFifty) {
  env();
  std::vector<uintptr_t> hidden;
  Scheme_Object *boxes = scheme_null;
  for (int i = 0; i < 51; i++) {
    Scheme_Object *wb = weak_box_of_fresh([&](Scheme_Object *o) {
      scheme_keep_alive(o);
      hidden.push_back(~(uintptr_t)o);
    });
    boxes = scheme_make_pair(wb, boxes);
  }
  collect();
  for (Scheme_Object *l = boxes; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) EXPECT_TRUE(alive(SCHEME_CAR(l)));
  for (uintptr_t h : hidden) release_hidden(h);
  collect();
  int dead = 0;
  for (Scheme_Object *l = boxes; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) dead += !alive(SCHEME_CAR(l));
  EXPECT_GE(dead, 45) << "released values are collected";
}

static Scheme_Object *root_static;

TEST(Roots, RegisteredStaticsKeepValuesAlive) {
  env();
  REGISTER_SO(root_static);
  Scheme_Object *wb = weak_box_of_fresh([](Scheme_Object *o) { root_static = o; });
  collect();
  EXPECT_TRUE(alive(wb));
  root_static = NULL;
  collect();
  EXPECT_FALSE(alive(wb));
}

static std::string order;
static void note(void *o, void *data) { order += (const char *)data; }

__attribute__((noinline)) static void make_finalized(void (*setup)(void *)) {
  Scheme_Object *o = scheme_make_pair(scheme_null, scheme_null);
  setup(o);
}

TEST(Finalizers, OrdinaryAndOnce) {
  env();
  order.clear();
  make_finalized([](void *o) {
    scheme_add_finalizer(o, note, (void *)"a");
    scheme_add_finalizer(o, note, (void *)"a");
    scheme_add_finalizer_once(o, note, (void *)"b");
    scheme_add_finalizer_once(o, note, (void *)"b");
  });
  collect();
  EXPECT_EQ(order, "baa") << "later registrations run first; _once adds nothing twice";
}

TEST(Finalizers, WillsRunOnePerCollection) {
  env();
  order.clear();
  make_finalized([](void *o) {
    scheme_add_will_finalizer(o, note, (void *)"1");
    scheme_add_finalizer(o, note, (void *)"o");
    scheme_add_will_finalizer(o, note, (void *)"2");
    scheme_add_will_finalizer_once(o, note, (void *)"2");
  });
  collect();
  EXPECT_EQ(order, "2");
  collect();
  EXPECT_EQ(order, "21");
  collect();
  EXPECT_EQ(order, "21o");
  collect();
  EXPECT_EQ(order, "21o");
}

TEST(Finalizers, PrimarySetAndRemoveAll) {
  env();
  order.clear();
  make_finalized([](void *o) {
    Scheme_Finalizer_Fun oldf = (Scheme_Finalizer_Fun)1;
    void *oldd = (void *)1;
    scheme_set_finalizer(o, note, (void *)"p", &oldf, &oldd);
    EXPECT_EQ(oldf, nullptr);
    EXPECT_EQ(oldd, nullptr);
    scheme_add_finalizer(o, note, (void *)"o");
    scheme_set_finalizer(o, note, (void *)"P", &oldf, &oldd);
    EXPECT_EQ(oldf, note);
    EXPECT_STREQ((const char *)oldd, "p");
  });
  collect();
  EXPECT_EQ(order, "Po") << "the primary runs before the ordinary chain";
  order.clear();
  make_finalized([](void *o) {
    scheme_add_finalizer(o, note, (void *)"x");
    scheme_add_will_finalizer(o, note, (void *)"y");
    scheme_remove_all_finalization(o);
  });
  collect();
  collect();
  EXPECT_EQ(order, "");
}

TEST(Finalizers, NonObjectsAreIgnored) {
  env();
  order.clear();
  static Scheme_Object stat = {scheme_true_type, 0};
  scheme_add_finalizer(scheme_make_integer(5), note, (void *)"f");
  scheme_add_finalizer(&stat, note, (void *)"s");
  scheme_add_will_finalizer(scheme_null, note, (void *)"n");
  make_finalized([](void *o) { scheme_add_finalizer((char *)o + 4, note, (void *)"i"); });
  collect();
  collect();
  EXPECT_EQ(order, "");
}

static Scheme_Object **weak_cell;
static int seen_in_finalizer;
static void check_weak(void *o, void *) { seen_in_finalizer = (*weak_cell == o) ? 1 : 2; }

TEST(WeakReferences, HeldWhileAFinalizerIsPending) {
  env();
  REGISTER_SO(weak_cell);
  /* a weak link word must not be scanned: pointer-free memory */
  weak_cell = (Scheme_Object **)scheme_malloc_atomic(sizeof(void *));
  seen_in_finalizer = 0;
  make_finalized([](void *o) {
    *weak_cell = (Scheme_Object *)o;
    scheme_weak_reference((void **)weak_cell);
    scheme_add_finalizer(o, check_weak, NULL);
  });
  collect();
  EXPECT_EQ(seen_in_finalizer, 1) << "the late link still held the target in its finalizer";
  collect();
  EXPECT_EQ(*weak_cell, nullptr) << "cleared once the target was reclaimed";

  /* indirect: only the start of a collected object is registered */
  Scheme_Object **cell = (Scheme_Object **)scheme_malloc_atomic(sizeof(void *));
  *cell = scheme_make_integer(3);
  scheme_weak_reference_indirect((void **)cell, *cell);
  collect();
  EXPECT_EQ(*cell, scheme_make_integer(3));

  /* unweak: the link no longer clears */
  Scheme_Object *wb = weak_box_of_fresh([](Scheme_Object *) {});
  scheme_unweak_reference((void **)&((Scheme_Weak_Box *)wb)->val);
  uintptr_t hidden = ~(uintptr_t)((Scheme_Weak_Box *)wb)->val;
  collect();
  EXPECT_EQ((uintptr_t)((Scheme_Weak_Box *)wb)->val, ~hidden) << "no longer cleared";
}

TEST(Allocation, EternalAndCheckedMemory) {
  env();
  char *e = (char *)scheme_malloc_eternal(64);
  for (int i = 0; i < 64; i++) EXPECT_EQ(e[i], 0);
  EXPECT_EQ(GC_object_start(e), nullptr);
  char *d = scheme_strdup("copy me");
  EXPECT_STREQ(d, "copy me");
  EXPECT_EQ(GC_object_start(d), d);
  EXPECT_STREQ(scheme_strdup_eternal("eternal"), "eternal");
  void *m = scheme_checked_malloc(10, 10);
  EXPECT_NE(m, nullptr);
  free(m);
  Raised r = catch_error([] { scheme_checked_malloc(0x40000000, 16); });
  EXPECT_EQ(r.message, "out of memory ");
  EXPECT_EQ(r.exnid, MZEXN_MISC_OUT_OF_MEMORY);
}

/* The reserve (15 MB held for a shortage) is made at start-up and again
   after a shortage. It is held, not used: making it must not count toward
   the next collection (at start-up that made a collection of its own). */
TEST(Allocation, MakingTheMemoryReserveCountsNothingTowardACollection) {
  env();
  ASSERT_TRUE(scheme_release_memory_reserve());
  GC_word gc_before = GC_get_gc_no(), allocated_before = GC_fast.words_allocd;
  scheme_make_memory_reserve();
  EXPECT_EQ(GC_get_gc_no(), gc_before);
  EXPECT_LE(GC_fast.words_allocd, allocated_before);
  EXPECT_TRUE(scheme_release_memory_reserve()) << "the reserve was made";
  scheme_make_memory_reserve();
}

static void *huge_alloc(size_t n) { return GC_alloc(n); }

TEST(Allocation, MallocOrRaiseTurnsExhaustionIntoAnException) {
  env();
  GC_hook_proc before = GC_out_of_memory_hook;
  Raised r = catch_error([] { scheme_malloc_or_raise(huge_alloc, (size_t)1800 * 1024 * 1024); });
  EXPECT_TRUE(r.raised);
  EXPECT_EQ(r.exnid, MZEXN_MISC_OUT_OF_MEMORY);
  EXPECT_EQ(GC_out_of_memory_hook, before) << "the saved hook is put back";
  void *small = scheme_malloc_or_raise(huge_alloc, 100);
  EXPECT_NE(small, nullptr);
  EXPECT_EQ(GC_out_of_memory_hook, before);
}

TEST(Allocation, StackProbeIsInThisFrameRegion) {
  volatile char here;
  uintptr_t probe = (uintptr_t)scheme_stack_address_probe(), mine = (uintptr_t)&here;
  EXPECT_LT(probe, mine) << "the stack grows down";
  EXPECT_GT(probe, mine - 4096);
}

/* A value-stack segment that deep recursion has left holds nothing once it
   is left, by return or by an escape: a stale word pointing into it (here
   one on this stack, as a conservative scan may find) must not keep the
   values its frames held. */
static uintptr_t noted_segment; /* hidden: not a pointer into the segment */

static Scheme_Object *note_segment(int, Scheme_Object **argv) {
  noted_segment = ~(uintptr_t)MZ_RUNSTACK_START;
  test_support::slot(0) = scheme_make_weak_box(argv[0]);
  return argv[0];
}

__attribute__((noinline)) static bool noted_value_kept_with_stale_word(const char *text) {
  noted_segment = ~(uintptr_t)0;
  test_support::run(text);
  test_support::run("(+ 1 2)");  // an application after the deep one
  /* an odd word into the segment, as an integer or flags word may be */
  volatile uintptr_t stale = ~noted_segment + 4 * 100 + 1;
  collect();
  (void)stale;
  return alive(test_support::slot(0));
}

TEST(DeepRecursion, LeftSegmentsKeepNoValues) {
  env();
  scheme_add_global("note-segment", scheme_make_primitive_with_arity(note_segment, "note-segment", 1, 1), env());
  test_support::run(
      "(define (build n)"
      "  (if (= n 0) '()"
      "      (let ((r (cons n (build (- n 1))))) (if (= n 10) (note-segment r) r))))"
      "(define (down n acc)"
      "  (if (= n 0) (begin (note-segment acc) (car '()))"
      "      (+ 1 (down (- n 1) (cons n acc)))))");
  struct Case {
    const char *what, *text;
  } cases[] = {
      {"left by return", "(length (build 100000))"},
      {"left by an escape", "(down 100000 '())"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(noted_value_kept_with_stale_word(c.text));
    EXPECT_NE(noted_segment, ~(uintptr_t)0) << "the recursion reached the note";
  }
}
