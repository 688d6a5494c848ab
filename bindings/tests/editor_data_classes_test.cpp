// editor-data%, editor-data-class% and editor-data-class-list<%>: the
// list's classes, chains of items, and items of a Scheme data class that
// a text attaches to its snips, saved and loaded through a file.
#include "bindings/tests/binding_fixture.h"

namespace {

/* Items holding a number, their class "test:tag", and a text that keeps
   the items of its snips. */
const char *const tagged_text =
    "(define tag-class #f)"
    "(define tag% (class editor-data% (n) (public (value (lambda () n)))"
    "  (override (write (lambda (out) (send out put n) #t)))"
    "  (sequence (super-init) (send this set-dataclass tag-class))))"
    "(define tag-class% (class editor-data-class% ()"
    "  (override (read (lambda (in) (make-object tag% (send in get-exact)))))"
    "  (sequence (super-init) (send this set-classname \"test:tag\"))))"
    "(set! tag-class (make-object tag-class%))"
    "(send (get-the-editor-data-class-list) add tag-class)"
    "(define tagged-text% (class text% () (public (tags '()))"
    "  (override"
    "    (get-snip-data (lambda (s) (let ((p (assq s tags))) (and p (cdr p)))))"
    "    (set-snip-data (lambda (s d) (set! tags (cons (cons s d) tags)))))"
    "  (sequence (super-init))))";

// The list of data classes is global to the program, so classes added by a test stay in it. The
// rows therefore compare the count before and after and do not expect a fixed number.
TEST(EditorDataClasses, ListsClassesAndChains) {
  test_support::PrintWidth width(1000);
  // Positions count from 1, with 0 for a class that is not listed, whereas nth counts from 0:
  // nyloc is at position 1 and is nth 0. Adding a second class named nyloc changes nothing, and
  // find still answers the first. In the chain row a leads to b; linking b back to a, or a to
  // itself, would make a ring, so both calls are ignored and b still ends the chain.
  const binding_test::TextCase cases[] = {
      {"(send (make-object editor-data-class%) get-classname)", "\"nybad\""},
      {"(let* ((l (get-the-editor-data-class-list)) (loc (send l find \"nyloc\")))"
       "  (list (is-a? loc editor-data-class%) (send l find-position loc)"
       "        (send l find-position (make-object editor-data-class%)) (eq? (send l nth 0) loc)))",
       "(#t 1 0 #t)"},
      {"(let* ((l (get-the-editor-data-class-list)) (n (send l number)) (c (make-object editor-data-class%)))"
       "  (send c set-classname \"nyloc\") (send l add c) (list (= n (send l number)) (eq? c (send l find \"nyloc\"))))",
       "(#t #f)"},
      {"(let ((a (make-object editor-data%)) (b (make-object editor-data%)))"
       "  (send a set-next b) (send b set-next a) (send a set-next a)"
       "  (list (eq? (send a get-next) b) (send b get-next)))",
       "(#t #f)"},
      {"(send (make-object editor-data%) get-next 1)",
       "<error: get-next in editor-data%: expects no arguments, given 1: 1>"},
      {"(let ((sink (make-object editor-stream-out-string-base%)))"
       "  (list (send (make-object editor-data%) write (make-object editor-stream-out% sink))"
       "        (send (make-object editor-data-class%) read"
       "              (make-object editor-stream-in% (make-object editor-stream-in-string-base% \"1\")))))",
       "(#f #f)"},
      {"(send (get-the-editor-data-class-list) add #f)",
       "<error: add in editor-data-class-list<%>: expects argument of type <editor-data-class% object>; given #f>"},
      /* the name is the class's own copy */
      {"(let ((c (make-object editor-data-class%)) (name (string #\\a #\\b)))"
       "  (send c set-classname name) (string-set! name 0 #\\z) (send c get-classname))",
       "\"ab\""},
  };
  binding_test::expect_cases(cases);
}

TEST(EditorDataClasses, SnipDataRoundTripThroughAFile) {
  test_support::PrintWidth width(1000);
  // Must run before the row, which needs the class listed under "test:tag" when the file is
  // loaded.
  binding_test::eval(tagged_text);
  // The let* makes the save finish before the load, and the file is deleted only after both. The
  // tag's write puts 42 in the file and the class's read makes a new tag% from it, so the loaded
  // text u gets one pair in tags, whose item answers 42. The item's class is tag-class because the
  // tag% initialization sets it.
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object tagged-text%)) (u (make-object tagged-text%)) (name \"tagged-data.nyme\"))"
       "  (send t insert \"ab\") (send t set-snip-data (send t find-first-snip) (make-object tag% 42))"
       "  (let* ((saved (send t save-file name 'standard #f)) (loaded (send u load-file name 'guess #f)))"
       "    (delete-file name)"
       "    (list saved loaded (send u get-text)"
       "          (map (lambda (p) (list (is-a? (cdr p) tag%) (send (cdr p) value))) (ivar u tags))"
       "          (eq? (send (cdar (ivar u tags)) get-dataclass) tag-class))))",
       "(#t #t \"ab\" ((#t 42)) #t)"},
  };
  binding_test::expect_cases(cases);
}

// A reader that answers one item for every record of a chain: the item is
// chained once, and the chain read back ends.
TEST(EditorDataClasses, AnItemReadTwiceIsChainedOnce) {
  test_support::PrintWidth width(1000);
  binding_test::eval(tagged_text);
  // This read must still take the number from the stream, or the next record would be read from
  // the wrong place. The walk in chain-length stops at 10, so a chain that loops gives a wrong
  // number and not an endless test.
  binding_test::eval(
      "(define the-item (make-object tag% 0))"
      "(define same-class% (class editor-data-class% ()"
      "  (override (read (lambda (in) (send in get-exact) the-item)))"
      "  (sequence (super-init) (send this set-classname \"test:same\"))))"
      "(define same-class (make-object same-class%))"
      "(send (get-the-editor-data-class-list) add same-class)"
      "(define (chain-length d) (let walk ((d d) (n 0)) (if (and d (< n 10)) (walk (send d get-next) (+ n 1)) n)))");
  // Both tags are moved to same-class, so the chain of a and b is saved as two records of that
  // class. Reading each one answers the-item, and linking it to itself is refused, which gives a
  // length of 1. The second save has to follow the loaded chain to its end, so it also shows that
  // the chain does end.
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object tagged-text%)) (u (make-object tagged-text%)) (name \"same-data.nyme\")"
       "      (a (make-object tag% 1)) (b (make-object tag% 2)))"
       "  (send a set-dataclass same-class) (send b set-dataclass same-class) (send a set-next b)"
       "  (send t insert \"ab\") (send t set-snip-data (send t find-first-snip) a)"
       "  (let* ((saved (send t save-file name 'standard #f)) (loaded (send u load-file name 'guess #f))"
       "         (chain (cdar (ivar u tags))) (again (send u save-file name 'standard #f)))"
       "    (delete-file name)"
       "    (list saved loaded (eq? chain the-item) (chain-length chain) again)))",
       "(#t #t #t 1 #t)"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
