// editor-canvas% in a real frame: the constructor's defaults and checks,
// the editor it shows, the canvas's handlers taken by a Scheme subclass
// (guarded: an error loses only that event), and call-as-primary-owner.
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "editor/media_buffer.h"
#include "editor/media_canvas.h"
#include "editor/media_edit.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/event.h"

namespace {

// Order matters inside the string: each editor is made before the canvas that takes it. The picky
// canvas records a key before it raises on x, so a failing key still shows up in keys, and it
// inserts a character only through super-on-char. The menu canvas answers whatever popup-answer
// holds at the time of the call, so a test can change the answer with set! and need not make
// another canvas.
const char *canvas_setup =
    "(define ef (make-object frame% #f \"Editor Canvas\" 0 0 300 200))"
    "(define ep (make-object panel% ef))"
    "(define et (make-object text%))"
    "(define ec (make-object editor-canvas% ep 0 0 200 100 \"\" '() 100 et))"
    "(define keys '())"
    "(define picky-canvas% (class*/names (this super-init) editor-canvas% () args"
    "  (inherit get-editor)"
    "  (rename (super-on-char on-char))"
    "  (override"
    "    (pre-on-char (lambda (w e) (if (eqv? (send e get-key-code) #\\!) (error 'pre-on-char \"refused\") #f)))"
    "    (on-char (lambda (e) (set! keys (cons (send e get-key-code) keys))"
    "      (when (eqv? (send e get-key-code) #\\x) (error 'on-char \"no x\"))"
    "      (super-on-char e))))"
    "  (sequence (apply super-init args))))"
    "(define popups '())"
    "(define popup-answer #f)"
    "(define menu-canvas% (class*/names (this super-init) editor-canvas% () args"
    "  (override (popup-for-editor (lambda (e m) (set! popups (cons (list e m) popups)) popup-answer)))"
    "  (sequence (apply super-init args))))"
    "(define mt (make-object text%))"
    "(define mc (make-object menu-canvas% ep 200 0 100 100 \"\" '() 100 mt))"
    "(define pt (make-object text%))"
    "(define pc (make-object picky-canvas% ep 0 100 200 100 \"\" '() 100 pt))"
    "(send ef show #t)";

// Unchecked cast: the name must be bound to an editor-canvas% or a subclass of it.
nyMediaCanvas *canvas(const char *name) { return (nyMediaCanvas *)bind_native_of(test_support::global(name)); }

// Sets only the key code; position, modifiers and the rest stay as the constructor leaves them.
nyKeyEvent *key(int code) {
  nyKeyEvent *e = new nyKeyEvent(nyEVENT_CHAR);
  e->key_code = code;
  return e;
}

// The tests share one frame and one set of Scheme globals. Text that one test inserts into et is
// still there for the next, so tests that look at et measure from its last position and do not
// expect a fixed text.
class EditorCanvas : public ::testing::Test {
 protected:
  // Static, so googletest runs it once before the first test of the suite and not before each one.
  // The tests below rely on the globals it defines.
  static void SetUpTestSuite() {
    stand_in::reset_eventspace();
    ASSERT_EQ(binding_test::eval(canvas_setup), "#<void>");
  }
};

TEST_F(EditorCanvas, ConstructorDefaultsAndChecks) {
  test_support::PrintWidth width(1000);
  ASSERT_EQ(binding_test::eval("(define bare (make-object editor-canvas% ep))"), "#<void>");
  nyMediaCanvas *bare = canvas("bare");
  // Given nothing but a parent, the canvas takes 100 scrolls per page, lets both directions scroll
  // and has no editor.
  EXPECT_EQ(bare->scrolls_per_page, 100);
  EXPECT_TRUE(bare->allow_hscroll && bare->allow_vscroll);
  EXPECT_EQ(bare->GetEditor(), nullptr);
  ASSERT_EQ(binding_test::eval("(define styled (make-object editor-canvas% ep 0 0 0 0 \"\" '(hide-hscroll no-vscroll)))"),
            "#<void>");
  EXPECT_FALSE(canvas("styled")->allow_vscroll);
  // The rows cover too many arguments (10 where 9 is the limit), an unknown style symbol, and an
  // improper list, which is refused although both of its symbols are valid names. The set-editor
  // row attaches a text to bare and then takes it off with #f, so the first row, which expects
  // bare to have no editor, does not depend on it.
  const binding_test::TextCase cases[] = {
      {"(list (send bare get-editor) (send ec get-editor) (eq? (send ec get-editor) et))", "(#f #<object:text%> #t)"},
      {"(make-object editor-canvas% ep 0 0 10 10 \"\" '() 100 #f 'extra)",
       "<error: initialization in editor-canvas%: expects 1 to 9 arguments, given 10: #<object:panel%> 0 0 10 10 \"\" () 100 "
       "#f extra>"},
      {"(make-object editor-canvas% ep 0 0 10 10 \"\" '(no-hscroll bogus))",
       "<error: initialization in editor-canvas%: expects argument of type <style symbol list>; given (no-hscroll "
       "bogus)>"},
      {"(make-object editor-canvas% ep 0 0 10 10 \"\" '(no-hscroll . no-vscroll))",
       "<error: initialization in editor-canvas%: expects argument of type <style symbol list>; given (no-hscroll . "
       "no-vscroll)>"},
      {"(make-object editor-canvas% #f)",
       "<error: initialization in editor-canvas%: expects argument of type <panel% object>; given #f>"},
      {"(send ec set-editor 5)", "<error: set-editor in editor-canvas%: expects argument of type <editor% object or #f>; "
                                 "given 5>"},
      {"(send ec popup-for-editor et 'menu)", "#f"},
      {"(let ((t (make-object text%))) (send bare set-editor t) (list (eq? (send bare get-editor) t)"
       "  (begin (send bare set-editor #f) (send bare get-editor))))",
       "(#t #f)"},
      {"(begin (send ec set-lazy-refresh #t) (send ec get-lazy-refresh))", "#t"},
  };
  binding_test::expect_cases(cases);
  // A width and height of 0 are treated like -1, the default size. Comparing two canvases avoids
  // writing down what that default is.
  EXPECT_EQ(binding_test::eval("(send (make-object editor-canvas% ep 0 0 0 0) get-width)"),
            binding_test::eval("(send (make-object editor-canvas% ep 0 0 -1 -1) get-width)"));
}

TEST_F(EditorCanvas, CallAsPrimaryOwnerAnswersEveryValueAndPutsTheAdminBack) {
  nyMediaCanvas *c = canvas("ec");
  // Both values must come through the native call: call-with-values hands them to list, which
  // gives (1 2). Keeping just one would show up here.
  EXPECT_EQ(binding_test::eval("(call-with-values (lambda () (send ec call-as-primary-owner (lambda () (values 1 2))))"
                               "  list)"),
            "(1 2)");
  EXPECT_EQ(binding_test::eval("(send ec call-as-primary-owner (lambda () (error 'owner \"failed inside\")))"),
            "<error: owner: failed inside>");
  // Checked right after the error has escaped from the procedure: the text must be back with the
  // canvas's own admin, even though the call did not return normally.
  EXPECT_EQ(c->GetEditor()->GetAdmin(), c->admin);
  // Shows that the editor can still be edited after the escape. The inserted word stays in et for
  // the tests that follow.
  EXPECT_EQ(binding_test::eval("(send ec call-as-primary-owner (lambda () (send et insert \"still\") 'done))"), "done");
}

/* Resizing the canvas tells its editor on-display-size, for a text and a
   pasteboard alike; an unchanged size tells nothing. */
TEST_F(EditorCanvas, AResizedCanvasTellsItsEditorItsDisplaySize) {
  // The function sized% takes a base class and a tag and answers a subclass, so one override
  // serves both kinds of editor. It logs the tag and then calls the inherited method, keeping the
  // normal behaviour.
  ASSERT_EQ(binding_test::eval(
                "(define sizes '())"
                "(define (sized% editor% tag) (class*/names (this super-init) editor% () args"
                "  (rename (super-on-display-size on-display-size))"
                "  (override (on-display-size (lambda () (set! sizes (cons tag sizes)) (super-on-display-size))))"
                "  (sequence (apply super-init args))))"
                "(define dt (make-object (sized% text% 'text)))"
                "(define dp (make-object (sized% pasteboard% 'pasteboard)))"
                "(define dtc (make-object editor-canvas% ep 0 0 100 50 \"\" '() 100 dt))"
                "(define dpc (make-object editor-canvas% ep 0 50 100 50 \"\" '() 100 dp))"),
            "#<void>");
  // Each resizing row empties sizes first, because making and attaching the canvases may already
  // have logged something. The first row asks only whether each tag is present, not how often or
  // in what order. The second repeats the rectangle 0 0 140 60 that the first has just set, so
  // nothing is logged. The last calls the method on editors that have no canvas.
  const binding_test::TextCase cases[] = {
      {"(begin (set! sizes '()) (send dtc set-size 0 0 140 60) (send dpc set-size 0 60 120 70)"
       "  (list (and (memq 'text sizes) #t) (and (memq 'pasteboard sizes) #t)))",
       "(#t #t)"},
      {"(begin (set! sizes '()) (send dtc set-size 0 0 140 60) sizes)", "()"},
      {"(list (send (make-object text%) on-display-size) (send (make-object pasteboard%) on-display-size))",
       "(#<void> #<void>)"},
  };
  binding_test::expect_cases(cases);
}

TEST_F(EditorCanvas, ASubclassTakesKeysAndAnErrorLosesOnlyThatKey) {
  nyMediaCanvas *c = canvas("pc");
  // Calls OnChar directly, without window messages, so the error raised for x must be stopped
  // inside the call for the loop to reach b.
  for (int code : {'a', 'x', 'b'}) c->OnChar(key(code));
  // The key x is logged before its error, so keys holds all three, newest first until reversed.
  // The error skips super-on-char, so the text gets only a and b.
  EXPECT_EQ(binding_test::eval("(list (send pt get-text) (reverse keys))"), "(\"ab\" (#\\a #\\x #\\b))");
  // an error in pre-on-char consumes the key
  EXPECT_TRUE(c->PreOnChar(c, key('!')));
  // For other keys the override answers #f, which leaves the key to be handled as usual.
  EXPECT_FALSE(c->PreOnChar(c, key('y')));
}

/* A box whose draw fails once when told to: reached below insert, the
   error goes to insert's caller once the insertion is done; reached from
   the window procedure, it ends at the box and painting goes on. */
TEST_F(EditorCanvas, AnErrorInABoxsDrawGoesToTheEditingCallOrEndsAtThePaint) {
  // The override clears fail before it raises, so each set! of fail to #t causes exactly one
  // failing draw. It counts the draw first, so failing draws are included in draws.
  ASSERT_EQ(binding_test::eval(
                "(define draws 0)"
                "(define fail #f)"
                "(define failing-box% (class*/names (this super-init) editor-snip% () args"
                "  (rename (super-draw draw))"
                "  (override (draw (lambda args (set! draws (+ draws 1))"
                "    (when fail (set! fail #f) (error 'draw \"box fails\")) (apply super-draw args))))"
                "  (sequence (apply super-init args))))"
                "(define failing (make-object failing-box%))"),
            "#<void>");
  // The text is on a visible canvas, so inserting the box draws it within the call, and the error
  // comes out of insert.
  EXPECT_EQ(binding_test::eval("(set! fail #t) (send et insert failing)"), "<error: draw: box fails>");
  // The box was inserted last, so it lies just before the last position. A refresh-delayed? of #f
  // shows that the escape did not leave the editor holding back its drawing.
  EXPECT_EQ(binding_test::eval("(list (eq? (send et find-snip (- (send et last-position) 1) 'after) failing)"
                               "  (send et refresh-delayed?))"),
            "(#t #f)");
  binding_test::eval("(set! fail #t) (set! draws 0)");
  HWND hwnd = canvas("ec")->GetHWND();
  // UpdateWindow sends WM_PAINT at once when part of the window is invalid, so each turn paints
  // before it returns. The first paint uses up the failure; the second shows that the canvas still
  // draws.
  for (int i = 0; i < 2; i++) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  }
  // A fail of #f proves that the failing draw was reached. Five characters are read back from the
  // end because et also holds text from earlier steps.
  EXPECT_EQ(binding_test::eval("(send et insert \"after\") (list fail (>= draws 2)"
                               "  (send et get-text (- (send et last-position) 5) 'eof))"),
            "(#f #t \"after\")");
}

