/* Message composition, the standard wordings and the raising functions. */
#include <errno.h>

#include <vector>
#include "tests/support.h"

using test_support::catch_error;
using test_support::env;
using test_support::PrintWidth;
using test_support::Raised;
using test_support::str;
using test_support::sym;

// Checks the text that the runtime's formatter, raising functions and console hooks produce,
// mostly as exact strings. fmt drives scheme_vsprintf directly: it fills a buffer of the requested
// size with 'X' and compares the returned count with strlen, so a missing terminator or a wrong
// count shows up. The Messages tests run a raising function inside catch_error and inspect the
// resulting message, exception id and fields. Print width, error port, output hook and expansion
// flag are shared interpreter state, so a test that changes one puts it back before later checks
// rely on it.
static std::string fmt(long size, const char *f, ...) {
  std::vector<char> buf(size > 0 ? size : 1, 'X');
  va_list args;
  va_start(args, f);
  long n = scheme_vsprintf(buf.data(), size, f, args);
  va_end(args);
  if (size <= 0) return n ? "bad count" : "";
  EXPECT_EQ(n, (long)strlen(buf.data()));
  return std::string(buf.data(), n);
}

// Arguments must be passed with the type the directive reads: %t takes a char pointer followed by
// a long length, while %T, %Q, %S and %V take Scheme objects.
TEST(Vsprintf, EveryDirective) {
  env();
  std::string q300(300, 'q');
  EXPECT_EQ(fmt(100, "a%%b"), "a%b");
  EXPECT_EQ(fmt(100, "[%c]", 'x'), "[x]");
  EXPECT_EQ(fmt(100, "%d|%d", -5, 17), "-5|17");
  EXPECT_EQ(fmt(100, "%ld!", 123456789L), "123456789!");
  EXPECT_EQ(fmt(100, "%lx", 42L), "42");  // the letter after l is consumed
  EXPECT_EQ(fmt(100, "x%f", 1.5), "x1.500000");
  // Error number 0 has no system text, so the result is just "errno=?"; a nonzero number gives the
  // text, then "; errno=" and the number.
  EXPECT_EQ(fmt(100, "%e", 0), "errno=?");
  EXPECT_EQ(fmt(200, "%e", ENOENT), std::string(strerror(ENOENT)) + "; errno=2");
  EXPECT_EQ(fmt(100, "%E", 0), "errno=?");
  std::string sys = fmt(300, "%E", 2);
  EXPECT_NE(sys.find("; errno=2"), std::string::npos) << sys;
  EXPECT_GT(sys.size(), strlen("; errno=2") + 1) << sys;
  // The character just before "; errno=" must belong to the system text itself, since such texts
  // can end in blanks or line ends.
  EXPECT_NE(sys[sys.find("; errno=") - 1], ' ') << "trailing white space kept: " << sys;
  EXPECT_EQ(fmt(100, "f%L", 5), "f, line 5");
  EXPECT_EQ(fmt(100, "f%L", 0), "f, line 0");
  // A negative line number drops the whole ", line" part, whereas 0 still counts as a line and is
  // printed.
  EXPECT_EQ(fmt(100, "f%L", -1), "f");
  EXPECT_EQ(fmt(100, "<%s>", "text"), "<text>");
  EXPECT_EQ(fmt(100, "%q", "short"), "short");
  // The 400-byte buffer could hold all 300 characters, so the cut to "qqq..." comes from the
  // directive's own limit and not from lack of space.
  EXPECT_EQ(fmt(400, "%q", q300.c_str()), "qqq...");
  EXPECT_EQ(fmt(100, "%t", "abcdef", 3L), "abc");
  // Length -1 means up to the terminator, whereas 0 really means no characters.
  EXPECT_EQ(fmt(100, "%t", "abcdef", -1L), "abcdef");
  EXPECT_EQ(fmt(100, "[%t]", "abcdef", 0L), "[]");
  EXPECT_EQ(fmt(100, "%T", str("str")), "str");
  EXPECT_EQ(fmt(400, "%Q", str(q300.c_str())), "qqq...");
  EXPECT_EQ(fmt(100, "%S", sym("a b")), "|a b|");
  EXPECT_EQ(fmt(100, "%S", sym("abc")), "abc");
  EXPECT_EQ(fmt(100, "%V", scheme_make_pair(scheme_make_integer(1), str("x"))), "(1 . \"x\")");
  // An unrecognised letter consumes a string argument just as %s does.
  EXPECT_EQ(fmt(100, "%z", "other"), "other");
}

