// pasteboard% from Scheme: snips inserted at locations, moved, resized,
// restacked, and the changes undone.
#include "bindings/tests/binding_fixture.h"

namespace {

/* (where pb snip) -> (x y), the snip's location */
const char *const where =
    "(define (where pb s) (let ((x (box 0.0)) (y (box 0.0))) (send pb get-snip-location s x y) (list (unbox x) (unbox y))))";

// An inserted snip goes to the front, so after inserting a and then b, find-first-snip answers b.
// The stacking case depends on this: lower puts b behind a, and raise brings it back. Each undo
// reverts just the latest change: after move-to (30, 40) and move by (1, 2), the snip goes from
// (31, 42) back to (30, 40), not to its first place at (10, 20).
TEST(PasteboardClass, InsertMoveResizeRestackAndUndo) {
  // The expected results are written as single lines, and 1000 columns is more than the longest of
  // them takes. The object is named so that it lives until the test ends; an unnamed temporary
  // would be gone before the first case ran.
  test_support::PrintWidth width(1000);
  // This defines the Scheme function the cases call by name, so it has to come before them. It
  // leaves out the last argument of get-snip-location and so gets the top left corner. Places come
  // back as reals: a snip inserted at 10 20 is reported at (10.0 20.0).
  binding_test::eval(where);
  // A plain snip% does not agree to be resized, hence the #f from resize. Undoing a delete brings
  // back the very same snip object, which eq? checks, at its old place. In the insert error the
  // symbol 'x rules out the case with a position, so the complaint is about the number of
  // arguments for the remaining case and not about the type of 'x. Argument counts leave out the
  // receiving object: move-to wants a snip, x and y, and is given two of the three.
  const binding_test::TextCase cases[] = {
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)) (b (make-object snip%)))"
       "  (send pb insert a 10 20) (send pb insert b 5 5)"
       "  (list (where pb a) (where pb b) (eq? (send pb find-first-snip) b)))",
       "((10.0 20.0) (5.0 5.0) #t)"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 10 20) (send pb move-to a 30 40) (let ((moved (where pb a)))"
       "  (send pb move a 1 2) (let ((nudged (where pb a))) (send pb undo)"
       "  (list moved nudged (where pb a)))))",
       "((30.0 40.0) (31.0 42.0) (30.0 40.0))"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)) (b (make-object snip%)))"
       "  (send pb insert a 0 0) (send pb insert b 0 0) (send pb lower b)"
       "  (let ((lowered (eq? (send pb find-first-snip) a))) (send pb raise b)"
       "    (list lowered (eq? (send pb find-first-snip) b))))",
       "(#t #t)"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 0 0) (list (send pb resize a 10 10)))",
       "(#f)"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 1 2) (send pb delete a) (let ((gone (send pb find-first-snip))) (send pb undo)"
       "    (list gone (eq? (send pb find-first-snip) a) (where pb a))))",
       "(#f #t (1.0 2.0))"},
      {"(send (make-object pasteboard%) insert (make-object snip%) 'x 1)",
       "<error: insert in pasteboard% (snip% without position case): expects 1 argument, given 3: #<object:snip%> x 1>"},
      {"(send (make-object pasteboard%) move-to (make-object snip%) 1)",
       "<error: pasteboard%::move-to: expects 3 arguments, given 2: #<object:snip%> 1>"},
      {"(is-a? (make-object pasteboard%) editor<%>)", "#t"},
  };
  // Apart from the definition of where, the cases share nothing: each builds its own pasteboards
  // and snips, so a new case can go anywhere in the table.
  binding_test::expect_cases(cases);
}