TEST_F(EditorCanvas, ABoxThatAnswersItsExtentBadlyIsNamed) {
  // The override stores a symbol in the height box and leaves the others alone. The bad value is
  // found when the box is read back after the call, so the message names the method and the box,
  // not insert.
  EXPECT_EQ(binding_test::eval(
                "(define bad-box% (class*/names (this super-init) editor-snip% () args"
                "  (override (get-extent (lambda (dc x y w h . rest) (when h (set-box! h 'tall)))))"
                "  (sequence (apply super-init args))))"
                "(send et insert (make-object bad-box%))"),
            "<error: get-extent in editor-snip%, extracting return value via box, extracting boxed argument: expects "
            "argument of type <non-negative number>; given tall>");
  // As with a failing draw, the error must not leave the text waiting to refresh.
  EXPECT_EQ(binding_test::eval("(send et refresh-delayed?)"), "#f");
}

/* (canvas-admin c): the admin through which the canvas's editor reaches it. */
Scheme_Object *canvas_admin(int, Scheme_Object **argv) {
  // argv[0] can be read without a count check because the primitive is registered for exactly one
  // argument.
  return bind_editor_admin_wrap(bind_editor_canvas_unwrap(argv[0], "canvas-admin", false)->admin);
}

TEST_F(EditorCanvas, TheAdminsPopupMenuAsksTheCanvasForTheMenu) {
  // Has to be defined before the rows are evaluated, since they call it by name.
  scheme_add_global("canvas-admin", scheme_make_primitive_with_arity(canvas_admin, "canvas-admin", 1, 1),
                    binding_test::env());
  // In the first row popup-answer is still #f, so popup-menu answers #f, and popups shows that the
  // canvas was asked once, with its own text and the very menu that was passed in. The second row
  // sets the answer to 5 and does not set it back.
  const binding_test::TextCase cases[] = {
      {"(list (send (canvas-admin mc) popup-menu 'the-menu 5 5) (equal? popups (list (list mt 'the-menu))))",
       "(#f #t)"},
      /* the bad answer goes to the Scheme caller of popup-menu */
      {"(begin (set! popup-answer 5) (send (canvas-admin mc) popup-menu 'the-menu 5 5))",
       "<error: popup-for-editor in editor-canvas%, extracting return value: expects argument of type <menu% object "
       "or #f>; given 5>"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