TEST(Vsprintf, NeverOverrunsTheBuffer) {
  env();
  std::string q300(300, 'q');
  // With size 0 the count must be 0; with size 1 there is room only for the terminator.
  EXPECT_EQ(fmt(0, "abc"), "");
  EXPECT_EQ(fmt(1, "abc"), "");
  // The size includes the terminator, so 5 bytes hold "abcd".
  EXPECT_EQ(fmt(5, "abcdefgh"), "abcd");
  EXPECT_EQ(fmt(5, "%s", "abcdefgh"), "abcd");
  EXPECT_EQ(fmt(4, "%d", 123456), "123");
  // "qqq..." needs 6 characters plus the terminator, so 7 bytes fit exactly. With 6 bytes the dots
  // are left out entirely instead of being cut to two.
  EXPECT_EQ(fmt(7, "%q", q300.c_str()), "qqq...");
  EXPECT_EQ(fmt(6, "%q", q300.c_str()), "qqq");
  EXPECT_EQ(fmt(8, "x%Q", str(q300.c_str())), "xqqq...");
  // After the leading x, 7 bytes leave room for 5 characters, one short of "qqq...", so the dots
  // go again.
  EXPECT_EQ(fmt(7, "x%Q", str(q300.c_str())), "xqqq");
}

TEST(Messages, ArgumentSuffix) {
  env();
  Scheme_Object *args[3] = {scheme_make_integer(1), sym("b"), str("c")};
  long len;
  // The second parameter is the zero-based index of the argument to leave out, here the symbol b;
  // -1 leaves none out. The length excludes the terminator.
  EXPECT_STREQ(scheme_make_args_string("other ", 1, 3, args, &len), "; other arguments were: 1 \"c\"");
  EXPECT_EQ(len, 29);
  EXPECT_STREQ(scheme_make_args_string("", -1, 3, args, &len), "; arguments were: 1 b \"c\"");
  std::vector<Scheme_Object *> many(50, scheme_make_integer(0));
  EXPECT_STREQ(scheme_make_args_string("", -1, 50, many.data(), &len), "; given 50 arguments total");
  PrintWidth w(4);
  // At width 4 three arguments are too many to list, so only a total appears, and that total
  // includes the skipped argument. With two arguments, the remaining one is still listed.
  EXPECT_STREQ(scheme_make_args_string("other ", 0, 3, args, &len), "; given 3 arguments total");
  EXPECT_STREQ(scheme_make_args_string("other ", 0, 2, args, &len), "; other arguments were: b");
}

TEST(Messages, OrdinalPositions) {
  env();
  struct {
    int pos;
    const char *text;
  } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
               {13, "13th"}, {21, "21st"}, {22, "22nd"}, {101, "101st"}, {102, "102nd"}, {111, "111th"}};
  std::vector<Scheme_Object *> args(120, scheme_make_integer(7));
  for (auto &c : cases) {
    // With a single argument the message takes a different wording that has no ordinal, so
    // position 1 is raised with two arguments.
    int argc = c.pos < 2 ? 2 : c.pos;
    Raised r = catch_error([&] { scheme_raise_wrong_type("p", "thing", c.pos - 1, argc, args.data()); });
    ASSERT_TRUE(r.raised);
    std::string want = std::string("p: expects type <thing> as ") + c.text + " argument, given: 7";
    // Just the beginning is compared, because the suffix about the other arguments varies with
    // argc.
    EXPECT_EQ(r.message.substr(0, want.size()), want) << r.message;
  }
}

