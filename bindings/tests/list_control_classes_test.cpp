// choice%, list-box%, radio-box% and gauge% in a real panel: entries,
// selections, list-box data kept per entry, indices out of range ignored,
// and the constructors' cases and errors.
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/list_controls.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/radio_box.h"
#include "toolkit/windows/window.h"

namespace {

// Evaluated once, as one text, since adjacent literals join into a single string. It defines one
// global for each control, and the tests share and change them: ch and empty-choice serve Choice,
// lb the list-box table, rb both radio-box tests and g the gauge. Controls built later also use lp
// as their parent. Order matters: the frame comes before the panel, the panel before its controls,
// and the show last, whose void result the suite setup checks.
const char *list_setup =
    "(define lf (make-object frame% #f \"Lists\" 0 0 400 300))"
    "(define lp (make-object panel% lf))"
    "(define ch (make-object choice% lp '() \"Size\" -1 -1 -1 -1 '(\"small\" \"large\")))"
    "(define empty-choice (make-object choice% lp '() #f))"
    "(define lb (make-object list-box% lp '() \"Items\" 'multiple -1 -1 120 100 '(\"a\" \"b\" \"c\")))"
    "(define rb (make-object radio-box% lp '() \"Mode\" -1 -1 -1 -1 '(\"one\" \"two\" \"three\")))"
    "(define g (make-object gauge% lp \"Done\" 10))"
    "(send lf show #t)";

// Holds no members of its own. The state the tests share lives in the Scheme globals that
// list_setup defines, so a change to a control in one test is still there in the next.
class ListControls : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each one. The eventspace is reset
  // before the frame is made, so the controls are built after that reset.
  static void SetUpTestSuite() {
    stand_in::reset_eventspace();
    ASSERT_EQ(binding_test::eval(list_setup), "#<void>");
  }
};

// The rows work on the same two controls, so each starts from what the row before left. Selection
// 7 is ignored and leaves 1 in place; "small" then selects 0, while "huge" only answers #f.
// Appending "medium" to the two entries of ch gives three, the new one at index 2, and a failed
// find-string answers -1.
TEST_F(ListControls, Choice) {
  // Inserting or moving a row changes what later rows see. The last three rows only fail in the
  // constructor and leave ch and empty-choice as they were.
  const binding_test::TextCase cases[] = {
      {"(list (send ch number) (send ch get-string 1) (send ch get-string 2) (send ch get-string -1))",
       "(2 \"large\" #f #f)"},
      {"(send ch set-selection 1) (list (send ch get-selection) (send ch get-string-selection))", "(1 \"large\")"},
      {"(send ch set-selection 7) (send ch get-selection)", "1"},
      {"(list (send ch set-string-selection \"small\") (send ch get-selection) (send ch set-string-selection \"huge\"))",
       "(#t 0 #f)"},
      {"(send ch append \"medium\") (list (send ch number) (send ch find-string \"medium\") (send ch find-string \"x\"))",
       "(3 2 -1)"},
      {"(send empty-choice set-selection 0)"
       "(list (send empty-choice number) (send empty-choice get-string 0) (send empty-choice get-string-selection))",
       "(0 #f #f)"},
      {"(send empty-choice append \"only\") (send empty-choice clear) (send empty-choice number)", "0"},
      {"(make-object choice% lp '() #f 0 0 0 0 '(\"a\" . \"b\"))",
       "<error: initialization in choice%: expects argument of type <proper-list>; given (\"a\" . \"b\")>"},
      {"(make-object choice% lp '() #f 0 0 0 0 '(\"a\" 2))",
       "<error: initialization in choice%: expects argument of type <string>; given 2>"},
      {"(make-object choice% lp '() #f 0 0 0 0 '() '(border))",
       "<error: initialization in choice%: expects argument of type <choiceStyle symbol list>; given (border)>"},
  };
  binding_test::expect_cases(cases);
}

