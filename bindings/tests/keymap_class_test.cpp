// keymap% with Scheme functions: chained sequences, grabs, the
// break-sequence callback and the keymap's own errors. Keys come from a
// test primitive that hands a native key event to the keymap.
#include "bindings/tests/binding_fixture.h"
#include "bindings/classes.h"
#include "editor/keymap.h"
#include "toolkit/windows/event.h"

namespace {

/* (press keymap receiver char [control?]) -> what HandleKeyEvent answered */
Scheme_Object *press(int argc, Scheme_Object **argv) {
  nyKeymap *k = bind_keymap_unwrap(argv[0], "press", false);
  nyKeyEvent *e = new nyKeyEvent(nyEVENT_CHAR);
  e->key_code = (unsigned char)SCHEME_CHAR_VAL(argv[2]);
  e->control_down = argc > 3 && SCHEME_TRUEP(argv[3]);
  return k->HandleKeyEvent(argv[1], e) ? scheme_true : scheme_false;
}

template <size_t N>
void run_cases(const binding_test::TextCase (&cases)[N]) {
  static bool installed;
  if (!installed) {
    scheme_add_global("press", scheme_make_primitive_with_arity(press, "press", 3, 4), binding_test::env());
    installed = true;
  }
  binding_test::expect_cases(cases);
}

TEST(KeymapClass, SchemeFunctionsSequencesGrabsAndBreaks) {
  test_support::PrintWidth width(1000);
  const binding_test::TextCase cases[] = {
      {"(let ((k (make-object keymap%)) (got '()))"
       "  (send k add-function \"save\" (lambda (who e) (set! got (cons who got)) #t))"
       "  (send k map-function \"c:x;c:s\" \"save\")"
       "  (list (press k 'me #\\x #t) got (press k 'me #\\s #t) got))",
       "(#t () #t (me))"},
      /* the second procedure added under a name wins */
      {"(let ((k (make-object keymap%)) (got #f))"
       "  (send k add-function \"f\" (lambda (w e) (set! got 1)))"
       "  (send k add-function \"f\" (lambda (w e) (set! got 2)))"
       "  (send k map-function \"a\" \"f\") (press k #f #\\a) got)",
       "2"},
      /* a grab sees the name first and keeps the function from running when it answers #t */
      {"(let ((k (make-object keymap%)) (ran #f) (seen '()))"
       "  (send k add-function \"f\" (lambda (w e) (set! ran #t)))"
       "  (send k map-function \"a\" \"f\")"
       "  (send k set-grab-key-function (lambda (name km who e) (set! seen (cons (list name (eq? km k) who) seen)) #t))"
       "  (press k 'r #\\a) (press k 'r #\\b)"
       "  (list ran (reverse seen)))",
       "(#f ((\"f\" #t r) (#f #t r)))"},
      /* installing a second break callback runs the first once */
      {"(let ((k (make-object keymap%)) (breaks 0))"
       "  (send k set-break-sequence-callback (lambda () (set! breaks (+ breaks 1))))"
       "  (send k set-break-sequence-callback (lambda () (set! breaks (+ breaks 100))))"
       "  (list breaks))",
       "(1)"},
      /* a function in a chained keymap runs for the chain's owner */
      {"(let ((k (make-object keymap%)) (inner (make-object keymap%)) (got #f))"
       "  (send inner add-function \"f\" (lambda (w e) (set! got w) #t)) (send inner map-function \"c:q\" \"f\")"
       "  (send k chain-to-keymap inner #f) (list (press k 'outer #\\q #t) got))",
       "(#t outer)"},
      {"(let ((k (make-object keymap%))) (send k map-function \"a\" \"nowhere\") (press k #f #\\a))",
       "<error: keymap: no function \"nowhere\">"},
      /* driven by native code with no Scheme caller waiting, an error in a function ends at the keymap's
         edge (reported), and the key counts as handled */
      {"(let ((k (make-object keymap%))) (send k add-function \"f\" (lambda (w e) (error 'f \"broke\")))"
       "  (send k map-function \"a\" \"f\") (list (press k #f #\\a) (press k #f #\\a)))",
       "(#t #t)"},
      {"(let ((k (make-object keymap%))) (send k map-function \"c:a\" \"f\") (send k map-function \"c:a;b\" \"g\"))",
       "<error: keymap: \"c:a\" is already mapped as a non-prefix key>"},
      {"(let ((k (make-object keymap%)) (got #f))"
       "  (send k add-function \"f\" (lambda (who e) (set! got (list who (is-a? e event%))) #t))"
       "  (list (send k call-function \"f\" 'me (make-object key-event%)) got"
       "        (send k call-function \"nowhere\" 'me (make-object key-event%) #t)))",
       "(#t (me #t) #f)"},
      {"(send (make-object keymap%) call-function \"nowhere\" #f (make-object key-event%))",
       "<error: keymap: no function \"nowhere\">"},
      {"(send (make-object keymap%) call-function \"f\" #f #f)",
       "<error: call-function in keymap%: expects argument of type <event% object>; given #f>"},
      /* a key event from Scheme, and a subclass that takes every key */
      {"(let ((k (make-object keymap%)) (ran #f) (e (make-object key-event%)))"
       "  (send k add-function \"f\" (lambda (w e) (set! ran #t) #t)) (send k map-function \"a\" \"f\")"
       "  (send e set-key-code #\\a)"
       "  (list (send k handle-key-event 'me e) ran))",
       "(#t #t)"},
      {"(let* ((greedy% (class keymap% () (override (handle-key-event (lambda (r e) #t))) (sequence (super-init))))"
       "       (k (make-object greedy%)) (ran #f))"
       "  (send k add-function \"f\" (lambda (w e) (set! ran #t))) (send k map-function \"a\" \"f\")"
       "  (list (press k 'me #\\a) ran))",
       "(#t #f)"},
      {"(list (send (make-object keymap%) get-double-click-interval))", "(500)"},
      {"(send (make-object keymap%) set-double-click-interval 1000001)",
       "<error: set-double-click-interval in keymap%: expects argument of type <exact integer in [0, 1000000]>; "
       "given 1000001>"},
      {"(make-object keymap% 1)", "<error: initialization in keymap%: expects no arguments, given 1: 1>"},
      {"(let ((t (make-object text%)) (k (make-object keymap%)))"
       "  (send t set-keymap k) (let ((had (eq? k (send t get-keymap)))) (send t set-keymap) (list had (send t get-keymap))))",
       "(#t #f)"},
  };
  run_cases(cases);
}

/* An editor hands its keymap its Scheme object: Scheme functions get the
   editor itself, and the engine's named functions take the object Scheme
   passes to call-function (any other value does nothing). */
TEST(KeymapClass, EditorsHandTheirKeymapsTheirObjects) {
  test_support::PrintWidth width(1000);
  const binding_test::TextCase cases[] = {
      {"(let* ((f (make-object frame% #f \"Keys\" 0 0 300 200)) (p (make-object panel% f))"
       "       (t (make-object text%)) (c (make-object editor-canvas% p 0 0 200 100 \"\" '() 100 t))"
       "       (k (make-object keymap%)) (e (make-object key-event%)) (seen #f))"
       "  (send k add-function \"f\" (lambda (o e) (set! seen (eq? o t)) #t)) (send k map-function \"a\" \"f\")"
       "  (send t set-keymap k) (send e set-key-code #\\a) (send c on-char e) seen)",
       "#t"},
      {"(let* ((t (make-object text%)) (k (make-object keymap%)) (e (make-object key-event%))"
       "        (at (lambda () (list (send t get-start-position) (send t get-end-position)))))"
       "  (send t insert \"abc\") (add-editor-keymap-functions k) (add-text-keymap-functions k)"
       "  (list (send k call-function \"select-all\" t e) (at)"
       "        (begin (send t set-position 1) (send k call-function \"select-all\" 'not-an-editor e) (at))"
       "        (begin (send k call-function \"delete-next-character\" t e) (send t get-text))))",
       "(#t (0 3) (1 1) \"ac\")"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
