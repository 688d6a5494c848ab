// The style classes: delta cases and their where texts, the delta's own
// colour records, style lists and their notifications.
#include "bindings/tests/binding_fixture.h"

namespace {

// Each case pairs a Scheme expression with the exact text its result must have, so a raised error
// is compared word for word as well. The wordings record which overload the first symbol selects:
// 'change-alignment without its second argument is reported under the size case, and an unknown
// symbol such as 'change-sideways under the case that takes no change argument.
TEST(StyleClasses, DeltaCasesFieldsAndTheirWordings) {
  // The guard is a local of the test, so it is still alive when expect_cases runs at the end. The
  // long error texts below are each expected as one unbroken line.
  test_support::PrintWidth width(1000);
  // 'change-bigger 3 becomes an addend of 3 with the multiplier left at 1.0, and 'change-smaller 2
  // the addend -2. Collapsing the delta of 2 into the delta of 3 changes the receiver, whose
  // addend then reads 5. The size limit is inclusive, so 256 is the first value refused. A
  // set-delta with a change keeps what an earlier one set: 'light survives 'change-underline. A
  // set-delta-face without a family does not, since 'modern falls back to default. Setting a
  // background colour also turns transparent-text-backing-off on.
  const binding_test::TextCase cases[] = {
      {"(send (make-object style-delta%) equal? (make-object style-delta% 'change-nothing))", "#t"},
      {"(make-object style-delta% 'change-family)",
       "<error: initialization in style-delta% (family case): expects 2 arguments, given 1: change-family>"},
      {"(send (make-object style-delta% 'change-alignment 'center) get-alignment-on)", "center"},
      {"(make-object style-delta% 'change-alignment)",
       "<error: initialization in style-delta% (size case): expects 2 arguments, given 1: change-alignment>"},
      {"(make-object style-delta% 'change-size 256)",
       "<error: initialization in style-delta% (size case): expects argument of type <exact integer in [0, 255]>; "
       "given 256>"},
      {"(let ((d (make-object style-delta% 'change-bigger 3))) (list (send d get-size-add) (send d get-size-mult)))",
       "(3 1.0)"},
      {"(send (make-object style-delta% 'change-smaller 2) get-size-add)", "-2"},
      {"(make-object style-delta% 'change-sideways)",
       "<error: initialization in style-delta% (no change argument case): expects argument of type <changeNoArg "
       "symbol>; given change-sideways>"},
      {"(make-object style-delta% 'change-bold 1)",
       "<error: initialization in style-delta% (no change argument case): expects 0 to 1 arguments, given 2: "
       "change-bold 1>"},
      {"(let ((d (make-object style-delta% 'change-bold))) (list (send d get-weight-on) (send d get-style-on)))",
       "(bold #f)"},
      /* -1, "leave the base's value", has no symbol */
      {"(let ((d (make-object style-delta%))) (list (send d get-family) (send d get-alignment-on)))", "(#f #f)"},
      {"(let ((d (make-object style-delta%))) (eq? (send d set-delta-face \"Arial\") d))", "#t"},
      {"(let ((d (make-object style-delta%))) (send d set-delta-face \"Arial\" 'modern) (send d set-delta-face \"X\")"
       "  (list (send d get-face) (send d get-family)))",
       "(\"X\" default)"},
      /* the face is the delta's own copy */
      {"(let ((d (make-object style-delta%)) (s (string #\\a #\\b))) (send d set-face s) (string-set! s 0 #\\z)"
       "  (send d get-face))",
       "\"ab\""},
      {"(let ((d (make-object style-delta%))) (send d set-delta 'change-weight 'light)"
       "  (send d set-delta 'change-underline 'yes) (list (send d get-weight-on) (send d get-underlined-on)"
       "  (send d get-underlined-off)))",
       "(light #t #f)"},
      {"(send (make-object style-delta%) set-delta 'change-style)",
       "<error: set-delta in style-delta% (style case): expects 2 arguments, given 1: change-style>"},
      {"(send (make-object style-delta%) get-size-add 1)",
       "<error: get-size-add in style-delta%: expects no arguments, given 1: 1>"},
      {"(send (make-object style-delta%) set-size-add 300)",
       "<error: set-size-add in style-delta%: expects argument of type <exact integer in [0, 255]>; given 300>"},
      {"(send (make-object style-delta%) set-delta-foreground 5)",
       "<error: set-delta-foreground in style-delta% (colour% case): expects argument of type <color% object>; "
       "given 5>"},
      {"(let ((d (make-object style-delta%))) (send d set-delta-background (make-object color% 255 0 7))"
       "  (let ((a (send d get-background-add)))"
       "    (list (send a get-r) (send a get-b) (send d get-transparent-text-backing-off))))",
       "(255 7 #t)"},
      {"(let ((a (make-object style-delta% 'change-bigger 2)) (b (make-object style-delta% 'change-bigger 3)))"
       "  (list (send b collapse a) (send b get-size-add)))",
       "(#t 5)"},
  };
  binding_test::expect_cases(cases);
}

// A colour record is a live part of its delta: writing 0.5 through the object a getter returned is
// seen by the next getter, which returns that same object. A bare set-delta ends this link,
// because the getter afterwards answers with a different object, so code must fetch the record
// again after such a reset.
TEST(StyleClasses, ColourRecordsAreTheDeltasOwn) {
  test_support::PrintWidth width(1000);
  // Multipliers are held in single precision, so 0.1 reads back as 0.10000000149011612, the
  // nearest float widened to a double. Addends are exact integers with both ends allowed: -1000
  // and 1000 pass, 1001 is refused. The get method fills the caller's boxes, yet it first checks
  // what they already hold, which is why a box containing 1.5 fails although its content would
  // only be overwritten. The set-g error names the class add-color%, while the get error names the
  // interface add-color<%>.
  const binding_test::TextCase cases[] = {
      {"(let* ((d (make-object style-delta%)) (m (send d get-foreground-mult)))"
       "  (send m set-r 0.5) (list (eq? m (send d get-foreground-mult)) (send (send d get-foreground-mult) get-r)))",
       "(#t 0.5)"},
      {"(let* ((d (make-object style-delta%)) (m (send d get-foreground-mult)))"
       "  (send d set-delta) (eq? m (send d get-foreground-mult)))",
       "#f"},
      {"(let ((m (send (make-object style-delta%) get-foreground-mult))) (send m set 0.1 1 2) (send m get-r))",
       "0.10000000149011612"},
      {"(let ((a (send (make-object style-delta%) get-foreground-add)) (r (box 0)) (g (box 0)) (b (box 0)))"
       "  (send a set -1000 5 1000) (send a get r g b) (list (unbox r) (unbox g) (unbox b)))",
       "(-1000 5 1000)"},
      {"(send (send (make-object style-delta%) get-foreground-add) set-g 1001)",
       "<error: set-g in add-color%: expects argument of type <exact integer in [-1000, 1000]>; given 1001>"},
      {"(send (send (make-object style-delta%) get-foreground-add) get (box 1.5) (box 0) (box 0))",
       "<error: get in add-color<%>, extracting boxed argument: expects argument of type <exact integer>; given 1.5>"},
      {"(list (is-a? (send (make-object style-delta%) get-foreground-mult) mult-color<%>)"
       "      (is-a? (send (make-object style-delta%) get-background-add) add-color<%>))",
       "(#t #t)"},
  };
  binding_test::expect_cases(cases);
}

// A new list already holds one style, \"Basic\" at index 0, so the first style a case creates gets
// index 1. An index past the end, a name that was not registered and a style belonging to another
// list are answered with #f and raise no error.
TEST(StyleClasses, ListsFindStylesAndNotifyTheirObservers) {
  test_support::PrintWidth width(1000);
  // Asking twice for bold over the basic style, with two separate but equal deltas, gives the same
  // style object, and the list has 2 styles, not 3. In the observer case the lambda conses
  // indices, so the log is reversed before comparison: 1 for the changed style, then #f. The log
  // is emptied after forget-notification, so the final () shows that the italic change was not
  // heard. In the failing observer case the weight is bold although the change raised an error, so
  // the change itself is kept.
  const binding_test::TextCase cases[] = {
      {"(let* ((l (make-object style-list%)) (b (send l basic-style)))"
       "  (list (send l number) (send b get-name) (send l style-to-index b) (send l index-to-style 1)"
       "        (eq? b (send l index-to-style 0))))",
       "(1 \"Basic\" 0 #f #t)"},
      {"(let* ((l (make-object style-list%)) (s (send l find-or-create-style (send l basic-style)"
       "                                           (make-object style-delta% 'change-bold))))"
       "  (list (send s get-weight) (send l number) (send l style-to-index s) (eq? (send s get-base-style)"
       "   (send l basic-style)) (eq? s (send l find-or-create-style (send l basic-style)"
       "   (make-object style-delta% 'change-bold)))))",
       "(bold 2 1 #t #t)"},
      {"(send (make-object style-list%) style-to-index (send (make-object style-list%) basic-style))", "#f"},
      {"(let* ((l (make-object style-list%)) (s (send l new-named-style \"Heading\" (send l basic-style))))"
       "  (list (send s get-name) (eq? s (send l find-named-style \"Heading\")) (send l find-named-style \"None\")))",
       "(\"Heading\" #t #f)"},
      {"(let* ((l (make-object style-list%)) (s (send l find-or-create-style #f (make-object style-delta%)))"
       "       (d (make-object style-delta%)))"
       "  (send s set-delta (make-object style-delta% 'change-italic)) (send s get-delta d)"
       "  (list (send s get-style) (send d get-style-on) (send s is-join?)))",
       "(italic italic #f)"},
      /* an observer hears each changed style, then #f; after forgetting it hears nothing */
      {"(let* ((l (make-object style-list%)) (heard '())"
       "       (s (send l find-or-create-style (send l basic-style) (make-object style-delta%)))"
       "       (key (send l notify-on-change (lambda (x) (set! heard (cons (and x (send l style-to-index x)) heard))))))"
       "  (send s set-delta (make-object style-delta% 'change-bold))"
       "  (let ((first (reverse heard)))"
       "    (send l forget-notification key) (set! heard '())"
       "    (send s set-delta (make-object style-delta% 'change-italic))"
       "    (list (symbol? key) first heard)))",
       "(#t (1 #f) ())"},
      {"(send (make-object style-list%) notify-on-change (lambda () 1))",
       "<error: notify-on-change in style-list%: expects argument of type <procedure (arity 1)>; given #<procedure>>"},
      /* an error in an observer reaches whoever changed the style, and the list goes on */
      {"(let* ((l (make-object style-list%)) (s (send l find-or-create-style #f (make-object style-delta%))))"
       "  (send l notify-on-change (lambda (x) (error 'observer \"no\")))"
       "  (list (with-handlers ((exn? exn-message)) (send s set-delta (make-object style-delta% 'change-bold)))"
       "        (send s get-weight)))",
       "(\"observer: no\" bold)"},
      {"(list (is-a? the-style-list style-list%) (eq? the-style-list the-style-list)"
       "      (is-a? (send the-style-list basic-style) style<%>))",
       "(#t #t #t)"},
      {"(make-object style-list% 1)", "<error: initialization in style-list%: expects no arguments, given 1: 1>"},
  };
  binding_test::expect_cases(cases);
}

// Text measures come from a drawing context, so the case selects a bitmap into its bitmap-dc%
// before it asks for any of them.
TEST(StyleClasses, StylesMeasureAndSwitchDrawingContexts) {
  test_support::PrintWidth width(1000);
  // Pixel sizes depend on the fonts of the machine, so the measures are checked by comparison: the
  // 40 point style must be taller than the basic one, the width above 0, descent and space at
  // least 0. Only the point size is compared exactly, and it is read after switch-to has put the
  // style's font into the context; the begin form fixes that order.
  const binding_test::TextCase cases[] = {
      {"(let* ((l (make-object style-list%)) (b (send l basic-style))"
       "       (big (send l find-or-create-style b (make-object style-delta% 'change-size 40)))"
       "       (dc (make-object bitmap-dc%)))"
       "  (send dc set-bitmap (make-object bitmap% 10 10))"
       "  (list (> (send big get-text-height dc) (send b get-text-height dc)) (> (send big get-text-width dc) 0)"
       "        (>= (send b get-text-descent dc) 0) (>= (send b get-text-space dc) 0)"
       "        (begin (send big switch-to dc #f) (send (send dc get-font) get-point-size))))",
       "(#t #t #t #t 40)"},
      {"(send (send (make-object style-list%) basic-style) get-text-width 5)",
       "<error: get-text-width in style<%>: expects argument of type <dc% object>; given 5>"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