// lb allows several selections. Selecting 0 and 2 gives (0 2), and deselecting 0 leaves (2). After
// 0 is selected again, set-selection 1 drops both and leaves (1): it replaces the selection, where
// select adds to it.
TEST_F(ListControls, ListBoxSelectionsAndData) {
  // Data moves with its entry. After set leaves "x" and "y", the entry with kept is appended at
  // index 2; deleting index 0 moves "y" to 0 and kept to 1, and the data "zero" goes with the
  // deleted entry. The eq? tests show that the very same object comes back, not an equal one. Of
  // twelve entries, first item 4 is accepted and 40 ignored, and the visible count may be 1 to 11
  // because it depends on the height of the text.
  const binding_test::TextCase cases[] = {
      {"(send lb get-selections)", "()"},
      {"(send lb select 0) (send lb select 2) (send lb get-selections)", "(0 2)"},
      {"(send lb select 0 #f) (list (send lb get-selections) (send lb selected? 0) (send lb selected? 2))",
       "((2) #f #t)"},
      {"(send lb select 0) (send lb set-selection 1) (send lb get-selections)", "(1)"},
      {"(list (send lb selected? 9) (send lb get-string 3) (send lb get-string 2))", "(#f #f \"c\")"},
      {"(send lb set-string 1 \"bee\") (send lb set-string 5 \"nowhere\") (list (send lb get-string 1) (send lb number))",
       "(\"bee\" 3)"},
      {"(list (send lb find-string \"c\") (send lb set-string-selection \"zz\") (send lb set-string-selection \"c\"))",
       "(2 #f #t)"},
      {"(send lb set '(\"x\" \"y\")) (list (send lb number) (send lb get-string 0) (send lb get-selections))",
       "(2 \"x\" ())"},
      {"(define kept (list 1 2)) (send lb append \"a\" kept) (send lb append \"b\")"
       "(send lb set-data 5 'lost)"
       "(list (eq? (send lb get-data 2) kept) (send lb get-data 3) (send lb get-data 5) (send lb number))",
       "(#t #f #f 4)"},
      {"(send lb set-data 0 \"zero\") (send lb delete 0) (send lb delete 9)"
       "(list (send lb number) (send lb get-string 0) (send lb get-data 0) (eq? (send lb get-data 1) kept))",
       "(3 \"y\" #f #t)"},
      {"(send lb clear) (list (send lb number) (send lb get-data 0) (send lb get-selection))", "(0 #f -1)"},
      {"(send lb set '(\"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"g\" \"h\" \"i\" \"j\" \"k\" \"l\"))"
       "(send lb set-first-visible-item 4) (send lb set-first-visible-item 40)"
       "(list (send lb get-first-item) (< 0 (send lb number-of-visible-items) 12))",
       "(4 #t)"},
      {"(send lb set '(\"a\" 1))", "<error: set in list%: expects argument of type <string>; given 1>"},
      {"(send lb append 1 2)", "<error: append in list-box% (without data case): expects 1 argument, given 2: 1 2>"},
      {"(send lb append \"a\" 2 3)", "<error: list-box%::append: expects 1 to 2 arguments, given 3: \"a\" 2 3>"},
      {"(make-object list-box% lp '() #f 'several)",
       "<error: initialization in list-box%: expects argument of type <kind symbol>; given several>"},
      {"(make-object list-box% lp '() #f 'single 0 0 0 0 '() '(vertical))",
       "<error: initialization in list-box%: expects argument of type <style symbol list>; given (vertical)>"},
  };
  binding_test::expect_cases(cases);
}

TEST_F(ListControls, ListBoxOfSingleSelection) {
  // The second select must replace the first: with 'single, choosing 1 and then 0 leaves (0),
  // where the 'multiple box above would keep both.
  EXPECT_EQ(binding_test::eval("(define single (make-object list-box% lp '() #f 'single 0 0 80 80 '(\"p\" \"q\")))"
                               "(send single select 1) (send single select 0)"
                               "(list (send single get-selection) (send single get-selections)"
                               " (send single get-string-selection))"),
            "(0 (0) \"p\")");
}

