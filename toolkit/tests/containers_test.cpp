/* Lists, string lists, hash tables, the integer map and child lists. */
#include <gtest/gtest.h>

#include "toolkit/draw/child_list.h"
#include "toolkit/draw/hash_table.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/string_list.h"
#include "toolkit/draw/type_tree.h"
#include "gc.h"
#include "toolkit/tests/toolkit_fixture.h"

// Checks the toolkit's containers directly, from the plain list up to the hash table, the integer
// map and the child list, including internal state such as slots, positions and cells. The first
// tests use local objects and look at order, duplicates, growth and the reuse of freed places. The
// later ones hold their containers through static arrays that must be registered as collector
// roots before they are filled. Small helpers that are not inlined do the filling, so that the
// test's own stack frame does not keep the objects alive, and the arrays are cleared at the end to
// let the containers go.
TEST(List, AppendInsertNthAndDelete)
{
  nyList *list = new nyList;
  int a, b, c;
  EXPECT_EQ(list->Nth(0), nullptr);
  list->Append(&b);
  list->Insert(&a);
  nyNode *nc = list->Append(&c);
  EXPECT_EQ(list->Number(), 3);
  EXPECT_EQ(list->Nth(0)->Data(), &a);
  EXPECT_EQ(list->Nth(2)->Data(), &c);
  EXPECT_EQ(list->Nth(3), nullptr);
  // Insert with a node puts the new entry before it, so the list is now a, b, b, c, with b in it
  // twice.
  list->Insert(nc, &b);
  EXPECT_EQ(list->Nth(2)->Data(), &b);
  EXPECT_EQ(list->Nth(3)->Data(), &c);
  EXPECT_EQ(list->DeleteObject(&b), 1);
  EXPECT_EQ(list->Nth(1)->Data(), &b); /* the second b */
  EXPECT_EQ(list->DeleteNode(nullptr), 0);
  list->Clear();
  EXPECT_EQ(list->Number(), 0);
  EXPECT_EQ(list->First(), nullptr);
  EXPECT_EQ(list->Last(), nullptr);
}

TEST(List, DeletingTheOnlyNodeEmptiesIt)
{
  nyList *list = new nyList;
  int a;
  nyNode *n = list->Append(&a);
  EXPECT_EQ(list->DeleteNode(n), 1);
  // A lone node is both first and last, so its removal has to reset both ends.
  EXPECT_EQ(list->First(), nullptr);
  EXPECT_EQ(list->Last(), nullptr);
  EXPECT_EQ(list->Number(), 0);
}

TEST(List, KeyedFindsTakeTheFirstMatch)
{
  nyList *ints = new nyList(nyKEY_INTEGER);
  int a, b;
  ints->Append(5L, &a);
  ints->Append(5L, &b);
  EXPECT_EQ(ints->Find(5L)->Data(), &a);
  EXPECT_EQ(ints->Find(6L), nullptr);

  nyList *strings = new nyList(nyKEY_STRING);
  char key[] = "alpha";
  strings->Append(key, &a);
  key[0] = 'X'; /* the key was copied */
  EXPECT_EQ(strings->Find("alpha")->Data(), &a);
  EXPECT_EQ(strings->Find("Xlpha"), nullptr);

  nyList *pointers = new nyList;
  static const char tag[] = "tag";
  char same_text[] = "tag";
  // The cast selects the lookup by address; without it the argument would fit the text lookup used
  // above. Both arrays read "tag", yet they are different keys here.
  pointers->Append((const void *)tag, &b);
  EXPECT_EQ(pointers->Find((const void *)tag)->Data(), &b);
  EXPECT_EQ(pointers->Find((const void *)same_text), nullptr); /* identity only */
}

static int owned_destroyed;
class Owned : public nyObject {
public:
  ~Owned() override { owned_destroyed++; }
};

TEST(List, OwnedDataIsDestroyedOnDeleteButNotOnClear)
{
  owned_destroyed = 0;
  nyList *list = new nyList;
  list->DeleteContents(true);
  list->Append(new Owned);
  list->Append(new Owned);
  list->Append(new Owned);
  list->DeleteNode(list->First());
  EXPECT_EQ(owned_destroyed, 1);
  // Clear drops the nodes without destroying their data, even in a list that owns its contents, so
  // the two remaining objects are not counted.
  list->Clear();
  EXPECT_EQ(owned_destroyed, 1);
  list->Append(new Owned);
  // Deleting the list does destroy what it still holds. That is the one object added after Clear,
  // so the count goes from 1 to 2, not to 4.
  delete list;
  EXPECT_EQ(owned_destroyed, 2);
}