TEST(Messages, WrongType) {
  Scheme_Object *v = str("v");
  Scheme_Object *args[3] = {scheme_make_integer(1), v, sym("c")};
  Raised r = catch_error([&] { scheme_raise_wrong_type("p", "pair", 1, 3, args); });
  EXPECT_EQ(r.message, "p: expects type <pair> as 2nd argument, given: \"v\"; other arguments were: 1 c");
  EXPECT_EQ(r.exnid, MZEXN_APPLICATION_TYPE);
  EXPECT_EQ(r.field(2), v);
  EXPECT_EQ(r.field(3), sym("pair"));
  // Index -1 means args points at the offending value itself, so argc is not used to list others.
  r = catch_error([&] { scheme_raise_wrong_type("p", "pair", -1, 3, args); });
  EXPECT_EQ(r.message, "p: expects argument of type <pair>; given 1");
  r = catch_error([&] { scheme_raise_wrong_type("p", "pair", 0, 1, args); });
  EXPECT_EQ(r.message, "p: expects argument of type <pair>; given 1");
  // With argc 0 the value is still read from args[0], and the ordinal wording returns without any
  // suffix.
  r = catch_error([&] { scheme_raise_wrong_type("p", "pair", 0, 0, args); });
  EXPECT_EQ(r.message, "p: expects type <pair> as 1st argument, given: 1");
  std::string a60(60, 'a');
  Scheme_Object *longstr = str(a60.c_str());
  r = catch_error([&] { scheme_raise_wrong_type("p", "pair", -1, 1, &longstr); });
  // The shown value fills 40 characters: the opening quote, 36 letters and three dots. The closing
  // quote is lost in the cut.
  EXPECT_EQ(r.message, "p: expects argument of type <pair>; given \"" + std::string(36, 'a') + "...");
}

TEST(Messages, WrongCount) {
  Scheme_Object *args[3] = {scheme_make_integer(1), scheme_make_integer(2), scheme_make_integer(3)};
  // A maximum of -1 means no upper limit, and a NULL name is replaced by "#<procedure>".
  struct {
    const char *name;
    int mina, maxa, argc;
    const char *message;
  } cases[] = {
      {"p", 1, 1, 2, "p: expects 1 argument, given 2: 1 2"},
      {"p", 2, 2, 1, "p: expects 2 arguments, given 1: 1"},
      {"p", 1, 2, 3, "p: expects 1 to 2 arguments, given 3: 1 2 3"},
      {"p", 1, -1, 0, "p: expects at least 1 argument, given 0"},
      {"p", 2, -1, 1, "p: expects at least 2 arguments, given 1: 1"},
      {"p", 0, 0, 1, "p: expects no arguments, given 1: 1"},
      {NULL, 0, 0, 2, "#<procedure>: expects no arguments, given 2: 1 2"},
  };
  for (auto &c : cases) {
    Raised r = catch_error([&] { scheme_raise_wrong_count(c.name, c.mina, c.maxa, c.argc, args); });
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.exnid, MZEXN_APPLICATION_ARITY);
    EXPECT_EQ(r.field(2), scheme_make_integer(c.argc));
  }
  Raised r = catch_error([&] { scheme_raise_wrong_count("p", 1, 3, 0, args); });
  // Field 3 holds the accepted arity: a range of 1 to 3 becomes the list (1 2 3), while equal
  // bounds give a plain integer.
  EXPECT_EQ(test_support::written(r.field(3)), "(1 2 3)");
  // A NULL argument array suppresses the listing even though the count is 3.
  r = catch_error([&] { scheme_raise_wrong_count("p", 2, 2, 3, NULL); });
  EXPECT_EQ(r.message, "p: expects 2 arguments, given 3");
  EXPECT_EQ(r.field(3), scheme_make_integer(2));
  {
    PrintWidth w(4);
    r = catch_error([&] { scheme_raise_wrong_count("p", 1, 1, 3, args); });
    EXPECT_EQ(r.message, "p: expects 1 argument, given 3");
  }
  std::vector<Scheme_Object *> fifty(50, scheme_make_integer(0));
  r = catch_error([&] { scheme_raise_wrong_count("p", 1, 1, 50, fifty.data()); });
  EXPECT_EQ(r.message, "p: expects 1 argument, given 50");
}

