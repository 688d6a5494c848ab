// The compiled-code format: byte layouts that existing readers depend on,
// round trips of every kind of compiled node, and the read errors of bad
// bodies.
#include <set>
#include "tests/support.h"

using namespace test_support;

namespace {

// A record is these two characters, then a count, then a body of that many bytes. With a one-byte
// count the body starts at offset 3, which is the base for the positions in the error messages
// below.
const std::string header = "#`";

/* The body bytes of a written record (after "#`" and the count). */
std::string body_of(const std::string &record) {
  // Skips the two header characters and lets the library decode the count. The body is then taken
  // from the end of the record, so the width of the count (one, two or five bytes) does not
  // matter, but the record must have nothing after its body.
  Scheme_Object *port = scheme_make_sized_string_input_port(record.data() + 2, (long)record.size() - 2);
  long n = scheme_read_compiled_count(port);
  return record.substr(record.size() - n);
}

// Puts a valid header and count in front of a body, so that a test states only the bytes it is
// about and any read error comes from the body, not from the count.
std::string record_of(const std::string &body) {
  std::string r = header;
  long n = (long)body.size();
  // Lengths up to 252 fit in the count byte itself. From 253 on the byte 253 announces four bytes,
  // lowest first: a body of 300 bytes gets 253 44 1 0 0.
  if (n < 253)
    r += (char)n;
  else
    r += bytes({253, (int)(n & 255), (int)((n >> 8) & 255), (int)((n >> 16) & 255), (int)((n >> 24) & 255)});
  return r + body;
}

// Reads a record that must fail and returns the message for an exact comparison. The checks here
// are non-fatal, so a record that reads without an error also shows up as a mismatch in the
// caller.
std::string read_error(const std::string &record) {
  Raised o = catch_error([&] { read_compiled_text(record); });
  EXPECT_TRUE(o.raised);
  EXPECT_EQ(MZEXN_READ, o.exnid) << o.message;
  return o.message;
}

class CompiledFormat : public ::testing::Test {
 protected:
  // Runs once before the first test of a suite, so tests that do not call env() themselves, such
  // as the count test, still find the environment set up. CompiledRoundTrip inherits it.
  static void SetUpTestSuite() { env(); }
};

// The first byte selects the encoding: 0 to 252 is the value itself, 253 and 255 precede a
// four-byte magnitude, lowest byte first, and 254 precedes a one-byte magnitude; 254 and 255
// negate. So 253 0x75 3 0 0 is 117 + 3 * 256 = 885.
TEST_F(CompiledFormat, CountsReadInEveryEncoding) {
  struct {
    std::string in;
    long value;
  } cases[] = {{bytes({0}), 0},
               {bytes({252}), 252},
               {bytes({254, 1}), -1},
               {bytes({254, 255}), -255},
               {bytes({253, 0, 1, 0, 0}), 256},
               {bytes({253, 0x75, 3, 0, 0}), 885},
               {bytes({255, 0, 1, 0, 0}), -256}};
  for (auto &c : cases) {
    Scheme_Object *port = scheme_make_sized_string_input_port(c.in.data(), (long)c.in.size());
    EXPECT_EQ(c.value, scheme_read_compiled_count(port));
    // End of input reads as -1, so this fails if the decoder leaves bytes of the count behind; the
    // body would then start at the wrong place.
    EXPECT_EQ(-1, scheme_get_port_char(port)) << "the count reads all its bytes";
  }
}

// The leading 126 21 is the pair with its depth: 126 introduces a car and a cdr, and 21 is the
// integer 0, since small integers are written as 21 + n (7 gives 28). Larger or negative integers
// use class 4 and the count encoding. When the literal is the empty list, the pair becomes the
// one-element list 76 21.
TEST_F(CompiledFormat, ConstantsWriteTheSpecifiedBytes) {
  /* a literal of the top level: (depth . literal), depth 0 */
  struct {
    const char *source;
    std::string body;
  } cases[] = {
      {"'885", bytes({126, 21, 4, 253, 0x75, 3, 0, 0})},
      {"252", bytes({126, 21, 4, 252})},
      {"-1", bytes({126, 21, 4, 254, 1})},
      {"-255", bytes({126, 21, 4, 254, 255})},
      {"-256", bytes({126, 21, 4, 255, 0, 1, 0, 0})},
      {"7", bytes({126, 21, 28})},
      {"'abc", bytes({126, 21, 34, 'a', 'b', 'c'})},
      {"\"hi\"", bytes({126, 21, 2, 2, 'h', 'i'})},
      {"#\\A", bytes({126, 21, 3, 65})},
      {"#t", bytes({126, 21, 6})},
      {"'()", bytes({76, 21})},
      {"'(1 . 2)", bytes({126, 21, 13, 126, 22, 23})},
      {"'#&5", bytes({126, 21, 13, 8, 26})},
  };
  for (auto &c : cases) {
    // The whole record is compared, so the count in front of the body is checked along with the
    // bytes.
    std::string r = compiled_bytes(compile_text(c.source));
    EXPECT_EQ(record_of(c.body), r) << c.source;
  }
}

TEST_F(CompiledFormat, LongSymbolsAndListsUseTheCountedClasses) {
  // Short symbols are one byte, 31 + length, then the characters, as in 34 a b c. For 19
  // characters that byte would be 50, which already stands in front of a bucket's name, so the
  // length moves to its own byte after class 1.
  std::string sym(19, 'q');
  std::string r = compiled_bytes(compile_text("'" + sym));
  EXPECT_EQ(record_of(bytes({126, 21, 1, 19}) + sym), r);

  // The two sides of a limit. A proper list of 49 elements is the single byte 75 + 49 = 124 and
  // then its elements; with 50 the list switches to class 10, an explicit length, and a tail, here
  // 5 for the empty list.
  for (int n : {49, 50}) {
    std::string text = "'(";
    std::string elems;
    for (int i = 1; i <= n; i++) {
      text += std::to_string(i) + " ";
      // Integers 1 to 9 take the one-byte form 21 + i, up to 30. The next byte, 31, belongs to the
      // symbol range, so 10 is written as 4 10.
      elems += i <= 9 ? bytes({21 + i}) : bytes({4, i});
    }
    text += ")";
    std::string expect = bytes({126, 21, 13});
    if (n == 49)
      expect += bytes({124}) + elems;
    else
      expect += bytes({10, 50}) + elems + bytes({5});
    EXPECT_EQ(record_of(expect), compiled_bytes(compile_text(text))) << n;
  }
}

TEST_F(CompiledFormat, EqualSymbolVectorsAreWrittenOnceAndReadAsDistinctVectors) {
  /* the same vector twice, and two distinct equal ones */
  Scheme_Object *v = read_text("#(a b)");
  Scheme_Object *w = read_text("#(a b)");
  // The first round quotes the same object twice, the second two separate but equal ones. Both
  // must give the same result, because the writer matches symbol vectors by content.
  for (Scheme_Object *second : {v, w}) {
    Scheme_Object *form =
        scheme_make_pair(scheme_intern_symbol("list"),
                         scheme_make_pair(scheme_make_pair(scheme_intern_symbol("quote"),
                                                           scheme_make_pair(v, scheme_null)),
                                          scheme_make_pair(scheme_make_pair(scheme_intern_symbol("quote"),
                                                                            scheme_make_pair(second, scheme_null)),
                                                           scheme_null)));
    std::string r = compiled_bytes(scheme_compile(form, env(), 1));
    // After 13 for the quoted literal, 19 marks a symbol vector that is stored for reuse, followed
    // by the vector itself: 11, its length 2, and the one-letter symbols. The second occurrence is
    // 20 with the index of the stored vector, counted from 0.
    std::string first = bytes({13, 19, 11, 2, 32, 'a', 32, 'b'});
    std::string again = bytes({13, 20, 0});
    size_t at = r.find(first);
    ASSERT_NE(std::string::npos, at) << written(scheme_make_string(r.c_str()));
    // The search starts behind the first vector, since a reuse index can only refer to a vector
    // that the reader has already met.
    EXPECT_NE(std::string::npos, r.find(again, at + first.size()));
    Scheme_Object *result = scheme_eval_compiled(read_compiled_text(r));
    Scheme_Object *a = SCHEME_CAR(result), *b = SCHEME_CADR(result);
    // Pointer comparison: a reuse index yields a fresh copy, even where the source quoted one
    // object twice, so changing one vector after reading does not change the other.
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(scheme_equal(a, b));
    EXPECT_EQ("(#2(a b) #2(a b))", written(result));
  }
}

TEST_F(CompiledFormat, ShortVectorsAreFilledLastSlotFirst) {
  const short items[] = {1, 2, 3};
  // The top node is built by hand so that its code field can hold a bare short vector. The
  // expected bytes carry the items after 208 as 3 2 1, and the slot checks below confirm that
  // reading restores the order 1 2 3.
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
  top->so.type = scheme_compilation_top_type;
  top->code = scheme_make_short_vector(3, items);
  std::string r = compiled_bytes((Scheme_Object *)top);
  EXPECT_EQ(record_of(bytes({126, 21, 208, 3, 2, 1})), r);
  Scheme_Object *back = read_compiled_text(r);
  ASSERT_TRUE(SCHEME_HAS_TYPE(back, scheme_compilation_top_type));
  Scheme_Short_Vector *sv = (Scheme_Short_Vector *)((Scheme_Compilation_Top *)back)->code;
  ASSERT_TRUE(SCHEME_HAS_TYPE((Scheme_Object *)sv, scheme_svector_type));
  ASSERT_EQ(3, sv->count);
  EXPECT_EQ(1, sv->vals[0]);
  EXPECT_EQ(2, sv->vals[1]);
  EXPECT_EQ(3, sv->vals[2]);
}

TEST_F(CompiledFormat, SharedAndCyclicLiteralsKeepTheirShape) {
  Scheme_Object *v = scheme_eval_compiled(read_compiled_text(compiled_bytes(compile_text("'#0=(a b . #0#)"))));
  ASSERT_TRUE(SCHEME_PAIRP(v));
  // Identity, not equality: the cdr after a and b must be the very pair the list starts with,
  // which shows that the cycle was closed and not unrolled.
  EXPECT_EQ(v, SCHEME_CDR(SCHEME_CDR(v)));
  EXPECT_EQ(scheme_intern_symbol("b"), SCHEME_CADR(v));

  v = scheme_eval_compiled(read_compiled_text(compiled_bytes(compile_text("'(#1=(x y) #1# #2=#(1 #2#))"))));
  ASSERT_EQ(3, scheme_list_length(v));
  EXPECT_EQ(SCHEME_CAR(v), SCHEME_CADR(v));
  Scheme_Object *vec = SCHEME_CADDR(v);
  ASSERT_TRUE(SCHEME_VECTORP(vec));
  EXPECT_EQ(vec, SCHEME_VEC_ELS(vec)[1]);
}

TEST_F(CompiledFormat, CyclicDataOutsideAQuoteIsWrittenWithLabels) {
  /* forms of other files may carry literal data unquoted */
  Scheme_Object *a = scheme_make_pair(scheme_null, scheme_null);
  SCHEME_CAR(a) = a;
  Scheme_Object *d = scheme_make_pair(scheme_intern_symbol("d"), scheme_null);
  SCHEME_CDR(d) = d;
  Scheme_Object *vec = scheme_make_vector(2, scheme_false);
  SCHEME_VEC_ELS(vec)[1] = vec;
  for (Scheme_Object *v : {a, d, vec}) {
    Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
    top->so.type = scheme_compilation_top_type;
    top->code = v;
    Scheme_Object *back = nullptr;
    as_scheme_code(
        [&] { back = ((Scheme_Compilation_Top *)read_compiled_text(compiled_bytes((Scheme_Object *)top)))->code; });
    // The printed forms are compared, since the value read back is a different object from the one
    // written and the labels in the text show where its cycle closes.
    EXPECT_EQ(written(v), written(back));
  }
}

TEST_F(CompiledFormat, NumbersWithoutACompactFormTravelAsText) {
  // Class 0 is followed by the length of the printed number and its text, so 2/3 becomes 0 3 and
  // three characters. The comparison uses eqv, which tells -0.0 from 0.0 and exact from inexact,
  // so a loss of either would be caught.
  for (const char *n : {"1.5", "-0.0", "123456789012345678901234567890", "2/3", "1+2i"}) {
    std::string r = compiled_bytes(compile_text(std::string("'") + n));
    EXPECT_EQ(bytes({126, 21, 0, (int)strlen(n)}) + n, body_of(r)) << n;
    Scheme_Object *back = scheme_eval_compiled(read_compiled_text(r));
    EXPECT_TRUE(scheme_eqv(back, read_text(n))) << n;
  }
}

TEST_F(CompiledFormat, VoidReadsBackAsTheVoidValue) {
  Scheme_Object *v = scheme_eval_compiled(read_compiled_text(compiled_bytes(compile_text("(if #f #f)"))));
  EXPECT_TRUE(SCHEME_VOIDP(v));
  /* inside a literal too */
  Scheme_Object *l = scheme_make_pair(scheme_void, scheme_null);
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
  top->so.type = scheme_compilation_top_type;
  top->code = scheme_quote_compound_literal(l);
  v = scheme_eval_compiled(read_compiled_text(compiled_bytes((Scheme_Object *)top)));
  ASSERT_TRUE(SCHEME_PAIRP(v));
  EXPECT_TRUE(SCHEME_VOIDP(SCHEME_CAR(v)));
}

TEST_F(CompiledFormat, BuiltinsAreWrittenByTheirRegistrationNumber) {
  Scheme_Object *car = scheme_lookup_global(scheme_intern_symbol("#%car"), env());
  Scheme_Bucket *b = scheme_builtin_bucket_of(car);
  ASSERT_TRUE(b);
  int id = SCHEME_BUCKET_ID(b);
  EXPECT_EQ(car, scheme_builtin_value(id));
  // A builtin is class 14 and its number. Reading the record must give the identical procedure
  // object, not merely one that behaves the same.
  std::string r = compiled_bytes(compile_text("#%car"));
  // The number uses the count encoding. Only two of the four bytes are filled in here, so this
  // expectation holds for numbers below 65536.
  std::string idb = id < 253 ? bytes({id}) : bytes({253, id & 255, id >> 8, 0, 0});
  EXPECT_EQ(bytes({126, 21, 14}) + idb, body_of(r));
  EXPECT_EQ(car, scheme_eval_compiled(read_compiled_text(r)));
  /* a constant of a procedure block has no number: its bucket's name is
     written, and read back as the current namespace's bucket */
  std::string pr = compiled_bytes(compile_text("(#%port? 5)"));
  EXPECT_NE(std::string::npos, pr.find(bytes({50, 31 + 7}) + "#%port?"));
  EXPECT_EQ("#f", written(scheme_eval_compiled(read_compiled_text(pr))));
  /* numbers outside the table are bad contents */
  EXPECT_EQ("read (compiled): bad #` contents: 14 at 7", read_error(record_of(bytes({126, 21, 14, 0}))));
  // Builtin numbers start at 1, so both 0 and the count plus one lie just outside the table. The
  // second body has eight bytes, all consumed before the number is rejected, hence position 3 + 8
  // = 11.
  long beyond = scheme_builtin_count + 1;
  std::string big = bytes({126, 21, 14, 253, (int)(beyond & 255), (int)(beyond >> 8), 0, 0});
  EXPECT_EQ("read (compiled): bad #` contents: 14 at 11", read_error(record_of(big)));
}

TEST_F(CompiledFormat, EveryBuiltinNumberReadsAsItsBucketsValue) {
  env();
  Scheme_Hash_Table *t = scheme_builtin_env->globals;
  // Collects the numbers in a set so that duplicates vanish. If the set has as many members as
  // there are builtins, starts at 1 and ends at that count, the numbers run from 1 up without a
  // gap or a repeat.
  std::set<int> seen;
  for (int i = 0; i < t->size; i++) {
    Scheme_Bucket *b = t->buckets[i];
    if (!b || !(SCHEME_BUCKET_FLAGS(b) & GLOB_HAS_REF_ID)) continue;
    int id = SCHEME_BUCKET_ID(b);
    EXPECT_EQ((Scheme_Object *)b->val, scheme_builtin_value(id)) << SCHEME_SYM_VAL(SCHEME_BUCKET_SYM(b));
    seen.insert(id);
  }
  EXPECT_EQ((int)seen.size(), scheme_builtin_count);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), scheme_builtin_count);
  EXPECT_FALSE(scheme_builtin_value(0));
  EXPECT_FALSE(scheme_builtin_value(scheme_builtin_count + 1));
}

