/* The value word, the type table and the equality predicates. */
#include "tests/support.h"

using test_support::env;
using test_support::str;

// A fixnum lives in the pointer word itself: n is stored as 2n+1, so the low bit is always 1. For
// example 0 becomes 1, -1 stays -1 and 12345 becomes 24691.
TEST(ValueWord, OneWordFixnumsAreTwoNPlusOne) {
  EXPECT_EQ(sizeof(Scheme_Object *), 4u);
  // Both ends of the range are included because they use the word to its limits: 1073741823
  // becomes 2147483647 and -1073741824 becomes -2147483647, neither of which overflows 32 bits.
  const long cases[] = {0, 1, -1, 12345, -12345, SCHEME_MAX_FIXNUM, SCHEME_MIN_FIXNUM};
  for (long n : cases) {
    Scheme_Object *v = scheme_make_integer(n);
    EXPECT_EQ((intptr_t)v, (intptr_t)(2 * n + 1)) << n;
    EXPECT_TRUE(SCHEME_INTP(v));
    EXPECT_EQ(SCHEME_INT_VAL(v), n);
    // The word of a fixnum is not the address of a record, so its type has to come from the word
    // and not from a type field in memory.
    EXPECT_EQ(SCHEME_TYPE(v), scheme_integer_type);
  }
  // One bit of the 32 goes to the tag, which leaves 31 for the number: from -2^30 up to 2^30-1.
  EXPECT_EQ(SCHEME_MAX_FIXNUM, 1073741823L);
  EXPECT_EQ(SCHEME_MIN_FIXNUM, -1073741824L);
  // These three markers are even and nonzero, so they can equal neither a fixnum, whose word is
  // odd, nor a null pointer.
  EXPECT_EQ((intptr_t)scheme_eval_waiting, 2);
  EXPECT_EQ((intptr_t)scheme_tail_call_waiting, 4);
  EXPECT_EQ((intptr_t)scheme_multiple_values, 6);
}

// The type numbers are written out as literals so that renumbering the types fails here. They are
// the same numbers that index the name list in BuiltInNames: 43 is "<true>" and 36 is
// "<empty-list>".
TEST(ValueWord, ConstantRecordsCarryTheirTypes) {
  env();
  struct {
    Scheme_Object *v;
    short type;
  } cases[] = {{scheme_true, 43}, {scheme_false, 44}, {scheme_void, 45},
               {scheme_null, 36}, {scheme_eof, 42},   {scheme_undefined, 79}};
  for (auto &c : cases) EXPECT_EQ(SCHEME_TYPE(c.v), c.type);
}

/* Must run before any test that makes a type: the count is still 92. */
TEST(TypeTable, BuiltInNames) {
  env();
  // MakeTypeGrowsAtTheEleventhCall adds eleven types that are never taken out again, so after it
  // the count would be 103.
  EXPECT_EQ(scheme_num_types(), 92);
  // The index in this list is the type number, so the order matters. A name need not be unique: 22
  // and 23 are both "<procedure>". With the size fixed at 92, a list that is too short would still
  // compile and end in null entries.
  static const char *const names[92] = {"<variable-code>",
                                        "<local-code>",
                                        "<local-unbox-code>",
                                        "<syntax-code>",
                                        "<application-code>",
                                        "<sequence-code>",
                                        "<branch-code>",
                                        "<procedure-code>",
                                        "<let-value-code>",
                                        "<let-void-code>",
                                        "<letrec-code>",
                                        "<let-one-code>",
                                        "<with-continuation-mark-code>",
                                        "<resurrected>",
                                        "<procedure-semi-code>",
                                        "<let-value-semi-code>",
                                        "<let-void-semi-code>",
                                        "<syntax-semi-code>",
                                        "<quote-code>",
                                        "<internal>",
                                        "<primitive>",
                                        "<primitive-closure>",
                                        "<procedure>",
                                        "<procedure>",
                                        "<continuation>",
                                        "<escape-continuation>",
                                        "<char>",
                                        "<fixnum-integer>",
                                        "<bignum-integer>",
                                        "<fractional-number>",
                                        "<inexact-number*>",
                                        "<inexact-number>",
                                        "<inexactly-real-number>",
                                        "<complex-number>",
                                        "<string>",
                                        "<symbol>",
                                        "<empty-list>",
                                        "<pair>",
                                        "<vector>",
                                        "<closure-form>",
                                        "<input-port>",
                                        "<output-port>",
                                        "<eof>",
                                        "<true>",
                                        "<false>",
                                        "<void>",
                                        "<syntax>",
                                        "<macro>",
                                        "<promise>",
                                        "<box>",
                                        "<thread>",
                                        "<object>",
                                        "<class>",
                                        "<struct>",
                                        "<unknown-external>",
                                        "<continuation-mark-set>",
                                        "<semaphore>",
                                        "<hash-table>",
                                        "<generic-data>",
                                        "<weak-box>",
                                        "<struct-type>",
                                        "<id-macro>",
                                        "<unit>",
                                        "<expansion-time-value>",
                                        "<tcp-listener>",
                                        "<namespace>",
                                        "<parameterization>",
                                        "<reserved1>",
                                        "<will-executor>",
                                        "<interface>",
                                        "<custodian>",
                                        "<pseudo-random-generator>",
                                        "<regexp>",
                                        nullptr,
                                        "<compiled-code>",
                                        "<env-auto-unbox>",
                                        "<eval-waiting>",
                                        "<tail-call-waiting>",
                                        "<class-code>",
                                        "<undefined>",
                                        "<struct-info>",
                                        "<multiple-values>",
                                        "<placeholder>",
                                        "<case-lambda-code>",
                                        "<begin0-code>",
                                        "<unit-code>",
                                        "<unit-body-code>",
                                        "<reserved5>",
                                        "<compound-unit-code>",
                                        "<invoke-unit-code>",
                                        "<interface-code>",
                                        "<short-vector>"};
  for (short t = 0; t < 92; t++) {
    // Type 73 is a number in range that has no name. Its lookup gives null, which differs from the
    // "<bad-value>" given for numbers out of range.
    if (!names[t]) {
      EXPECT_EQ(scheme_get_type_name(t), nullptr) << t;
      continue;
    }
    ASSERT_NE(scheme_get_type_name(t), nullptr) << t;
    EXPECT_STREQ(scheme_get_type_name(t), names[t]) << t;
  }
  // The bad numbers lie on both sides of the table: -1 below it, 92 just past the last type, and
  // 1000 far beyond.
  EXPECT_STREQ(scheme_get_type_name(-1), "<bad-value>");
  EXPECT_STREQ(scheme_get_type_name(92), "<bad-value>");
  EXPECT_STREQ(scheme_get_type_name(1000), "<bad-value>");
}

