/* Native C++ objects in collected memory: new goes to the collector,
   delete frees nothing, and a collected object's virtual destructor runs
   once through the cleanup thunk. */
#include "gc_test_util.h"

#include <gtest/gtest.h>

#include <string>

static std::string events;

/* The root class, written the way the toolkit's root class must be. */
class Root {
public:
  virtual ~Root()
  {
    events += "~Root ";
    GC_register_finalizer_skip_self(this, 0, 0, 0, 0);
  }
  static void *operator new(size_t n) { return GC_native_new(n); }
  static void operator delete(void *p) { GC_native_delete(p); }
  Root() { GC_native_register_cleanup(this); }
  virtual int kind() const { return 0; }
};

class Mixin {
public:
  virtual ~Mixin() { events += "~Mixin "; }
  int mixin_value = 7;
};

class Widget : public Root, public Mixin {
public:
  Widget *self = this;      /* pointers into itself do not delay cleanup */
  int *inner = &payload[3];
  int payload[8] = {};
  std::string *label;
  Widget() { label = new std::string("widget"); }
  ~Widget() override
  {
    events += "~Widget(" + *label + ") ";
    delete label; /* a C++-heap member, released by the destructor */
  }
  int kind() const override { return 1; }
};

/* Test bodies never hold raw addresses of objects that must die later:
   the checks that need them run in helpers, whose frames are scrubbed. */
static Hidden __attribute__((noinline)) make_widget() { return Hidden(new Widget); }
static bool __attribute__((noinline)) starts_itself(Hidden h) { return GC_object_start(h.get()) == h.get(); }

TEST(Native, CollectedObjectRunsItsCompleteDestructorOnce)
{
  events.clear();
  Hidden w = make_widget();
  EXPECT_TRUE(starts_itself(w));
  collect_clean(3);
  EXPECT_EQ(events, "~Widget(widget) ~Mixin ~Root ");
}

static void **cell_root[1];

static void __attribute__((noinline)) make_watched_widget()
{
  Widget *w = new Widget;
  *cell_root[0] = w;
  GC_register_late_disappearing_link(cell_root[0], w);
}
static bool __attribute__((noinline)) cell_set() { return *cell_root[0] != nullptr; }

TEST(Native, MemoryIsReclaimedAfterTheDestructorRan)
{
  GC_add_root(cell_root);
  cell_root[0] = (void **)GC_alloc_ptrfree(sizeof(void *)); /* a weak cell */
  events.clear();
  make_watched_widget();
  collect_clean(1);
  /* Destroyed, but its memory is not freed by the destructor: the object
     stays until a later collection finds it unreachable. */
  EXPECT_EQ(events, "~Widget(widget) ~Mixin ~Root ");
  EXPECT_TRUE(cell_set());
  collect_clean(1);
  EXPECT_FALSE(cell_set());
  EXPECT_EQ(events, "~Widget(widget) ~Mixin ~Root ");
  cell_root[0] = 0;
}

static bool __attribute__((noinline)) delete_widget()
{
  Widget *w = new Widget;
  Widget *alias = w;
  delete w;
  /* The memory is still the collector's object: nothing was released. */
  return GC_object_start(alias) == (void *)alias && alias->mixin_value == 7;
}

TEST(Native, DeleteRunsTheDestructorAndFreesNothing)
{
  events.clear();
  EXPECT_TRUE(delete_widget());
  EXPECT_EQ(events, "~Widget(widget) ~Mixin ~Root ");
  collect_clean(3);
  EXPECT_EQ(events, "~Widget(widget) ~Mixin ~Root ");
}

static void __attribute__((noinline)) destroy_by_hand()
{
  Widget *w = new Widget;
  GC_register_finalizer_skip_self(w, 0, 0, 0, 0); /* called by hand below */
  volatile int a = 11, b = 22;
  GC_native_cleanup_thunk(w, 0);
  EXPECT_EQ(a + b, 33);
}

TEST(Native, ThunkCallsSlotZeroWithoutDisturbingTheCaller)
{
  events.clear();
  destroy_by_hand();
  EXPECT_EQ(events, "~Widget(widget) ~Mixin ~Root ");
}

/* Memory held outside the heap: a little is only counted; as much as a
   collection's worth collects at once and runs the cleanups it queues. */
TEST(Native, MemoryHeldOutsideTheHeapBringsTheNextCollection)
{
  collect_clean(1);
  events.clear();
  GC_word before = GC_get_gc_no();
  GC_note_native_bytes(1024);
  EXPECT_EQ(GC_get_gc_no(), before);
  make_widget();
  scrub_stack();
  GC_note_native_bytes(WORDS_TO_BYTES(GC_collection_threshold()));
  EXPECT_EQ(GC_get_gc_no(), before + 1);
  EXPECT_EQ(events, "~Widget(widget) ~Mixin ~Root ");
  /* The count starts again after the collection. */
  GC_note_native_bytes(1024);
  EXPECT_EQ(GC_get_gc_no(), before + 1);
}
