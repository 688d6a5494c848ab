// editor% from Scheme: the rows that every editor shares, through a
// pasteboard% and a text%, with their sets and boxes.
#include "bindings/tests/binding_fixture.h"

namespace {

// Most rows call a method through one kind of editor and expect errors that name editor<%>,
// because the method belongs to the shared interface. The on-new-image-snip row is different: its
// message names text%. Each row makes its own editors, so the rows do not depend on one another.
TEST(EditorClass, SharedRows) {
  test_support::PrintWidth width(1000);
  // Numbers come back as floats: a height set to 30 reads as 30.0, while 'none passes through as a
  // symbol. A box can be checked on the way in as well as filled, so get-view-size refuses one
  // that starts at -1, and #f stands for a result that is not wanted. In the file name row the box
  // goes from #t to #f while there is no name, then to #t, the flag given to set-filename. Only
  // the last five characters of the name are compared, so a directory in front of it does no harm.
  const binding_test::TextCase cases[] = {
      {"(let ((p (make-object pasteboard%))) (call-with-values (lambda ()"
       "  (send p editor-location-to-dc-location 3 4)) list))",
       "(3.0 4.0)"},
      {"(let ((p (make-object pasteboard%))) (send p set-inactive-caret-threshold 'show-caret)"
       "  (send p get-inactive-caret-threshold))",
       "show-caret"},
      {"(send (make-object pasteboard%) set-inactive-caret-threshold 'blink)",
       "<error: set-inactive-caret-threshold in editor<%>: expects argument of type <caret symbol>; given blink>"},
      {"(let ((t (make-object text%)) (p (make-object pasteboard%)))"
       "  (list (send t get-min-width) (begin (send t set-max-height 30) (send t get-max-height))"
       "        (begin (send t set-max-height 'none) (send t get-max-height))"
       "        (begin (send p set-min-width 12) (send p get-min-width))))",
       "(none 30.0 none 12.0)"},
      {"(send (make-object pasteboard%) set-min-height -1)",
       "<error: set-min-height in editor<%>: expects argument of type <non-negative number or 'none>; given -1>"},
      {"(let ((p (make-object pasteboard%)) (b (box #t))) (list (send p get-filename b) (unbox b)"
       "  (begin (send p set-filename \"x.txt\" #t) (let ((n (send p get-filename b)))"
       "    (substring n (- (string-length n) 5) (string-length n)))) (unbox b)))",
       "(#f #f \"x.txt\" #t)"},
      {"(let ((p (make-object pasteboard%))) (send p insert (make-object snip%)) (send p set-paste-text-only #t) (send p set-load-overwrites-styles #t)"
       "  (list (send p get-paste-text-only) (send p get-load-overwrites-styles)"
       "        (send p can-do-edit-operation? 'undo) (send p can-do-edit-operation? 'select-all)))",
       "(#t #t #t #t)"},
      {"(send (make-object pasteboard%) do-edit-operation 'frobnicate)",
       "<error: do-edit-operation in editor<%>: expects argument of type <editOp symbol>; given frobnicate>"},
      {"(let ((p (make-object pasteboard%)) (s (make-object snip%)) (x (box 0)) (y (box 0)))"
       "  (send p insert s 10 20)"
       "  (list (send p get-snip-location s x y) (unbox x) (unbox y) (eq? (send p find-first-snip) s)))",
       "(#t 10.0 20.0 #t)"},
      {"(let ((p (make-object pasteboard%)) (w (box 1)) (h (box 1))) (send p get-view-size w h)"
       "  (send p get-extent #f h) (list (unbox w) (unbox h) (send p get-dc)))",
       "(0.0 0.0 #f)"},
      {"(send (make-object pasteboard%) get-view-size (box -1) #f)",
       "<error: get-view-size in editor<%>, extracting boxed argument: expects argument of type <non-negative "
       "number>; given -1>"},
      {"(let ((t (make-object text%))) (send t insert \"abc\")"
       "  (let ((u (send t copy-self))) (list (is-a? u text%) (send u get-text))))",
       "(#t \"abc\")"},
      {"(let ((t (make-object text%)) (u (make-object text%))) (send t insert \"abc\")"
       "  (send t copy-self-to u) (send u get-text))",
       "\"abc\""},
      {"(send (make-object text%) print-to-dc 5)",
       "<error: print-to-dc in editor<%>: expects argument of type <dc% object>; given 5>"},
      {"(let ((i (send (make-object text%) on-new-image-snip #f 'unknown #f #t)))"
       "  (list (is-a? i image-snip%) (send i get-filename)))",
       "(#t #f)"},
      {"(send (make-object text%) on-new-image-snip #f 'tiff #f #t)",
       "<error: on-new-image-snip in text%: expects argument of type <bitmapType symbol>; given tiff>"},
      {"(send (make-object pasteboard%) insert-box 'spreadsheet)",
       "<error: insert-box in editor<%>: expects argument of type <bufferType symbol>; given spreadsheet>"},
      {"(let ((p (make-object pasteboard%))) (send p insert-box 'text)"
       "  (send (send p find-first-snip) get-count))",
       "1"},
  };
  binding_test::expect_cases(cases);
}

/* An undo procedure runs as an unguarded override: its escape reaches the
   Scheme caller of undo once the history is whole again (the next undo
   goes on to the older step). */
TEST(EditorClass, EscapesOfUndoProceduresReachTheCallerOfUndo) {
  test_support::PrintWidth width(1000);
  // The procedure is added after the insertion, so it is the newest step: the first undo runs it,
  // and the second takes "abc" out again.
  ASSERT_EQ(binding_test::eval("(define (undoing f) (let ((t (make-object text%))) (send t insert \"abc\")"
                               "  (send t add-undo f) t))"),
            "#<void>");
  // Each row leaves the undo procedure in a different way. With an error, the handler gets the
  // message, the text is still "abc", and the next undo empties it. With an escape continuation,
  // the text is kept through set! in a variable outside the let/ec, because the jump drops
  // everything inside. With a killed thread, the set! of after is never reached, so it stays #f,
  // and the caller of call-in-nested-thread gets the error.
  const binding_test::TextCase cases[] = {
      {"(let ((t (undoing (lambda () (error 'undo \"refused\")))))"
       "  (list (with-handlers ((exn? exn-message)) (send t undo) 'went-on) (send t get-text)"
       "        (begin (send t undo) (send t get-text))))",
       "(\"undo: refused\" \"abc\" \"\")"},
      {"(let ((t #f)) (list (let/ec k (set! t (undoing (lambda () (k 'jumped)))) (send t undo) 'went-on)"
       "                    (begin (send t undo) (send t get-text))))",
       "(jumped \"\")"},
      {"(let ((after #f))"
       "  (list (with-handlers ((exn? exn-message))"
       "          (call-in-nested-thread (lambda ()"
       "            (send (undoing (lambda () (kill-thread (current-thread)))) undo) (set! after #t))))"
       "        after))",
       "(\"call-in-nested-thread: the thread was killed, or it exited via the default error escape handler\" #f)"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
