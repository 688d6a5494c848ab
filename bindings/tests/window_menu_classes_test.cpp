// menu%, menu-bar%, menu-item% and id-to-menu-item.
#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"

namespace {

// Each case builds its own menus, so the counts start fresh. A menu with a title reports 2 before
// anything is appended, while one with the title #f reports 0.
TEST(MenuClasses, EntriesCasesAndErrors) {
  test_support::PrintWidth width(1000);
  // In the submenu case, two entries and a separator make 3. Deleting id 4 answers #t the first
  // time and #f the second, position 9 does not exist, and so 2 remain. The menu bar case uses
  // position -1 to show that relabelling or disabling an entry that is not there raises no error.
  const binding_test::TextCase cases[] = {
      {"(let ((m (make-object menu%))) (send m append 1 \"Open\") (send m append 2 \"Wrap\" \"help\" #t)"
       "  (send m check 2 #t) (list (send m number) (send m checked? 2) (send m checked? 1)))",
       "(2 #t #f)"},
      {"(let ((m (make-object menu% \"Title\"))) (send m number))", "2"},
      {"(let ((m (make-object menu%)) (s (make-object menu%))) (send s append 5 \"Inner\")"
       "  (send m append 3 \"Sub\" s) (send m append 4 \"Plain\" #f) (send m append-separator)"
       "  (list (send m number) (send m delete 4) (send m delete 4) (send m delete-by-position 9) (send m number)))",
       "(3 #t #f #f 2)"},
      {"(send (make-object menu%) append 1 \"a\" (make-object menu%) #f 5)",
       "<error: menu%::append: expects 2 to 4 arguments, given 5: 1 \"a\" #<object:menu%> #f 5>"},
      {"(send (make-object menu%) append 1 \"a\" #f #f 5)",
       "<error: menu%::append: expects 2 to 4 arguments, given 5: 1 \"a\" #f #f 5>"},
      {"(send (make-object menu%) append (expt 2 40) \"a\")",
       "<error: append in menu% (string item case): argument integer is out of platform-specific bounds1099511627776>"},
      {"(make-object menu% #f (lambda (m) m))",
       "<error: initialization in menu%: expects argument of type <procedure (arity 2)>; given #<procedure>>"},
      {"(send (make-object menu% #f '()) number)", "0"},
      {"(let ((b (make-object menu-bar%)) (m (make-object menu%))) (send b append m \"File\")"
       "  (send b set-label-top -1 \"x\") (send b enable-top -1 #f)"
       "  (list (send b number) (send b delete #f 5) (send b delete m) (send b number)))",
       "(1 #f #t 0)"},
      {"(send (make-object menu-bar%) append #f \"File\")",
       "<error: append in menu-bar%: expects argument of type <menu% object>; given #f>"},
      {"(let ((i (make-object menu-item%))) (list (= (send i id) (send i id)) (eq? (id-to-menu-item (send i id)) i)))",
       "(#t #t)"},
      {"(let ((a (make-object menu-item%)) (b (make-object menu-item%))) (= (send a id) (send b id)))", "#f"},
      {"(map id-to-menu-item (list 0 -1 123456789 (expt 2 27)))", "(#f #f #f #f)"},
      {"(id-to-menu-item (expt 2 40))",
       "<error: id-to-menu-item in menu-item%: argument integer is out of platform-specific bounds1099511627776>"},
      {"(id-to-menu-item 'x)",
       "<error: id-to-menu-item in menu-item%: expects argument of type <exact integer>; given x>"},
  };
  // EXPECT_EQ lets the remaining cases run after a mismatch, and the Scheme text is printed to
  // tell which one failed.
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
}

// The id of a destroyed item names nothing, even while its wrapper lives.
TEST(MenuClasses, IdOfADestroyedItemAnswersFalse) {
  // Both names are global so that the wrapper stays reachable and the id outlives the item. The id
  // must be read now, since asking the item for it raises once the native is gone. The comparison
  // is the last form, so its value is the answer checked.
  EXPECT_EQ(binding_test::eval("(define kept-item (make-object menu-item%)) (define kept-id (send kept-item id))"
                               "(eq? (id-to-menu-item kept-id) kept-item)"),
            "#t");
  Scheme_Object *item = test_support::global("kept-item");
  // Deletes the native from C++ without going through a Scheme method. The wrapper stays behind,
  // so the lookup by id must answer #f and a method call must report an invalidated object.
  delete bind_native_of(item);
  EXPECT_EQ(binding_test::eval("(id-to-menu-item kept-id)"), "#f");
  EXPECT_EQ(binding_test::eval("(send kept-item id)"),
            "<error: attempt to use an invalidated object (class menu-item%)>");
}

}  // namespace
