// The drawing classes as programs see them: pens, brushes and their lists,
// bitmaps, regions and bitmap drawing contexts, with pixels read back.
#include <gtest/gtest.h>

#include <string>

#include "bindings/install_table.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/tests/eval_cases.h"
#include "runtime/tests/runtime_fixture.h"
#include "src/core/environment.h"

using runtime_fixture::eval;

namespace {

// A white 20x20 bitmap in a bitmap-dc% named dc, a black pen, brushes by
// colour name; (px x y) answers the pixel's (r g b).
const char *const kCanvas =
    "(define bm (make-object bitmap% 20 20))"
    "(define dc (make-object bitmap-dc%))"
    "(send dc set-bitmap bm)"
    "(send dc set-background (make-object color% 255 255 255))"
    "(send dc clear)"
    "(define (fill r g b) (send dc set-brush (send the-brush-list find-or-create-brush (make-object color% r g b) 'solid)))"
    "(send dc set-pen (send the-pen-list find-or-create-pen \"black\" 1 'transparent))"
    "(define (px x y) (let ((c (make-object color%))) (send dc get-pixel x y c)"
    "  (list (send c red) (send c green) (send c blue))))";

}  // namespace

// Pens and brushes found through the shared lists are one object for all callers, so setters such
// as set-style refuse to change them. Each row compares the printed result as a whole string,
// errors included, so a change of wording in an error text or of a number's printed form fails
// here.
TEST(PenBrushClasses, ListsShareLockedObjectsAndSettersRespectTheLock) {
  // The row that sets the width of the shared black pen comes after the rows that look that pen up
  // with width 1, because it changes the object the list holds. A missing colour name gives #f and
  // raises nothing. The brush made from colour c still has red 1 after c is set to 9, so it holds
  // its own copy. Colour names match whatever their case. Widths pass through single precision:
  // 1/3 comes back as 0.3333333432674408, the nearest float widened to a double.
  const EvalCase cases[] = {
      {"(eq? (send the-pen-list find-or-create-pen \"BLACK\" 1 'solid)"
       "     (send the-pen-list find-or-create-pen \"black\" 1 'solid))",
       "#t"},
      {"(send (send the-pen-list find-or-create-pen \"BLACK\" 1 'solid) set-style 'dot)",
       "<error: set-style in pen%: this pen% object is locked (in use by a dc<%> object or in a list of pen "
       "constants)>"},
      {"(let ((p (send the-pen-list find-or-create-pen \"BLACK\" 1 'solid))) (send p set-width 2) (send p get-width))",
       "2.0"},
      {"(send (send the-brush-list find-or-create-brush \"red\" 'solid) set-color 0 0 0)",
       "<error: set-colour in brush%: this brush% object is locked (in use by a dc<%> object or in a list of brush "
       "constants)>"},
      {"(send the-brush-list find-or-create-brush \"no such colour\" 'solid)", "#f"},
      {"(send (send (make-object pen%) get-color) set 1 2 3)",
       "<error: set in color%: this color% object is locked (in use by a dc<%> object or in a list of color "
       "constants)>"},
      {"(let* ((c (make-object color% 1 2 3)) (b (make-object brush% c 'solid)))"
       "  (send c set 9 9 9) (send (send b get-color) red))",
       "1"},
      {"(let ((b (make-object brush%))) (send b set-color \"Red\")"
       "  (= (send (send b get-color) red) (send (send the-color-database find-color \"red\") red)))",
       "#t"},
      {"(send (make-object pen% \"red\" 1/3 'solid) get-width)", "0.3333333432674408"},
      {"(send (make-object pen% \"red\" 255 'dot) get-style)", "dot"},
      {"(make-object pen% \"red\" 255.5 'solid)",
       "<error: initialization in pen% (color name case): expects argument of type <real number in [0.000000, "
       "255.000000]>; given 255.5>"},
      {"(make-object pen% \"red\" 1 'plaid)",
       "<error: initialization in pen% (color name case): expects argument of type <penStyle symbol>; given plaid>"},
      {"(make-object brush% 'solid)",
       "<error: initialization in brush% (no argument case): expects no arguments, given 1: solid>"},
      {"(send (make-object brush%) set-color 1 2)",
       "<error: set-color in brush% (rgb values case): expects 3 arguments, given 2: 1 2>"},
      {"(let ((p (make-object pen%))) (list (send p get-join) (send p get-cap) (send p get-style)))",
       "(round round solid)"},
  };
  // The rows run in order in one environment, and a mismatch is recorded without stopping the
  // rest. A row that leaves changed state behind can therefore make later rows fail as well.
  expect_evals(cases);
}

