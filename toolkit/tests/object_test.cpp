/* The object root and the type tree: class tests, names, collection with
   one cleanup, and the wrapper invalidated on destruction. */
#include <gtest/gtest.h>

#include <string.h>

#include "core/object.h"
#include "gc.h"
#include "toolkit/draw/object.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/tests/toolkit_fixture.h"

struct KindCase {
  short a, b;
  int expected;
};

TEST(TypeTree, KindOfFollowsParents)
{
  const KindCase cases[] = {
      {2, 5, 1},   /* dialog box -> panel -> canvas */
      {2, 3, 0},   /* a dialog box is no item */
      {2, 1, 1},   {4, 5, 1},   {8, 3, 1},   {8, 1, 1},   {32, 25, 1}, {27, 26, 1},
      {48, 43, 1}, /* cursor is a bitmap */
      {42, 43, 0}, /* 42 is "font", not "icon" */
      {35, 5, 1},  /* panel device context hangs under the canvas */
      {35, 26, 0}, {71, 70, 1}, {70, 71, 0}, {7, 4, 0},
      {0, 0, 1},   {9, 0, 0},  /* unregistered */
      {9, 9, 1},   /* equal numbers, registered or not */
      {-1, 1, 0},  /* a destroyed object */
      {-1, -1, 1},
  };
  for (const KindCase &c : cases) EXPECT_EQ(nyIsKindOf(c.a, c.b), c.expected) << c.a << " kind of " << c.b;
}

TEST(TypeTree, EveryStandardTypeIsKindOfZeroAndNamed)
{
  const short numbers[] = {1,  2,  3,  4,  5,  7,  8,  10, 11, 12, 13, 14, 15, 16, 18,
                           19, 20, 21, 22, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                           40, 41, 42, 43, 44, 45, 46, 48, 70, 71, 72, 73, 74};
  for (short n : numbers) {
    EXPECT_EQ(nyIsKindOf(n, 0), 1) << n;
    EXPECT_NE(nyGetTypeName(n), nullptr) << n;
  }
}

TEST(TypeTree, Names)
{
  EXPECT_STREQ(nyGetTypeName(0), "any");
  EXPECT_STREQ(nyGetTypeName(42), "font");
  EXPECT_STREQ(nyGetTypeName(2), "dialog box");
  EXPECT_STREQ(nyGetTypeName(28), "PostScript device context");
  EXPECT_STREQ(nyGetTypeName(74), "application");
  EXPECT_EQ(nyGetTypeName(9), nullptr);
}

TEST(TypeTree, AddedEntriesExtendAndLaterEntriesDoNotReplace)
{
  const nyTypeEntry rows[] = {{600, "row", nyTYPE_CANVAS}, {601, "inner row", 600}};
  nyAddTypes(rows, 2);
  EXPECT_EQ(nyIsKindOf(601, nyTYPE_WINDOW), 1);
  EXPECT_EQ(nyIsKindOf(600, 601), 0);
  EXPECT_STREQ(nyGetTypeName(601), "inner row");

  nyGetTypeTree()->AddType(1, 7, "impostor");
  EXPECT_STREQ(nyGetTypeName(1), "window");
  EXPECT_EQ(nyIsKindOf(1, 7), 0);
  nyGetTypeTree()->AddType(900, 7, "custom");
  EXPECT_EQ(nyIsKindOf(900, 1), 1);
  EXPECT_STREQ(nyGetTypeName(900), "custom");
}

/* Counts destructor runs; the count lives in a static, not in the object. */
static int destroyed;
static short type_seen_in_destructor;

class Probe : public nyObject {
public:
  Probe() { type_number = 40; }
  ~Probe() override
  {
    destroyed++;
    type_seen_in_destructor = type_number;
  }
  Probe *self = this; /* pointers to itself do not keep it alive */
};

static Hidden __attribute__((noinline)) make_probe() { return Hidden(new Probe); }

TEST(ObjectRoot, CollectedObjectIsCleanedUpOnce)
{
  destroyed = 0;
  Hidden h = make_probe();
  collect_clean(3);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(type_seen_in_destructor, 40);
  collect_clean(2);
  EXPECT_EQ(destroyed, 1);
  (void)h;
}

static void __attribute__((noinline)) destroy_explicitly(Hidden h, short *type_after)
{
  Probe *p = (Probe *)h.get();
  delete p; /* runs the destructor; frees nothing */
  *type_after = p->type_number;
}

TEST(ObjectRoot, ExplicitDestructionRemovesTheCleanup)
{
  destroyed = 0;
  Hidden h = make_probe();
  short type_after = 0;
  destroy_explicitly(h, &type_after);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(type_after, -1);
  EXPECT_EQ(nyIsKindOf(type_after, 40), 0);
  collect_clean(3);
  EXPECT_EQ(destroyed, 1);
}

class NoCleanup : public nyObject {
public:
  NoCleanup() : nyObject(false) {}
  ~NoCleanup() override { destroyed++; }
};

static void __attribute__((noinline)) make_no_cleanup() { new NoCleanup; }

TEST(ObjectRoot, WithoutCleanupTheCollectorRunsNoDestructor)
{
  destroyed = 0;
  make_no_cleanup();
  collect_clean(3);
  EXPECT_EQ(destroyed, 0);
}

static Scheme_Class_Object *wrapper_root[1];

/* Reads a field of a destroyed object: its memory stays until collected. */
static Scheme_Class_Object *__attribute__((noinline)) wrapper_after_delete(nyObject *p) { return p->wrapper; }

TEST(ObjectRoot, DestructionInvalidatesTheLinkedWrapper)
{
  GC_add_root(wrapper_root);
  Scheme_Class_Object *w = (Scheme_Class_Object *)GC_alloc(sizeof(Scheme_Class_Object));
  wrapper_root[0] = w;
  Probe *p = new Probe;
  w->primdata = p;
  w->primflag = 1;
  p->wrapper = w;
  delete p;
  EXPECT_EQ(w->primflag, -1);
  EXPECT_EQ(w->primdata, nullptr);
  EXPECT_EQ(wrapper_after_delete(p), nullptr);

  /* Without a wrapper, destruction touches none. */
  w->primflag = 1;
  w->primdata = (void *)1;
  Probe *q = new Probe;
  delete q;
  EXPECT_EQ(w->primflag, 1);
  wrapper_root[0] = nullptr;
}
