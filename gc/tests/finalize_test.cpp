/* Finalization by eager level, ordered ordinary finalization, safe points,
   and the clearing order of normal, restoring and late weak links. */
#include "gc_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

/* Records the collection number at which each finalizer ran. */
struct Tracked {
  void *ref;       /* what the object refers to */
  int id;
};
static GC_word ran_at[8];

static void record_finalizer(void *obj, void *)
{
  Tracked *t = (Tracked *)obj;
  ran_at[t->id] = GC_get_gc_no();
}

static void register_at(void *obj, int level)
{
  if (level == 0) GC_register_finalizer(obj, record_finalizer, 0, 0, 0);
  else GC_register_finalizer_at_level(obj, level, record_finalizer, 0, 0, 0);
}

struct LevelCase {
  const char *name;
  int level_a, level_b;
  bool a_to_b, b_to_a;
  int a_after, b_after; /* collections until it ran; 0: never */
};

static void __attribute__((noinline)) make_pair(const LevelCase &c)
{
  Tracked *a = (Tracked *)GC_alloc(sizeof(Tracked));
  Tracked *b = (Tracked *)GC_alloc(sizeof(Tracked));
  a->id = 0;
  b->id = 1;
  if (c.a_to_b) a->ref = b;
  if (c.b_to_a) b->ref = a;
  register_at(a, c.level_a);
  register_at(b, c.level_b);
}

TEST(Finalize, OrderAcrossEagerLevels)
{
  const LevelCase cases[] = {
      {"ordinary refers to ordinary", 0, 0, true, false, 1, 2},
      {"ordinary cycle", 0, 0, true, true, 0, 0},
      {"level-1 cycle", 1, 1, true, true, 1, 1},
      {"level-2 cycle", 2, 2, true, true, 1, 1},
      {"level 1 refers to ordinary", 1, 0, true, false, 1, 2},
      {"ordinary refers to level 1", 0, 1, true, false, 1, 1},
      {"level 1 refers to level 2", 1, 2, true, false, 1, 2},
      {"level 2 refers to level 1", 2, 1, true, false, 1, 1},
      {"level 2 refers to ordinary", 2, 0, true, false, 1, 2},
      {"unrelated", 0, 2, false, false, 1, 1},
  };
  for (const LevelCase &c : cases) {
    memset(ran_at, 0, sizeof ran_at);
    make_pair(c);
    GC_word start = GC_get_gc_no();
    collect_clean(4);
    auto after = [&](int id) { return ran_at[id] == 0 ? 0 : (int)(ran_at[id] - start); };
    EXPECT_EQ(after(0), c.a_after) << c.name;
    EXPECT_EQ(after(1), c.b_after) << c.name;
  }
}

static int eager_hook_calls = 0;
static void count_eager_hook() { eager_hook_calls++; }

TEST(Finalize, EagerLevelHookRunsTwicePerCollection)
{
  GC_eager_level_hook = count_eager_hook;
  eager_hook_calls = 0;
  collect_clean(3);
  EXPECT_EQ(eager_hook_calls, 6);
  GC_eager_level_hook = 0;
}

/* What GC_eager_level_marked answers after each level pass, as "01". */
static std::string level_marks;
static void record_level_marked() { level_marks += GC_eager_level_marked() ? "1" : "0"; }

static void __attribute__((noinline)) drop_at_level(int level, int *fin)
{
  if (level) GC_register_finalizer_at_level(GC_alloc(32), level, count_finalizer, fin, 0, 0);
}

TEST(Finalize, EagerLevelMarkedTellsWhichPassQueued)
{
  struct {
    int level; /* of one unreachable finalizable object, or 0 for none */
    const char *marks;
  } cases[] = {{0, "00"}, {1, "10"}, {2, "01"}};
  for (auto &c : cases) {
    static int fin = 0;
    fin = 0;
    collect_clean(2); /* nothing queued is left over */
    drop_at_level(c.level, &fin);
    level_marks.clear();
    GC_eager_level_hook = record_level_marked;
    collect_clean(1);
    GC_eager_level_hook = 0;
    EXPECT_EQ(level_marks, c.marks) << "level " << c.level;
    EXPECT_EQ(fin, c.level ? 1 : 0) << "level " << c.level;
  }
}

struct SelfRef {
  SelfRef *self;
  char *inside;
  char body[24];
};