TEST(Messages, CaseLambdaCounts) {
  Scheme_Object *args[3] = {scheme_make_integer(1), scheme_make_integer(2), scheme_make_integer(3)};
  // The count of clauses is followed by one minimum and maximum pair for each. Here the two pairs
  // (1,1) and (0,0) give the arity list (1 0).
  Raised r = catch_error([&] { scheme_raise_case_lambda_wrong_count("f", 3, args, 2, 1, 1, 0, 0); });
  EXPECT_EQ(r.message, "f: no clause matching 3 arguments: 1 2 3");
  EXPECT_EQ(r.exnid, MZEXN_APPLICATION_ARITY);
  EXPECT_EQ(test_support::written(r.field(3)), "(1 0)");
  r = catch_error([&] { scheme_raise_case_lambda_wrong_count("f", 1, args, 1, 2, 2); });
  EXPECT_EQ(r.message, "f: no clause matching 1 argument: 1");

  /* minimum -1: the name is the case-lambda itself */
  Scheme_Case_Lambda *cl = (Scheme_Case_Lambda *)scheme_malloc(sizeof(Scheme_Case_Lambda));
  cl->so.type = scheme_case_closure_type;
  cl->so.keyex = 0;
  cl->name = sym("g");
  // The cast passes the object through the name parameter; the minimum of -1 is what tells the
  // callee to read it as a case-lambda and not as text.
  r = catch_error([&] { scheme_raise_wrong_count((const char *)cl, -1, 0, 2, args); });
  EXPECT_EQ(r.message, "g: no clause matching 2 arguments: 1 2");
  cl->name = NULL;
  r = catch_error([&] { scheme_raise_wrong_count((const char *)cl, -1, 0, 1, args); });
  EXPECT_EQ(r.message, "#<case-lambda-procedure>: no clause matching 1 argument: 1");
  // Minimum -2 selects the same "no clause" wording but takes the name as ordinary text; no arity
  // is known, so field 3 is false.
  r = catch_error([&] { scheme_raise_wrong_count("h", -2, 0, 1, args); });
  EXPECT_EQ(r.message, "h: no clause matching 1 argument: 1");
  EXPECT_EQ(r.field(3), scheme_false);
}

TEST(Messages, MismatchSyntaxRatorUndefined) {
  Scheme_Object *form = scheme_make_pair(sym("a"), scheme_make_pair(sym("b"), scheme_null));
  Raised r = catch_error([&] { scheme_raise_arg_mismatch("f", "bad value: ", form); });
  EXPECT_EQ(r.message, "f: bad value: (a b)");
  EXPECT_EQ(r.exnid, MZEXN_APPLICATION_MISMATCH);
  EXPECT_EQ(r.field(2), form);

  r = catch_error([&] { scheme_raise_bad_syntax("foo", sym("a"), form, "bad %s", "thing"); });
  EXPECT_EQ(r.message, "foo: bad thing at: a in: (a b)");
  EXPECT_EQ(r.exnid, MZEXN_SYNTAX);
  EXPECT_EQ(r.field(2), form);
  // A NULL format falls back to "bad syntax", and a NULL detail removes the "at:" part.
  r = catch_error([&] { scheme_raise_bad_syntax("foo", NULL, form, NULL); });
  EXPECT_EQ(r.message, "foo: bad syntax in: (a b)");
  // Without a form, the detail is dropped too, and field 2 becomes false.
  r = catch_error([&] { scheme_raise_bad_syntax("foo", sym("a"), NULL, "bad"); });
  EXPECT_EQ(r.message, "foo: bad");
  EXPECT_EQ(r.field(2), scheme_false);

  Scheme_Object *args[2] = {scheme_make_integer(1), scheme_make_integer(2)};
  r = catch_error([&] { scheme_raise_wrong_rator(scheme_make_integer(5), 0, NULL); });
  EXPECT_EQ(r.message, "procedure application: expected procedure, given: 5 (no arguments)");
  EXPECT_EQ(r.exnid, MZEXN_APPLICATION_TYPE);
  EXPECT_EQ(r.field(3), sym("procedure"));
  r = catch_error([&] { scheme_raise_wrong_rator(scheme_make_integer(5), 2, args); });
  EXPECT_EQ(r.message, "procedure application: expected procedure, given: 5; arguments were: 1 2");
  std::vector<Scheme_Object *> sixty(60, scheme_make_integer(1));
  // Sixty arguments are too many to list, so the message gives their number in parentheses.
  r = catch_error([&] { scheme_raise_wrong_rator(scheme_make_integer(5), 60, sixty.data()); });
  EXPECT_EQ(r.message, "procedure application: expected procedure, given: 5 (60 args)");

  r = catch_error([&] { scheme_raise_undefined(sym("zork")); });
  EXPECT_EQ(r.message, "reference to undefined identifier: zork");
  EXPECT_EQ(r.exnid, MZEXN_VARIABLE);
  EXPECT_EQ(r.field(2), sym("zork"));
  r = catch_error([&] { scheme_raise_undefined(sym("a b")); });
  EXPECT_EQ(r.message, "reference to undefined identifier: |a b|");
}

