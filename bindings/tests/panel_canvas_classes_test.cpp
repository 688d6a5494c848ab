// panel% and canvas% in a real frame: a canvas subclass painting through
// the window procedure (an error in on-paint is reported and painting goes
// on), receiving key and mouse events, and the constructors' cases.
#include <windows.h>

#include <utility>
#include <vector>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "tests/windriver/window_search.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/tests/wait_until.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/event.h"

namespace {

// paints is raised before the error is thrown, so only the first paint fails and later ones count
// on. see puts the newest record at the front of seen, so a reader reverses the list to get the
// order of arrival. Both are globals shared by the tests. The show comes last, once the canvas
// exists.
const char *canvas_classes =
    "(define paints 0)"
    "(define seen '())"
    "(define (see x) (set! seen (cons x seen)))"
    "(define watching-canvas% (class*/names (this super-init) canvas% () args"
    "  (override"
    "    (on-paint (lambda () (set! paints (+ paints 1)) (when (= paints 1) (error 'on-paint \"first paint fails\"))))"
    "    (on-char (lambda (e) (see (list 'char (send e get-key-code) (send e get-shift-down) (send e get-x)))))"
    "    (on-event (lambda (e) (see (list 'mouse (send e get-event-type) (send e get-x) (send e get-y)"
    "                                    (send e get-control-down) (is-a? e mouse-event%))))))"
    "  (sequence (apply super-init args))))"
    "(define cf (make-object frame% #f \"Canvas\" 0 0 300 200))"
    "(define cp (make-object panel% cf))"
    "(define cc (make-object watching-canvas% cp 0 0 200 100))"
    "(send cf show #t)";

// Looks up the global and unwraps it at each call. The cast is unchecked, so cc must stay bound to
// a canvas.
nyCanvas *canvas() { return (nyCanvas *)bind_native_of(test_support::global("cc")); }

class PanelCanvas : public ::testing::Test {
 protected:
  // The frame, panel and canvas are made once for the suite; tests that need a clean record must
  // clear it themselves.
  static void SetUpTestSuite() {
    stand_in::reset_eventspace();
    ASSERT_EQ(binding_test::eval(canvas_classes), "#<void>");
  }
};

TEST_F(PanelCanvas, OnPaintGoesOnAfterAnError) {
  HWND hwnd = canvas()->GetHWND();
  // Two rounds are enough even if the show painted nothing: the first then raises the error, and
  // the second proves that painting survived it.
  for (int i = 0; i < 2; i++) {
    // UpdateWindow sends a paint message straight to the window procedure, but only if part of the
    // window is marked invalid, so each round must invalidate first.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  }
  // At least 2 rather than exactly 2, since showing the frame or uncovering the canvas may add
  // paints.
  EXPECT_EQ(binding_test::eval("(>= paints 2)"), "#t");
}

TEST_F(PanelCanvas, OnCharAndOnEventGetTheInputsEvents) {
  // Drops records of input that arrived earlier, so the final comparison sees just the two events
  // sent here.
  binding_test::eval("(set! seen '())");
  nyKeyEvent *key = new nyKeyEvent(nyEVENT_CHAR);
  key->key_code = 'q';
  key->shift_down = 1;
  key->x = 7;
  // Calls the native handler directly, which hands the event to the Scheme override. The code 'q'
  // arrives as the character #\q and x as the real number 7.0.
  canvas()->OnChar(key);
  nyMouseEvent *mouse = new nyMouseEvent(nyEVENT_LEFT_DOWN);
  mouse->x = 12;
  mouse->y = 34;
  mouse->control_down = 1;
  canvas()->OnEvent(mouse);
  EXPECT_EQ(binding_test::eval("(reverse seen)"), "((char #\\q #t 7.0) (mouse left-down 12.0 34.0 #t #t))");
}

TEST_F(PanelCanvas, ConstructorsAndMethods) {
  test_support::PrintWidth width(1000);
  // A panel takes a frame or another panel as parent, a canvas only a panel. A parent that fits
  // neither panel case is reported under the frame case. A width of 0 asked for at construction
  // does not give a canvas 0 wide.
  const binding_test::TextCase cases[] = {
      {"(list (is-a? cp panel%) (eq? (send cc get-parent) cp) (send cp get-label-position))", "(#t #t horizontal)"},
      {"(send (make-object panel% cp) get-parent)", "#<object:panel%>"},
      {"(make-object panel% cc)",
       "<error: initialization in panel% (frame case): expects argument of type <frame% object>; given #<object:watching-canvas%>>"},
      {"(make-object canvas% cf)",
       "<error: initialization in canvas%: expects argument of type <panel% object>; given #<object:frame%>>"},
      {"(make-object canvas% cp 0 0 10 10 '(sideways))",
       "<error: initialization in canvas%: expects argument of type <canvasStyle symbol list>; given (sideways)>"},
      {"(send cc set-scroll-page 'vertical 0)",
       "<error: set-scroll-page in canvas%: expects argument of type <exact integer in [1, 10000]>; given 0>"},
      {"(send cc set-scroll-pos 'diagonal 0)",
       "<error: set-scroll-pos in canvas%: expects argument of type <orientation symbol>; given diagonal>"},
      {"(let ((w (box 0)) (h (box 0))) (send cc get-size w h) (list (unbox w) (unbox h)))", "(200 100)"},
      {"(= 0 (send (make-object canvas% cp 0 0 0 0) get-width))", "#f"},
      {"(send cc on-paint)", "#<void>"},
  };
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
}

// get-dc answers the canvas's one context; set-cursor answers the cursor
// it replaces, and a cursor that is not ok becomes the standard arrow.
TEST_F(PanelCanvas, TheCanvasContextAndTheWindowCursor) {
  // set-cursor answers the previous cursor, so each row depends on the last one. Rows that set a
  // cursor end by setting #f, which also reads back what was in place and leaves none for the next
  // row.
  const binding_test::TextCase cases[] = {
      {"(define dc (send cc get-dc)) (list (eq? dc (send cc get-dc)) (is-a? dc dc<%>) (send dc ok?))", "(#t #t #t)"},
      {"(send dc draw-line 0 0 20 20)", "#<void>"},
      {"(define cross (make-object cursor% 'cross))"
       "(list (send cc set-cursor cross) (eq? (send cc set-cursor #f) cross) (send cc set-cursor #f))",
       "(#f #t #f)"},
      {"(define broken (make-object cursor% \"no-such-cursor\"))"
       "(send cc set-cursor broken)"
       "(let ((now (send cc set-cursor #f))) (list (send broken ok?) (eq? now broken) (send now ok?)))",
       "(#f #f #t)"},
      {"(send cc set-cursor 'cross)",
       "<error: set-cursor in window%: expects argument of type <cursor% object or #f>; given cross>"},
  };
  binding_test::expect_cases(cases);
}

// Keys for the popup menu that comes up, from a helper thread, as a person
// would press them.
struct MenuKeys {
  // keys is filled before the thread starts, because Run reads it at once. The thread keeps this
  // object's address, so the object must stay where it is until the thread ends.
  explicit MenuKeys(std::vector<WPARAM> k) : keys(std::move(k)) {
    helper = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~MenuKeys() {
    // The thread still uses keys through its pointer, so it must finish before the members are
    // destroyed.
    WaitForSingleObject(helper, INFINITE);
    CloseHandle(helper);
  }
  static DWORD WINAPI Run(void *data) {
    MenuKeys *m = (MenuKeys *)data;
    HWND menu = nullptr;
    // If no menu appears before the wait gives up, the thread ends without posting a key.
    if (!WaitUntil([&] { return (menu = window_search::find_popup_menu()) != nullptr; })) return 0;
    for (WPARAM key : m->keys) window_search::post_key(menu, key);
    return 0;
  }
  std::vector<WPARAM> keys;
  HANDLE helper;
};

// A popup menu's chosen item reaches the menu's callback as a popup event
// with the item's id; a dismissed menu gives it id 0.
TEST_F(PanelCanvas, APopupMenusChoiceReachesItsCallback) {
  // The callback adds each choice at the front of chosen, so the newest is its car. eq? checks
  // that the callback gets the same menu object Scheme made.
  ASSERT_EQ(binding_test::eval(
                "(define chosen '())"
                "(define pm (make-object menu% #f (lambda (m e)"
                "  (set! chosen (cons (list (send e get-menu-id) (is-a? e popup-event%) (send e get-event-type)"
                "                           (eq? m pm))"
                "                     chosen)))))"
                "(send pm append 7 \"First\") (send pm append 8 \"Second\")"),
            "#<void>");
  {
    // Must exist before the eval, which does not return until the menu closes. The first Down
    // highlights "First", the second "Second", and Return picks id 8. The block's end joins the
    // helper, so its keys cannot reach the next menu.
    MenuKeys keys({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(binding_test::eval("(send cc popup-menu pm 10 10) chosen"), "((8 #t menu #t))");
  }
  {
    MenuKeys keys({VK_ESCAPE});
    // The record with id 8 is still in the list behind the new one, hence the car.
    EXPECT_EQ(binding_test::eval("(send cc popup-menu pm 10 10) (car chosen)"), "(0 #t menu #t)");
  }
}

}  // namespace