// The tests compare only the addresses of these two functions, to see which entry a table slot
// holds.
static Scheme_Object *read_marker(Scheme_Object *) { return scheme_true; }
static Scheme_Object *write_marker(Scheme_Object *) { return scheme_false; }

// The table starts with room for ten more types. Calls one to ten hand out 92 to 101 within the
// same arrays; the eleventh hands out 102 and has to move them to larger ones.
TEST(TypeTable, MakeTypeGrowsAtTheEleventhCall) {
  env();
  // Every number below counts from 92, so the test stops here if types were already made, as on a
  // second run in the same process.
  ASSERT_EQ(scheme_num_types(), 92);
  // The reader and writer go in before the growth, so that the checks after the loop can tell
  // whether the old entries were carried over.
  scheme_install_type_reader(scheme_pair_type, read_marker);
  scheme_install_type_writer(scheme_box_type, write_marker);
  // Growth shows as a change of this address, so it is noted before the first new type is made.
  Scheme_Type_Reader *before = scheme_type_readers;
  // One buffer serves all eleven names. If the table kept the pointer instead of the text, all the
  // new types would share whatever was written here last.
  char name[32];
  for (int i = 0; i < 11; i++) {
    snprintf(name, sizeof(name), "<made-%d>", i);
    short t = scheme_make_type(name);
    EXPECT_EQ(t, 92 + i);
    if (i < 10)
      EXPECT_EQ(scheme_type_readers, before) << "grew early, at call " << i + 1;
    else
      EXPECT_NE(scheme_type_readers, before) << "did not grow at the eleventh call";
  }
  // 92 + 11 = 103, so 102 is now the last valid number and 103 the first bad one.
  EXPECT_EQ(scheme_num_types(), 103);
  name[0] = 0; /* the table keeps its own copy of each name */
  EXPECT_STREQ(scheme_get_type_name(92), "<made-0>");
  EXPECT_STREQ(scheme_get_type_name(102), "<made-10>");
  EXPECT_STREQ(scheme_get_type_name(37), "<pair>");
  EXPECT_STREQ(scheme_get_type_name(103), "<bad-value>");
  /* entries survive the growth; new types start without reader and writer */
  EXPECT_EQ(scheme_type_readers[scheme_pair_type], read_marker);
  EXPECT_EQ(scheme_type_writers[scheme_box_type], write_marker);
  // Type 102 is the one that forced the growth, so its slot lies in the newly added part and must
  // have been set to null.
  EXPECT_EQ(scheme_type_readers[102], nullptr);
  scheme_install_type_reader(102, read_marker);
  EXPECT_EQ(scheme_type_readers[102], read_marker);
  /* out of range: ignored */
  scheme_install_type_reader(-1, read_marker);
  // 103 equals the count, which makes it the nearest number that must be refused.
  scheme_install_type_reader(103, read_marker);
  scheme_install_type_writer(500, write_marker);
  // The type table is shared by the whole process, so the markers are taken out again before later
  // tests read or write pairs and boxes.
  scheme_install_type_reader(scheme_pair_type, nullptr);
  scheme_install_type_writer(scheme_box_type, nullptr);
}

