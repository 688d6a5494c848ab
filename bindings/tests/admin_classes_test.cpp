// editor-admin%, editor-snip-editor-admin% and snip-admin%: the engine's
// admins seen from Scheme, and Scheme admins answering the engine through
// boxes, with the wordings of bad answers.
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "editor/editor_snip.h"
#include "editor/editor_snip_admin.h"
#include "editor/media_canvas.h"
#include "editor/snip_admin.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

/* (canvas-admin c): the admin of an editor canvas; (inner-admin s): the
   admin an editor snip gives its inner editor. */
Scheme_Object *canvas_admin(int, Scheme_Object **argv) {
  // Reads the admin straight from the native canvas, so the tests get at the engine's own object
  // without going through an editor.
  return bind_editor_admin_wrap(bind_editor_canvas_unwrap(argv[0], "canvas-admin", false)->admin);
}
Scheme_Object *inner_admin(int, Scheme_Object **argv) {
  // The admin comes from the native snip's field and is wrapped as an editor admin; the tests then
  // check that Scheme sees the more specific class.
  return bind_editor_admin_wrap(bind_editor_snip_unwrap(argv[0], "inner-admin", false)->media_admin);
}

/* Only the symbol menu is a popup menu here. */
int test_menu_tester(Scheme_Object *v) { return v == scheme_intern_symbol("menu"); }

// Builds the shared objects once: a shown frame with an editor canvas on the editor at, and three
// admin classes. sized-admin% writes fixed sizes into the boxes it is given and notes its last
// call in asked; its width comes from answer-w, so a test can make it answer badly. The when
// guards are needed since a box argument may be #f. plain-admin% overrides nothing, and
// widening-admin% calls the inherited get-view before replacing the width alone.
const char *admin_setup =
    "(define af (make-object frame% #f \"Admins\" 0 0 300 200))"
    "(define ap (make-object panel% af))"
    "(define at (make-object text%))"
    "(define ac (make-object editor-canvas% ap 0 0 200 100 \"\" '() 100 at))"
    "(send af show #t)"
    "(define answer-w 100)"
    "(define asked '())"
    "(define sized-admin% (class*/names (this super-init) snip-admin% () ()"
    "  (override"
    "    (get-view-size (lambda (w h) (set-box! w 100) (set-box! h 50)))"
    "    (get-view (lambda (x y w h snip) (set! asked (list (box? x) (box? y) (box? w) (box? h) snip))"
    "      (when w (set-box! w answer-w)) (when h (set-box! h 40))))"
    "    (set-caret-owner (lambda (s focus) (set! asked (list 'caret focus)))))"
    "  (sequence (super-init))))"
    "(define plain-admin% (class*/names (this super-init) editor-admin% () () (sequence (super-init))))"
    "(define widening-admin% (class*/names (this super-init) editor-admin% () ()"
    "  (rename (super-get-view get-view))"
    "  (override (get-view (lambda (x y w h . full) (super-get-view x y w h) (when w (set-box! w 123)))))"
    "  (sequence (super-init))))";

class Admins : public ::testing::Test {
 protected:
  // Runs once before the tests of this suite. The two primitives are defined in the same
  // environment that later evaluates the cases, and the eventspace is reset before the setup text
  // makes its frame.
  static void SetUpTestSuite() {
    stand_in::reset_eventspace();
    Scheme_Env *env = binding_test::env();
    scheme_add_global("canvas-admin", scheme_make_primitive_with_arity(canvas_admin, "canvas-admin", 1, 1), env);
    scheme_add_global("inner-admin", scheme_make_primitive_with_arity(inner_admin, "inner-admin", 1, 1), env);
    // The text ends in a definition, so it prints as void when everything before it worked. An
    // error in it would come back as a message and fail here, before the cases run without their
    // objects.
    ASSERT_EQ(binding_test::eval(admin_setup), "#<void>");
  }
};

