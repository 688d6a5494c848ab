/* Native list, box and vector operations. */
#include "tests/support.h"

using test_support::catch_error;
using test_support::env;
using test_support::Raised;
using test_support::written;

// Checks the native operations on pairs, lists, boxes and vectors, both by their results and by
// the errors they raise for wrong arguments. Most inputs are short lists 1..n from the helper
// here, and results are compared either as written text or by pointer where sharing matters.
// Errors are caught as records whose message or exception number is then checked. Some cases force
// a collection or ask for huge vectors, to see that weak boxes and the heap come through.
static Scheme_Object *ints(int n) {
  // Room for 16 elements, so n must not be larger; the longest list asked for in these tests has
  // 5.
  Scheme_Object *a[16];
  for (int i = 0; i < n; i++) a[i] = scheme_make_integer(i + 1);
  return scheme_list_from_array(n, a);
}

TEST(Lists, Records) {
  env();
  Scheme_Object *p = scheme_make_pair(scheme_make_integer(1), scheme_null);
  EXPECT_EQ(SCHEME_TYPE(p), scheme_pair_type);
  EXPECT_FALSE(SCHEME_IMMUTABLEP(p));
  EXPECT_TRUE(SCHEME_IMMUTABLEP(scheme_make_immutable_pair(scheme_null, scheme_null)));
  EXPECT_EQ(written(ints(3)), "(1 2 3)");
  EXPECT_EQ(written(scheme_make_list_n(3)), "(#f #f #f)");
  EXPECT_EQ(scheme_make_list_n(0), scheme_null);
  EXPECT_EQ(scheme_pair_cadr(ints(3)), scheme_make_integer(2));
  EXPECT_EQ(scheme_pair_caddr(ints(3)), scheme_make_integer(3));
  // The parentheses keep a function-like macro of this name from expanding, so the real function
  // is called.
  EXPECT_EQ((scheme_pair_car)(ints(3)), scheme_make_integer(1));
}

TEST(Lists, Lengths) {
  env();
  Scheme_Object *improper =
      scheme_make_pair(scheme_make_integer(1), scheme_make_pair(scheme_make_integer(2), scheme_make_integer(3)));
  Scheme_Object *odd_cycle = ints(3), *even_cycle = ints(4);
  // The accessors can be assigned to. Here the third pair is linked back to the first, so the
  // whole list is a loop of three.
  SCHEME_CDR(SCHEME_CDDR(odd_cycle)) = odd_cycle;
  // The fourth pair is linked back to the second, giving a loop of pairs 2, 3 and 4 with pair 1
  // leading into it. The length check must also notice a loop that does not include the start.
  SCHEME_CDR(SCHEME_CDR(SCHEME_CDDR(even_cycle))) = SCHEME_CDR(even_cycle);
  EXPECT_EQ(scheme_proper_list_length(scheme_null), 0);
  EXPECT_EQ(scheme_proper_list_length(ints(5)), 5);
  EXPECT_EQ(scheme_proper_list_length(improper), -1);
  EXPECT_EQ(scheme_proper_list_length(odd_cycle), -1);
  EXPECT_EQ(scheme_proper_list_length(even_cycle), -1);
  EXPECT_EQ(scheme_proper_list_length(scheme_make_integer(1)), -1);
  EXPECT_EQ(scheme_list_length(ints(4)), 4);
  // Unlike the proper length, this count never answers -1 here: a tail other than the empty list
  // counts as one more element. (1 2 . 3) has two pairs and the tail 3, which makes 3, and a bare
  // 1 counts as 1.
  EXPECT_EQ(scheme_list_length(improper), 3);
  EXPECT_EQ(scheme_list_length(scheme_make_integer(1)), 1);
  EXPECT_EQ(scheme_list_length(scheme_null), 0);
}

// The mapper hands its last argument through as data, so with the symbol t the element 1 becomes
// (t . 1).
static Scheme_Object *tag(Scheme_Object *v, void *data) { return scheme_make_pair((Scheme_Object *)data, v); }
static Scheme_Object *twice(Scheme_Object *v) { return scheme_make_integer(2 * SCHEME_INT_VAL(v)); }