TEST(Equality, EqvOnNumbersAndValues) {
  env();
  // 2^20 times 2^20 is 2^40, beyond the largest fixnum of 2^30-1, so each product is a bignum in a
  // record of its own.
  Scheme_Object *big = scheme_bin_mult(scheme_make_integer(1 << 20), scheme_make_integer(1 << 20));
  Scheme_Object *big2 = scheme_bin_mult(scheme_make_integer(1 << 20), scheme_make_integer(1 << 20));
  // Negating a NaN flips its sign bit, so the two may differ in their bits. C's == is false for
  // any NaN, yet eqv has to answer 1.
  Scheme_Object *nan1 = scheme_make_double(0.0 / 0.0), *nan2 = scheme_make_double(-(0.0 / 0.0));
  // The rows mark where eqv parts from other comparisons: 0.0 and -0.0 are equal to C's == but not
  // eqv, 2 and 2.0 differ in exactness, and separately made strings or pairs are not eqv even with
  // the same contents.
  struct {
    Scheme_Object *a, *b;
    int eqv;
  } cases[] = {
      {scheme_make_double(0.0), scheme_make_double(-0.0), 0},
      {scheme_make_double(1.5), scheme_make_double(1.5), 1},
      {nan1, nan2, 1},
      {scheme_make_integer(2), scheme_make_double(2.0), 0},
      {big, big2, 1},
      {big, scheme_bin_plus(big2, scheme_make_integer(1)), 0},
      {scheme_make_char('a'), scheme_make_char('a'), 1},
      {str("a"), str("a"), 0},
      {scheme_make_pair(scheme_null, scheme_null), scheme_make_pair(scheme_null, scheme_null), 0},
  };
  for (auto &c : cases) {
    EXPECT_EQ(scheme_eqv(c.a, c.b), c.eqv) << test_support::written(c.a) << " " << test_support::written(c.b);
    EXPECT_EQ(scheme_eqv(c.b, c.a), c.eqv);
    // This holds in one direction only: eqv values must be equal, but where eqv is 0 equal may
    // still be 1, as for the two strings "a".
    EXPECT_GE(scheme_equal(c.a, c.b), c.eqv);
  }
  // Had both products been one record, the eqv row for them would have shown nothing beyond
  // pointer identity.
  EXPECT_NE(big, big2);
  EXPECT_FALSE(scheme_eq(big, big2));
}

TEST(Equality, EqualWalksStructure) {
  env();
  // Builds a list from back to front: for {x, y} it first makes (y), then puts x before it. An
  // empty set of elements gives scheme_null.
  auto l = [](std::initializer_list<Scheme_Object *> xs) {
    Scheme_Object *r = scheme_null;
    for (auto it = xs.end(); it != xs.begin();) r = scheme_make_pair(*--it, r);
    return r;
  };
  Scheme_Object *one = scheme_make_integer(1);
  // The sides of a row come from separate calls, so the answer has to come from contents. The last
  // row holds the same element in a list and in a vector, where the type alone decides.
  struct {
    Scheme_Object *a, *b;
    int equal;
  } cases[] = {
      {str(""), str(""), 1},
      {str("ab"), str("abc"), 0},
      {str("abc"), str("abd"), 0},
      {scheme_make_vector(0, one), scheme_make_vector(0, one), 1},
      {scheme_make_vector(2, one), scheme_make_vector(3, one), 0},
      {scheme_make_vector(2, str("x")), scheme_make_vector(2, str("x")), 1},
      {l({one, l({str("x"), one})}), l({one, l({str("x"), one})}), 1},
      {l({one, l({str("x"), one})}), l({one, l({str("y"), one})}), 0},
      {scheme_make_box(l({one})), scheme_make_box(l({one})), 1},
      {scheme_make_box(one), scheme_make_box(str("1")), 0},
      {l({one}), scheme_make_vector(1, one), 0},
  };
  for (auto &c : cases)
    EXPECT_EQ(scheme_equal(c.a, c.b), c.equal) << test_support::written(c.a) << " " << test_support::written(c.b);
}