// A stipple has to pass several checks, each with its own error text. The inputs are chosen so
// that the text names the property under test.
TEST(PenBrushClasses, StipplesAreCheckedInOrder) {
  // The 16x16 bitmap is monochrome and the colour bitmap is 8x8, so each refusal by a pen has one
  // cause. The bitmap installed in a drawing context is 8x8 and monochrome, the kind the last row
  // gives to a pen, which leaves the installation as the reason for the error. That last row also
  // shows that the pen keeps the very object it was given, and that #f removes it.
  const EvalCase cases[] = {
      {"(send (make-object pen%) set-stipple (make-object bitmap% 16 16 #t))",
       "<error: set-stipple in pen%: bitmap is not 8x8: #<object:bitmap%>>"},
      {"(send (make-object pen%) set-stipple (make-object bitmap% 8 8))",
       "<error: set-stipple in pen%: bitmap is not monochrome: #<object:bitmap%>>"},
      {"(send (make-object brush%) set-stipple (make-object bitmap% \"no-such-file.bmp\"))",
       "<error: set-stipple in brush%: bad bitmap: #<object:bitmap%>>"},
      {"(let ((b (make-object bitmap% 8 8 #t)) (dc (make-object bitmap-dc%)))"
       "  (send dc set-bitmap b) (send (make-object brush%) set-stipple b))",
       "<error: set-stipple in brush%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(let ((p (make-object pen%)) (b (make-object bitmap% 8 8 #t)))"
       "  (send p set-stipple b) (list (eq? (send p get-stipple) b)"
       "    (begin (send p set-stipple #f) (send p get-stipple))))",
       "(#t #f)"},
  };
  expect_evals(cases);
}

// The argument types select the constructor case, and the case's name appears in the error text
// for arguments of the wrong kind or range.
TEST(BitmapClass, ConstructorCasesAndFields) {
  // Bits given as a string need whole bytes for each row. At 8x8 that is 1 byte times 8 rows, so 8
  // characters are enough; at 9x8 a row takes 2 bytes, 16 in all, and the same string is too
  // short. A file that can't be loaded raises nothing: the object is made and ok? answers #f. An
  // unknown type symbol does raise an error, even though its file could not have been loaded
  // either.
  const EvalCase cases[] = {
      {"(let ((b (make-object bitmap% 3 4 #t))) (list (send b get-width) (send b get-height) (send b get-depth)"
       "  (send b is-color?) (send b ok?)))",
       "(3 4 1 #f #t)"},
      {"(send (make-object bitmap% 3 4) is-color?)", "#t"},
      {"(send (make-object bitmap% (make-string 8 #\\a) 8 8) ok?)", "#t"},
      {"(make-object bitmap% (make-string 8 #\\a) 9 8)",
       "<error: initialization in bitmap%: string too short: \"aaaaaaaa\">"},
      {"(make-object bitmap% 0 4)",
       "<error: initialization in bitmap% (width/height case): expects argument of type <exact integer in [1, "
       "10000]>; given 0>"},
      {"(send (make-object bitmap% \"no-such-file.bmp\") ok?)", "#f"},
      {"(send (make-object bitmap% 2 2) load-file \"no-such-file.bmp\")", "#f"},
      {"(make-object bitmap% \"x.bmp\" 'tiff)",
       "<error: initialization in bitmap% (pathname case): expects argument of type <bitmapType symbol>; given "
       "tiff>"},
  };
  expect_evals(cases);
}

