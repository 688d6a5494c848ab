// The built-in macro blocks compiled at build time: the executable carries
// them in the compiled-code format and start-up reads them from there.
#include "tests/support.h"

using namespace test_support;

namespace {

class CompiledBlocks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { env(); }
};

const Scheme_Compiled_Block *find_block(const char *name) {
  for (const Scheme_Compiled_Block *b = scheme_compiled_macro_blocks; b && b->name; b++)
    if (!strcmp(b->name, name)) return b;
  return nullptr;
}

TEST_F(CompiledBlocks, TheBuildEmbedsEveryBlockInTheFormat) {
  ASSERT_TRUE(scheme_compiled_macro_blocks) << "this test links the compiled blocks";
  int n = 0;
  for (const Scheme_Compiled_Block *b = scheme_compiled_macro_blocks; b->name; b++, n++) {
    ASSERT_GT(b->size, 3) << b->name;
    EXPECT_EQ('#', b->bytes[0]) << b->name;
    EXPECT_EQ('`', b->bytes[1]) << b->name;
    /* each block holds whole records that read back as compiled code */
    Scheme_Object *port = scheme_make_sized_string_input_port((const char *)b->bytes, -b->size);
    int records = 0;
    for (;;) {
      Scheme_Object *v = scheme_internal_read(port, 1, scheme_current_config());
      if (SCHEME_EOFP(v)) break;
      EXPECT_TRUE(SCHEME_HAS_TYPE(v, scheme_compilation_top_type)) << b->name;
      records++;
    }
    EXPECT_GE(records, 1) << b->name;
  }
  EXPECT_GE(n, 15);
}

TEST_F(CompiledBlocks, ABlockBeginsAsTheExistingReadersExpect) {
  /* 23 60, FD and a 4-byte length, then a one-element list with a tail, the
     fixnum 0 and a syntax node */
  const Scheme_Compiled_Block *b = find_block("01-quasiquote");
  ASSERT_TRUE(b);
  ASSERT_GT(b->size, 10);
  const unsigned char *s = b->bytes;
  EXPECT_EQ(0x23, s[0]);
  EXPECT_EQ(0x60, s[1]);
  EXPECT_EQ(0xFD, s[2]);
  long len = s[3] | (s[4] << 8) | (s[5] << 16) | ((long)s[6] << 24);
  EXPECT_EQ(b->size - 7, len);
  EXPECT_EQ(0x7E, s[7]);
  EXPECT_EQ(0x15, s[8]);
  EXPECT_EQ(0x35, s[9]);
}

TEST_F(CompiledBlocks, StartUpReadsTheCompiledBytesNotTheSource) {
  /* a source that cannot run: the compiled bytes are used */
  scheme_global_bucket(scheme_intern_symbol("port?"), env())->val = nullptr;
  Raised o = catch_error([] { scheme_eval_macro_block("38-port-p", "(car)", env()); });
  EXPECT_FALSE(o.raised) << o.message;
  Scheme_Object *v = nullptr;
  o = catch_error([&] { v = scheme_eval_string("(list (port? (current-output-port)) (port? 5))", env()); });
  EXPECT_FALSE(o.raised) << o.message;
  EXPECT_EQ("(#t #f)", written(v));
  /* a macro block's keyword stays protected */
  o = catch_error([] { scheme_eval_macro_block("02-and", "(car)", env()); });
  EXPECT_EQ("define-macro: cannot redefine keyword: #%and", o.message);
  /* a block without compiled bytes runs from its source */
  o = catch_error([] { scheme_eval_macro_block("99-not-compiled", "(define cb-from-source 'yes)", env()); });
  EXPECT_FALSE(o.raised) << o.message;
  EXPECT_EQ("yes", written(scheme_lookup_global(scheme_intern_symbol("cb-from-source"), env())));
  EXPECT_EQ(0, scheme_eval_macro_block("99-not-compiled", nullptr, env()));
}

std::string captured_name, captured_bytes;

void capture(const char *name, const char *bytes, long len) {
  captured_name = name;
  captured_bytes.append(bytes, len);
}

TEST_F(CompiledBlocks, TheBuildStageCapturesWhatItCompiles) {
  scheme_macro_block_capture = capture;
  Raised o = catch_error([] {
    scheme_eval_macro_block("98-captured", "(define cb-one 1) (define-macro cb-twice (lambda (x) (list '+ x x)))",
                            env());
  });
  scheme_macro_block_capture = nullptr;
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ("98-captured", captured_name);
  /* the captured records define the same things again */
  scheme_lookup_global(scheme_intern_symbol("cb-one"), env());
  scheme_global_bucket(scheme_intern_symbol("cb-one"), env())->val = nullptr;
  Scheme_Object *v = nullptr;
  o = catch_error([&] {
    scheme_eval_compiled_bytes((const unsigned char *)captured_bytes.data(), (long)captured_bytes.size());
    v = scheme_eval_string("(cb-twice cb-one)", env());
  });
  ASSERT_FALSE(o.raised) << o.message;
  EXPECT_EQ("2", written(v));
}

}  // namespace