static void __attribute__((noinline)) make_self_ref(bool skip_self, int *fin)
{
  SelfRef *s = (SelfRef *)GC_alloc(sizeof(SelfRef));
  s->self = s;
  s->inside = s->body + 4;
  if (skip_self) GC_register_finalizer_skip_self(s, count_finalizer, fin, 0, 0);
  else GC_register_finalizer(s, count_finalizer, fin, 0, 0);
}

TEST(Finalize, SkipSelfIgnoresPointersIntoTheObjectItself)
{
  struct {
    bool skip_self;
    int expected;
  } cases[] = {{false, 0}, {true, 1}};
  for (auto &c : cases) {
    static int fin;
    fin = 0;
    make_self_ref(c.skip_self, &fin);
    collect_clean(3);
    EXPECT_EQ(fin, c.expected) << "skip self " << c.skip_self;
  }
}

static Hidden __attribute__((noinline)) make_finalizable(int *fin)
{
  void *p = GC_alloc(32);
  GC_register_finalizer(p, count_finalizer, fin, 0, 0);
  return Hidden(p);
}

TEST(Finalize, RemovingTheFinalizerCancelsAQueuedFinalization)
{
  static int fin = 0;
  Hidden h = make_finalizable(&fin);
  scrub_stack();
  GC_try_to_collect(); /* queues it without running it */
  EXPECT_EQ(fin, 0);
  GC_finalization_proc ofn = record_finalizer;
  void *odata = &fin;
  GC_register_finalizer(h.get(), 0, 0, &ofn, &odata);
  EXPECT_EQ(ofn, nullptr);
  EXPECT_EQ(odata, nullptr);
  EXPECT_EQ(GC_invoke_finalizers(), 0);
  collect_clean();
  EXPECT_EQ(fin, 0);
}

static void f1(void *, void *) {}
static void f2(void *, void *) {}

TEST(Finalize, RegistrationReportsThePreviousFinalizer)
{
  void *p = GC_alloc(16);
  int d1, d2;
  GC_finalization_proc ofn;
  void *od;
  GC_register_finalizer(p, f1, &d1, &ofn, &od);
  EXPECT_EQ(ofn, nullptr);
  GC_register_finalizer(p, f2, &d2, &ofn, &od);
  EXPECT_EQ(ofn, f1);
  EXPECT_EQ(od, &d1);
  GC_register_finalizer(p, 0, 0, &ofn, &od);
  EXPECT_EQ(ofn, f2);
  EXPECT_EQ(od, &d2);
  GC_register_finalizer(p, 0, 0, &ofn, &od);
  EXPECT_EQ(ofn, nullptr);
  /* Memory outside the heap cannot be finalized. */
  static int not_heap;
  GC_register_finalizer(&not_heap, f1, 0, &ofn, &od);
  GC_register_finalizer(&not_heap, 0, 0, &ofn, &od);
  EXPECT_EQ(ofn, nullptr);
}

static int fin_at_end_hook = -1;
static int safe_fin = 0;
static void note_end() { fin_at_end_hook = safe_fin; }

TEST(Finalize, FinalizersRunOnlyAtSafePoints)
{
  safe_fin = 0;
  make_finalizable(&safe_fin);
  GC_collect_end_hook = note_end;
  collect_clean(1);
  GC_collect_end_hook = 0;
  EXPECT_EQ(fin_at_end_hook, 0); /* queued, not yet run, when the collection ended */
  EXPECT_EQ(safe_fin, 1);        /* run right after the explicit collection */

  /* Queued by a collection, they wait for the general allocation path:
     the inline fast path never runs them. */
  safe_fin = 0;
  make_finalizable(&safe_fin);
  void *spare = GC_alloc(24);
  scrub_stack();
  GC_try_to_collect();
  GC_free_object(spare);
  EXPECT_EQ(GC_alloc(24), spare);
  EXPECT_EQ(safe_fin, 0);
  GC_generic_alloc(24, GC_NORMAL);
  EXPECT_EQ(safe_fin, 1);
}

static int depth = 0, max_depth = 0, nested_runs = 0, registrations_left = 40;

static void allocating_finalizer(void *, void *)
{
  depth++;
  if (depth > max_depth) max_depth = depth;
  nested_runs += GC_invoke_finalizers();
  for (int i = 0; i < 20000; i++) {
    void *p = GC_alloc(40);
    if (i % 1000 == 0 && registrations_left > 0) {
      registrations_left--;
      GC_register_finalizer(p, allocating_finalizer, 0, 0, 0);
    }
  }
  depth--;
}