// A radio box starts with button 0 selected without being told to. Selection 5 is ignored and
// leaves 2. Unlike in choice% and list-box%, set-string-selection answers void whether or not the
// string is found, so a caller learns of a match through find-string or get-selection.
TEST_F(ListControls, RadioBox) {
  // Lives until the end of the test body, so the width applies while the whole table runs.
  test_support::PrintWidth width(1000);
  // The first argument of enable picks the case before the others are checked: a number, even 1.5,
  // means a single button, and a boolean means all of them. So (enable 1) complains of a missing
  // second argument, and (enable #t #t) of one too many.
  const binding_test::TextCase cases[] = {
      {"(list (send rb number) (send rb get-selection) (send rb get-string 2) (send rb get-string 3))",
       "(3 0 \"three\" #f)"},
      {"(send rb set-selection 2) (send rb set-selection 5) (list (send rb get-selection) (send rb get-string-selection))",
       "(2 \"three\")"},
      {"(list (send rb set-string-selection \"two\") (send rb get-selection) (send rb set-string-selection \"ten\")"
       " (send rb find-string \"one\") (send rb find-string \"ten\"))",
       "(#<void> 1 #<void> 0 -1)"},
      {"(send rb enable 1.5 #t)",
       "<error: enable in radio-box% (single-button case): expects argument of type <exact integer>; given 1.5>"},
      {"(send rb enable 1)", "<error: enable in radio-box% (single-button case): expects 2 arguments, given 1: 1>"},
      {"(send rb enable #t #t)",
       "<error: enable in radio-box% (all-buttons case): expects 1 argument, given 2: #t #t>"},
      {"(send rb button-focus -1)", "-1"},
      {"(send (make-object radio-box% lp '() #f 0 0 0 0 '()) number)", "0"},
      {"(send (make-object radio-box% lp '() \"Axis\" -1 -1 -1 -1 '(\"x\" \"y\") 0 '(horizontal)) number)", "2"},
      {"(make-object radio-box% lp '() #f 0 0 0 0 '(\"x\") 0 '(diagonal))",
       "<error: initialization in radio-box% (string list case): expects argument of type <radioboxStyle symbol list>; "
       "given (diagonal)>"},
      {"(make-object radio-box% lp '() #f 0 0 0 0 '(x))",
       "<error: initialization in radio-box%: expects argument of type <string>; given x>"},
  };
  binding_test::expect_cases(cases);
}

TEST_F(ListControls, RadioBoxEnablesOneButtonOrAll) {
  // The cast is unchecked, so the global rb must be a radio-box% wrapper. The native object is
  // needed to look at the windows of the single buttons.
  nyRadioBox *r = (nyRadioBox *)bind_native_of(test_support::global("rb"));
  // Button 7 does not exist and is ignored without an error; only button 1 of the three goes off.
  ASSERT_EQ(binding_test::eval("(send rb enable 1 #f) (send rb enable 7 #f)"), "#<void>");
  EXPECT_TRUE(IsWindowEnabled(r->buttons[0]));
  EXPECT_FALSE(IsWindowEnabled(r->buttons[1]));
  // One boolean switches the whole box. IsWindowEnabled looks at a window's own state and not at
  // its parent's, so this passes only if the buttons themselves are disabled.
  ASSERT_EQ(binding_test::eval("(send rb enable #f)"), "#<void>");
  EXPECT_FALSE(IsWindowEnabled(r->buttons[0]));
  // Button 1 was also disabled singly, so it is enabled singly too; the check then does not depend
  // on whether enabling the whole box undoes that. Both checked buttons end up enabled again.
  ASSERT_EQ(binding_test::eval("(send rb enable #t) (send rb enable 1 #t)"), "#<void>");
  EXPECT_TRUE(IsWindowEnabled(r->buttons[0]));
  EXPECT_TRUE(IsWindowEnabled(r->buttons[1]));
}