TEST(Lists, AppendAndMap) {
  env();
  Scheme_Object *tail = ints(1);
  Scheme_Object *r = scheme_append_lists(ints(2), tail);
  EXPECT_EQ(written(r), "(1 2 1)");
  // Only the first list is copied; the second is shared as the tail. After the two copied pairs
  // the result must be the very same object, so a later change to the tail shows in both lists.
  EXPECT_EQ(SCHEME_CDDR(r), tail);
  EXPECT_EQ(scheme_append_lists(scheme_null, tail), tail);
  Raised e = catch_error([] { scheme_append_lists(scheme_make_integer(5), scheme_null); });
  EXPECT_EQ(e.message, "append: expects argument of type <proper list>; given 5");

  EXPECT_EQ(written(scheme_map_syntax_list("let", tag, ints(2), (void *)test_support::sym("t"))), "((t . 1) (t . 2))");
  EXPECT_EQ(written(scheme_map_list(twice, ints(3))), "(2 4 6)");
  Scheme_Object *bad = scheme_make_pair(scheme_make_integer(1), scheme_make_integer(2));
  e = catch_error([&] { scheme_map_syntax_list("let", tag, bad, NULL); });
  EXPECT_EQ(e.message, "let: bad syntax (illegal use of `.') in: (1 . 2)");
  EXPECT_EQ(e.exnid, MZEXN_SYNTAX);
}

TEST(Boxes, BoxesAndWeakBoxes) {
  env();
  Scheme_Object *b = scheme_make_box(scheme_make_integer(1));
  EXPECT_EQ(scheme_unbox(b), scheme_make_integer(1));
  scheme_set_box(b, scheme_true);
  EXPECT_EQ(scheme_unbox(b), scheme_true);
  Raised e = catch_error([] { scheme_unbox(scheme_make_integer(5)); });
  EXPECT_EQ(e.message, "unbox: expects argument of type <box>; given 5");
  // With two arguments the message also names the position of the bad one and lists the others,
  // here the empty list.
  e = catch_error([] { scheme_set_box(scheme_make_integer(5), scheme_null); });
  EXPECT_EQ(e.message, "set-box!: expects type <box> as 1st argument, given: 5; other arguments were: ()");

  Scheme_Object *wb = scheme_make_weak_box(scheme_make_integer(9));
  EXPECT_EQ(SCHEME_TYPE(wb), scheme_weak_box_type);
  test_support::collect();
  EXPECT_EQ(((Scheme_Weak_Box *)wb)->val, scheme_make_integer(9)) << "a fixnum is never collected";
  Scheme_Object *kept = ints(2);
  Scheme_Object *wk = scheme_make_weak_box(kept);
  test_support::collect();
  // Reading the local after the collection keeps the list reachable while the collector runs;
  // without a strong reference the weak box would be free to lose it.
  EXPECT_EQ(((Scheme_Weak_Box *)wk)->val, kept);
}

TEST(Vectors, NativeOperations) {
  env();
  // All empty vectors are one shared object, whatever the fill value, so comparing pointers is
  // enough; converting the empty list gives the same object.
  EXPECT_EQ(scheme_make_vector(0, NULL), scheme_make_vector(0, scheme_true));
  Scheme_Object *v = scheme_make_vector(3, scheme_true);
  EXPECT_EQ(SCHEME_VEC_SIZE(v), 3);
  EXPECT_EQ(SCHEME_VEC_ELS(v)[2], scheme_true);
  EXPECT_EQ(written(scheme_vector_to_list(scheme_list_to_vector(ints(4)))), "(1 2 3 4)");
  EXPECT_EQ(scheme_list_to_vector(scheme_null), scheme_make_vector(0, NULL));
  Raised e = catch_error([] { scheme_make_vector(-1, NULL); });
  EXPECT_EQ(e.message, "make-vector: expects argument of type <non-negative exact integer>; given -1");
  e = catch_error([] { scheme_list_to_vector(scheme_make_integer(1)); });
  EXPECT_EQ(e.message, "list->vector: expects argument of type <proper list>; given 1");
  e = catch_error([] { scheme_make_vector(0x3fffffff, NULL); });
  EXPECT_EQ(e.exnid, MZEXN_MISC_OUT_OF_MEMORY);
  e = catch_error([] { scheme_make_vector(450000000, NULL); });
  EXPECT_EQ(e.exnid, MZEXN_MISC_OUT_OF_MEMORY) << "a request the heap cannot satisfy raises";
  // An ordinary request must still work after the two refused ones. Element 999 is the last of
  // 1000, so the fill has to reach the end.
  Scheme_Object *after = scheme_make_vector(1000, scheme_false);
  EXPECT_EQ(SCHEME_VEC_ELS(after)[999], scheme_false);
}
