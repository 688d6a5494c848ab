// snip%, snip-class% and snip-class-list<%>: plain snips, Scheme snips
// answering the editor, and a Scheme snip class whose snips are written
// into a stream with a text and read back.
#include "bindings/tests/binding_fixture.h"

namespace {

/* A snip holding a number, and its class "test:number". */
const char *const number_snip =
    "(define number-class #f)"
    "(define number-snip% (class snip% (n) (public (value (lambda () n)))"
    "  (override"
    "    (write (lambda (out) (send out put n)))"
    "    (copy (lambda () (make-object number-snip% n)))"
    "    (get-text (lambda (offset num flat) (number->string n))))"
    "  (sequence (super-init) (send this set-snipclass number-class))))"
    "(define number-class% (class snip-class% ()"
    "  (override (read (lambda (in) (make-object number-snip% (send in get-exact)))))"
    "  (sequence (super-init) (send this set-classname \"test:number\") (send this set-version 2))))"
    "(set! number-class (make-object number-class%))"
    "(send (get-the-snip-class-list) add number-class)";

TEST(SnipClasses, PlainSnipsAndTheirWordings) {
  test_support::PrintWidth width(1000);
  const binding_test::TextCase cases[] = {
      {"(let ((s (make-object snip%))) (list (send s get-count) (send s get-flags) (send s get-snipclass)"
       "  (send s is-owned?) (send s get-text 0 1)))",
       "(1 () #f #f \".\")"},
      {"(send (make-object snip%) set-count 0)",
       "<error: set-count in snip%: expects argument of type <exact integer in [1, 100000]>; given 0>"},
      {"(let ((s (make-object snip%))) (send s set-count 100000) (send s get-count))", "100000"},
      {"(let ((s (make-object snip%))) (send s set-flags '(newline)) (send s get-flags))", "()"},
      {"(let ((s (make-object snip%))) (send s set-flags '(hard-newline)) (send s get-flags))", "(hard-newline newline)"},
      {"(send (make-object snip%) set-flags '(bogus))",
       "<error: set-flags in snip%: expects argument of type <flags symbol list>; given (bogus)>"},
      {"(send (make-object snip%) split 0 (box #f) (box #f))",
       "<error: split in snip%, extracting boxed argument: expects argument of type <snip% object>; given #f>"},
      {"(let ((c (make-object snip-class%))) (list (send c get-classname) (send c get-version)))", "(\"nybad\" 0)"},
      {"(send (get-the-snip-class-list) find \"nowhere\")", "#f"},
  };
  binding_test::expect_cases(cases);
}

TEST(SnipClasses, SchemeSnipsLiveInTextsAndRoundTripThroughStreams) {
  test_support::PrintWidth width(1000);
  binding_test::eval(number_snip);
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object text%))) (send t insert \"a\") (send t insert (make-object number-snip% 42))"
       "  (send t insert \"b\") (list (send t last-position) (send t get-text 0 'eof #t)))",
       "(3 \"a42b\")"},
      {"(let ((l (get-the-snip-class-list)))"
       "  (list (eq? number-class (send l find \"test:number\")) (>= (send l find-position number-class) 0)))",
       "(#t #t)"},
      {"(let* ((t (make-object text%)) (sink (make-object editor-stream-out-string-base%))"
       "       (out (make-object editor-stream-out% sink)))"
       "  (send t insert \"x\") (send t insert (make-object number-snip% 7)) (send t insert \"y\")"
       "  (write-editor-global-header out) (send t write-to-file out) (write-editor-global-footer out)"
       "  (let ((in (make-object editor-stream-in% (make-object editor-stream-in-string-base% (send sink get-string))))"
       "        (u (make-object text%)))"
       "    (read-editor-global-header in)"
       "    (list (send u read-from-file in) (send u get-text 0 'eof #t) (send u last-position))))",
       "(#t \"x7y\" 3)"},
      {"(let ((t (make-object text%)) (u (make-object text%)) (name \"snip-round-trip.nyme\"))"
       "  (send t insert \"x\") (send t insert (make-object number-snip% 9))"
       "  (let* ((saved (send t save-file name 'standard #f)) (loaded (send u load-file name 'guess #f)))"
       "    (delete-file name)"
       "    (list saved loaded (send u get-text 0 'eof #t) (send (send u find-snip 1 'after) value))))",
       "(#t #t \"x9\" 9)"},
      /* the copy of a Scheme snip is made by its copy method */
      {"(let ((s (make-object number-snip% 5))) (let ((c (send s copy))) (list (eq? c s) (send c value))))",
       "(#f 5)"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