// The rows share one bitmap and one context, so pixels, brush and pen carry over from row to row.
// A new row has to read pixels that no earlier row has painted, or allow for what is already
// there.
TEST(BitmapDC, DrawsIntoTheBitmapAndReadsPixelsBack) {
  std::string setup = kCanvas;
  // The setup ends in a define, which prints as void; any other text means the names the rows use
  // may be unbound, so the test stops here.
  ASSERT_EQ(eval(setup.c_str()), "#<void>");
  // The rectangle at 2,2 of size 5 covers 2 to 6 on both axes, so 3,3 is red and 10,10 stays
  // white. The ellipse is centred on 14,4 and misses the corner 10,0 of its box. The triangle
  // holds points where x + (y - 10) is at most 8: 1,11 gives 2 and is filled, 7,17 gives 14 and is
  // not. The pixel 4,15 gives 9, so it was still white before set-pixel received #f. The text
  // colour is handed out as a new object each time, so changing one leaves the context at red 0.
  const EvalCase cases[] = {
      {"(fill 255 0 0) (send dc draw-rectangle 2 2 5 5) (list (px 3 3) (px 10 10))", "((255 0 0) (255 255 255))"},
      {"(fill 0 0 255) (send dc draw-rectangle 10 10 0 5) (px 10 10)", "(255 255 255)"},
      {"(send dc draw-rectangle 10 10 -1 5)",
       "<error: draw-rectangle in dc<%>: expects argument of type <non-negative number>; given -1>"},
      {"(fill 0 0 255) (send dc draw-ellipse 10 0 8 8) (list (px 14 4) (px 10 0))", "((0 0 255) (255 255 255))"},
      {"(fill 0 255 0) (send dc draw-polygon (list (make-object point% 0 10) (make-object point% 8 10)"
       "  (make-object point% 0 18))) (list (px 1 11) (px 7 17))",
       "((0 255 0) (255 255 255))"},
      {"(send dc draw-polygon '())", "#<void>"},
      {"(send dc draw-polygon (cons (make-object point% 0 0) 5))",
       "<error: draw-polygon in dc<%>: expects argument of type <proper-list>; given (#<object:point%> . 5)>"},
      {"(send dc draw-lines (list 1 2))",
       "<error: draw-lines in dc<%>: expects argument of type <point% object>; given 1>"},
      {"(send dc set-pen (send the-pen-list find-or-create-pen (make-object color% 255 0 0) 1 'solid))"
       "(send dc draw-line 0 19 19 19) (px 5 19)",
       "(255 0 0)"},
      {"(send dc set-pixel 3 15 (make-object color% 1 2 3)) (send dc set-pixel 4 15 #f) (list (px 3 15) (px 4 15))",
       "((1 2 3) (255 255 255))"},
      {"(eq? (send dc get-bitmap) bm)", "#t"},
      {"(eq? (send dc get-text-foreground) (send dc get-text-foreground))", "#f"},
      {"(let ((c (send dc get-text-foreground))) (send c set 1 2 3) (send (send dc get-text-foreground) red))", "0"},
      {"(send (make-object bitmap-dc%) set-bitmap bm)",
       "<error: set-bitmap in memory-dc%: bitmap is already installed into a bitmap-dc%: "
       "#<object:bitmap%>>"},
      {"(send dc draw-bitmap (make-object bitmap% \"no-such-file.bmp\") 0 0)", "#f"},
      {"(is-a? dc dc<%>)", "#t"},
  };
  // The pen is transparent until the draw-line row installs a solid red one, and it stays red from
  // there on. A shape drawn in a row added after that one would also get a red outline.
  expect_evals(cases);
}

// The offset is an index into the string and may equal its length, which leaves nothing to measure
// or draw.
TEST(BitmapDC, TextExtentsAndOffsets) {
  // For the three letters of abc, offset 2 leaves one letter, offset 3 gives width 0.0 and offset
  // 4 is an error. The contexts in the two error rows have no bitmap installed, so the index is
  // refused even without one.
  const EvalCase cases[] = {
      {"(let ((dc (make-object bitmap-dc%)))"
       "  (define (width offset) (call-with-values (lambda () (send dc get-text-extent \"abc\" #f #f offset))"
       "    (lambda (w h d a) w)))"
       "  (send dc set-bitmap (make-object bitmap% 10 10)) (list (> (width 0) (width 2) 0) (width 3)))",
       "(#t 0.0)"},
      {"(send (make-object bitmap-dc%) get-text-extent \"abc\" #f #f 4)",
       "<error: get-text-extent in dc<%>: string index too large: 4>"},
      {"(send (make-object bitmap-dc%) draw-text \"abc\" 0 0 #f 4)",
       "<error: draw-text in dc<%>: string index too large: 4>"},
  };
  expect_evals(cases);
}

