// color% and color-database%: constructor cases, component ranges, the
// lock check, copy-from, and the database's own colours through wraps.
#include "bindings/tests/binding_fixture.h"

namespace {

// Runs Scheme texts against color% and the shared colour database and compares what they print.
// The rows go from construction through component ranges and changes to lookup, and they share one
// environment, so changing a database colour would be seen by later rows. The rows that try to
// change black therefore expect the lock to refuse.
TEST(ColorClasses, CasesComponentsLocksAndTheDatabase) {
  // Set well above the length of the longest expected text, so that messages are compared whole.
  test_support::PrintWidth width(1000);
  // The argument count and type choose the constructor case named in an error: two numbers are
  // held against the rgb case, while a lone symbol falls to the case without arguments. An unknown
  // name still makes a colour, but one that is not ok and has 0 for each component. The row with
  // with-handlers swallows the lock error and then reads red, showing that the refused set left 0
  // in place. copy-from answers its receiver, which is how eq? can hold.
  const binding_test::TextCase cases[] = {
      {"(let ((c (make-object color% \"ReD\")) (d (send the-color-database find-color \"red\")))"
       "  (list (send c ok?) (eq? c d) (map (lambda (m) (= ((ivar/proc c m)) ((ivar/proc d m)))) '(red green blue))))",
       "(#t #f (#t #t #t))"},
      {"(let ((c (make-object color% \"nonesuch\"))) (list (send c ok?) (send c red) (send c green) (send c blue)))",
       "(#f 0 0 0)"},
      {"(let ((c (make-object color% 255 0 128))) (list (send c red) (send c green) (send c blue)))", "(255 0 128)"},
      {"(send (make-object color%) ok?)", "#f"},
      {"(make-object color% 256 0 0)",
       "<error: initialization in color% (rgb values case): expects argument of type <exact integer in [0, 255]>; "
       "given 256>"},
      {"(make-object color% 1.5 0 0)",
       "<error: initialization in color% (rgb values case): expects argument of type <exact integer in [0, 255]>; "
       "given 1.5>"},
      {"(make-object color% 1 2)",
       "<error: initialization in color% (rgb values case): expects 3 arguments, given 2: 1 2>"},
      {"(make-object color% 'red)",
       "<error: initialization in color% (no argument case): expects no arguments, given 1: red>"},
      {"(let ((c (make-object color%))) (send c set 1 2 3) (list (send c ok?) (send c green)))", "(#t 2)"},
      {"(send (send the-color-database find-color \"black\") set 1 2 3)",
       "<error: set in color%: this color% object is locked (in use by a dc<%> object or in a list of color "
       "constants)>"},
      {"(let ((c (send the-color-database find-color \"black\"))) (with-handlers ((void void)) (send c set 1 2 3)) (send c red))",
       "0"},
      {"(let* ((a (make-object color% 1 2 3)) (b (make-object color%)))"
       "  (list (eq? (send b copy-from a) b) (send b ok?) (send b red) (send b blue)))",
       "(#t #t 1 3)"},
      {"(send (make-object color%) copy-from #f)",
       "<error: copy-from in color%: expects argument of type <color% object>; given #f>"},
      {"(eq? (send the-color-database find-color \"BLACK\") (send the-color-database find-color \"black\"))", "#t"},
      {"(send the-color-database find-color \"nonesuch\")", "#f"},
      {"(send the-color-database find-color 5)",
       "<error: find-color in color-database<%>: expects argument of type <string>; given 5>"},
      {"(list (is-a? the-color-database color-database<%>) (thing-state the-color-database)"
       "      (thing-state (send the-color-database find-color \"red\")))",
       "(#t 0 0)"},
  };
  // Adds the text to a failure so the broken row can be found.
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
}

}  // namespace