// A limit is either a number of at least 0 or the symbol none, and 0 is a real limit, distinct
// from none. Releasing a snip takes it out of its pasteboard without destroying it: it then has no
// owner and no admin, and another pasteboard can take it in. A pasteboard asked to release a snip
// that sits in another one answers #f and leaves it there.
TEST(PasteboardClass, SizeLimitsAndReleasingSnips) {
  test_support::PrintWidth width(1000);
  // The second case reads all four limits into a list before it resets two of them, so that list
  // still shows 25.0 and 40.0 while the later reads answer none. The release case relies on its
  // list elements being evaluated left to right: the final insert gives the snip an owner again,
  // so is-owned? and get-admin must be read before it.
  const binding_test::TextCase cases[] = {
      {"(let ((pb (make-object pasteboard%)))"
       "  (list (send pb get-min-width) (send pb get-max-width) (send pb get-min-height) (send pb get-max-height)))",
       "(none none none none)"},
      {"(let ((pb (make-object pasteboard%)))"
       "  (send pb set-min-width 25) (send pb set-max-width 0) (send pb set-min-height 12.5) (send pb set-max-height 40)"
       "  (let ((set (list (send pb get-min-width) (send pb get-max-width) (send pb get-min-height)"
       "                   (send pb get-max-height))))"
       "    (send pb set-min-width 'none) (send pb set-max-height 'none)"
       "    (list set (send pb get-min-width) (send pb get-max-height))))",
       "((25.0 0.0 12.5 40.0) none none)"},
      {"(send (make-object pasteboard%) set-max-height -3)",
       "<error: set-max-height in editor<%>: expects argument of type <non-negative number or 'none>; given -3>"},
      {"(let ((pb (make-object pasteboard%)) (other (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 1 2)"
       "  (let ((released (send pb release-snip a)))"
       "    (list released (send pb find-first-snip) (send a is-owned?) (send a get-admin)"
       "          (begin (send other insert a 3 4) (eq? (send other find-first-snip) a)))))",
       "(#t #f #f #f #t)"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 0 0) (list (send a release-from-owner) (send pb find-first-snip)))",
       "(#t #f)"},
      {"(let ((pb (make-object pasteboard%)) (other (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send other insert a 0 0) (list (send pb release-snip a) (eq? (send other find-first-snip) a)))",
       "(#f #t)"},
  };
  binding_test::expect_cases(cases);
}

/* A pasteboard that logs its hooks, keeps snips left of x = 100 and
   refuses to delete. */
const char *const guarded_pasteboard =
    "(define guarded% (class pasteboard% () (public (log '()))"
    "  (override"
    "    (can-insert? (lambda (s before x y) (set! log (cons (list 'can-insert x y) log)) #t))"
    "    (after-insert (lambda (s before x y) (set! log (cons (list 'after-insert (not before)) log))))"
    "    (can-move-to? (lambda (s x y dragging) (< x 100)))"
    "    (on-move-to (lambda (s x y dragging) (set! log (cons (list 'move x y dragging) log))))"
    "    (can-delete? (lambda (s) #f))"
    "    (can-select? (lambda (s on) (set! log (cons (list 'select on) log)) #t)))"
    "  (sequence (super-init))))";

// A hook that answers #f stops the operation before its on- hook runs. The move to (50, 60) passes
// can-move-to? and is logged; the move to (150, 0) fails the x < 100 check, so it leaves no log
// entry and the snip stays at (50, 60). The refused delete likewise leaves the snip first in the
// pasteboard.
TEST(PasteboardClass, SchemeSubclassHooksAndSelection) {
  test_support::PrintWidth width(1000);
  // Defining the helper again here, instead of counting on the first test to have done it, lets
  // this test run by itself.
  binding_test::eval(where);
  // The log is initialised ahead of super-init, so it is already a list if a hook runs during
  // construction. It belongs to each object, so every case starts with an empty one. Hooks cons
  // onto the front, which is why the cases reverse it to read events in the order they happened.
  binding_test::eval(guarded_pasteboard);
  // In the selection case, assq on the reversed log finds the earliest select entry, which is the
  // one for switching a on; the later entry for switching a off does not show. Passing #f to
  // find-next-selected-snip starts the search from the beginning, and only b is left to find. In
  // the on-new-box case a single insert-box gives both the text entry and (modified #t), so the
  // engine itself calls the Scheme overrides; (modified #f) comes from the explicit call.
  const binding_test::TextCase cases[] = {
      {"(let ((pb (make-object guarded%)) (a (make-object snip%)))"
       "  (send pb insert a 10 20) (send pb move-to a 50 60) (send pb move-to a 150 0) (send pb delete a)"
       "  (list (where pb a) (eq? (send pb find-first-snip) a) (reverse (ivar pb log))))",
       "((50.0 60.0) #t ((can-insert 10.0 20.0) (after-insert #t) (move 50.0 60.0 #f)))"},
      {"(let ((pb (make-object guarded%)) (a (make-object snip%)) (b (make-object snip%)))"
       "  (send pb insert a 0 0) (send pb insert b 5 5) (send pb set-selected a) (send pb add-selected b)"
       "  (let ((both (list (send pb is-selected? a) (send pb is-selected? b)))) (send pb remove-selected a)"
       "    (list both (send pb is-selected? a) (eq? (send pb find-next-selected-snip #f) b)"
       "          (assq 'select (reverse (ivar pb log))))))",
       "((#t #t) #f #t (select #t))"},
      {"(let ((pb (make-object pasteboard%)) (x (box 3)) (y (box 4)))"
       "  (send pb set-scroll-step 7) (send pb set-dragable #f) (send pb interactive-adjust-mouse x y)"
       "  (list (send pb get-scroll-step) (send pb get-dragable) (unbox x) (unbox y)))",
       "(7.0 #f 3.0 4.0)"},
      /* the editors' shared hooks: reached from the engine, and a super call reaches the pasteboard's own */
      {"(let* ((log '()) (c (class pasteboard% () (rename (super-on-new-box on-new-box))"
       "          (override (on-new-box (lambda (type) (set! log (cons type log)) (super-on-new-box type)))"
       "                    (set-modified (lambda (on) (set! log (cons (list 'modified on) log)))))"
       "          (sequence (super-init))))"
       "       (pb (make-object c)))"
       "  (send pb insert-box 'text) (send pb set-modified #f)"
       "  (list (reverse log) (is-a? (send pb find-first-snip) snip%)))",
       "((text (modified #t) (modified #f)) #t)"},
      {"(send (make-object pasteboard%) interactive-adjust-mouse (box 'x) (box 0))",
       "<error: interactive-adjust-mouse in pasteboard%, extracting boxed argument: expects argument of type <real "
       "number>; given x>"},
  };
  binding_test::expect_cases(cases);
}

