/* Symbols: interning, case folding, the weak symbol table and the written
   form of symbol names. */
#include <string>
#include <vector>
#include "tests/support.h"

using test_support::env;

TEST(Symbols, InterningAndFolding) {
  env();
  Scheme_Object *a = scheme_intern_symbol("Hello");
  // Interned symbols with the same text are one object, so these checks compare pointers rather
  // than names.
  EXPECT_EQ(a, scheme_intern_symbol("hello"));
  EXPECT_EQ(a, scheme_intern_exact_symbol("hello", 5));
  EXPECT_NE(a, scheme_intern_exact_symbol("Hello", 5)) << "exact interning does not fold";
  EXPECT_STREQ(SCHEME_SYM_VAL(a), "hello");
  EXPECT_EQ(SCHEME_SYM_LEN(a), 5);
  EXPECT_EQ(SCHEME_TYPE(a), scheme_symbol_type);

  // This is a global switch. It goes back to 0 right after the call, because the checks further
  // down, such as the one with 400 letters, expect folding.
  scheme_case_sensitive = 1;
  Scheme_Object *b = scheme_intern_symbol("CaseKept");
  scheme_case_sensitive = 0;
  EXPECT_STREQ(SCHEME_SYM_VAL(b), "CaseKept");

  std::string longname(400, 'Q');
  EXPECT_EQ(scheme_intern_symbol(longname.c_str()), scheme_intern_exact_symbol(std::string(400, 'q').c_str(), 400));

  // The length decides where the name ends, not the NUL. If the NUL ended it, this would be the
  // same symbol as "a".
  Scheme_Object *nul = scheme_intern_exact_symbol("a\0b", 3);
  EXPECT_EQ(SCHEME_SYM_LEN(nul), 3);
  EXPECT_NE(nul, scheme_intern_exact_symbol("a", 1));
  EXPECT_EQ(nul, scheme_intern_exact_symbol("a\0b", 3));

  // Uninterned symbols have the text but not the identity: they differ from the interned symbol
  // and from each other.
  Scheme_Object *u = scheme_make_uninterned_symbol("hello");
  EXPECT_NE(u, a);
  EXPECT_STREQ(SCHEME_SYM_VAL(u), "hello");
  EXPECT_NE(scheme_make_counted_uninterned_symbol("hello", 5), u);

  char *copy = scheme_copy_symbol_name(a);
  EXPECT_STREQ(copy, "hello");
  // The copy must have storage of its own and not point into the symbol.
  EXPECT_NE(copy, SCHEME_SYM_VAL(a));
}

TEST(Symbols, LongestLengthIsTracked) {
  env();
  long before = scheme_longest_symbol_length;
  // Built from the current longest length, so it sets a new maximum whatever symbols were interned
  // earlier in the process.
  std::string n(before + 7, 'z');
  scheme_intern_exact_symbol(n.c_str(), n.size());
  EXPECT_EQ(scheme_longest_symbol_length, (long)n.size());
  // A shorter name must leave the maximum as it is.
  scheme_intern_exact_symbol("zz", 2);
  EXPECT_EQ(scheme_longest_symbol_length, (long)n.size());
}

/* Interns `count` fresh symbols named prefix+i; keeps none of them, only
   weak boxes that tell whether they were collected. */
__attribute__((noinline)) static Scheme_Object *intern_unreferenced(const char *prefix, int count) {
  // As the function is not inlined, the loop's temporary symbol pointers belong to a frame that
  // has been left by the time the caller collects.
  Scheme_Object *boxes = scheme_null;
  char buf[64];
  for (int i = 0; i < count; i++) {
    snprintf(buf, sizeof(buf), "%s%d", prefix, i);
    boxes = scheme_make_pair(scheme_make_weak_box(scheme_intern_symbol(buf)), boxes);
  }
  return boxes;
}