// A region is tied to the context it was made with: union and set-clipping-region both refuse a
// region that belongs to another.
TEST(RegionClass, ClipsDrawingAndBelongsToOneContext) {
  std::string setup = kCanvas;
  // Running the setup again binds bm and dc to new objects, so this test starts from a white
  // bitmap with no clipping, whatever was drawn before.
  ASSERT_EQ(eval(setup.c_str()), "#<void>");
  // The second row defines clip as a global and later rows use it, so it has to stay ahead of
  // them. Its rectangle is 5 wide and covers x from 0 to 4: of the full red fill, 2,10 is painted
  // and 8,10 stays white. The clipping is removed again before the pixels are read. A region that
  // has not been set is empty, and its bounding box is all zeros.
  const EvalCase cases[] = {
      {"(let ((r (make-object region% dc))) (list (send r is-empty?)"
       "  (call-with-values (lambda () (send r get-bounding-box)) list)))",
       "(#t (0.0 0.0 0.0 0.0))"},
      {"(define clip (make-object region% dc)) (send clip set-rectangle 0 0 5 20)"
       "(send dc set-clipping-region clip) (fill 255 0 0) (send dc draw-rectangle 0 0 20 20)"
       "(send dc set-clipping-region #f) (list (px 2 10) (px 8 10))",
       "((255 0 0) (255 255 255))"},
      {"(send (make-object region% dc) union (make-object region% (make-object bitmap-dc%)))",
       "<error: union in region<%>: provided region's dc does not match this region's dc: "
       "#<object:region%>>"},
      {"(send (make-object bitmap-dc%) set-clipping-region clip)",
       "<error: set-clipping-region in dc<%>: provided a different dc's region: #<object:region%>>"},
      {"(eq? (send clip get-dc) dc)", "#t"},
      {"(send clip set-polygon (list 1))",
       "<error: set-polygon in region%: expects argument of type <point% object>; given 1>"},
  };
  expect_evals(cases);
}

TEST(CursorAndFontDirectory, CasesAndLookUps) {
  // the primitive drawing contexts, behind the class library's
  for (const char *name : {"post-script-dc%", "printer-dc%"})
    scheme_add_global((std::string("primitive-") + name).c_str(), find_installed_global(name, gui_install_table()),
                      runtime_fixture::env());
  // A known cursor symbol selects the symbolic name case, while an unknown one such as busy falls
  // to the pathname case, whose error asks for a string. A font id belongs to a face and family
  // together: the same face under roman was never created, so get-font-id answers 0. The default
  // id of a family has no face name and gives #f. The Kept Face row alters its string after
  // passing it in, and the unchanged answers show that the directory holds copies.
  const EvalCase cases[] = {
      {"(send (make-object cursor% 'watch) ok?)", "#t"},
      {"(make-object cursor% 'busy)",
       "<error: initialization in cursor% (pathname case): expects argument of type <string>; given busy>"},
      {"(make-object cursor% 'watch 'bmp)",
       "<error: initialization in cursor% (symbolic name case): expects 1 argument, given 2: watch bmp>"},
      {"(make-object cursor% \"c.cur\" 'bmp 10001 0)",
       "<error: initialization in cursor% (pathname case): expects argument of type <exact integer in [0, 10000]>; "
       "given 10001>"},
      {"(send (make-object cursor% \"no-such-cursor\" 'bmp) ok?)", "#f"},
      {"(list (send the-font-name-directory find-family-default-font-id 'swiss)"
       "  (send the-font-name-directory get-family 74) (send the-font-name-directory get-face-name 74))",
       "(74 swiss #f)"},
      {"(let ((id (send the-font-name-directory find-or-create-font-id \"Tolvin Sans\" 'swiss)))"
       "  (list (= id (send the-font-name-directory get-font-id \"Tolvin Sans\" 'swiss))"
       "    (send the-font-name-directory get-face-name id)"
       "    (send the-font-name-directory get-font-id \"Tolvin Sans\" 'roman)))",
       "(#t \"Tolvin Sans\" 0)"},
      {"(let ((face (string-copy \"Kept Face\")) (d the-font-name-directory))"
       "  (let ((id (send d find-or-create-font-id face 'modern)))"
       "    (send d set-screen-name id 'bold 'italic face) (string-set! face 0 #\\X)"
       "    (list (send d get-face-name id) (send d get-screen-name id 'bold 'italic))))",
       "(\"Kept Face\" \"Kept Face\")"},
      {"(is-a? the-font-name-directory font-name-directory<%>)", "#t"},
      {"(make-object primitive-post-script-dc% #f 5)",
       "<error: initialization in post-script-dc%: expects type <frame or dialog box> as 2nd argument, given: 5; "
       "other arguments were: #f>"},
      {"(make-object primitive-printer-dc% (make-object point% 1 1))",
       "<error: initialization in printer-dc%: expects argument of type <frame or dialog box>; given "
       "#<object:point%>>"},
      // the class library's take a frame% or dialog% area as parent
      {"(make-object post-script-dc% #f 5)",
       "<error: initialization for post-script-dc%: expects argument of type <frame% or dialog% object or #f>; "
       "given 5>"},
      {"(make-object printer-dc% (make-object point% 1 1))",
       "<error: initialization for printer-dc%: expects argument of type <frame% or dialog% object or #f>; given "
       "#<object:point%>>"},
  };
  // The rows with primitive- names depend on the globals added at the top of this test. Their
  // errors read "initialization in", those of the class library "initialization for", which tells
  // the two layers apart.
  expect_evals(cases);
}