/* A pasteboard in a canvas whose interactive-adjust-move and -resize put
   `answer` (unless #f) into both boxes they are handed, and whose
   interactive-adjust-mouse puts `mouse-answer` there; (dragged how)
   drags a fresh 40 x 30 snip at (20, 20) by its middle ('move) or its
   bottom right handle ('resize) 40 right and down (editor points), and
   answers the box it ends in. */
const char *const adjusting_board =
    "(define adjust-frame (make-object frame% #f \"Adjusted\" 0 0 300 200))"
    "(define answer #f)"
    "(define mouse-answer #f)"
    "(define adjusting% (class pasteboard% ()"
    "  (override"
    "    (interactive-adjust-mouse (lambda (x y) (when mouse-answer (set-box! x mouse-answer) (set-box! y mouse-answer))))"
    "    (interactive-adjust-move (lambda (s x y) (when answer (set-box! x answer) (set-box! y answer))))"
    "    (interactive-adjust-resize (lambda (s w h) (when answer (set-box! w answer) (set-box! h answer)))))"
    "  (sequence (super-init))))"
    "(define adjusted (make-object adjusting%))"
    "(make-object editor-canvas% (make-object panel% adjust-frame) 0 0 250 150 \"\" '() 100 adjusted)"
    "(send adjust-frame show #t)"
    "(define sized-snip% (class snip% (w h)"
    "  (override"
    "    (get-extent (lambda (dc x y wb hb . rest) (when wb (set-box! wb w)) (when hb (set-box! hb h))))"
    "    (resize (lambda (nw nh) (set! w nw) (set! h nh)"
    "      (let ((admin (send this get-admin))) (when admin (send admin resized this #t))) #t)))"
    "  (sequence (super-init))))"
    "(define clock 0)"
    "(define (mouse type x y)"
    "  (let-values (((e) (make-object mouse-event% type)) ((dx dy) (send adjusted editor-location-to-dc-location x y)))"
    "    (set! clock (+ clock 10000))"
    "    (send e set-x dx) (send e set-y dy) (send e set-time-stamp clock)"
    "    (send e set-left-down (not (eq? type 'left-up)))"
    "    (send adjusted on-default-event e)))"
    "(define (box-of s) (let ((x (box 0)) (y (box 0)) (r (box 0)) (b (box 0)))"
    "  (send adjusted get-snip-location s x y #f) (send adjusted get-snip-location s r b #t)"
    "  (list (unbox x) (unbox y) (- (unbox r) (unbox x)) (- (unbox b) (unbox y)))))"
    "(define (dragged how)"
    "  (send adjusted erase)"
    "  (let ((s (make-object sized-snip% 40 30)))"
    "    (send adjusted insert s 20 20)"
    "    (let-values (((x y) (if (eq? how 'move) (values 40 35) (begin (send adjusted set-selected s) (values 60 50)))))"
    "      (mouse 'left-down x y) (mouse 'motion (+ x 20) (+ y 20)) (mouse 'motion (+ x 40) (+ y 40))"
    "      (mouse 'left-up (+ x 40) (+ y 40)))"
    "    (box-of s)))";

