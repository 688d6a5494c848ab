// font% and font-list%: constructor cases, symbol sets, the size range,
// faces, and the shared list's fonts as wraps.
#include "bindings/tests/binding_fixture.h"

namespace {

// Covers font% made directly and fonts obtained from the shared list, whose overloads choose their
// cases differently.
TEST(FontClasses, CasesSetsFacesAndTheList) {
  test_support::PrintWidth width(1000);
  // A string after the size selects the font name case, which takes one argument more than the
  // family case; a font made from a family has no face and answers #f. Sizes 0 and 256 sit just
  // outside the range of 1 to 255. With 'teletype, the constructor stays in the family case and
  // rejects the symbol, whereas the list method falls to its last case, the font name one, and
  // complains of 4 arguments where 5 are needed. Asking the list twice for the same font must give
  // the same object, hence eq?.
  const binding_test::TextCase cases[] = {
      {"(let ((f (make-object font% 12 \"Arial\" 'default 'normal 'bold)))"
       "  (list (send f get-face) (send f get-point-size) (send f get-weight) (send f get-style)"
       "        (send f get-family) (send f get-underlined)))",
       "(\"Arial\" 12 bold normal default #f)"},
      {"(send (make-object font% 12 'swiss 'italic 'light #t) get-face)", "#f"},
      {"(let ((f (make-object font% 9 'swiss 'italic 'light #t)))"
       "  (list (send f get-style) (send f get-weight) (send f get-family) (send f get-underlined)))",
       "(italic light swiss #t)"},
      {"(let ((f (make-object font%))) (list (send f get-point-size) (send f get-family) (send f get-weight)))",
       "(12 default normal)"},
      {"(make-object font% 0 'swiss 'normal 'normal)",
       "<error: initialization in font% (family case): expects argument of type <exact integer in [1, 255]>; given 0>"},
      {"(make-object font% 256 \"Arial\" 'swiss 'normal 'normal)",
       "<error: initialization in font% (font name case): expects argument of type <exact integer in [1, 255]>; "
       "given 256>"},
      {"(make-object font% 12 'teletype 'normal 'normal)",
       "<error: initialization in font% (family case): expects argument of type <family symbol>; given teletype>"},
      {"(make-object font% 12 'swiss 'normal 'heavy)",
       "<error: initialization in font% (family case): expects argument of type <weight symbol>; given heavy>"},
      {"(make-object font% 12 'swiss)",
       "<error: initialization in font% (family case): expects 4 to 5 arguments, given 2: 12 swiss>"},
      {"(make-object font% 'swiss)",
       "<error: initialization in font% (no argument case): expects no arguments, given 1: swiss>"},
      {"(eq? (send the-font-list find-or-create-font 10 'roman 'normal 'bold)"
       "     (send the-font-list find-or-create-font 10 'roman 'normal 'bold))",
       "#t"},
      {"(send (send the-font-list find-or-create-font 10 \"Arial\" 'default 'normal 'normal) get-face)", "\"Arial\""},
      {"(thing-state (send the-font-list find-or-create-font 11 'roman 'normal 'bold))", "0"},
      {"(send the-font-list find-or-create-font 10 'teletype 'normal 'bold)",
       "<error: find-or-create-font in font-list% (font name case): expects 5 to 6 arguments, given 4: 10 teletype "
       "normal bold>"},
      {"(send (make-object font-list%) find-or-create-font 10 'roman 'slanted 'bold)",
       "<error: find-or-create-font in font-list% (family id case): expects argument of type <style symbol>; "
       "given slanted>"},
  };
  // The failing expression is printed with the mismatch, and the remaining cases still run.
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
}

}  // namespace