TEST_F(CompiledFormat, BadClassBytesAreReadErrors) {
  // The byte is consumed before it is judged: two header characters, one count byte and the bad
  // byte give position 4.
  for (int b = 240; b <= 255; b++)
    EXPECT_EQ("read (compiled): bad #` contents: " + std::to_string(b) + " at 4", read_error(record_of(bytes({b}))));
}

// Positions count from the start of the record and show how far the reader had got. A length
// beyond the body is refused right after the length byte: in 126 21 1 9 a, four body bytes have
// been read, so the position is 3 + 4 = 7. Trailing bytes are reported at the end of the complete
// item instead.
TEST_F(CompiledFormat, BadBodiesNameTheirFault) {
  // Bytes from 50 up carry a type number as byte minus 50, so 64 names type 14, while 12 is
  // followed by the type number in a byte of its own. A class byte missing at the end of the body
  // is reported as -1. The integer 64 << 24 = 1073741824 has all its bytes and is refused for its
  // value, hence position 11.
  struct {
    std::string body;
    const char *message;
  } cases[] = {
      {bytes({64}), "read (compiled): bad #` type number: 14 at 4"},
      {bytes({12, 91, 21}), "read (compiled): bad #` type number: 91 at 5"},
      {bytes({12, 200, 21}), "read (compiled): bad #` type number: 200 at 5"},
      {bytes({20, 0}), "read (compiled): bad symbol vector reuse index: 0 at 5"},
      {bytes({127, 21, 19, 11, 1, 32, 'a', 20, 1}), "read (compiled): bad symbol vector reuse index: 1 at 12"},
      {bytes({126, 21, 19, 28}), "read (compiled): bad #` contents: 19 at 7"},
      /* lengths beyond the body */
      {bytes({126, 21, 1, 9, 'a'}), "read (compiled): bad #` contents: 1 at 7"},
      {bytes({126, 21, 2, 200}), "read (compiled): bad #` contents: 2 at 7"},
      {bytes({126, 21, 11, 100, 21}), "read (compiled): bad #` contents: 11 at 7"},
      {bytes({126, 21, 10, 100, 21}), "read (compiled): bad #` contents: 10 at 7"},
      {bytes({126, 21, 17, 50, 1}), "read (compiled): bad #` contents: 17 at 7"},
      {bytes({126, 21, 18, 40, 21}), "read (compiled): bad #` contents: 18 at 7"},
      {bytes({126, 21, 48, 'a'}), "read (compiled): bad #` contents: 48 at 6"},
      {bytes({126, 21, 0, 3, '(', 'a'}), "read (compiled): bad #` contents: 0 at 7"},
      /* truncated items */
      {bytes({126, 21}), "read (compiled): bad #` contents: 126 at 5"},
      {bytes({126}), "read (compiled): bad #` contents: -1 at 4"},
      {bytes({126, 21, 4, 253, 1}), "read (compiled): bad #` contents: 4 at 7"},
      {bytes({126, 21, 4, 253, 0, 0, 0, 64}), "read (compiled): bad #` contents: 4 at 11"},
      /* trailing bytes after the item */
      {bytes({126, 21, 21, 21}), "read (compiled): bad #` contents: 21 at 6"},
      /* a malformed marshalled form */
      {bytes({56, 21}), "read (compiled): bad #` contents: 56 at 5"},
      {bytes({126, 21, 56, 77, 21, 22}), "read (compiled): bad #` contents: 56 at 9"},
  };
  for (auto &c : cases)
    EXPECT_EQ(c.message, read_error(record_of(c.body)))
        << written(scheme_make_sized_string(c.body.data(), (long)c.body.size(), 1));
}