// t and t2 agree in name and field count but are two types, so the last check fails unless
// equality compares the type itself and not its name.
TEST(Equality, StructuresCompareSlotBySlot) {
  env();
  Scheme_Object *t = scheme_make_struct_type_from_string("pt", NULL, 2);
  Scheme_Object *t2 = scheme_make_struct_type_from_string("pt", NULL, 2);
  Scheme_Object *a[2] = {scheme_make_integer(1), str("x")};
  Scheme_Object *b[2] = {scheme_make_integer(1), str("y")};
  EXPECT_TRUE(scheme_equal(scheme_make_struct_instance(t, 2, a), scheme_make_struct_instance(t, 2, a)));
  // Slot 0 matches and slot 1 does not, so the comparison has to go past the first slot.
  EXPECT_FALSE(scheme_equal(scheme_make_struct_instance(t, 2, a), scheme_make_struct_instance(t, 2, b)));
  EXPECT_FALSE(scheme_equal(scheme_make_struct_instance(t, 2, a), scheme_make_struct_instance(t2, 2, a)));
}

// Each step puts the previous result in the car of a new pair, so depth 2 gives ((leaf)) and depth
// 0 the leaf itself. Looping along cdrs does not help with this shape; the comparison has to
// descend once per pair.
static Scheme_Object *nest_cars(long depth, Scheme_Object *leaf) {
  Scheme_Object *r = leaf;
  for (long i = 0; i < depth; i++) r = scheme_make_pair(r, scheme_null);
  return r;
}

/* Run under the evaluator's top-level runner, which continues deep native
   recursion on fresh stacks. */
TEST(Equality, DeepCarsContinueOnFreshStacks) {
  Scheme_Object *equal = test_support::global("equal?");
  Scheme_Object *ab[2] = {nest_cars(1000000, scheme_null), nest_cars(1000000, scheme_null)};
  EXPECT_EQ(scheme_apply(equal, 2, ab), scheme_true);
  // The two structures now differ only in the innermost leaf, null against 1, so a false answer
  // requires reaching the bottom a million levels down.
  ab[1] = nest_cars(1000000, scheme_make_integer(1));
  EXPECT_EQ(scheme_apply(equal, 2, ab), scheme_false);
  // Vectors take their own path through the comparison. The loop wraps both sides in step and ends
  // with 300001 nested vectors on each.
  Scheme_Object *v[2] = {scheme_make_vector(1, scheme_null), scheme_make_vector(1, scheme_null)};
  for (int i = 0; i < 300000; i++) {
    v[0] = scheme_make_vector(1, v[0]);
    v[1] = scheme_make_vector(1, v[1]);
  }
  EXPECT_EQ(scheme_apply(equal, 2, v), scheme_true);
}

// Here scheme_equal is called directly and not through scheme_apply, so the walk along the cdrs
// must not use a native frame for each of the two million pairs.
TEST(Equality, LongListsRunInALoop) {
  env();
  Scheme_Object *a = scheme_null, *b = scheme_null;
  for (long i = 0; i < 2000000; i++) {
    a = scheme_make_pair(scheme_make_integer(i), a);
    b = scheme_make_pair(scheme_make_integer(i), b);
  }
  EXPECT_TRUE(scheme_equal(a, b));
  // The new element sits at the head of b, where 1999999 stood, so the difference shows at the
  // first pair.
  SCHEME_CAR(b) = scheme_make_integer(-1);
  EXPECT_FALSE(scheme_equal(a, b));
}

TEST(Equality, Primitives) {
  // args passes #f as the single argument and args + 1 passes 0. The number 0 counts as true, so
  // not gives #f for it.
  Scheme_Object *args[2] = {scheme_false, scheme_make_integer(0)};
  EXPECT_EQ(scheme_apply(test_support::global("not"), 1, args), scheme_true);
  EXPECT_EQ(scheme_apply(test_support::global("not"), 1, args + 1), scheme_false);
  EXPECT_EQ(scheme_apply(test_support::global("boolean?"), 1, args), scheme_true);
  EXPECT_EQ(scheme_apply(test_support::global("boolean?"), 1, args + 1), scheme_false);
  // The global and the C variable must be the same object, so that native code can recognize the
  // primitive by comparing pointers.
  EXPECT_EQ(test_support::global("not"), scheme_not_prim);
  Scheme_Object *folding[] = {test_support::global("not"), test_support::global("boolean?"),
                              test_support::global("eq?"), test_support::global("eqv?")};
  for (auto p : folding) EXPECT_TRUE(p->keyex & SCHEME_PRIM_IS_FOLDING);
  // The flag is one bit of keyex, tested by itself because the field may hold others. Unlike the
  // four above, equal? must not carry it.
  EXPECT_FALSE(test_support::global("equal?")->keyex & SCHEME_PRIM_IS_FOLDING);
}