TEST(Messages, WrongValues) {
  Scheme_Object *vals[3] = {scheme_make_integer(1), scheme_make_integer(2), scheme_make_integer(3)};
  Raised r = catch_error([&] { scheme_raise_wrong_values(NULL, 1, 2, vals, NULL); });
  EXPECT_EQ(r.message, "context expected 1 value, received 2 values: 1 2");
  EXPECT_EQ(r.exnid, MZEXN_APPLICATION_ARITY);
  EXPECT_EQ(r.field(2), scheme_make_integer(2));
  EXPECT_EQ(r.field(3), scheme_make_integer(1));
  // When exactly one value was received, the array parameter carries the value itself, hence the
  // cast of the integer 5. The trailing format and its arguments become the "(7)" detail.
  r = catch_error(
      [&] { scheme_raise_wrong_values("lexical binding", 2, 1, (Scheme_Object **)scheme_make_integer(5), "%d", 7); });
  EXPECT_EQ(r.message, "lexical binding: context (7) expected 2 values, received 1 value: 5");
  r = catch_error([&] { scheme_raise_wrong_values(NULL, 1, 0, NULL, NULL); });
  EXPECT_EQ(r.message, "context expected 1 value, received 0 values");
  PrintWidth w(4);
  r = catch_error([&] { scheme_raise_wrong_values(NULL, 1, 3, vals, NULL); });
  // Unlike the argument suffix, a value list that is too wide is cut with dots and not replaced by
  // a total.
  EXPECT_EQ(r.message, "context expected 1 value, received 3 values: 1 ...");
}

TEST(Messages, MiscOutOfMemoryAndExpansion) {
  Raised r = catch_error([&] { scheme_raise_error("plain %d", 5); });
  EXPECT_EQ(r.message, "plain 5");
  EXPECT_EQ(r.exnid, MZEXN_MISC);
  Scheme_Thread *p = scheme_current_thread;
  // The pointer only has to be non-null to add the suffix. It is cleared before the checks, since
  // later errors on this thread would carry the suffix too.
  p->during_expansion = (Scheme_Comp_Env *)scheme_malloc(16);
  r = catch_error([&] { scheme_raise_error("in macro"); });
  p->during_expansion = NULL;
  EXPECT_EQ(r.message, "in macro [during expansion]");

  r = catch_error([&] { scheme_raise_out_of_memory("make-vector", "making vector of length %s", "99"); });
  EXPECT_EQ(r.message, "make-vector: out of memory making vector of length 99");
  EXPECT_EQ(r.exnid, MZEXN_MISC_OUT_OF_MEMORY);
  r = catch_error([&] { scheme_raise_out_of_memory(NULL, NULL); });
  // With neither name nor format, the fixed text remains, including its trailing space.
  EXPECT_EQ(r.message, "out of memory ");
}