TEST_F(CompiledFormat, UnknownSyntaxTagsAreReported) {
  // 53 is type 3, a syntax node, and 76 a list of one element holding the tag: 33 z z is a
  // two-letter symbol. A tag spelled "unknown" gets its own message, as the name used when the
  // writer had no tag for the node.
  EXPECT_EQ("unknown compiled syntax: zz", read_error(record_of(bytes({126, 21, 53, 76, 33, 'z', 'z'}))));
  EXPECT_EQ("unknown (at write time) compiled syntax",
            read_error(record_of(bytes({126, 21, 53, 76, 38, 'u', 'n', 'k', 'n', 'o', 'w', 'n'}))));
}

TEST_F(CompiledFormat, CountsBeyondThePortAreErrorsNotOverReads) {
  // The numbers are bytes available and bytes wanted, compared before any body is read. When the
  // count itself is incomplete they refer to the count: 255 1 2 has two of its four bytes, and a
  // bare header has none of the one byte it needs. A negative count is refused as well.
  EXPECT_EQ("read (compiled): bad count: 3 != 16777216", read_error(header + bytes({253, 0, 0, 0, 1}) + "abc"));
  EXPECT_EQ("read (compiled): bad count: 0 != 2147483647", read_error(header + bytes({253, 255, 255, 255, 127})));
  EXPECT_EQ("read (compiled): bad count: 2 != 4", read_error(header + bytes({255, 1, 2})));
  EXPECT_EQ("read (compiled): bad count: 0 != -5", read_error(header + bytes({254, 5})));
  EXPECT_EQ("read (compiled): bad count: 0 != 1", read_error(header));
  /* a body cut short by one byte */
  std::string r = compiled_bytes(compile_text("(lambda (x) (if x 'yes 'no))"));
  EXPECT_EQ("read (compiled): bad count: " + std::to_string(body_of(r).size() - 1) +
                " != " + std::to_string(body_of(r).size()),
            read_error(r.substr(0, r.size() - 1)));
}