// The adjusting hooks may answer any finite place or size (so far out
// that a float no longer tells the width, the box is 0 wide); one that is
// not finite, or too large for a float, leaves the snip where and as
// large as it was.
TEST(PasteboardClass, InteractiveAdjustingKeepsPlacesAndSizesFinite) {
  test_support::PrintWidth width(1000);
  // The last form in the string is a define, which answers void, so any other result, such as an
  // error text, means the board is not ready; ASSERT_EQ then ends the test, since every case needs
  // dragged. The board uses its own sized-snip% because a plain snip% answers #f to resize: this
  // one stores the new size, tells its admin and answers #t.
  ASSERT_EQ(binding_test::eval(adjusting_board), "#<void>");
  // With no adjustment, a move starts at (40, 35), the middle of the 40 x 30 box at (20, 20), and
  // ends at (60, 60). A resize starts at the corner (60, 50) and gives 40 + 40 by 30 + 40, or 80 x
  // 70. At 1e30 neighbouring floats are about 7.6e22 apart, so left and right edges 40 apart
  // become equal and the width reads 0. 1e39 is beyond the largest float, about 3.4e38, and is
  // treated like an infinity. With the mouse put at (5, 5), outside the box, nothing is dragged.
  const binding_test::TextCase cases[] = {
      {"(begin (set! answer #f) (list (dragged 'move) (dragged 'resize)))",
       "((60.0 60.0 40.0 30.0) (20.0 20.0 80.0 70.0))"},
      {"(begin (set! answer 1e30) (list (dragged 'move) (dragged 'resize)))",
       "((1.0000000150474662e+030 1.0000000150474662e+030 0.0 0.0) "
       "(20.0 20.0 1.0000000150474662e+030 1.0000000150474662e+030))"},
      {"(begin (set! answer 7) (list (dragged 'move) (dragged 'resize)))",
       "((7.0 7.0 40.0 30.0) (20.0 20.0 7.0 7.0))"},
      {"(begin (set! answer +inf.0) (list (dragged 'move) (dragged 'resize)))",
       "((20.0 20.0 40.0 30.0) (20.0 20.0 40.0 30.0))"},
      {"(begin (set! answer 1e39) (list (dragged 'move) (dragged 'resize)))",
       "((20.0 20.0 40.0 30.0) (20.0 20.0 40.0 30.0))"},
      {"(begin (set! answer -inf.0) (dragged 'move))", "(20.0 20.0 40.0 30.0)"},
      /* a mouse place that is not finite, or too large for a float, is the mouse's own */
      {"(begin (set! answer #f) (set! mouse-answer +inf.0) (list (dragged 'move) (dragged 'resize)))",
       "((60.0 60.0 40.0 30.0) (20.0 20.0 80.0 70.0))"},
      {"(begin (set! mouse-answer 1e39) (dragged 'move))", "(60.0 60.0 40.0 30.0)"},
      {"(begin (set! mouse-answer +nan.0) (dragged 'move))", "(60.0 60.0 40.0 30.0)"},
      {"(begin (set! mouse-answer 5) (dragged 'move))", "(20.0 20.0 40.0 30.0)"},
  };
  // These cases must run in table order. The globals answer and mouse-answer keep their values
  // from one case to the next: the first case counts on mouse-answer still being #f, and the last
  // three count on answer having been set back to #f by the case before them. The snips do not
  // carry over, since dragged erases the board first.
  binding_test::expect_cases(cases);
}

