// The event classes: constructors, field accessors with their symbol sets
// and key codes, the mouse predicates, and natively made events handed to
// Scheme.
#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper_makers.h"
#include "toolkit/windows/event.h"

namespace {

// The accessors are checked as pairs: what a setter accepts must come back from its getter in the
// same symbolic form, and what it refuses must name the method and the set.
TEST(EventClasses, ConstructorsFieldsAndErrors) {
  test_support::PrintWidth width(1000);
  // Scroll positions include both ends of their range, so 10000 passes and 10001 fails. Character
  // 200 prints as the single byte C8, and the space after it ends the C++ hex escape. A coordinate
  // is kept in single precision: 1/3 comes back unequal to 1/3 but within 1e-7. Any true value
  // sets a flag, so 'yes reads back as #t. button-down? without an argument asks about whichever
  // button, yet 'any-button is no accepted symbol. Motion with the left button held counts as both
  // moving and dragging.
  const binding_test::TextCase cases[] = {
      {"(let ((e (make-object event%))) (send e set-time-stamp 1234) (send e get-time-stamp))", "1234"},
      {"(send (make-object event%) set-time-stamp (expt 2 40))",
       "<error: set-time-stamp in event%: argument integer is out of platform-specific bounds1099511627776>"},
      {"(make-object event% 1)", "<error: initialization in event%: expects no arguments, given 1: 1>"},
      {"(let ((e (make-object control-event% 'button))) (send e set-event-type 'menu-popdown-none)"
       "  (list (send e get-event-type) (is-a? e event%)))",
       "(menu-popdown-none #t)"},
      {"(make-object control-event%)", "<error: initialization in control-event%: expects 1 argument, given 0>"},
      {"(make-object control-event% 'push)",
       "<error: initialization in control-event%: expects argument of type <actionType symbol>; given push>"},
      {"(let ((e (make-object popup-event%))) (send e set-menu-id 77)"
       "  (list (send e get-menu-id) (send e get-event-type) (is-a? e control-event%)))",
       "(77 menu #t)"},
      {"(let ((e (make-object scroll-event%)))"
       "  (list (send e get-event-type) (send e get-direction) (send e get-position)))",
       "(thumb horizontal 0)"},
      {"(let ((e (make-object scroll-event%))) (send e set-event-type 'page-up) (send e set-direction 'vertical)"
       "  (send e set-position 10000) (list (send e get-event-type) (send e get-direction) (send e get-position)))",
       "(page-up vertical 10000)"},
      {"(send (make-object scroll-event%) set-position 10001)",
       "<error: set-position in scroll-event%: expects argument of type <exact integer in [0, 10000]>; given 10001>"},
      {"(send (make-object scroll-event%) set-direction 'both)",
       "<error: set-direction in scroll-event%: expects argument of type <orientation symbol>; given both>"},
      {"(send (make-object scroll-event%) get-position 1)",
       "<error: get-position in scroll-event%: expects no arguments, given 1: 1>"},
      {"(let ((e (make-object key-event%)))"
       "  (map (lambda (k) (send e set-key-code k) (send e get-key-code)) (list #\\a 'f5 (integer->char 200) 'numpad-enter 'scroll)))",
       "(#\\a f5 #\\\xC8 numpad-enter scroll)"},
      {"(send (make-object key-event%) get-key-code)", "#\\nul"},
      {"(send (make-object key-event%) set-key-code 'f25)",
       "<error: set-key-code in key-event%: expects argument of type <keyCode symbol>; given f25>"},
      {"(send (make-object key-event%) set-key-code 65)",
       "<error: set-key-code in key-event%: expects argument of type <keyCode symbol>; given 65>"},
      {"(let ((e (make-object key-event%))) (send e set-shift-down 'yes) (send e set-x 1/3)"
       "  (list (send e get-shift-down) (send e get-control-down) (= (send e get-x) 1/3) (< (abs (- (send e get-x) 1/3)) 1e-7)))",
       "(#t #f #f #t)"},
      {"(send (make-object key-event%) set-y 'up)",
       "<error: set-y in key-event%: expects argument of type <real number>; given up>"},
      {"(send (make-object mouse-event% 'motion) set-x)",
       "<error: set-x in mouse-event%: expects 1 argument, given 0>"},
      {"(let ((e (make-object mouse-event% 'left-down)))"
       "  (list (send e button-down? 'left) (send e button-down?) (send e button-down? 'right) (send e button-up?)"
       "        (send e button-changed? 'left) (send e moving?) (send e get-event-type)))",
       "(#t #t #f #f #t #f left-down)"},
      {"(let ((e (make-object mouse-event% 'motion))) (send e set-left-down #t)"
       "  (list (send e moving?) (send e dragging?) (send e get-left-down) (send e get-right-down)))",
       "(#t #t #t #f)"},
      {"(let ((e (make-object mouse-event% 'enter))) (send e set-event-type 'leave)"
       "  (list (send e entering?) (send e leaving?)))",
       "(#f #t)"},
      {"(send (make-object mouse-event% 'left-down) button-down? 'any-button)",
       "<error: button-down? in mouse-event%: expects argument of type <buttonId symbol>; given any-button>"},
      {"(make-object mouse-event% 'double-click)",
       "<error: initialization in mouse-event%: expects argument of type <mouseEventType symbol>; given double-click>"},
  };
  // The expression is added to the failure message, since the cases share one line; a failed case
  // does not stop the ones after it.
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
}

// Natively made events: a popup event comes out as popup-event% through
// control-event%'s wrap, a key code without a symbol or character answers
// the character of code 0, and a double click's type is no symbol.
TEST(EventClasses, NativeEventsThroughWraps) {
  // Called for its effect, so that the bindings are set up before the registration and the globals
  // below build on them.
  binding_test::env();
  // the wrapper-maker tests clear the table
  bind_register_wrapper_maker(bind_popup_event_wrap, nyTYPE_POPUP_EVENT);
  nyPopupEvent *popup = new nyPopupEvent();
  popup->menu_id = 5;
  // The popup goes in through its base class's wrap on purpose: the wrap must pick the class from
  // the event itself and not from the function that was called.
  scheme_add_global("native-popup", bind_control_event_wrap(popup), test_support::env());
  nyKeyEvent *key = new nyKeyEvent(nyEVENT_CHAR);
  // 302 lies above the one-byte character range and has no symbol, which leaves the getter to its
  // fallback.
  key->key_code = 302;
  scheme_add_global("native-key", bind_key_event_wrap(key), test_support::env());
  nyMouseEvent *mouse = new nyMouseEvent(nyEVENT_LEFT_DCLICK);
  scheme_add_global("native-mouse", bind_mouse_event_wrap(mouse), test_support::env());
  // Reading the menu id back as 5 shows that the wrap refers to the event made here and is not a
  // freshly constructed one.
  EXPECT_EQ(binding_test::eval("(list (is-a? native-popup popup-event%) (send native-popup get-menu-id)"
                               "      (send native-popup get-event-type))"),
            "(#t 5 menu)");
  EXPECT_EQ(binding_test::eval("(send native-key get-key-code)"), "#\\nul");
  // A double click has no symbol in the type set, so the type is #f, but the predicates still work
  // on the native type: it counts as a change of the left button and not as a press.
  EXPECT_EQ(binding_test::eval("(list (send native-mouse get-event-type) (send native-mouse button-changed? 'left)"
                               "      (send native-mouse button-down?))"),
            "(#f #t #f)");
}

}  // namespace