TEST_F(CompiledFormat, CompiledCodeIsReadOnlyWhenAccepted) {
  std::string r = compiled_bytes(compile_text("(#%+ 1 2)"));
  // Reads directly with the current configuration, which does not accept compiled code. The last
  // check reads the same record through read_compiled_text and gets 3, so the refusal comes from
  // the setting and not from the bytes.
  Raised o = catch_error([&] {
    scheme_internal_read(scheme_make_sized_string_input_port(r.data(), (long)r.size()), 0, scheme_current_config());
  });
  EXPECT_TRUE(o.raised);
  EXPECT_EQ(MZEXN_READ, o.exnid);
  EXPECT_EQ("read: #` expressions not currently enabled", o.message);
  EXPECT_EQ("3", written(scheme_eval_compiled(read_compiled_text(r))));
}

TEST_F(CompiledFormat, ManyTagsStayFindableBothWays) {
  static Scheme_Syntax_Executer extra[12];
  // Each function returns its own index, so an evaluated result tells which executor ran.
  struct F {
    static Scheme_Object *f0(Scheme_Object *) { return scheme_make_integer(0); }
    static Scheme_Object *f1(Scheme_Object *) { return scheme_make_integer(1); }
    static Scheme_Object *f2(Scheme_Object *) { return scheme_make_integer(2); }
    static Scheme_Object *f3(Scheme_Object *) { return scheme_make_integer(3); }
    static Scheme_Object *f4(Scheme_Object *) { return scheme_make_integer(4); }
    static Scheme_Object *f5(Scheme_Object *) { return scheme_make_integer(5); }
    static Scheme_Object *f6(Scheme_Object *) { return scheme_make_integer(6); }
    static Scheme_Object *f7(Scheme_Object *) { return scheme_make_integer(7); }
    static Scheme_Object *f8(Scheme_Object *) { return scheme_make_integer(8); }
    static Scheme_Object *f9(Scheme_Object *) { return scheme_make_integer(9); }
    static Scheme_Object *f10(Scheme_Object *) { return scheme_make_integer(10); }
    static Scheme_Object *f11(Scheme_Object *) { return scheme_make_integer(11); }
  };
  Scheme_Syntax_Executer fs[12] = {F::f0, F::f1, F::f2, F::f3, F::f4,  F::f5,
                                   F::f6, F::f7, F::f8, F::f9, F::f10, F::f11};
  for (int i = 0; i < 12; i++) {
    extra[i] = fs[i];
    // The name belongs to a temporary string that is gone after this statement, so the lookups
    // below also depend on the table having its own copy. The last argument cycles through 0, 1
    // and 2 and must come back as the offset.
    scheme_register_syntax(("test-tag-" + std::to_string(i)).c_str(), fs[i], i % 3);
  }
  for (int i = 0; i < 12; i++) {
    int offset = -1;
    Scheme_Object *tag = scheme_find_syntax_name(extra[i], &offset);
    ASSERT_TRUE(tag);
    EXPECT_EQ("test-tag-" + std::to_string(i), std::string(SCHEME_SYM_VAL(tag)));
    EXPECT_EQ(i % 3, offset);
    EXPECT_EQ(extra[i], scheme_find_syntax_executor(tag));
  }
  // The built-in tags are checked after the twelve additions, so an entry lost while the table
  // grows would show here. Passing a null offset is allowed when the caller needs only the name.
  for (const char *t : {"d", "!", "dm", "di", "dn", "cl", "v", "e", "0", "be", "b", "k"}) {
    Scheme_Syntax_Executer f = scheme_find_syntax_executor(scheme_intern_symbol(t));
    ASSERT_TRUE(f) << t;
    EXPECT_EQ(scheme_intern_symbol(t), scheme_find_syntax_name(f, nullptr));
  }
  /* a node with a registered executor round-trips through its tag */
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
  top->so.type = scheme_compilation_top_type;
  top->code = scheme_make_syntax_compiled(F::f7, scheme_null);
  EXPECT_EQ("7", written(scheme_eval_compiled(read_compiled_text(compiled_bytes((Scheme_Object *)top)))));
}

