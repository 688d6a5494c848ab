// dialog% over real native dialog boxes: a modal show that returns once the
// dialog's own button hides it, panels made in dialogs, on-close from the
// window procedure, and the constructor's parent test and errors.
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/window.h"

namespace {

// The C cast is unchecked, so the name must be bound to a Scheme object whose native side is an
// nyWindow.
HWND hwnd_of(const char *name) { return ((nyWindow *)bind_native_of(test_support::global(name)))->GetHWND(); }

class DialogClass : public ::testing::Test {
 protected:
  // Runs before each test of the class, so the dialogs of one test are made after a fresh reset.
  void SetUp() override { stand_in::reset_eventspace(); }
};

// Globals, because a Win32 timer procedure gets no pointer to data of the caller's own. Both must
// be filled in before the timer is started.
HWND pressed_button, owner_window;
// Starts as TRUE so that the test fails if the timer procedure never ran: only a reading taken
// during the show can turn it to FALSE.
BOOL owner_enabled_while_shown = TRUE;

/* Runs inside the modal show: notes whether the owner is enabled, then
   presses the dialog's button. */
void CALLBACK press_button(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed. Without this the procedure would run again every 50 ms and
  // press the button again.
  KillTimer(nullptr, id);
  owner_enabled_while_shown = IsWindowEnabled(owner_window);
  // Posted and not sent, so this procedure returns first and the click is handled later by the
  // message loop that is keeping the dialog up.
  PostMessageA(pressed_button, BM_CLICK, 0, 0);
}

TEST_F(DialogClass, AModalShowReturnsOnceItsButtonHidesIt) {
  ASSERT_EQ(binding_test::eval("(define dialog-log '())"
                               "(define owner (make-object frame% #f \"Owner\" 0 0 300 200))"
                               "(send owner show #t)"
                               "(define md (make-object dialog% owner \"Modal\" #t 40 40 240 140))"
                               "(define mp (make-object panel% md))"
                               "(define mb (make-object button% mp"
                               "  (lambda (b e) (set! dialog-log (cons (send md is-shown?) dialog-log))"
                               "    (send md show #f)) \"Done\" 10 10))"),
            "#<void>");
  pressed_button = hwnd_of("mb");
  owner_window = hwnd_of("owner");
  // Must come before the show, since the eval below does not return while the dialog is up. With a
  // null window, SetTimer makes up its own id, which the procedure receives and kills.
  SetTimer(nullptr, 0, 50, press_button);
  // The button's callback logs is-shown? before it hides the dialog, so one press gives (#t), and
  // the second value, read after the show has returned, is #f.
  EXPECT_EQ(binding_test::eval("(send md show #t) (list dialog-log (send md is-shown?))"), "((#t) #f)");
  EXPECT_FALSE(owner_enabled_while_shown);
  EXPECT_TRUE(IsWindowEnabled(owner_window));
}

TEST_F(DialogClass, OnCloseDecidesWhetherTheWindowCloses) {
  ASSERT_EQ(binding_test::eval(
                "(define closes 0)"
                "(define stubborn% (class*/names (this super-init) dialog% () args"
                "  (override (on-close (lambda () (set! closes (add1 closes)) (error 'on-close \"no\"))))"
                "  (sequence (apply super-init args))))"
                "(define sd (make-object stubborn% #f \"Stubborn\"))"
                "(define pd (make-object dialog% #f \"Plain\"))"
                "(send sd show #t) (send pd show #t)"),
            "#<void>");
  // SendMessage to a window of the same thread calls its window procedure directly, so on-close
  // has run when it returns and no message loop is needed.
  SendMessageA(hwnd_of("sd"), WM_CLOSE, 0, 0);
  SendMessageA(hwnd_of("pd"), WM_CLOSE, 0, 0);
  // Only the override counts, so closes is 1. Its error leaves the dialog shown, while the plain
  // dialog is hidden by the default on-close.
  EXPECT_EQ(binding_test::eval("(list closes (send sd is-shown?) (send pd is-shown?))"), "(1 #t #f)");
  EXPECT_EQ(binding_test::eval("(send sd on-close)"), "<error: on-close: no>");
}

TEST_F(DialogClass, ConstructorParentsPanelsAndErrors) {
  test_support::PrintWidth width(1000);
  // The order of the rows matters: the first defines d, the second defines dp inside it, and later
  // rows use both. A dialog made without a size comes out 500 by 500. One unknown symbol, square,
  // has the whole style list refused and printed.
  const binding_test::TextCase cases[] = {
      {"(define d (make-object dialog% #f \"Settings\"))"
       "(list (send d get-parent) (send d get-width) (send d get-height) (send d on-close))",
       "(#f 500 500 #t)"},
      {"(define dp (make-object panel% d)) (list (is-a? dp panel%) (eq? (send dp get-parent) d))", "(#t #t)"},
      {"(eq? (send (make-object dialog% d #f #f 0 0 100 80) get-parent) d)", "#t"},
      {"(make-object dialog% dp \"x\")",
       "<error: initialization in dialog%: expects type <frame or dialog box> as 1st argument, given: "
       "#<object:panel%>; other arguments were: \"x\">"},
      {"(make-object dialog% 'owner \"x\")",
       "<error: initialization in dialog%: expects argument of type <window% object or #f>; given owner>"},
      {"(make-object dialog% #f \"x\" #f 0 0 10 10 '(no-caption square))",
       "<error: initialization in dialog%: expects argument of type <dialogStyle symbol list>; given (no-caption "
       "square)>"},
      {"(make-object dialog% #f)", "<error: initialization in dialog%: expects 2 to 9 arguments, given 1: #f>"},
      {"(make-object panel% (make-object canvas% dp))",
       "<error: initialization in panel% (frame case): expects argument of type <frame% object>; given "
       "#<object:canvas%>>"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
