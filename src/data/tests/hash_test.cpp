/* Hash tables (text, pointer and weak keys; growth over the prime sizes;
   constants) and the duplicate-name checker. */
#include <string>
#include <vector>
#include "tests/support.h"

using test_support::catch_error;
using test_support::env;
using test_support::Raised;
using test_support::sym;

// Checks the native hash tables and the duplicate-name checker from C++, looking at sizes, counts
// and buckets as well as looked-up values. A table is made with a size hint, a key kind and a
// switch for constant tracking; the tests then follow how it grows, compares keys, guards
// constants, loses dead weak keys and keeps emptied buckets. The checker is begun, fed one name at
// a time and begun again, because what a restart does depends on the size reached before. The
// primes here are the steps a table takes when it starts at 7.
static const long primes[] = {7, 31, 127, 257, 521, 1031, 2053, 4099, 8209};

TEST(HashTables, SizeIsTheFirstPrimeNotBelowTheHint) {
  env();
  // The hints sit on both sides of the borders: 7 stays at 7 but 8 goes to 31, and 425330, one
  // above a prime, goes on to 1048583.
  struct {
    int hint;
    int size;
  } cases[] = {{0, 7}, {7, 7}, {8, 31}, {20, 31}, {31, 31}, {1500, 2053}, {300000, 425329}, {425330, 1048583}};
  for (auto &c : cases) EXPECT_EQ(scheme_make_hash_table(c.hint, SCHEME_hash_ptr, 0, 0)->size, c.size) << c.hint;
  EXPECT_EQ(scheme_hash_primes[14], 425329);
  EXPECT_EQ(scheme_hash_primes[25], 1073741827);
}

TEST(HashTables, GrowsOverThePrimesAtHalfFull) {
  env();
  Scheme_Hash_Table *t = scheme_make_hash_table(0, SCHEME_hash_ptr, 0, 0);
  std::vector<Scheme_Object *> keys;
  // The list built here holds each key from a local on the scanned stack. The vector only gives
  // access by index and is not relied on to keep the keys alive.
  Scheme_Object *keep = scheme_null;
  size_t next = 0;
  // The last step, from 4099 to 8209, comes with entry 2050 (2 * 2050 = 4100), so 2100 entries are
  // enough to see all eight steps.
  for (int i = 0; i < 2100; i++) {
    Scheme_Object *k = scheme_make_pair(scheme_make_integer(i), scheme_null);
    keep = scheme_make_pair(k, keep);
    long before = t->size;
    scheme_add_to_table(t, (const char *)k, scheme_make_integer(i), 0);
    if (t->size != before) {
      // Growth must come with the very entry that makes twice the count reach the old size. For 31
      // that is entry 16, where i is 15: 2 * 16 = 32 is not below 31, while 2 * 15 = 30 still was.
      EXPECT_EQ(before, primes[next]);
      EXPECT_EQ(t->size, primes[next + 1]) << "after " << i + 1 << " entries";
      EXPECT_GE(2 * (i + 1), before) << "grew before it was half full";
      EXPECT_LT(2 * i, before) << "grew late";
      next++;
    }
    EXPECT_LT(2 * t->count, t->size);
    keys.push_back(k);
  }
  EXPECT_EQ(next, 8u) << "7 -> 31 -> 127 -> 257 -> 521 -> 1031 -> 2053 -> 4099 -> 8209";
  EXPECT_EQ(t->size, 8209);
  for (int i = 0; i < 2100; i++)
    ASSERT_EQ(scheme_lookup_in_table(t, (const char *)keys[i]), scheme_make_integer(i)) << i;
  (void)keep;
}

// Three entries still fit in 7 slots because 2 * 3 = 6 is below 7; the fourth makes 8 and forces
// the move. The count must stay 4, so moving the old entries may not count them again.
TEST(HashTables, FourthEntryMovesSevenToThirtyOne) {
  env();
  Scheme_Hash_Table *t = scheme_make_hash_table(0, SCHEME_hash_string, 0, 0);
  const char *names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 3; i++) scheme_add_to_table(t, names[i], scheme_true, 0);
  EXPECT_EQ(t->size, 7);
  scheme_add_to_table(t, names[3], scheme_true, 0);
  EXPECT_EQ(t->size, 31);
  EXPECT_EQ(t->count, 4);
}