TEST(Symbols, UnreferencedSymbolsAreCollected) {
  env();
  // The local variable keeps a strong reference, so this symbol has to survive the collection that
  // clears the others.
  Scheme_Object *kept = scheme_intern_symbol("kept-symbol-0");
  Scheme_Object *boxes = intern_unreferenced("gone-symbol-", 20000);
  test_support::collect();
  int collected = 0;
  for (Scheme_Object *l = boxes; SCHEME_PAIRP(l); l = SCHEME_CDR(l))
    collected += ((Scheme_Weak_Box *)SCHEME_CAR(l))->val == NULL;
  // A cleared weak box holds NULL. Up to 100 of the 20000 symbols may stay reachable without
  // failing the test.
  EXPECT_GE(collected, 19900) << "the symbol table must not keep symbols alive";

  /* Reuse the freed memory, then intern the old names again: every lookup
     must give a well-formed symbol of its own text, so no slot may still
     point at a reclaimed symbol. */
  intern_unreferenced("other-symbol-", 20000);
  char buf[64];
  for (int i = 0; i < 20000; i += 7) {
    snprintf(buf, sizeof(buf), "gone-symbol-%d", i);
    Scheme_Object *s = scheme_intern_symbol(buf);
    ASSERT_EQ(SCHEME_TYPE(s), scheme_symbol_type);
    ASSERT_STREQ(SCHEME_SYM_VAL(s), buf);
    // While s is held, a second lookup must find the same object and not make another.
    ASSERT_EQ(s, scheme_intern_symbol(buf));
  }
  EXPECT_EQ(kept, scheme_intern_symbol("kept-symbol-0"));
  EXPECT_STREQ(SCHEME_SYM_VAL(kept), "kept-symbol-0");
}

TEST(Symbols, WrittenForm) {
  env();
  struct {
    const char *text;
    int len;
    int flags;
    const char *out;
  } cases[] = {
      {"abc", 3, 0, "abc"},
      {"", 0, 2, "||"},
      {"10", 2, 2, "|10|"},
      {"10", 2, 4, "\\10"},
      {"+5", 2, 2, "|+5|"},
      {"-", 1, 2, "-"},
      {"1+", 2, 2, "1+"},
      {"...", 3, 2, "..."},
      {"a b", 3, 2, "|a b|"},
      {"a b", 3, 4, "a\\ b"},
      {"a b", 3, 1, "a b"},
      {"a(b", 3, 4, "a\\(b"},
      {"a|b", 3, 2, "a\\|b"},
      {"a|b", 3, 4, "a|b"},
      {"#foo", 4, 2, "|#foo|"},
      {"#foo", 4, 4, "\\#foo"},
      {"#%foo", 5, 4, "#%foo"},
      {".", 1, 2, "|.|"},
      {".", 1, 4, "\\."},
      {"a;b", 3, 4, "a\\;b"},
      {"<a>", 3, 4, "<a>"},
      {"<a>", 3, 1, "\\<a\\>"},
      {"10", 2, 1, "10"},
      {"a\tb", 3, 2, "|a\tb|"},
      {"\xe9t\xe9", 3, 4, "\\\xe9t\\\xe9"},
      {"A", 1, 4, "A"},
  };
  for (auto &c : cases) {
    // Exact interning with a given length keeps the capital in "A" and accepts the empty name.
    Scheme_Object *s = scheme_intern_exact_symbol(c.text, c.len);
    long len;
    const char *out = scheme_symbol_text_for_output(s, &len, c.flags);
    // The text is built from the returned length, so that length is checked together with the
    // characters.
    EXPECT_EQ(std::string(out, len), c.out) << "text " << c.text << " flags " << c.flags;
  }
  Scheme_Config *config = scheme_current_thread->config;
  // The old value is put back at the end, since the parameter belongs to the current thread's
  // configuration and would affect later tests.
  Scheme_Object *old = scheme_get_param(config, MZCONFIG_CAN_READ_PIPE_QUOTE);
  scheme_set_param(config, MZCONFIG_CAN_READ_PIPE_QUOTE, scheme_false);
  // The same symbol is asked for twice, so the change from backslash to bars shows that the
  // parameter is consulted at each call.
  EXPECT_STREQ(scheme_symbol_name(scheme_intern_exact_symbol("a b", 3)), "a\\ b");
  scheme_set_param(config, MZCONFIG_CAN_READ_PIPE_QUOTE, scheme_true);
  EXPECT_STREQ(scheme_symbol_name(scheme_intern_exact_symbol("a b", 3)), "|a b|");
  scheme_set_param(config, MZCONFIG_CAN_READ_PIPE_QUOTE, old);
}
