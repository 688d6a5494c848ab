// item%, button% and check-box% in a real panel: clicks run the callback
// with a control-event%, an error in a callback ends only that call, and
// the constructors' defaults and errors.
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/window.h"

namespace {

// clicked makes a callback that records its own tag, so one list shows which items were clicked
// and in what order. The record is made before the 'bad callback raises, so that click is in the
// list as well.
const char *item_setup =
    "(define clicks '())"
    "(define (clicked who) (lambda (item e)"
    "  (set! clicks (cons (list who (is-a? e control-event%) (send e get-event-type)) clicks))"
    "  (when (eq? who 'bad) (error 'callback \"bad click\"))))"
    "(define itf (make-object frame% #f \"Items\" 0 0 300 200))"
    "(define ip (make-object panel% itf))"
    "(define ib (make-object button% ip (clicked 'ok) \"OK\" 10 10))"
    "(define ibad (make-object button% ip (clicked 'bad) \"Bad\" 10 40))"
    "(define ic (make-object check-box% ip (clicked 'check) \"Wrap\" 10 70))"
    "(send itf show #t)";

// The cast goes only as far as nyWindow, which is enough to reach the handle for a button and a
// check box alike. The name must be bound to a window object.
HWND hwnd_of(const char *name) { return ((nyWindow *)bind_native_of(test_support::global(name)))->GetHWND(); }

class ItemClasses : public ::testing::Test {
 protected:
  // The eventspace is reset before the frame is made, and only once, because the tests share this
  // frame, its panel and its items. A test that changes an item, such as its label or value,
  // leaves it changed for those that follow.
  static void SetUpTestSuite() {
    stand_in::reset_eventspace();
    ASSERT_EQ(binding_test::eval(item_setup), "#<void>");
  }
};

TEST_F(ItemClasses, ClicksRunTheCallbackWithAControlEvent) {
  // The failing callback is clicked first, so the two later entries show that its error did not
  // stop the clicks after it. BM_CLICK is handled before SendMessage returns, so the list is
  // complete when it is read. The click also checks the box, so its value is #t.
  SendMessageA(hwnd_of("ibad"), BM_CLICK, 0, 0);
  SendMessageA(hwnd_of("ib"), BM_CLICK, 0, 0);
  SendMessageA(hwnd_of("ic"), BM_CLICK, 0, 0);
  EXPECT_EQ(binding_test::eval("(list (reverse clicks) (send ic get-value))"),
            "(((bad #t button) (ok #t button) (check #t check-box)) #t)");
  // command runs the callback with no native click, and the event passed in is the one the
  // callback sees.
  EXPECT_EQ(binding_test::eval("(set! clicks '()) (send ib command (make-object control-event% 'button)) clicks"),
            "((ok #t button))");
}

TEST_F(ItemClasses, LabelsValuesAndErrors) {
  test_support::PrintWidth width(1000);
  // '() as the callback means none, while a procedure must accept two arguments, so the
  // one-argument lambda is refused. The slider takes its value, minimum, maximum and width in that
  // order: 3 3 3 is accepted, so equal limits are allowed, but 11 with limits 0 and 10 is not. A
  // button needs a panel as parent and refuses even the frame that holds the panel.
  const binding_test::TextCase cases[] = {
      {"(send ib set-label \"Fine\") (send ib get-label)", "\"Fine\""},
      {"(send ic set-value #f) (send ic get-value)", "#f"},
      {"(list (is-a? ib item%) (eq? (send ib get-parent) ip))", "(#t #t)"},
      {"(send (make-object button% ip '() \"Quiet\") get-label)", "\"Quiet\""},
      {"(make-object button% ip (lambda (x) x) \"x\")",
       "<error: initialization in button% (string label case): expects argument of type <procedure (arity 2)>; given #<procedure>>"},
      {"(make-object button% ip '() \"x\" 0 0 0 0 '(round))",
       "<error: initialization in button% (string label case): expects argument of type <buttonStyle symbol list>; given (round)>"},
      {"(make-object check-box% ip '() \"x\" 0 0 0 0 '(border))",
       "<error: initialization in check-box% (string label case): expects argument of type <checkboxStyle symbol list>; given (border)>"},
      {"(send (make-object check-box% ip '() \"x\" 0 0 0 0 '()) get-value)", "#f"},
      {"(make-object button% itf '() \"x\")",
       "<error: initialization in button% (string label case): expects argument of type <panel% object>; given #<object:frame%>>"},
      {"(let ((m (make-object message% ip \"Hello\"))) (send m set-label \"Bye\") (send m get-label))", "\"Bye\""},
      {"(make-object message% ip)",
       "<error: initialization in message% (string label case): expects 2 to 6 arguments, given 1: #<object:panel%>>"},
      {"(let ((s (make-object slider% ip '() \"Level\" 5 0 10 100))) (send s set-value 7) (send s get-value))", "7"},
      {"(send (make-object slider% ip '() #f 3 3 3 0) get-value)", "3"},
      {"(make-object slider% ip '() #f 11 0 10 100)",
       "<error: initialization in slider%: minimum, value, and maximum must be increasing; given minimum: 0>"},
      {"(make-object slider% ip '() #f 5 0 10 100 -1 -1 '(diagonal))",
       "<error: initialization in slider%: expects argument of type <sliderStyle symbol list>; given (diagonal)>"},
      {"(send ib command #f)", "<error: command in item%: expects argument of type <control-event% object>; given #f>"},
  };
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
}

// A bitmap label must have loaded and must not be selected into a
// bitmap-dc%; the checks come before anything is made.
TEST_F(ItemClasses, BitmapLabels) {
  test_support::PrintWidth width(1000);
  // bad names a file that does not exist, yet making it raises nothing. held is a good bitmap that
  // is refused only while hold has it installed.
  ASSERT_EQ(binding_test::eval("(define good (make-object bitmap% 16 16))"
                               "(define bad (make-object bitmap% \"no-such-picture.bmp\" 'bmp))"
                               "(define held (make-object bitmap% 16 16))"
                               "(define hold (make-object bitmap-dc%))"
                               "(send hold set-bitmap held)"),
            "#<void>");
  // The kind of label picks the checks: a bitmap is tested for use, and a symbol is reported by
  // the string case. For a radio box the list's later elements are checked too, so one bad picture
  // after a good one is refused. The last case takes held out of hold and then accepts it as a
  // label; it has to stay last, because the refusals above need it installed.
  const binding_test::TextCase cases[] = {
      {"(is-a? (make-object button% ip '() good 10 10) button%)", "#t"},
      {"(make-object button% ip '() bad)", "<error: initialization in button%: bad bitmap: #<object:bitmap%>>"},
      {"(make-object button% ip '() held)",
       "<error: initialization in button%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(make-object check-box% ip '() bad)", "<error: initialization in check-box%: bad bitmap: #<object:bitmap%>>"},
      {"(is-a? (make-object message% ip good 0 0) message%)", "#t"},
      {"(make-object message% ip held)",
       "<error: initialization in message%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(send (make-object check-box% ip '() \"Text\") set-label bad)",
       "<error: set-label in check-box%: bad bitmap: #<object:bitmap%>>"},
      {"(let ((b (make-object button% ip '() \"Text\"))) (send b set-label good) (send b set-label held))",
       "<error: set-label in button%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(send (make-object button% ip '() \"Text\") set-label 'x)",
       "<error: set-label in button% (string label case): expects argument of type <string>; given x>"},
      {"(send (make-object radio-box% ip '() #f 0 0 0 0 (list good good)) number)", "2"},
      {"(make-object radio-box% ip '() #f 0 0 0 0 (list good bad))",
       "<error: initialization in radio-box%: bad bitmap: #<object:bitmap%>>"},
      {"(make-object radio-box% ip '() #f 0 0 0 0 (list good 'x))",
       "<error: initialization in radio-box%: expects argument of type <bitmap% object>; given x>"},
      {"(make-object radio-box% ip '() #f 1.5 0 0 0 (list good))",
       "<error: initialization in radio-box% (bitmap list case): expects argument of type <exact integer>; given 1.5>"},
      {"(send hold set-bitmap #f) (is-a? (make-object button% ip '() held) button%)", "#t"},
  };
  binding_test::expect_cases(cases);
}

// Clicks the button given as argument from the calling Scheme thread and returns only when the
// button's callback is over. This lets two threads be inside native callbacks at the same time.
Scheme_Object *click(int, Scheme_Object **argv) {
  SendMessageA(((nyWindow *)bind_native_of(argv[0]))->GetHWND(), BM_CLICK, 0, 0);
  return scheme_void;
}

// Two buttons' callbacks in two threads: a's lets b's in and waits for it;
// b's waits for what a's thread does only after a's has returned, which
// waits for b's. A callback holds breaks back, yet the error of the
// deadlock reaches b's callback, is reported and ends it, and both clicks
// return in order (the process ended before).
TEST_F(ItemClasses, ACallbackDeadlockInsideAButtonsCallbackEndsThatCallback) {
  // Registered with exactly one argument, so click can read argv[0] without checking the count.
  scheme_add_global("click", scheme_make_primitive_with_arity(click, "click", 1, 1), binding_test::env());
  // The click on da enters first, posts go and waits until db's callback posts b-in. Then da's
  // callback records a-done and has to wait for db's to return, while db's waits for after-a,
  // which is posted only once the click on da has returned. The error breaks this circle inside
  // db's wait, so b-done is never recorded. The worker's error display handler puts the message
  // into steps, where it follows a-done.
  EXPECT_EQ(binding_test::eval(
                "(define go (make-semaphore)) (define b-in (make-semaphore)) (define after-a (make-semaphore))"
                "(define steps '()) (define (step s) (set! steps (cons s steps)))"
                "(define da (make-object button% ip (lambda (b e) (semaphore-post go) (semaphore-wait b-in) (step 'a-done)) \"A\"))"
                "(define db (make-object button% ip (lambda (b e) (semaphore-post b-in) (semaphore-wait after-a) (step 'b-done)) \"B\"))"
                "(define worker (thread (lambda ()"
                "  (parameterize ([error-display-handler (lambda (m) (step m))])"
                "    (semaphore-wait go) (click db)))))"
                "(click da) (semaphore-post after-a) (thread-wait worker)"
                "(reverse steps)"),
            "(a-done \"callback deadlock: an earlier callback of the system, in another thread, waits to return until "
            "this thread's callback returns\")");
}

}  // namespace