/* ------------------------------------------------ round trips by kind */

std::set<int> kinds_seen;
// Filled by counting_writer whenever a syntax node is written, and checked after the whole corpus
// has run.
std::set<std::string> tags_seen;
// The writers that count replaced, indexed by type number. counting_writer forwards to them and
// the test puts them back from here.
Scheme_Type_Writer original_writers[_scheme_last_type_];

// A writer receives only the node, so the type number it stands for is fixed as a template
// argument, one function per type. It records the type, and for syntax nodes the tag, then hands
// over to the real writer, so the bytes are unchanged.
template <int T>
Scheme_Object *counting_writer(Scheme_Object *o) {
  kinds_seen.insert(T);
  if (T == scheme_syntax_type) {
    Scheme_Object *tag = scheme_find_syntax_name((Scheme_Syntax_Executer)((Scheme_Syntax_Node *)o)->f, nullptr);
    if (tag) tags_seen.insert(SCHEME_SYM_VAL(tag));
  }
  return original_writers[T](o);
}

// Saves the installed writer before replacing it. It must run once per type: a second call would
// save the counting writer as the original, which would then call itself without end.
template <int T>
void count(Scheme_Type_Writer *table) {
  original_writers[T] = scheme_type_writers[T];
  table[T] = counting_writer<T>;
}

