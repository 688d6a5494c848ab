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

/* A box snip that answers its extent through the boxes it is handed
   (badly when told to), logs what the editor asks and fills its
   rectangle when drawn. */
const char *const box_snip =
    "(define box-snip% (class snip% (w h) (public (log '()) (answer #f) (answer! (lambda (v) (set! answer v))))"
    "  (override"
    "    (get-extent (lambda (dc x y wb hb db sb lb rb)"
    "      (set! log (cons (list 'extent (and wb #t) (and hb #t)) log))"
    "      (when wb (set-box! wb (or answer w))) (when hb (set-box! hb h))"
    "      (when db (set-box! db 0)) (when sb (set-box! sb 0))))"
    "    (draw (lambda (dc x y l t r b dx dy caret)"
    "      (set! log (cons (list 'draw x y caret) log))"
    "      (send dc draw-rectangle x y w h))))"
    "  (sequence (super-init))))"
    "(define (drawn-text snip) (let ((t (make-object text%)) (dc (make-object bitmap-dc%)))"
    "  (send dc set-bitmap (make-object bitmap% 200 100)) (send dc clear)"
    "  (send t insert \"ab\") (send t insert snip) (send t print-to-dc dc) dc))";

TEST(SnipClasses, SchemeSnipMeasuredAndDrawnInsideAText) {
  test_support::PrintWidth width(1000);
  binding_test::eval(box_snip);
  const binding_test::TextCase cases[] = {
      /* measured first, then drawn after the text, its left border in the context */
      {"(let* ((s (make-object box-snip% 30 12)) (dc (drawn-text s)) (log (reverse (ivar s log)))"
       "       (drawn (assq 'draw log)) (c (make-object color%)))"
       "  (send dc get-pixel (cadr drawn) (+ (caddr drawn) 6) c)"
       "  (list (car log) (> (cadr drawn) 0) (cadddr drawn) (send c red)))",
       "((extent #t #t) #t no-caret 0)"},
      {"(let ((s (make-object box-snip% 30 12))) (send s answer! -5) (drawn-text s))",
       "<error: get-extent in snip%, extracting return value via box, extracting boxed argument: expects argument "
       "of type <non-negative number>; given -5>"},
      {"(let ((s (make-object box-snip% 30 12))) (send s answer! 'wide) (drawn-text s))",
       "<error: get-extent in snip%, extracting return value via box, extracting boxed argument: expects argument "
       "of type <non-negative number>; given wide>"},
      /* the base behaviour without recursion */
      {"(let ((s (make-object snip%)) (w (box 5)) (d (box 5)))"
       "  (send s get-extent (make-object bitmap-dc%) 0 0 w #f d) (list (unbox w) (unbox d)))",
       "(0.0 0.0)"},
      {"(send (make-object snip%) get-extent (make-object bitmap-dc%) 0 0 (box -1))",
       "<error: get-extent in snip%, extracting boxed argument: expects argument of type <non-negative number>; "
       "given -1>"},
      {"(send (make-object snip%) draw #f 0 0 0 0 1 1 0 0 'no-caret)",
       "<error: draw in snip%: expects argument of type <dc% object>; given #f>"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