TEST(StringList, CopiesAndFindsByText)
{
  nyStringList *list = new nyStringList;
  char text[] = "fish";
  list->Add(text);
  list->Add("chips");
  text[0] = 'd';
  EXPECT_EQ(list->Member("fish"), 1);
  EXPECT_EQ(list->Member("dish"), 0);
  char **array = list->ListToArray(false);
  EXPECT_STREQ(array[0], "fish");
  EXPECT_STREQ(array[1], "chips");
  // Passing true asks for separate strings, so the pointers differ from those the first call
  // returned.
  char **copies = list->ListToArray(true);
  EXPECT_NE(copies[0], array[0]);
  list->Delete("fish");
  list->Delete("absent");
  EXPECT_EQ(list->Number(), 1);
  EXPECT_EQ(list->Member("fish"), 0);
  delete list;
}

TEST(HashTable, DuplicateKeysKeepTheFirst)
{
  nyHashTable *table = new nyHashTable(nyKEY_INTEGER, 10);
  int a, b;
  table->Put(7L, &a);
  table->Put(7L, &b);
  EXPECT_EQ(table->Get(7L), &a);
  // Both entries are stored under 7. Delete removes the earlier one and returns its data, which
  // uncovers the second; a further Delete is needed before the key is gone.
  EXPECT_EQ(table->Delete(7L), &a);
  EXPECT_EQ(table->Get(7L), &b);
  EXPECT_EQ(table->Delete(7L), &b);
  EXPECT_EQ(table->Get(7L), nullptr);
  EXPECT_EQ(table->Delete(7L), nullptr);
}

TEST(HashTable, ExtremeKeysStayInRange)
{
  nyHashTable *table = new nyHashTable(nyKEY_INTEGER, 1000);
  // The first key is the smallest 32-bit long, which has no positive counterpart: a bucket
  // computed by negating it could stay negative. 1000 is one past the last bucket and has to wrap.
  const long keys[] = {-2147483647L - 1, -1, 0, 1, 2147483647L, -999, 999, 1000};
  int values[8];
  for (int i = 0; i < 8; i++) {
    int bucket = table->BucketOf(keys[i]);
    EXPECT_GE(bucket, 0) << keys[i];
    EXPECT_LT(bucket, 1000) << keys[i];
    table->Put(keys[i], &values[i]);
  }
  for (int i = 0; i < 8; i++) EXPECT_EQ(table->Get(keys[i]), &values[i]) << keys[i];
}

TEST(HashTable, StringKeysShareBucketsByByteSum)
{
  nyHashTable *table = new nyHashTable(nyKEY_STRING, 50);
  int a, b;
  EXPECT_EQ(table->BucketOf("ab"), table->BucketOf("ba"));
  // Bytes count as unsigned: 510 % 50 is bucket 10. As signed characters they would add up to -2
  // and give a negative index.
  EXPECT_EQ(table->BucketOf("\xff\xff"), (255 + 255) % 50);
  // Both keys sum to 97 + 98 = 195 and land in bucket 45, so Get has to compare the text to tell
  // them apart.
  table->Put("ab", &a);
  table->Put("ba", &b);
  EXPECT_EQ(table->Get("ab"), &a);
  EXPECT_EQ(table->Get("ba"), &b);
  EXPECT_EQ(table->Get("aa"), nullptr);
}

TEST(HashTable, IterationVisitsBucketsInOrder)
{
  nyHashTable *table = new nyHashTable(nyKEY_INTEGER, 10);
  table->BeginFind();
  EXPECT_EQ(table->Next(), nullptr);
  EXPECT_EQ(table->position, -1);

  int v[5];
  const long keys[] = {13, 3, 21, 5, 23}; /* buckets 3, 3, 1, 5, 3 */
  for (int i = 0; i < 5; i++) table->Put(keys[i], &v[i]);
  std::vector<long> seen;
  table->BeginFind();
  while (nyNode *n = table->Next()) seen.push_back(n->integer_key);
  // Buckets come in rising order, and within bucket 3 the keys keep the order they were put in:
  // 13, 3, 23.
  EXPECT_EQ(seen, (std::vector<long>{21, 13, 3, 23, 5}));
  EXPECT_EQ(table->position, -1);

  /* Deleting the entry the iteration stands on goes on after it. */
  seen.clear();
  table->BeginFind();
  table->Next();                 /* 21 */
  table->Next();                 /* 13 */
  // The iteration has just returned 13, so Next must not depend on the removed node to find its
  // successor.
  table->Delete(13L);
  while (nyNode *n = table->Next()) seen.push_back(n->integer_key);
  EXPECT_EQ(seen, (std::vector<long>{3, 23, 5}));
}