// The order matters: later entries use variables, macros and structure types that earlier ones
// define. Each entry is evaluated twice, directly and after reading back, so it must print the
// same both times. Adding 1 to rt-g therefore happens twice, 10 to 12, and the value is looked at
// only in the entry after it.
const char *corpus[] = {
    "(define rt-g 10)",
    "(set! rt-g (+ rt-g 1))",
    "rt-g",
    "(define-values (rt-a rt-b) (values 1 2))",
    "(list rt-a rt-b)",
    "(let ((x 1) (y 2)) (+ x y))",
    "(let loop ((i 0) (acc '())) (if (< i 5) (loop (+ i 1) (cons i acc)) acc))",
    "((lambda (x . r) (list x r)) 1 2 3)",
    "(let ((f (lambda (a) (set! a (+ a 1)) a))) (f 41))",
    "(let ((x 1) (y 2)) (set! x 5) (list x y))",
    "(let-values (((a b) (values 1 2)) ((c) 3)) (list a b c))",
    "(letrec ((ev? (lambda (n) (if (= n 0) #t (od? (- n 1))))) (od? (lambda (n) (if (= n 0) #f (ev? (- n 1)))))) "
    "(ev? 10))",
    "(letrec ((x 1) (f (lambda () x))) (set! x 2) (f))",
    "(let ((f (case-lambda ((x) (list 'one x)) ((x y) (list 'two x y)) ((x . r) (list 'many x r))))) "
    "(list (f 1) (f 1 2) (f 1 2 3) (arity f)))",
    "(call-with-values (lambda () (begin0 (values 1 2) 'ignored)) list)",
    "(with-continuation-mark 'k 5 (continuation-mark-set->list (current-continuation-marks) 'k))",
    "(let ((x 0)) (begin (set! x (+ x 1)) (set! x (* x 10)) x))",
    "'(1 2.5 \"s\" #\\a #(a b c) #&7 (x . y) #(1 (2) \"three\"))",
    "(define-macro rt-swap! (lambda (a b) `(let ((t ,a)) (set! ,a ,b) (set! ,b t))))",
    "(let ((p 1) (q 2)) (rt-swap! p q) (list p q))",
    "(define-id-macro rt-idm (lambda (id) (list 'quote (list id 'expanded))))",
    "rt-idm",
    "(define-expansion-time rt-et 42)",
    "(define-values (struct:rt-pt make-rt-pt rt-pt? rt-pt-x set-rt-pt-x! rt-pt-y set-rt-pt-y!) (struct rt-pt (x y)))",
    "(let ((p (make-rt-pt 1 2))) (set-rt-pt-x! p 5) (list (rt-pt-x p) (rt-pt-y p) (rt-pt? p)))",
    "(define-values (struct:rt-pt3 make-rt-pt3 rt-pt3? rt-pt3-z set-rt-pt3-z!) (struct (rt-pt3 struct:rt-pt) (z)))",
    "(rt-pt-x (make-rt-pt3 7 8 9))",
    "(let ((a 1) (b 2) (c 3) (d 4) (e 5) (f 6) (g 7) (h 8) (i 9) (j 10) (k 11) (l 12) (m 13) (n 14) (o 15) "
    "(p 16) (q 17) (r 18)) ((lambda () (list a b c d e f g h i j k l m n o p q r))))",
    "(list 1 2 3 4 5 6 7 8 9 10 11 12)",
    "(#%car '(a b))",
    "(if (#%pair? '(1)) 'yes 'no)",
    "(cond)",
    "(void)",
    "(list (void) (if #f #f))",
    "'#0=(a b . #0#)",
    "(let* ((a 1) (b (+ a 1)) (c (* b 3))) (list a b c))",
    "(let ((v (vector 1 2))) (vector-set! v 0 'a) v)",
    "(map (lambda (x) (* x x)) '(1 2 3))",
    "(let ((k (call/ec (lambda (k) (k 'escaped))))) k)",
    "(define (rt-fact n) (if (= n 0) 1 (* n (rt-fact (- n 1)))))",
    "(rt-fact 30)",
    "(rt-fact 20.0)",
    "(let ((s (make-string 3 #\\z))) (string-set! s 0 #\\a) s)",
    "(string->symbol \"Mixed Case|sym\")",
    "'|a b|",
};