// Covers the way from the engine to Scheme: which class a native admin is wrapped as, that
// wrapping it twice gives the same object, and how wrong arguments are worded.
TEST_F(Admins, TheEnginesAdminsComeOutByTheirKind) {
  // The canvas was made 200 by 100 and the view is only asked to exceed 100 by 50, which leaves
  // room for borders and scroll bars. Passing #f for x and y shows that a caller may leave out the
  // boxes it doesn't need. The box holding a symbol is refused while its content is read, hence
  // the longer wording about the boxed argument.
  const binding_test::TextCase cases[] = {
      {"(let ((a (canvas-admin ac))) (list a (eq? a (canvas-admin ac)) (is-a? a editor-snip-editor-admin<%>)))",
       "(#<object:editor-admin%> #t #f)"},
      {"(let ((x (box 0)) (y (box 0)) (w (box 0)) (h (box 0)))"
       "  (send (canvas-admin ac) get-view x y w h)"
       "  (list (unbox x) (unbox y) (> (unbox w) 100) (> (unbox h) 50)))",
       "(0.0 0.0 #t #t)"},
      {"(let ((w (box 0)) (h (box 0))) (send (canvas-admin ac) get-view #f #f w h) (list (> (unbox w) 100) (> (unbox h) 50)))",
       "(#t #t)"},
      {"(let* ((s (make-object editor-snip%)) (a (inner-admin s)))"
       "  (list a (is-a? a editor-snip-editor-admin<%>) (eq? (send a get-snip) s)))",
       "(#<object:editor-snip-editor-admin%> #t #t)"},
      {"(send (canvas-admin ac) get-view (box 'x) #f #f #f)",
       "<error: get-view in editor-admin%, extracting boxed argument: expects argument of type <real number>; given x>"},
      {"(send (canvas-admin ac) grab-caret 'nearby)",
       "<error: grab-caret in editor-admin%: expects argument of type <focus symbol>; given nearby>"},
      {"(send (canvas-admin ac) scroll-to 0 0 1 1 #t 'middle)",
       "<error: scroll-to in editor-admin%: expects argument of type <bias symbol>; given middle>"},
      {"(make-object snip-admin% 1)", "<error: initialization in snip-admin%: expects no arguments, given 1: 1>"},
  };
  binding_test::expect_cases(cases);
}

// Checks that editors and snips give back the very admin that was set, answer #f when they have
// none, and refuse an admin of the wrong family.
TEST_F(Admins, EditorsAndSnipsAnswerTheirAdmins) {
  // The logging snip puts each admin it receives at the front of admin-log and then passes it to
  // the inherited method. After one insertion the log must hold exactly one entry, the same object
  // that get-admin answers, so a second notice or a second wrapper would show.
  ASSERT_EQ(binding_test::eval(
                "(define admin-log '())"
                "(define admin-logging-snip% (class*/names (this super-init) snip% () ()"
                "  (rename (super-set-admin set-admin))"
                "  (override (set-admin (lambda (a) (set! admin-log (cons a admin-log)) (super-set-admin a))))"
                "  (sequence (super-init))))"),
            "#<void>");
  const binding_test::TextCase cases[] = {
      {"(eq? (send at get-admin) (canvas-admin ac))", "#t"},
      {"(send (make-object text%) get-admin)", "#f"},
      {"(let ((t (make-object text%)) (s (make-object snip%)))"
       "  (let ((before (send s get-admin))) (send t insert s) (list before (send s get-admin))))",
       "(#f #<object:snip-admin%>)"},
      {"(let ((t (make-object text%)) (a (make-object plain-admin%)))"
       "  (send t set-admin a) (let ((set (eq? (send t get-admin) a))) (send t set-admin #f)"
       "    (list set (send t get-admin))))",
       "(#t #f)"},
      {"(let ((s (make-object snip%)) (a (make-object sized-admin%)))"
       "  (send s set-admin a) (eq? (send s get-admin) a))",
       "#t"},
      {"(let ((s (make-object snip%))) (send s set-admin #f) (send s get-admin))", "#f"},
      {"(let ((t (make-object text%)) (s (make-object admin-logging-snip%)))"
       "  (send t insert s) (list (length admin-log) (eq? (car admin-log) (send s get-admin)) (send s get-admin)))",
       "(1 #t #<object:snip-admin%>)"},
      {"(send (make-object text%) set-admin 5)",
       "<error: set-admin in editor<%>: expects argument of type <editor-admin% object or #f>; given 5>"},
      {"(send (make-object snip%) set-admin (make-object plain-admin%))",
       "<error: set-admin in snip%: expects argument of type <snip-admin% object or #f>; given #<object:plain-admin%>>"},
  };
  binding_test::expect_cases(cases);
}

// Shows the inherited behaviour: admins made in Scheme without an engine object behind them answer
// #f to requests, and an override can still reach the inherited method.
TEST_F(Admins, SchemeAdminsAnswerWithoutOverridesAndThroughSuperCalls) {
  // In the widening case the boxes start as 7 and 8. The inherited get-view sends the height
  // through a native float, so it returns as 8.0, while the override then stores an exact 123 as
  // the width.
  const binding_test::TextCase cases[] = {
      {"(let ((a (make-object plain-admin%)))"
       "  (list (send a scroll-to 0 0 10 10) (send a get-dc) (send a refresh-delayed?) (send a popup-menu 'menu 1 2)))",
       "(#f #f #f #f)"},
      {"(let ((a (make-object widening-admin%)) (w (box 7)) (h (box 8)))"
       "  (send a get-view #f #f w h) (list (unbox w) (unbox h)))",
       "(123 8.0)"},
      {"(let ((a (make-object snip-admin%))) (list (send a get-editor) (send a release-snip (make-object snip%))))",
       "(#f #f)"},
  };
  binding_test::expect_cases(cases);
}