TEST(IntMap, GrowsAtItsStatedCountAndKeepsEveryKey)
{
  nyIntMap *map = new nyIntMap;
  static int value;
  for (unsigned long k = 1; k <= 501; k++) map->Put(k * 4, &value);
  // 501 keys still fit in 1001 slots; the next one makes the map grow to 2 * 1001 + 1 = 2003.
  EXPECT_EQ(map->Size(), 1001);
  map->Put(502 * 4, &value);
  EXPECT_EQ(map->Size(), 2003);
  // A key's starting slot depends on the table size, so growing has to place the old keys anew.
  // Looking up all 502 shows that none was lost.
  for (unsigned long k = 1; k <= 502; k++) ASSERT_EQ(map->Get(k * 4), &value) << k;
  EXPECT_EQ(map->Get(503 * 4), nullptr);
}

TEST(IntMap, DeletedSlotsAreReusedAndOverwritesStayUnique)
{
  nyIntMap *map = new nyIntMap;
  int a, b, c;
  /* 4 and 4 + 4 * 1001 start at the same slot. */
  const unsigned long k1 = 4, k2 = 4 + 4 * 1001;
  // Divided by 4 the keys are 1 and 1002, and 1002 % 1001 is 1, so k2 finds slot 1 taken and must
  // settle elsewhere.
  map->Put(k1, &a);
  map->Put(k2, &b);
  // The freed slot must not look like one never used, or the search for k2 would stop there and
  // miss it.
  map->Delete(k1);
  EXPECT_EQ(map->Get(k1), nullptr);
  EXPECT_EQ(map->Get(k2), &b);
  map->Put(k2, &c); /* an overwrite, not a second entry in k1's slot */
  EXPECT_EQ(map->Get(k2), &c);
  // Had the overwrite made a second entry, one of the two would outlive this delete and Get would
  // still find k2.
  map->Delete(k2);
  EXPECT_EQ(map->Get(k2), nullptr);
  map->DeleteValue(&b);
  EXPECT_EQ(map->Count(), 0);

  const unsigned long k3 = 4 + 8 * 1001; /* probes through k1's deleted slot */
  map->Put(k3, &a);
  // k3 / 4 is 2003, and 2003 % 1001 is again 1, so the key takes over the slot k1 left.
  EXPECT_EQ(map->slots[1].key, k3);
  EXPECT_EQ(map->Get(k3), &a);
}

TEST(IntMap, DeleteValueRemovesEveryKeyOfIt)
{
  nyIntMap *map = new nyIntMap;
  int a, b;
  map->Put(8, &a);
  map->Put(12, &a);
  map->Put(16, &b);
  map->DeleteValue(&a);
  EXPECT_EQ(map->Get(8), nullptr);
  EXPECT_EQ(map->Get(12), nullptr);
  EXPECT_EQ(map->Get(16), &b);
  EXPECT_EQ(map->Count(), 1);
}

TEST(IntMap, ChurnOfHandlesNeitherGrowsNorHangs)
{
  nyIntMap *map = new nyIntMap;
  int v;
  /* Handles and ids come and go; each lives briefly. */
  for (unsigned long i = 1; i <= 20000; i++) {
    map->Put(i * 4, &v);
    // Each key goes three steps after it came, so the last three remain. The 20000 keys run
    // through the 1001 slots nearly twenty times; if deleted slots counted as filled for good, the
    // map would grow.
    if (i > 3) map->Delete((i - 3) * 4);
  }
  EXPECT_EQ(map->Count(), 3);
  EXPECT_EQ(map->Size(), 1001);
  // After so much churn there may be no slot left that was never used, so a search cannot rely on
  // meeting one to stop.
  EXPECT_EQ(map->Get(7 * 4), nullptr); /* an absent key: the probe ends */
  EXPECT_EQ(map->Get(20000 * 4), &v);
}

TEST(ChildList, GrowthAndSlotReuse)
{
  nyChildList *list = new nyChildList;
  int objects[25];
  EXPECT_EQ(list->Append(&objects[0]), 1);
  EXPECT_EQ(list->Capacity(), 20);
  for (int i = 1; i < 20; i++) list->Append(&objects[i]);
  EXPECT_EQ(list->Capacity(), 20);
  list->Append(&objects[20]);
  EXPECT_EQ(list->Capacity(), 60);
  EXPECT_EQ(list->Remove(&objects[3]), 1);
  EXPECT_EQ(list->Remove(&objects[3]), 0);
  // The new object takes the place freed at index 3 instead of the end, and the count returns to
  // 21.
  list->Append(&objects[21]);
  EXPECT_EQ(list->Capacity(), 60);
  EXPECT_EQ(list->entries[3]->Data(), &objects[21]);
  EXPECT_EQ(list->Count(), 21);
}

