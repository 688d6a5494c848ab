// Argument tests and conversions: what each accepts, what the native side
// gets, the exact wording of each refusal, and what a null where text
// answers instead of raising.
#include <stdio.h>

#include <functional>
#include <string>

#include "bindings/conversions.h"
#include "bindings/symbol_sets.h"
#include "bindings/tests/binding_fixture.h"

namespace {

using test_support::catch_error;

// Feeds Scheme values to the conversion functions and compares either the native result or the
// message raised. Each table row carries its value as Scheme text and its conversion as a
// function, so one loop can treat results of different native types as strings. The first table
// runs with this name as the place of the error; the second passes null and expects fallback
// values instead. The last tests cover the way back to Scheme and the ownership of strings.
const char *const W = "conv in test%";

// The list set uses separate bits so that values can be ORed without overlap. In the single set
// below, both is simply an entry with the value 3, not a combination that the code works out.
BIND_SYMBOL_SET(test_style, "testStyle symbol list", true, {"wide", 1}, {"tall", 2}, {"deep", 4})
BIND_SYMBOL_SET(test_direction, "direction symbol", false, {"horizontal", 1}, {"vertical", 2}, {"both", 3})

std::string of_long(long n) { return std::to_string(n); }
// Seventeen significant digits identify a double exactly, so 1/3 shows as 0.33333333333333331 and
// a loss of precision on the way would be seen.
std::string of_double(double d) {
  char s[40];
  snprintf(s, sizeof s, "%.17g", d);
  return s;
}
// The quotes keep a real string apart from a null pointer, even if the string reads null.
std::string of_chars(const char *s) { return s ? "\"" + std::string(s) + "\"" : "null"; }

// One row: what to convert, how, and the text expected. The same expected field serves for a value
// and for a message, so a row doesn't say which of them it wants.
struct ConversionCase {
  const char *conversion;
  const char *value; /* Scheme text */
  // Takes the place name as its second argument, which lets both tests use the same kind of row,
  // with a name or with null.
  std::function<std::string(Scheme_Object *, const char *)> convert;
  const char *expected; /* the native value, or the message raised */
};

// The macro argument is an expression that uses v and w, the parameters of the lambda it is pasted
// into. Rows must use exactly these two names.
#define LONG(f) [](Scheme_Object *v, const char *w) { return of_long(f); }
#define DOUBLE(f) [](Scheme_Object *v, const char *w) { return of_double(f); }
#define CHARS(f) [](Scheme_Object *v, const char *w) { return of_chars(f); }

// Large integers differ by conversion: to_long limits 10 to the 20th to 268435455, while
// to_platform_long refuses it. to_long_in_range limits first and tests the range afterwards, so
// the same huge number passes for 0 to 1000000000 although 1000000001 is refused. NaN fails the
// range tests. For the symbol list, tall wide tall gives 2 | 1 | 2 = 3, so repeats do no harm. The
// refused unbox rows multiply by 0 because only the message matters there.
const ConversionCase cases[] = {
    {"to_long", "(expt 10 20)", LONG(bind_to_long(v, w)), "268435455"},
    {"to_long", "(- (expt 10 20))", LONG(bind_to_long(v, w)), "-268435455"},
    {"to_long", "-12", LONG(bind_to_long(v, w)), "-12"},
    {"to_long", "1.5", LONG(bind_to_long(v, w)), "conv in test%: expects argument of type <exact integer>; given 1.5"},
    {"to_platform_long", "(expt 10 20)", LONG(bind_to_platform_long(v, w)),
     "conv in test%: argument integer is out of platform-specific bounds100000000000000000000"},
    {"to_platform_long", "(- (expt 2 31))", LONG(bind_to_platform_long(v, w)), "-2147483648"},
    {"to_platform_long", "(- (expt 2 31) 1)", LONG(bind_to_platform_long(v, w)), "2147483647"},
    {"to_nonnegative_long", "-1", LONG(bind_to_nonnegative_long(v, w)),
     "conv in test%: expects argument of type <non-negative exact integer>; given -1"},
    {"to_long_in_range", "0", LONG(bind_to_long_in_range(v, 0, 1000000000, w)), "0"},
    {"to_long_in_range", "1000000000", LONG(bind_to_long_in_range(v, 0, 1000000000, w)), "1000000000"},
    {"to_long_in_range", "1000000001", LONG(bind_to_long_in_range(v, 0, 1000000000, w)),
     "conv in test%: expects argument of type <exact integer in [0, 1000000000]>; given 1000000001"},
    {"to_long_in_range", "(expt 10 20)", LONG(bind_to_long_in_range(v, 0, 1000000000, w)), "268435455"},
    {"to_long_or_symbol", "'end", LONG(bind_to_long_or_symbol(v, "end", w)), "-1"},
    {"to_long_or_symbol", "7", LONG(bind_to_long_or_symbol(v, "end", w)), "7"},
    {"to_long_or_symbol", "'ends", LONG(bind_to_long_or_symbol(v, "end", w)),
     "conv in test%: expects argument of type <non-negative exact integer or 'end>; given ends"},
    {"to_long_or_symbol", "-3", LONG(bind_to_long_or_symbol(v, "end", w)),
     "conv in test%: expects argument of type <non-negative exact integer or 'end>; given -3"},
    {"to_long_or_symbol", "2.5", LONG(bind_to_long_or_symbol(v, "end", w)),
     "conv in test%: expects argument of type <non-negative exact integer or 'end>; given 2.5"},
    {"to_double", "1/3", DOUBLE(bind_to_double(v, w)), "0.33333333333333331"},
    {"to_double", "(expt 10 20)", DOUBLE(bind_to_double(v, w)), "1e+20"},
    {"to_double", "\"1\"", DOUBLE(bind_to_double(v, w)),
     "conv in test%: expects argument of type <real number>; given \"1\""},
    {"to_double_in_range", "1", DOUBLE(bind_to_double_in_range(v, 0, 1, w)), "1"},
    {"to_double_in_range", "(/ 0. 0.)", DOUBLE(bind_to_double_in_range(v, 0, 1, w)),
     "conv in test%: expects argument of type <real number in [0.000000, 1.000000]>; given +nan.0"},
    {"to_double_in_range", "1.25", DOUBLE(bind_to_double_in_range(v, 0, 1, w)),
     "conv in test%: expects argument of type <real number in [0.000000, 1.000000]>; given 1.25"},
    {"to_double_or_symbol", "'none", DOUBLE(bind_to_double_or_symbol(v, "none", w)), "-1"},
    {"to_double_or_symbol", "-0.5", DOUBLE(bind_to_double_or_symbol(v, "none", w)),
     "conv in test%: expects argument of type <non-negative number or 'none>; given -0.5"},
    {"to_nonnegative_double", "(/ 0. 0.)", DOUBLE(bind_to_nonnegative_double(v, w)),
     "conv in test%: expects argument of type <non-negative number>; given +nan.0"},
    {"to_bool", "#f", LONG(bind_to_bool(v, w)), "0"},
    {"to_bool", "0", LONG(bind_to_bool(v, w)), "1"},
    {"to_string", "\"abc\"", CHARS(bind_to_string(v, w)), "\"abc\""},
    {"to_string", "'abc", CHARS(bind_to_string(v, w)), "conv in test%: expects argument of type <string>; given abc"},
    {"to_string_or_null", "#f", CHARS(bind_to_string_or_null(v, w)), "null"},
    {"to_string_or_null", "5", CHARS(bind_to_string_or_null(v, w)),
     "conv in test%: expects argument of type <string or #f>; given 5"},
    {"to_pathname", "5", CHARS(bind_to_pathname(v, w)),
     "conv in test%: expects argument of type <pathname string>; given 5"},
    {"to_pathname_or_null", "#t", CHARS(bind_to_pathname_or_null(v, w)),
     "conv in test%: expects argument of type <pathname string or #f>; given #t"},
    {"to_char", "#\\A", LONG(bind_to_char(v, w)), "65"},
    {"to_char", "\"A\"", LONG(bind_to_char(v, w)), "conv in test%: expects argument of type <character>; given \"A\""},
    {"unbox", "(box 4)", LONG(SCHEME_INT_VAL(bind_unbox(v, w))), "4"},
    {"unbox", "4", LONG(0 * (long)bind_unbox(v, w)), "conv in test%: expects argument of type <box>; given 4"},
    {"unbox_or_null", "4", LONG(0 * (long)bind_unbox_or_null(v, w)),
     "conv in test%: expects argument of type <box or #f>; given 4"},
    {"procedure_of_2", "(lambda (a b) a)", LONG(bind_is_procedure_of_2(v, w)), "1"},
    {"procedure_of_2", "car", LONG(bind_is_procedure_of_2(v, w)),
     "conv in test%: expects argument of type <procedure (arity 2)>; given #<primitive:car>"},
    {"symbol list", "'(tall wide tall)", LONG(bind_to_test_style(v, w)), "3"},
    {"symbol list", "'()", LONG(bind_to_test_style(v, w)), "0"},
    {"symbol list", "'(wide . tall)", LONG(bind_to_test_style(v, w)),
     "conv in test%: expects argument of type <testStyle symbol list>; given (wide . tall)"},
    {"symbol list", "'(wide horizontal)", LONG(bind_to_test_style(v, w)),
     "conv in test%: expects argument of type <testStyle symbol list>; given (wide horizontal)"},
    {"symbol list", "'wide", LONG(bind_to_test_style(v, w)),
     "conv in test%: expects argument of type <testStyle symbol list>; given wide"},
    {"symbol", "'both", LONG(bind_to_test_direction(v, w)), "3"},
    {"symbol", "'wide", LONG(bind_to_test_direction(v, w)),
     "conv in test%: expects argument of type <direction symbol>; given wide"},
};

// Going through the fixture's env makes sure the classes and the runtime are installed before the
// first value is read.
Scheme_Object *value_of(const char *text) { return scheme_eval_string(text, binding_test::env()); }

// The value is evaluated outside catch_error, so a mistake in a row's Scheme text is not taken for
// a refusal by the conversion.
TEST(Conversions, AcceptConvertAndRefuseWithTheirWording) {
  test_support::PrintWidth width(1000);
  for (const ConversionCase &c : cases) {
    Scheme_Object *v = value_of(c.value);
    // Stays empty when the conversion raises, since the assignment is then never reached.
    std::string got;
    test_support::Raised r = catch_error([&] { got = c.convert(v, W); });
    // The message wins if something was raised. A row that expects a value but raises therefore
    // shows the message in its failure.
    EXPECT_EQ(r.raised ? r.message : got, c.expected) << c.conversion << " of " << c.value;
  }
}

// A null where text only answers: the fallback results, nothing raised.
TEST(Conversions, NullWhereTextOnlyAnswers) {
  // The fallback depends on the conversion: those limited to non-negative numbers answer -1, a
  // value outside their range, while the others answer 0. For a symbol list 0 is also the result
  // of the empty list, so the number alone doesn't tell a refusal from an empty choice. The
  // improper list gives 0 and not 1, which shows that the bits gathered before the bad tail are
  // dropped.
  const ConversionCase fallbacks[] = {
      {"to_nonnegative_long", "-4", LONG(bind_to_nonnegative_long(v, w)), "-1"},
      {"to_long_in_range", "12", LONG(bind_to_long_in_range(v, 0, 10, w)), "0"},
      {"to_long_or_symbol", "'ends", LONG(bind_to_long_or_symbol(v, "end", w)), "-1"},
      {"to_double_or_symbol", "'x", DOUBLE(bind_to_double_or_symbol(v, "none", w)), "-1"},
      {"to_double_in_range", "(/ 0. 0.)", DOUBLE(bind_to_double_in_range(v, 0, 1, w)), "0"},
      {"to_nonnegative_double", "-2", DOUBLE(bind_to_nonnegative_double(v, w)), "-1"},
      {"to_platform_long", "(expt 10 20)", LONG(bind_to_platform_long(v, w)), "0"},
      {"unbox_or_null", "4", LONG((long)bind_unbox_or_null(v, w)), "0"},
      {"is_exact_integer", "1.5", LONG(bind_is_exact_integer(v, w)), "0"},
      {"is_procedure_of_2", "car", LONG(bind_is_procedure_of_2(v, w)), "0"},
      {"symbol list", "'(wide . tall)", LONG(bind_to_test_style(v, w)), "0"},
      {"symbol", "'up", LONG(bind_to_test_direction(v, w)), "0"},
  };
  for (const ConversionCase &c : fallbacks) {
    Scheme_Object *v = value_of(c.value);
    std::string got;
    // The null place name is what turns raising off; the value and the function are used as in the
    // first test.
    test_support::Raised r = catch_error([&] { got = c.convert(v, nullptr); });
    // Checked apart from the result, because a raise would leave got empty and the next line would
    // not say why.
    EXPECT_FALSE(r.raised) << c.conversion << ": " << r.message;
    EXPECT_EQ(got, c.expected) << c.conversion << " of " << c.value;
  }
}

TEST(Conversions, SymbolsOfNativeValues) {
  EXPECT_EQ(test_support::written(bind_from_test_direction(2)), "vertical");
  // No entry has the value 9, so the search runs to its end and gives #f rather than an error.
  EXPECT_EQ(test_support::written(bind_from_test_direction(9)), "#f");
  EXPECT_EQ(test_support::written(bind_from_double_or_symbol(3.0, "end")), "3.0");
  // -1 stands for the symbol on the way back too, matching what bind_to_double_or_symbol gives for
  // it.
  EXPECT_EQ(test_support::written(bind_from_double_or_symbol(-1.0, "end")), "end");
  EXPECT_EQ(test_support::written(bind_from_string(nullptr)), "#f");
}

// The kept form is a copy: changing the Scheme string later leaves it.
TEST(Conversions, KeptStringIsACopy) {
  // This test evaluates no text, so it has to bring up the environment itself before making a
  // Scheme string.
  binding_test::env();
  Scheme_Object *s = scheme_make_string("text");
  char *own = bind_to_string(s, W);
  char *kept = bind_to_kept_string(s, W);
  // The plain conversion hands out the Scheme string's own buffer, so the pointers are equal and a
  // later change to the string shows through it.
  EXPECT_EQ(own, SCHEME_STR_VAL(s));
  EXPECT_NE(kept, SCHEME_STR_VAL(s));
  // Turns the Scheme string into next. The kept copy must still read text, which a shared buffer
  // could not do.
  SCHEME_STR_VAL(s)[0] = 'n';
  EXPECT_STREQ(kept, "text");
}

}  // namespace