TEST(Messages, PrintWidthRules) {
  env();
  {
    PrintWidth w(40);
    EXPECT_EQ(scheme_get_error_print_width(), 40);
  }
  // The product is 2^40, too large for a 32-bit int, so it is built with Scheme arithmetic. It
  // yields a width of 10000.
  scheme_set_param(scheme_current_thread->config, MZCONFIG_ERROR_PRINT_WIDTH,
                   scheme_bin_mult(scheme_make_integer(1 << 20), scheme_make_integer(1 << 20)));
  EXPECT_EQ(scheme_get_error_print_width(), 10000);
  std::string a(20000, 'a');
  Scheme_Object *v = str(a.c_str());
  Raised r = catch_error([&] { scheme_raise_wrong_type("p", "pair", -1, 1, &v); });
  EXPECT_EQ(r.message.size(), strlen("p: expects argument of type <pair>; given ") + 10000);
  // The large width was set directly and not through PrintWidth, so it must be put back to 40 by
  // hand.
  scheme_set_param(scheme_current_thread->config, MZCONFIG_ERROR_PRINT_WIDTH, scheme_make_integer(40));
  {
    /* any exact integer is accepted: no width shows nothing, a huge one is
       bounded by the message buffer */
    Scheme_Object *args[2] = {scheme_make_integer(5), scheme_make_integer(6)};
    PrintWidth neg(-5);
    r = catch_error([&] { scheme_raise_wrong_type("p", "pair", 0, 2, args); });
    EXPECT_EQ(r.message, "p: expects type <pair> as 1st argument, given: ; given 2 arguments total");
    r = catch_error([&] { scheme_raise_wrong_count("p", 1, 1, 2, args); });
    EXPECT_EQ(r.message, "p: expects 1 argument, given 2");
  }
  {
    Scheme_Object *big = scheme_null;
    // Each element prints as about two characters, so 600000 of them need some 1.2 million, more
    // than the 2^20 bytes that bound the message; one byte goes to the terminator.
    for (int i = 0; i < 600000; i++) big = scheme_make_pair(scheme_make_integer(1), big);
    PrintWidth huge(1000000000);
    r = catch_error([&] { scheme_raise_wrong_type("p", "pair", -1, 1, &big); });
    EXPECT_EQ(r.message.size(), (size_t)(1 << 20) - 1);
    EXPECT_EQ(r.message.substr(0, 45), "p: expects argument of type <pair>; given (1 ");
  }
  long len;
  // The second argument divides the width: 40 / 2 = 20, made up of the opening quote, 16 letters
  // and three dots. This relies on the width being 40 again after the blocks above.
  EXPECT_STREQ(scheme_value_to_error_string(str("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"), 2, &len),
               std::string("\"abcdefghijklmnop...").c_str());
  EXPECT_EQ(len, 20);
}

TEST(Messages, BufferFollowsTheLongestSymbol) {
  env();
  std::string name(5000, 'k');
  // The distinct ending makes a message cut short fail the comparison. Interning comes first
  // because it raises scheme_longest_symbol_length, which must cover these 5003 characters.
  name += "end";
  Scheme_Object *s = scheme_intern_exact_symbol(name.c_str(), name.size());
  EXPECT_GE(scheme_longest_symbol_length, (long)name.size());
  Raised r = catch_error([&] { scheme_raise_undefined(s); });
  EXPECT_EQ(r.message, "reference to undefined identifier: " + name);
}

// The hook is a plain function pointer without a context argument, so the captured text lives in a
// file-level variable.
static std::string console_text;
static void capture_output(const char *s, long len) { console_text.append(s, len); }

TEST(Console, MessagesGoThroughTheOutputHook) {
  env();
  ASSERT_NE(scheme_console_output, nullptr);
  ASSERT_NE(scheme_console_printf, nullptr);
  auto old = scheme_console_output;
  scheme_console_output = capture_output;
  console_text.clear();
  console_message("ab", "cd");
  // The old hook goes back before the check, so later console output does not land in
  // console_text.
  scheme_console_output = old;
  EXPECT_EQ(console_text, "abcd\n");
}

TEST(Console, WarningsGoToTheErrorPort) {
  env();
  Scheme_Config *c = scheme_current_thread->config;
  Scheme_Object *old = scheme_get_param(c, MZCONFIG_ERROR_PORT);
  // A string port stands in for the error port during one call; its text, including the newline
  // that scheme_warning adds, is read after the old port is back.
  Scheme_Object *port = scheme_make_string_output_port();
  scheme_set_param(c, MZCONFIG_ERROR_PORT, port);
  scheme_warning("warning: %s %d", "x", 3);
  scheme_set_param(c, MZCONFIG_ERROR_PORT, old);
  long len;
  char *s = scheme_get_string_output(port, &len);
  EXPECT_EQ(std::string(s, len), "warning: x 3\n");
}

TEST(Console, StartUpErrorsEndTheProcessWithStatusOne) {
  env();
  // EXPECT_EXIT runs the block in a child process, so scheme_starting_up stays unchanged here.
  // With the flag set, the raise ends the process, and the message is matched against its standard
  // error.
  EXPECT_EXIT(
      {
        scheme_starting_up = 1;
        scheme_raise_error("early failure %d", 9);
      },
      ::testing::ExitedWithCode(1), "early failure 9");
}