TEST(PasteboardClass, ClipboardStylesTextAndStreams) {
  test_support::PrintWidth width(1000);
  // Declared ahead of the cases and named, so that it exists for the whole run of cuts, copies and
  // pastes below.
  binding_test::ClipboardWindow window;
  // The clipboard case reads front to back: with a cut, "b" is left; the pasted copy lands in
  // front, giving "ab"; after b is copied and killed, "a" remains, and pasting gives "ba", so the
  // clipboard's copy does not depend on the killed original. In the style case, a is named as an
  // argument while b is reached through the selection. In the stream case the outer let finishes
  // the footer before get-string is called, and reading follows the order of writing: header,
  // contents, footer.
  const binding_test::TextCase cases[] = {
      /* cut and kill take the selection away; paste brings a copy back; copy keeps it */
      {"(let ((pb (make-object pasteboard%)) (a (make-object string-snip% \"a\")) (b (make-object string-snip% \"b\")))"
       "  (send pb insert a 0 0) (send pb insert b 5 5) (send pb set-selected a) (send pb cut)"
       "  (let ((after-cut (send pb get-flattened-text))) (send pb paste)"
       "    (let ((pasted (send pb get-flattened-text))) (send pb set-selected b) (send pb copy #f 0) (send pb kill)"
       "      (list after-cut pasted (send pb get-flattened-text) (begin (send pb paste 0) (send pb get-flattened-text))))))",
       "(\"b\" \"ab\" \"a\" \"ba\")"},
      /* the text of every snip, front to back */
      {"(let ((pb (make-object pasteboard%)))"
       "  (send pb insert (make-object string-snip% \"xy\") 0 0) (send pb insert (make-object string-snip% \"z\") 0 0)"
       "  (list (send pb get-flattened-text) (send (make-object pasteboard%) get-flattened-text)))",
       "(\"zxy\" \"\")"},
      /* each case of change-style gives the snip the style asked for */
      {"(let* ((pb (make-object pasteboard%)) (a (make-object string-snip% \"a\")) (b (make-object string-snip% \"b\"))"
       "       (bold (make-object style-delta% 'change-weight 'bold)) (styles (send pb get-style-list)))"
       "  (send pb insert a 0 0) (send pb insert b 0 0)"
       "  (send pb change-style bold a) (let ((one (send (send a get-style) get-weight)))"
       "    (send pb set-selected b) (send pb change-style bold)"
       "    (let ((selected (send (send b get-style) get-weight)))"
       "      (send pb change-style (send styles basic-style) a)"
       "      (list one selected (send (send a get-style) get-weight)))))",
       "(bold bold normal)"},
      {"(send (make-object pasteboard%) change-style 5)",
       "<error: change-style in pasteboard% (style% case): expects argument of type <style% object or #f>; given 5>"},
      {"(send (make-object pasteboard%) change-style #f 5)",
       "<error: change-style in pasteboard% (style-delta% without position or snip% case): expects 1 argument, given 2: #f 5>"},
      {"(send (make-object pasteboard%) copy #f 'now)",
       "<error: copy in pasteboard%: expects argument of type <exact integer>; given now>"},
      {"(list (is-a? (send (make-object pasteboard%) on-new-image-snip #f 'bmp #f #f) image-snip%))", "(#t)"},
      {"(send (make-object pasteboard%) on-new-image-snip #f 'tiff #f #f)",
       "<error: on-new-image-snip in pasteboard%: expects argument of type <bitmapType symbol>; given tiff>"},
      /* the snips and their places through a string sink and back */
      {"(let* ((pb (make-object pasteboard%)) (sink (make-object editor-stream-out-string-base%))"
       "       (out (make-object editor-stream-out% sink)) (back (make-object pasteboard%)))"
       "  (send pb insert (make-object string-snip% \"a\") 10 20)"
       "  (let ((wrote (list (write-editor-global-header out) (send pb write-to-file out) (write-editor-global-footer out))))"
       "    (let ((in (make-object editor-stream-in% (make-object editor-stream-in-string-base% (send sink get-string))))"
       "          (x (box 0.0)) (y (box 0.0)))"
       "      (list wrote (read-editor-global-header in) (send back read-from-file in #t) (read-editor-global-footer in)"
       "            (send back get-flattened-text)"
       "            (begin (send back get-snip-location (send back find-first-snip) x y) (list (unbox x) (unbox y)))))))",
       "((#t #t #t) #t #t #t \"a\" (10.0 20.0))"},
      {"(send (make-object pasteboard%) read-from-file #f)",
       "<error: read-from-file in pasteboard%: expects argument of type <editor-stream-in% object>; given #f>"},
  };
  // Only the first case pastes, so what it leaves on the clipboard does not affect the others.
  binding_test::expect_cases(cases);
}

}  // namespace