// The control event overrides of the list controls: an error in a guarded
// pre-on-event consumes the event; without an override nothing is consumed.
TEST_F(ListControls, AnErrorInPreOnEventConsumesTheEvent) {
  // touchy% passes all its initialization arguments on, so it is built like a plain list-box%.
  // calm is a plain choice% with no override, for comparison.
  ASSERT_EQ(binding_test::eval("(define touchy% (class*/names (this super-init) list-box% () args"
                               "  (override (pre-on-event (lambda (w e) (error 'pre-on-event \"touched\"))))"
                               "  (sequence (apply super-init args))))"
                               "(define touchy (make-object touchy% lp '() #f))"
                               "(define calm (make-object choice% lp '() #f))"),
            "#<void>");
  // Both controls get this same event, so the different answers come from the controls and not
  // from the input.
  nyMouseEvent *event = new nyMouseEvent(nyEVENT_LEFT_DOWN);
  nyWindow *touchy = (nyWindow *)bind_native_of(test_support::global("touchy"));
  nyWindow *calm = (nyWindow *)bind_native_of(test_support::global("calm"));
  // PreOnEvent is called straight from C++, with no binding method around it. The answer 1 means
  // the event is consumed, 0 that it goes on to the control.
  EXPECT_EQ(touchy->PreOnEvent(touchy, event), 1);
  EXPECT_EQ(calm->PreOnEvent(calm, event), 0);
}

// A list box that native code made comes out as list-box% through any
// wrap; a natively made choice, which has no maker, as item%.
TEST_F(ListControls, NativelyMadeListBoxesAreListBoxes) {
  nyPanel *panel = (nyPanel *)bind_native_of(test_support::global("lp"));
  const char *entries[] = {"n", "m"};
  // Naming the wrapped object as a global lets the Scheme text below reach a control that no
  // Scheme constructor made.
  scheme_add_global("native-list",
                    bind_item_wrap(new nyListBox(panel, nullptr, nullptr, 0, 0, 0, 50, 50, 2, entries, 0, "l")),
                    binding_test::env());
  scheme_add_global("native-choice",
                    bind_item_wrap(new nyChoice(panel, nullptr, nullptr, 0, 0, 50, 50, 2, entries, 0, "c")),
                    binding_test::env());
  // Reading "m" at index 1 shows that the wrapper works on the native box's own entries, not just
  // that its class is right.
  EXPECT_EQ(binding_test::eval("(list (is-a? native-list list-box%) (send native-list get-string 1)"
                               " (is-a? native-choice item%) (is-a? native-choice choice%))"),
            "(#t \"m\" #t #f)");
}

// The gauge keeps the range and value it accepted.
TEST_F(ListControls, GaugeKeepsItsRangeAndValue) {
  // A value may run from 0 up to and including the range: 11 of 10 is ignored, 10 is accepted.
  // Shrinking the range to 5 pulls the value down from 10 to 5. A range of 0 or less is ignored by
  // set-range, yet the constructor takes 0, and such a gauge accepts only the value 0.
  const binding_test::TextCase cases[] = {
      {"(send g set-value 11) (list (send g get-value) (send g get-range))", "(0 10)"},
      {"(send g set-value 10) (send g set-range 5) (list (send g get-value) (send g get-range))", "(5 5)"},
      {"(send g set-range 0) (send g set-range -3) (send g set-value -1) (list (send g get-value) (send g get-range))",
       "(5 5)"},
      {"(define g0 (make-object gauge% lp #f 0)) (send g0 set-value 3) (send g0 set-value 0)"
       "(list (send g0 get-value) (send g0 get-range))",
       "(0 0)"},
      {"(make-object gauge% lp #f 10 0 0 0 0 '(round))",
       "<error: initialization in gauge%: expects argument of type <gaugeStyle symbol list>; given (round)>"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