class CompiledRoundTrip : public CompiledFormat {};

TEST_F(CompiledRoundTrip, EveryKindOfNodeEvaluatesAsBefore) {
  Scheme_Object *cond_param = scheme_get_param(scheme_current_config(), MZCONFIG_COND_AUTO_ELSE);
  scheme_set_param(scheme_current_config(), MZCONFIG_COND_AUTO_ELSE, scheme_false);
  Scheme_Type_Writer *table = scheme_type_writers;
  compiled_bytes(compile_text("1")); /* installs the forms */
  // The compilation above has to come first, because count saves whatever writer is in the table
  // at that moment and a later installation would overwrite the counting one.
  count<0>(table);
  count<3>(table);
  count<5>(table);
  count<6>(table);
  count<7>(table);
  count<8>(table);
  count<9>(table);
  count<10>(table);
  count<11>(table);
  count<12>(table);
  count<74>(table);
  count<80>(table);
  count<83>(table);
  count<84>(table);
  for (const char *src : corpus) {
    std::string direct, again;
    // An entry may raise an error. Its text then stays empty, and the version read back must fail
    // with the same message.
    Raised d = catch_error([&] { direct = written(scheme_eval_compiled_multi(compile_text(src))); });
    std::string r;
    Raised w = catch_error([&] { r = compiled_bytes(compile_text(src)); });
    ASSERT_FALSE(w.raised) << src << ": " << w.message;
    Raised a = catch_error([&] { again = written(scheme_eval_compiled_multi(read_compiled_text(r))); });
    EXPECT_EQ(d.raised, a.raised) << src;
    EXPECT_EQ(d.message, a.message) << src;
    EXPECT_EQ(direct, again) << src;
    /* written again, the code read back gives the same bytes */
    std::string r2;
    Raised w2 = catch_error([&] { r2 = compiled_bytes(read_compiled_text(r)); });
    EXPECT_FALSE(w2.raised) << src << ": " << w2.message;
    // Equal bytes catch a loss that evaluation would not reveal, and show that writing gives the
    // same output for the same code.
    EXPECT_EQ(r, r2) << src;
  }
  // This list must match the count calls above. A type missing here would keep its counting writer
  // after the test, and a type without a count call would have a null writer restored.
  for (int t : {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 74, 80, 83, 84}) {
    EXPECT_TRUE(kinds_seen.count(t)) << "no node of type " << t;
    table[t] = original_writers[t];
  }
  for (const char *tag : {"d", "!", "dm", "di", "dn", "cl", "e", "0", "be", "b", "k"})
    EXPECT_TRUE(tags_seen.count(tag)) << "no syntax node " << tag;
  scheme_set_param(scheme_current_config(), MZCONFIG_COND_AUTO_ELSE, cond_param);
}

Scheme_Type_Reader saved_reader;
Scheme_Type_Writer saved_writer;
// Collects before delegating, so the form just handed over and whatever the reader holds further
// up the stack must be reachable at that point. There is a single saved slot for readers and one
// for writers, so only one type can be hooked at a time.
Scheme_Object *collecting_reader(Scheme_Object *form) {
  GC_collect_now();
  return saved_reader(form);
}
Scheme_Object *collecting_writer(Scheme_Object *o) {
  GC_collect_now();
  return saved_writer(o);
}