static void __attribute__((noinline)) make_allocating_finalizables()
{
  for (int i = 0; i < 20; i++) GC_register_finalizer(GC_alloc(40), allocating_finalizer, 0, 0, 0);
}

TEST(Finalize, FinalizersNeverRunReentrantly)
{
  make_allocating_finalizables();
  collect_clean(3);
  EXPECT_EQ(max_depth, 1);
  EXPECT_EQ(nested_runs, 0);
}

/* ------------------------------------------------------------ weak links */

/* Weak links live in pointer-free memory: a scanned word would itself
   keep the target alive. */
struct Holder {
  void *normal;
  void *late;
  void *restoring;
  void *unregistered;
};
static Holder *holder_root[1];

struct LinkState {
  void *normal, *late, *restoring;
};
static LinkState at_eager, at_end;
static bool eager_seen;

static void snapshot_eager()
{
  if (eager_seen) return; /* the first call: after the level-1 pass */
  eager_seen = true;
  Holder *h = holder_root[0];
  at_eager = {h->normal, h->late, h->restoring};
}
static void snapshot_end()
{
  Holder *h = holder_root[0];
  at_end = {h->normal, h->late, h->restoring};
}

/* A target reachable only through a finalizable keeper (when kept). */
static Hidden __attribute__((noinline)) make_target_and_links(bool kept, int *keeper_fin)
{
  Holder *h = (Holder *)GC_alloc_ptrfree(sizeof(Holder));
  holder_root[0] = h;
  void *target = GC_alloc(48);
  if (kept) {
    void **keeper = (void **)GC_alloc(16);
    keeper[0] = target;
    GC_register_finalizer(keeper, count_finalizer, keeper_fin, 0, 0);
  }
  h->normal = h->late = h->restoring = h->unregistered = target;
  EXPECT_EQ(GC_general_register_disappearing_link(&h->normal, target), 0);
  EXPECT_EQ(GC_register_late_disappearing_link(&h->late, target), 0);
  EXPECT_EQ(GC_general_register_disappearing_link(&h->restoring, 0), 0);
  EXPECT_EQ(GC_general_register_disappearing_link(&h->unregistered, target), 0);
  EXPECT_EQ(GC_unregister_disappearing_link(&h->unregistered), 1);
  return Hidden(target);
}

static void collect_with_snapshots()
{
  eager_seen = false;
  GC_eager_level_hook = snapshot_eager;
  GC_finalization_end_hook = snapshot_end;
  collect_clean(1);
  GC_eager_level_hook = 0;
  GC_finalization_end_hook = 0;
}

/* Link contents as "0", "T" (the target) or "?" (anything else). */
static std::string show(void *p, Hidden t) { return p == 0 ? "0" : p == t.get() ? "T" : "?"; }
static std::string show(const LinkState &s, Hidden t) { return show(s.normal, t) + show(s.late, t) + show(s.restoring, t); }
static std::string __attribute__((noinline)) links_now(Hidden t)
{
  Holder *h = holder_root[0];
  return show(h->normal, t) + show(h->late, t) + show(h->restoring, t) + show(h->unregistered, t);
}

TEST(WeakLinks, ClearingOrderWhenOnlyAFinalizableObjectKeepsTheTarget)
{
  GC_add_root(holder_root);
  static int keeper_fin = 0;
  Hidden t = make_target_and_links(true, &keeper_fin);
  collect_with_snapshots();
  /* While finalization marks, normal and restoring links read 0 and the
     late link still holds the target (order: normal, late, restoring). */
  EXPECT_EQ(show(at_eager, t), "0T0");
  /* The keeper is queued, so the target survives this collection: the
     restoring link holds it again, the late one was never cleared. */
  EXPECT_EQ(show(at_end, t), "0TT");
  EXPECT_EQ(keeper_fin, 1);
  EXPECT_EQ(links_now(t), "0TTT");
  /* The keeper's finalizer has run; now the target dies. */
  collect_with_snapshots();
  EXPECT_EQ(show(at_eager, t), "0T0");
  EXPECT_EQ(show(at_end, t), "000");
  EXPECT_EQ(links_now(t), "000T"); /* the unregistered word is not a weak link */
  holder_root[0] = 0;
}

TEST(WeakLinks, AllKindsClearWhenTheTargetSimplyDies)
{
  GC_add_root(holder_root);
  static int unused = 0;
  Hidden t = make_target_and_links(false, &unused);
  collect_with_snapshots();
  EXPECT_EQ(show(at_eager, t), "0T0");
  EXPECT_EQ(show(at_end, t), "000");
  EXPECT_EQ(links_now(t), "000T");
  holder_root[0] = 0;
}