TEST_F(Admins, PopupMenuTestsItsMenuFirst) {
  // The binding layer asks this function whether a value is a popup menu. With it installed, 5 and
  // the string are refused by name, while the symbol menu gets through to the admin, which answers
  // #f.
  bind_set_menu_tester(test_menu_tester);
  const binding_test::TextCase cases[] = {
      {"(send (canvas-admin ac) popup-menu 5 0 0)",
       "<error: popup-menu in editor-admin%: expects argument of type <popup-menu% object>; given 5>"},
      {"(send (make-object snip-admin%) popup-menu \"menu\" (make-object snip%) 0 0)",
       "<error: popup-menu in snip-admin%: expects argument of type <popup-menu% object>; given \"menu\">"},
      {"(send (make-object snip-admin%) popup-menu 'menu (make-object snip%) 0 0)", "#f"},
  };
  binding_test::expect_cases(cases);
  // The tester is kept outside this test, so it is taken out again before other tests run. The
  // expectations above don't return early, so this line is reached after a failed case too.
  bind_set_menu_tester(nullptr);
}

// Calls the native virtual methods directly, so the answers must travel from C++ into the Scheme
// overrides and back through boxes into the caller's floats.
TEST_F(Admins, ASchemeSnipAdminAnswersTheEngineThroughBoxes) {
  ASSERT_EQ(binding_test::eval("(define sa (make-object sized-admin%))"), "#<void>");
  // Unwrapping gives the native side of the Scheme object; calls on it reach the overrides of
  // sized-admin%.
  nySnipAdmin *admin = bind_snip_admin_unwrap(test_support::global("sa"), "test", false);
  float w = 0, h = 0;
  admin->GetViewSize(&w, &h);
  EXPECT_EQ(w, 100.0f);
  EXPECT_EQ(h, 50.0f);
  float vw = 1, vh = 2;
  // Null pointers arrive in Scheme as #f and real ones as boxes, which asked records as (#f #f #t
  // #t #f), the last being the null snip. The width 100 comes from answer-w and the height 40 is
  // fixed in the class, replacing the starting values 1 and 2.
  admin->GetView(nullptr, nullptr, &vw, &vh, nullptr);
  EXPECT_EQ(binding_test::eval("asked"), "(#f #f #t #t #f)");
  EXPECT_EQ(vw, 100.0f);
  EXPECT_EQ(vh, 40.0f);
  // The focus number 1 must reach the override as the symbol display. The override notes only the
  // focus, so the null snip leaves no trace in asked.
  admin->SetCaretOwner(nullptr, 1);
  EXPECT_EQ(binding_test::eval("asked"), "(caret display)");
  // the inner editor of an editor snip asks for the full view through its own admin
  EXPECT_EQ(binding_test::eval("(let ((s (make-object editor-snip%)) (w (box 0)) (h (box 0)))"
                               "  (send s set-admin sa) (send (inner-admin s) get-view #f #f w h #t)"
                               "  (list (unbox w) (unbox h)))"),
            "(100.0 40.0)");
}

// Uses the sa defined by the test above, so that one has to run first. The call starts at the
// inner admin, yet the error names snip-admin%, because it is the outer admin's answer that is
// being read back.
TEST_F(Admins, BadAnswersThroughBoxesAreNamed) {
  const binding_test::TextCase cases[] = {
      {"(begin (set! answer-w 'wide) (let ((s (make-object editor-snip%)))"
       "  (send s set-admin sa) (send (inner-admin s) get-view #f #f (box 0) (box 0) #t)))",
       "<error: get-view in snip-admin%, extracting return value via box, extracting boxed argument: expects "
       "argument of type <non-negative number>; given wide>"},
      {"(begin (set! answer-w -1) (let ((s (make-object editor-snip%)))"
       "  (send s set-admin sa) (send (inner-admin s) get-view #f #f (box 0) (box 0) #t)))",
       "<error: get-view in snip-admin%, extracting return value via box, extracting boxed argument: expects "
       "argument of type <non-negative number>; given -1>"},
  };
  binding_test::expect_cases(cases);
  // The environment is shared by the tests, so the good width is put back for whatever evaluates
  // sized-admin% next.
  binding_test::eval("(set! answer-w 100)");
}

}  // namespace