TEST(HashTables, TextKeysCompareByContent) {
  env();
  Scheme_Hash_Table *t = scheme_make_hash_table(10, SCHEME_hash_string, 0, 0);
  // Two arrays with equal text at different addresses, so finding the entry through k2 proves that
  // the characters are compared and not the pointers.
  char k1[] = "alpha", k2[] = "alpha";
  scheme_add_to_table(t, k1, scheme_make_integer(1), 0);
  EXPECT_EQ(scheme_lookup_in_table(t, k2), scheme_make_integer(1));
  scheme_add_to_table(t, "Alpha", scheme_make_integer(2), 0);
  EXPECT_EQ(scheme_lookup_in_table(t, "alpha"), scheme_make_integer(1)) << "compare is exact";
  EXPECT_EQ(scheme_lookup_in_table(t, "Alpha"), scheme_make_integer(2));
  EXPECT_EQ(scheme_lookup_in_table(t, "beta"), nullptr);
  scheme_change_in_table(t, "alpha", scheme_make_integer(3));
  EXPECT_EQ(scheme_lookup_in_table(t, "alpha"), scheme_make_integer(3));
  scheme_change_in_table(t, "gamma", scheme_make_integer(4));
  EXPECT_EQ(scheme_hash_find_bucket(t, "gamma", 0), nullptr) << "change does not add";
  // Asking for the bucket of an absent key creates it with a null value and type 0, and asking
  // again gives the same bucket. A bucket's presence therefore does not mean that the key has a
  // value.
  Scheme_Bucket *b = scheme_bucket_from_table(t, "delta");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->val, nullptr);
  EXPECT_EQ(b->type, 0);
  EXPECT_EQ(scheme_bucket_from_table(t, "delta"), b);
  scheme_add_to_table(t, "delta", NULL, 0);
  EXPECT_EQ(b->val, nullptr);
}

TEST(HashTables, PointerKeysCompareByIdentity) {
  env();
  Scheme_Hash_Table *t = scheme_make_hash_table(0, SCHEME_hash_ptr, 0, 0);
  // Equal text in two separate objects: only the object used as the key may find the entry.
  Scheme_Object *a = test_support::str("k"), *b = test_support::str("k");
  scheme_add_to_table(t, (const char *)a, scheme_make_integer(1), 0);
  EXPECT_EQ(scheme_lookup_in_table(t, (const char *)a), scheme_make_integer(1));
  EXPECT_EQ(scheme_lookup_in_table(t, (const char *)b), nullptr);
  // A fixnum can serve as a pointer key because the same number gives the same pointer value each
  // time it is made.
  scheme_add_to_table(t, (const char *)scheme_make_integer(7), scheme_true, 0);
  EXPECT_EQ(scheme_lookup_in_table(t, (const char *)scheme_make_integer(7)), scheme_true);
}

TEST(HashTables, ConstantsCannotBeRedefined) {
  env();
  Scheme_Hash_Table *t = scheme_make_hash_table(10, SCHEME_hash_ptr, 1, 0);
  Scheme_Object *k = sym("konst");
  scheme_add_to_table(t, (const char *)k, scheme_make_integer(1), 1);
  // The cast to the larger bucket type relies on the table having been made with 1 as its third
  // argument.
  Scheme_Bucket_With_Flags *b = (Scheme_Bucket_With_Flags *)scheme_hash_find_bucket(t, (const char *)k, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->flags & GLOB_IS_CONST);
  // The attempt passes 0 as its own constant flag, so the refusal comes from the flag already
  // stored in the bucket. The error carries the key in field 2, and the old value 1 must survive.
  Raised r = catch_error([&] { scheme_add_to_table(t, (const char *)k, scheme_make_integer(2), 0); });
  EXPECT_EQ(r.message, "define: cannot redefine constant konst");
  EXPECT_EQ(r.exnid, MZEXN_VARIABLE_KEYWORD);
  EXPECT_EQ(r.field(2), k);
  EXPECT_EQ(b->bucket.val, scheme_make_integer(1));
  /* a constant without a value yet may get one */
  Scheme_Object *k2 = sym("later");
  scheme_add_to_table(t, (const char *)k2, NULL, 1);
  scheme_add_to_table(t, (const char *)k2, scheme_true, 0);
  EXPECT_EQ(scheme_lookup_in_table(t, (const char *)k2), scheme_true);
  /* tables without constant tracking ignore the flag */
  Scheme_Hash_Table *plain = scheme_make_hash_table(10, SCHEME_hash_ptr, 0, 0);
  scheme_add_to_table(plain, (const char *)k, scheme_make_integer(1), 1);
  scheme_add_to_table(plain, (const char *)k, scheme_make_integer(2), 1);
  EXPECT_EQ(scheme_lookup_in_table(plain, (const char *)k), scheme_make_integer(2));
}

// Kept out of line so that the temporary pointers to the new pairs live in a frame that is gone
// before the collection. Inlined, they could linger in the test's own frame, where the stack scan
// would keep the keys alive.
__attribute__((noinline)) static void add_dying_keys(Scheme_Hash_Table *t, int n) {
  for (int i = 0; i < n; i++)
    scheme_add_to_table(t, (const char *)scheme_make_pair(scheme_make_integer(i), scheme_null),
                        scheme_make_pair(scheme_null, scheme_null), 0);
}