TEST(WeakLinks, RestoringLinkFollowsTheLinkContentAndStaysForLiveTargets)
{
  static void *live[2];
  GC_add_root(live);
  GC_add_root(holder_root);
  Holder *h = (Holder *)GC_alloc_ptrfree(sizeof(Holder));
  holder_root[0] = h;
  live[0] = GC_alloc(32);
  live[1] = GC_alloc(32);
  ASSERT_EQ(GC_general_register_disappearing_link(&h->restoring, 0), 0);
  h->restoring = (char *)live[0] + 8; /* any address inside the target */
  collect_clean();
  EXPECT_EQ(h->restoring, (char *)live[0] + 8);
  h->restoring = live[1];
  collect_clean();
  EXPECT_EQ(h->restoring, live[1]);
  holder_root[0] = 0;
  live[0] = live[1] = 0;
}

/* Two native-style objects that die together; A refers to B. With a
   restoring link, B is not kept for a later collection by A's
   finalization, and A's finalizer still finds B in the field. */
struct NativeA {
  void *b;
};
static int a_ran_at_gc, b_ran_at_gc;
static bool a_saw_b;
static void a_finalizer(void *obj, void *b_hidden)
{
  a_ran_at_gc = (int)GC_get_gc_no();
  a_saw_b = ((NativeA *)obj)->b == (void *)~(GC_word)b_hidden;
}
static void b_finalizer(void *, void *) { b_ran_at_gc = (int)GC_get_gc_no(); }

static void __attribute__((noinline)) make_native_pair(bool restoring)
{
  NativeA *a = (NativeA *)GC_alloc(sizeof(NativeA));
  void *b = GC_alloc(24);
  a->b = b;
  if (restoring) GC_general_register_disappearing_link(&a->b, 0);
  GC_register_finalizer(a, a_finalizer, (void *)Hidden(b).bits, 0, 0);
  GC_register_finalizer(b, b_finalizer, 0, 0, 0);
}

TEST(WeakLinks, RestoringLinkLetsObjectsThatDieTogetherBeFinalizedTogether)
{
  struct {
    bool restoring;
    int b_after;
  } cases[] = {{false, 2}, {true, 1}};
  for (auto &c : cases) {
    a_ran_at_gc = b_ran_at_gc = 0;
    a_saw_b = false;
    make_native_pair(c.restoring);
    int start = (int)GC_get_gc_no();
    collect_clean(3);
    EXPECT_EQ(a_ran_at_gc - start, 1) << "restoring " << c.restoring;
    EXPECT_EQ(b_ran_at_gc - start, c.b_after) << "restoring " << c.restoring;
    EXPECT_TRUE(a_saw_b) << "restoring " << c.restoring;
  }
}

static void *static_link;

TEST(WeakLinks, RegistrationAnswersAndWhereLinksMayLive)
{
  void *target = GC_alloc(16);
  void *stack_link = target;
  EXPECT_EQ(GC_general_register_disappearing_link(&stack_link, target), 1);
  EXPECT_EQ(GC_general_register_disappearing_link(&static_link, target), 1);
  EXPECT_EQ(GC_unregister_disappearing_link(&stack_link), 0);
  void **cell = (void **)GC_alloc_ptrfree(sizeof(void *)); /* weak cells may be pointer-free */
  *cell = target;
  EXPECT_EQ(GC_general_register_disappearing_link(cell, target), 0);
  EXPECT_EQ(GC_general_register_disappearing_link(cell, target), 1);
  EXPECT_EQ(GC_unregister_disappearing_link((void **)((char *)cell + 1)), 0);
  EXPECT_EQ(GC_unregister_disappearing_link(cell), 1);
  EXPECT_EQ(GC_unregister_disappearing_link(cell), 0);
}

static void __attribute__((noinline)) make_dead_holder(Hidden *link_addr, void *target)
{
  void **h = (void **)GC_alloc(16);
  h[1] = target;
  GC_general_register_disappearing_link(&h[1], target);
  *link_addr = Hidden(&h[1]);
}

TEST(WeakLinks, LinksInsideDeadObjectsAreDropped)
{
  static void *target_root[1];
  GC_add_root(target_root);
  target_root[0] = GC_alloc(16);
  Hidden link;
  make_dead_holder(&link, target_root[0]);
  collect_clean();
  EXPECT_EQ(GC_unregister_disappearing_link((void **)link.get()), 0);
  target_root[0] = 0;
}