TEST_F(CompiledRoundTrip, CollectionsInTheMiddleOfReadsAndWritesLoseNothing) {
  /* a collection at every procedure: partly read lists, the reusable cells,
     the symbol-vector table and the writer's tables must all survive */
  const char *src =
      "(list (let loop ((i 0) (acc '())) (if (< i 30) (loop (+ i 1) (cons (vector 'p 'q i) acc)) (length acc))) "
      "'#(p q r) '#(p q r) (map (lambda (x) (* x x)) '(1 2 3)) ((lambda (a b) (list b a)) 1 2) "
      "(let ((f (case-lambda ((x) x) ((x . r) r)))) (list (f 1) (f 1 2))) '#0=(a . #0#) 1.25)";
  // The expected text and bytes are produced before the hooks are installed, so they do not depend
  // on any forced collection.
  std::string expect = written(scheme_eval_compiled(compile_text(src)));
  std::string r = compiled_bytes(compile_text(src));
  saved_reader = scheme_type_readers[scheme_unclosed_procedure_type];
  saved_writer = scheme_type_writers[scheme_unclosed_procedure_type];
  scheme_type_readers[scheme_unclosed_procedure_type] = collecting_reader;
  scheme_type_writers[scheme_unclosed_procedure_type] = collecting_writer;
  // Each pass reads, writes and evaluates with the hooks in place, and the repeated allocation
  // gives memory that was freed too early a chance to be reused and spoil the result.
  for (int i = 0; i < 20; i++) {
    Scheme_Object *code = read_compiled_text(r);
    EXPECT_EQ(r, compiled_bytes(code));
    EXPECT_EQ(expect, written(scheme_eval_compiled(code)));
  }
  scheme_type_readers[scheme_unclosed_procedure_type] = saved_reader;
  scheme_type_writers[scheme_unclosed_procedure_type] = saved_writer;
}

TEST_F(CompiledRoundTrip, ConstantApplicationsFoldWhenRead) {
  /* (#%+ 1 2) written unfolded still reads as the constant */
  Scheme_Object *plus = scheme_lookup_global(scheme_intern_symbol("#%+"), env());
  Scheme_Object *items[3] = {plus, scheme_make_integer(1), scheme_make_integer(2)};
  // The operator sits in args[0] with the operands behind it, so two operands need three slots.
  // The allocation adds three more bytes after the pointers.
  size_t size = sizeof(Scheme_Object) + 3 * sizeof(Scheme_Object *) + 3;
  Scheme_App_Rec *app = (Scheme_App_Rec *)GC_alloc(size);
  app->so.type = scheme_application_type;
  app->so.keyex = 2;
  for (int i = 0; i < 3; i++) app->args[i] = items[i];
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
  top->so.type = scheme_compilation_top_type;
  top->code = (Scheme_Object *)app;
  Scheme_Object *back = read_compiled_text(compiled_bytes((Scheme_Object *)top));
  // The code field must be the number itself and no longer an application node. Small integers are
  // immediate values, so comparing the pointers compares the numbers.
  EXPECT_EQ(scheme_make_integer(3), ((Scheme_Compilation_Top *)back)->code);
}

TEST_F(CompiledRoundTrip, DeepCodeAndDataAreWrittenAndRead) {
  as_scheme_code([] {
    /* nesting far beyond what plain recursion on the native stack reaches */
    Scheme_Bucket *flag = scheme_global_bucket(scheme_intern_symbol("rt-flag"), env());
    // The flag is true and the nesting is in the first branch, so evaluation passes through all
    // 100000 levels before it reaches the symbol. The distinct integers in the other branches make
    // a wrong turn visible.
    flag->val = scheme_true;
    Scheme_Object *code = scheme_intern_symbol("end");
    for (int i = 0; i < 100000; i++) code = scheme_make_branch((Scheme_Object *)flag, code, scheme_make_integer(i));
    Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
    top->so.type = scheme_compilation_top_type;
    top->code = code;
    std::string r = compiled_bytes((Scheme_Object *)top);
    Scheme_Object *back = read_compiled_text(r);
    EXPECT_EQ("end", written(scheme_eval_compiled(back)));
    EXPECT_EQ(r, compiled_bytes(back));

    std::string nested = "'" + std::string(100000, '(') + std::string(100000, ')');
    r = compiled_bytes(compile_text(nested));
    Scheme_Object *v = scheme_eval_compiled(read_compiled_text(r));
    int depth = 0;
    while (SCHEME_PAIRP(v)) {
      v = SCHEME_CAR(v);
      depth++;
    }
    // The innermost parentheses are the empty list, not a pair, so the number of pairs is one less
    // than the number of parentheses: (()) has depth 1, and 100000 levels give 99999.
    EXPECT_EQ(99999, depth);
  });
}

}  // namespace