TEST(ChildList, ShowStates)
{
  nyChildList *list = new nyChildList;
  int a;
  list->Append(&a);
  nyChildNode *node = list->NextNode(nullptr);
  EXPECT_TRUE(node->IsShown());
  list->Show(&a, 0);
  EXPECT_FALSE(node->IsShown());
  EXPECT_EQ(node->Data(), &a);
  // A hidden entry refers to its object through a cell. Asking for -1 now must leave that cell and
  // the strong hold as they are; showing the object again drops the cell.
  void **cell = node->cell;
  list->Show(&a, -1); /* hidden stays hidden: no weak cell */
  EXPECT_EQ(node->cell, cell);
  EXPECT_FALSE(node->weak);
  list->Show(&a, 1);
  EXPECT_TRUE(node->IsShown());
  EXPECT_EQ(node->cell, nullptr);
}

struct Victim : public nyObject {};

static nyChildList *child_root[1];

// The pointer to the victim stays in this frame, which is gone when the collector runs. Inlined,
// it could linger in the test's stack frame and keep the object alive. The entry is shown when -1
// is applied, and so becomes weak.
static void __attribute__((noinline)) add_weak_victim()
{
  Victim *v = new Victim;
  child_root[0]->Append(v);
  child_root[0]->Show(v, -1);
}

static void __attribute__((noinline)) add_strong_victim() { child_root[0]->Append(new Victim); }

TEST(ChildList, WeakEntriesDisappearAfterCollection)
{
  GC_add_root(child_root);
  child_root[0] = new nyChildList;
  add_strong_victim();
  add_weak_victim();
  add_weak_victim();
  EXPECT_EQ(child_root[0]->Count(), 3);
  collect_clean(3);
  int position = 0, live = 0;
  while (child_root[0]->Next(&position)) live++;
  EXPECT_EQ(live, 1);
  // The count has to drop along with the walk: collected entries are neither returned nor counted,
  // which leaves the strong one.
  EXPECT_EQ(child_root[0]->Count(), 1);
  child_root[0] = nullptr;
}

/* Containers kept only through a registered root survive collections. */
static nyHashTable *table_root[1];
static nyIntMap *map_root[1];

static void __attribute__((noinline)) fill_rooted()
{
  // Seven buckets for 201 keys make long chains, so the collector has to follow many linked nodes
  // to keep the entries.
  table_root[0] = new nyHashTable(nyKEY_STRING, 7);
  map_root[0] = new nyIntMap;
  nyList *list = new nyList(nyKEY_STRING);
  for (int i = 0; i < 200; i++) {
    char key[16];
    snprintf(key, sizeof key, "k%d", i);
    nyStringList *value = new nyStringList;
    // Each value holds its own key as text, so the later check notices a value whose memory was
    // reused, not just a missing one.
    value->Add(key);
    table_root[0]->Put(key, value);
    list->Append(key, value);
  }
  // From here on the list is reachable through the table alone, which tests that data stored in a
  // node is traced too.
  table_root[0]->Put("list", list);
  static int value;
  // 3000 keys are more than the 2003 slots of the first growth, so the map must grow more than
  // once while it is being filled.
  for (unsigned long k = 1; k <= 3000; k++) map_root[0]->Put(k * 4, &value);
}

static bool __attribute__((noinline)) rooted_intact()
{
  for (int i = 0; i < 200; i++) {
    char key[16];
    snprintf(key, sizeof key, "k%d", i);
    nyStringList *value = (nyStringList *)table_root[0]->Get(key);
    if (!value || !value->Member(key)) return false;
  }
  nyList *list = (nyList *)table_root[0]->Get("list");
  // The key added last must still be found, so a chain broken on the way shows even when the
  // stored number is right.
  if (!list || list->Number() != 200 || !list->Find("k199")) return false;
  for (unsigned long k = 1; k <= 3000; k++)
    if (!map_root[0]->Get(k * 4)) return false;
  return map_root[0]->Count() == 3000;
}

TEST(Containers, SurviveCollectionsThroughRegisteredRoots)
{
  // The roots are registered before filling, because the allocations made there may themselves
  // start a collection.
  GC_add_root(table_root);
  GC_add_root(map_root);
  fill_rooted();
  collect_clean(3);
  for (int i = 0; i < 5000; i++) GC_alloc(64); /* reuse whatever was freed */
  EXPECT_TRUE(rooted_intact());
  EXPECT_STREQ(nyGetTypeName(42), "font"); /* the type tree lives in a root too */
  table_root[0] = nullptr;
  map_root[0] = nullptr;
}