TEST(HashTables, WeakKeysDisappear) {
  env();
  Scheme_Hash_Table *t = scheme_make_hash_table(0, SCHEME_hash_weak_ptr, 0, 0);
  Scheme_Object *live = scheme_make_pair(scheme_true, scheme_null);
  scheme_add_to_table(t, (const char *)live, scheme_make_integer(1), 0);
  add_dying_keys(t, 40);
  EXPECT_EQ(t->count, 41);
  test_support::collect();
  EXPECT_EQ(scheme_lookup_in_table(t, (const char *)live), scheme_make_integer(1));
  int cleared = 0;
  for (long i = 0; i < t->size; i++) {
    Scheme_Bucket *b = t->buckets[i];
    if (!b) continue;
    // In a weak table the bucket's key points to a cell that holds the object's address, so it is
    // read through once more; the cell is null once the object has been collected.
    if (!*(void **)b->key) {
      EXPECT_EQ(b->val, nullptr) << "a dead key takes its value with it";
      cleared++;
    }
  }
  // Two of the 40 dead keys may survive, since a stale word left on the scanned stack can still
  // look like a pointer to one.
  EXPECT_GE(cleared, 38);
  /* cleared buckets count as free: new keys go in, old ones stay found */
  Scheme_Object *fresh = scheme_null;
  for (int i = 0; i < 30; i++) {
    Scheme_Object *k = scheme_make_pair(scheme_make_integer(i), scheme_null);
    fresh = scheme_make_pair(k, fresh);
    scheme_add_to_table(t, (const char *)k, scheme_make_integer(i), 0);
  }
  // 41 old entries and 30 new ones make 71 at most; a new key that takes over a cleared bucket
  // need not raise the count.
  EXPECT_LE(t->count, 71);
  // Each new key was put at the front of the list, so the walk meets the last one first and the
  // expected value runs down from 29.
  int i = 29;
  for (Scheme_Object *l = fresh; SCHEME_PAIRP(l); l = SCHEME_CDR(l), i--)
    EXPECT_EQ(scheme_lookup_in_table(t, (const char *)SCHEME_CAR(l)), scheme_make_integer(i));
  EXPECT_EQ(scheme_lookup_in_table(t, (const char *)live), scheme_make_integer(1));
}

TEST(HashTables, RemovedValuesLeaveTheBucket) {
  Scheme_Object *t = scheme_apply(test_support::global("make-hash-table"), 0, NULL);
  Scheme_Object *args[3] = {t, sym("k"), scheme_make_integer(1)};
  scheme_apply(test_support::global("hash-table-put!"), 3, args);
  scheme_apply(test_support::global("hash-table-remove!"), 2, args);
  // The Scheme-level table is the native table itself, so the cast reaches the bucket directly.
  // Removal only nulls the value: the bucket is still found, and code that walks buckets must
  // expect null values.
  Scheme_Bucket *b = scheme_hash_find_bucket((Scheme_Hash_Table *)t, (const char *)sym("k"), 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->val, nullptr);
  EXPECT_EQ(((Scheme_Hash_Table *)t)->size, 31) << "hint 20";
}

TEST(DupCheck, FindsDuplicatesAndUndeclaredNames) {
  env();
  Scheme_Object *form = scheme_make_pair(sym("lambda"), scheme_null);
  // Zeroed before the first start, because a start takes account of the slots and size left from
  // earlier use.
  Scheme_Dup_Check c = {};
  scheme_begin_dup_symbol_check(&c);
  EXPECT_EQ(c.size, 0);
  EXPECT_EQ(c.step, 17);
  char buf[32];
  for (int i = 0; i < 120; i++) {
    snprintf(buf, sizeof(buf), "v%d", i);
    scheme_dup_symbol_check(&c, "lambda", sym(buf), "argument", form, 0);
  }
  EXPECT_EQ(c.count, 120);
  // Slots are made only when the first name arrives, 50 at first. By 120 names there are 400, so
  // fewer than a third are in use.
  EXPECT_EQ(c.size, 400);
  Raised r = catch_error([&] { scheme_dup_symbol_check(&c, "lambda", sym("v77"), "argument", form, 0); });
  EXPECT_EQ(r.message, "lambda: duplicate argument name at: v77 in: (lambda)");
  EXPECT_EQ(r.exnid, MZEXN_SYNTAX);
  // The last argument picks the rule: 0 raises if the name is already there, 1 raises if it is
  // missing, and -1 accepts a name already present. v77 is present, so neither of these two calls
  // raises.
  scheme_dup_symbol_check(&c, "lambda", sym("v77"), "argument", form, -1);
  scheme_dup_symbol_check(&c, "lambda", sym("v77"), "argument", form, 1);
  r = catch_error([&] { scheme_dup_symbol_check(&c, "unit", sym("w"), "variable", form, 1); });
  EXPECT_EQ(r.message, "unit: undeclared variable name at: w in: (lambda)");

  scheme_begin_dup_symbol_check(&c);
  EXPECT_EQ(c.size, 0) << "a large checker starts afresh";
  scheme_dup_symbol_check(&c, "lambda", sym("x"), "argument", form, 0);
  EXPECT_EQ(c.size, 50);
  Scheme_Object **slots = c.syms;
  scheme_begin_dup_symbol_check(&c);
  EXPECT_EQ(c.syms, slots) << "a small checker keeps its slots";
  EXPECT_EQ(c.count, 0);
  // The slots are reused but must have been emptied: x from the round before may not be reported
  // as a duplicate.
  scheme_dup_symbol_check(&c, "lambda", sym("x"), "argument", form, 0);
  EXPECT_EQ(c.count, 1);
}
