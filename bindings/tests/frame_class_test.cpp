// frame% over real native frames: constructor defaults, menu bar and status
// line set once, window% operations, overrides reached from native code
// and from the window procedure, and invalidation when the frame dies.
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/menu.h"

namespace {

// Each override logs before it raises, so frame-log shows that it ran even when its escape ends
// the call. note puts the newest entry first, which is why the tests reverse the log. on-size
// passes the size to the inherited method first and logs only widths above 200, so a frame made
// 200 wide adds nothing until it is widened.
const char *frame_classes =
    "(define frame-log '())"
    "(define (note x) (set! frame-log (cons x frame-log)))"
    "(define noisy-frame% (class*/names (this super-init) frame% () args"
    "  (rename (super-on-size on-size))"
    "  (override"
    "    (on-menu-command (lambda (id) (note (list 'command id)) (when (= id 13) (error 'on-menu-command \"bad ~a\" id))))"
    "    (on-close (lambda () (note 'close) (error 'on-close \"refused\")))"
    "    (on-size (lambda (w h) (super-on-size w h) (when (> w 200) (note 'size) (error 'on-size \"bad size\")))))"
    "  (sequence (apply super-init args))))";

// The name must be bound in the Scheme globals to an instance of frame% or of a subclass, because
// the cast to nyFrame is not checked. The pointer belongs to the binding, and after the native
// frame is deleted an earlier result must not be used.
nyFrame *native_frame(const char *name) { return (nyFrame *)bind_native_of(test_support::global(name)); }

// The classes are defined once for the suite, while the eventspace is reset before each test.
// Scheme globals outlive a single eval, so a name defined by one test is still bound in the next,
// and the tests therefore use different names for their frames.
class FrameClass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(binding_test::eval(frame_classes), "#<void>"); }
  void SetUp() override { stand_in::reset_eventspace(); }
};

TEST_F(FrameClass, ConstructorMenuBarStatusLineAndWindowOperations) {
  test_support::PrintWidth width(1000);
  // The cases run in order and share f, b1 and b2. The third sets b1 and then b2 and expects b1 to
  // stay, because the menu bar is set once; in the same way a second create-status-line is
  // accepted without an error. The id 4294967296 is 2 to the power 32, one more than 32 bits can
  // hold, so it is refused before the native method sees it.
  const binding_test::TextCase cases[] = {
      {"(define f (make-object frame% #f \"Plain\" 10 20 300 200))"
       "(list (send f get-parent) (send f status-line-exists?) (send f get-menu-bar) (send f get-width))",
       "(#f #f #f 300)"},
      {"(send f set-status-text \"nowhere\") (send f create-status-line) (send f create-status-line 3)"
       "(send f set-status-text \"ready\") (send f status-line-exists?)",
       "#t"},
      {"(define b1 (make-object menu-bar%)) (define b2 (make-object menu-bar%))"
       "(send b1 append (make-object menu%) \"File\")"
       "(send f set-menu-bar b1) (send f set-menu-bar b2) (eq? (send f get-menu-bar) b1)",
       "#t"},
      {"(let ((w (box 0)) (h (box 0))) (send f get-size w h) (list (unbox w) (unbox h)))", "(300 200)"},
      {"(let ((w (box 'x)) (h (box 0))) (send f get-size w h))",
       "<error: get-size in window%, extracting boxed argument: expects argument of type <exact integer>; given x>"},
      {"(send f center 'diagonal)",
       "<error: center in window%: expects argument of type <direction symbol>; given diagonal>"},
      {"(send f show #t) (send f is-shown?)", "#t"},
      {"(send f on-close)", "#t"},
      {"(send f on-menu-command 100)", "#<void>"},
      {"(send f on-menu-command 4294967296)",
       "<error: on-menu-command in frame%: argument integer is out of platform-specific bounds4294967296>"},
      {"(make-object frame% #f \"x\" 0 0 0 0 '(mdi-parent bogus))",
       "<error: initialization in frame%: expects argument of type <frameStyle symbol list>; given (mdi-parent bogus)>"},
      {"(make-object frame% #f)", "<error: initialization in frame%: expects 2 to 8 arguments, given 1: #f>"},
      {"(= -1 (send (make-object frame% #f \"child\" -1 -1 0 0) get-width))", "#f"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case's text
  // is printed with it.
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
  // f was made without a style argument, so this checks the native value of the default style. The
  // title is read from the native frame too, not through the binding.
  EXPECT_EQ(native_frame("f")->style, 0);
  EXPECT_STREQ(native_frame("f")->GetTitle(), "Plain");
}

// Overrides reached from native code (no Scheme caller) and through the
// window procedure: their escapes end at the override, the native code
// goes on, and on-close's escape keeps the frame open.
TEST_F(FrameClass, EscapesOfOverridesReachedFromNativeCodeEndThere) {
  // The frame opens exactly 200 wide, which the override's test for more than 200 leaves out, so
  // making and showing it puts no size entry in the log.
  ASSERT_EQ(binding_test::eval("(define g (make-object noisy-frame% #f \"Noisy\" 0 0 200 100)) (send g show #t)"),
            "#<void>");
  nyFrame *g = native_frame("g");
  // Id 13 is logged and then raises. The call still has to return normally here, and the entry for
  // 14 shows that the next command reaches the override as usual.
  g->OnMenuCommand(13);
  g->OnMenuCommand(14);
  // The override raises instead of answering, and the native side takes that as 0, a refusal to
  // close. The frame therefore still exists for the resize below.
  EXPECT_EQ(g->OnClose(), 0);
  // The system sends the size message before SetWindowPos returns, so the override runs inside the
  // window procedure and raises there, since 260 is above 200. The flags make the call ignore the
  // position and the stacking order, leaving only the size to change.
  SetWindowPos(g->GetHWND(), nullptr, 0, 0, 260, 160, SWP_NOZORDER | SWP_NOMOVE);
  // The width of 260 shows that the resize was completed although on-size escaped.
  EXPECT_EQ(binding_test::eval("(list (reverse frame-log) (send g get-width))"),
            "(((command 13) (command 14) close size) 260)");
  // Called from Scheme, the unguarded on-size's escape reaches the caller.
  EXPECT_EQ(binding_test::eval("(send g on-size 260 10)"), "<error: on-size: bad size>");
  // The same id that ended quietly when sent by native code above is now an error for the caller,
  // because a Scheme expression is waiting for the answer.
  EXPECT_EQ(binding_test::eval("(send g on-menu-command 13)"), "<error: on-menu-command: bad 13>");
}

// A command of the frame's menu bar reaches the frame's on-menu-command
// with the entry's id.
TEST_F(FrameClass, MenuBarCommandsReachOnMenuCommand) {
  // The override does not call the inherited method; it only collects ids, so chosen holds exactly
  // what the frame was told.
  ASSERT_EQ(binding_test::eval("(define chosen '())"
                               "(define commanded% (class*/names (this super-init) frame% () args"
                               "  (override (on-menu-command (lambda (id) (set! chosen (cons id chosen)))))"
                               "  (sequence (apply super-init args))))"
                               "(define mf (make-object commanded% #f \"Menus\" 0 0 300 200))"
                               "(define mm (make-object menu%))"
                               "(send mm append 42 \"&Answer\")"
                               "(define mb (make-object menu-bar%)) (send mb append mm \"&File\")"
                               "(send mf set-menu-bar mb) (send mf show #t)"),
            "#<void>");
  nyMenu *menu = (nyMenu *)bind_native_of(test_support::global("mm"));
  nyMenu *holder = nullptr;
  int position = 0;
  // The entry has a command_id of its own, the number that Windows carries in the message, so it
  // is looked up from the Scheme id 42 instead of sending 42 itself. holder and position are
  // needed for the call, and the test does not look at them.
  int command = menu->FindEntry(42, &holder, &position)->command_id;
  // A high word of 0 and a zero last parameter are how Windows marks a command that comes from a
  // menu. SendMessage returns only after the frame's window procedure has handled it, so chosen
  // can be read at once. The expected 42 shows that the command number was turned back into the
  // entry's id.
  SendMessageA(native_frame("mf")->GetHWND(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  EXPECT_EQ(binding_test::eval("chosen"), "(42)");
}

// Two threads inside the on-size of frames resized from Scheme, each
// reached from inside the OS (the window procedure called while the frame
// moves), which unwinds its side of those callbacks in the order they were
// entered. The first thread lets the second one in and would return first;
// it waits for the second one's callback to end instead (returning out of
// order ended the process).
TEST_F(FrameClass, OnSizesOfTwoThreadsReturnInTheOrderTheOSNeeds) {
  // on-size can also run while a frame is made and shown, so the handshake is guarded by armed?,
  // which is cleared on the first pass. The first frame posts s1 and waits on s2; the second
  // thread then resizes its own frame, posts s2 and waits on s3; the first posts s3 and goes on.
  // Both resizes go from 100 to 222 wide, so that there is a change of size to report.
  ASSERT_EQ(binding_test::eval("(define s1 (make-semaphore)) (define s2 (make-semaphore)) (define s3 (make-semaphore))"
                               "(define sizes '())"
                               "(define ordered% (class*/names (this super-init) frame% () (name first?) "
                               "  (rename (super-on-size on-size))"
                               "  (private (my-name name) (leads? first?))"
                               "  (public (armed? #f) (arm (lambda () (set! armed? #t))))"
                               "  (override (on-size (lambda (w h) (super-on-size w h)"
                               "    (when armed?"
                               "      (set! armed? #f)"
                               "      (if leads?"
                               "          (begin (semaphore-post s1) (semaphore-wait s2) (semaphore-post s3))"
                               "          (begin (semaphore-post s2) (semaphore-wait s3)))"
                               "      (set! sizes (cons my-name sizes))))))"
                               "  (sequence (super-init #f name 0 0 100 100))))"
                               "(define first-frame (make-object ordered% \"first\" #t))"
                               "(define second-frame (make-object ordered% \"second\" #f))"
                               "(send first-frame show #t) (send second-frame show #t)"
                               "(define second-thread (thread (lambda () (semaphore-wait s1)"
                               "  (send second-frame arm) (send second-frame set-size 0 0 222 100)"
                               "  (set! sizes (cons 'second-returned sizes)))))"),
            "#<void>");
  // The first on-size ends its Scheme part first, hence "first" before "second", but its callback
  // was entered earlier and so must return later. That is why second-returned comes before
  // first-returned. The thread-wait makes sure the second thread has added its entries before the
  // list is read.
  EXPECT_EQ(binding_test::eval("(send first-frame arm) (send first-frame set-size 0 0 222 100)"
                               "(set! sizes (cons 'first-returned sizes))"
                               "(thread-wait second-thread) (reverse sizes)"),
            "(\"first\" \"second\" second-returned first-returned)");
}

TEST_F(FrameClass, ADestroyedFrameIsInvalidated) {
  ASSERT_EQ(binding_test::eval("(define doomed (make-object frame% #f \"Doomed\"))"), "#<void>");
  // Only the native half goes away here; the Scheme object stays bound to doomed, and its methods
  // must notice that the frame behind it is gone.
  delete native_frame("doomed");
  // The last case uses a new, live frame: an extra argument is reported under window%, where
  // get-width is defined, and not under frame%.
  const binding_test::TextCase cases[] = {
      {"(send doomed show #t)", "<error: attempt to use an invalidated object (class frame%)>"},
      {"(send doomed get-menu-bar)", "<error: attempt to use an invalidated object (class frame%)>"},
      {"(send (make-object frame% #f \"x\") get-width 1)",
       "<error: window%::get-width: expects no arguments, given 1: 1>"},
  };
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
}

// set-icon's bitmap tests, in their order, and the icons it sets.
TEST_F(FrameClass, SetIconChecksTheBitmaps) {
  // The third argument #t makes mono a monochrome bitmap, which a mask has to be. Making bad does
  // not raise although its file does not exist; the object is simply unusable, and set-icon is
  // where that shows.
  ASSERT_EQ(binding_test::eval("(define iconic (make-object frame% #f \"Iconic\" 0 0 200 100)) (send iconic show #t)"
                               "(define colour (make-object bitmap% 16 16))"
                               "(define mono (make-object bitmap% 16 16 #t))"
                               "(define bad (make-object bitmap% \"no-such-file.bmp\"))"),
            "#<void>");
  HWND hwnd = native_frame("iconic")->GetHWND();
  const binding_test::TextCase cases[] = {
      {"(send iconic set-icon bad mono)", "<error: set-icon in frame%: bad bitmap: #<object:bitmap%>>"},
      {"(send iconic set-icon colour bad)", "<error: set-icon in frame%: bad bitmap: #<object:bitmap%>>"},
      {"(send iconic set-icon colour colour)",
       "<error: set-icon in frame%: mask bitmap is not monochrome: #<object:bitmap%>>"},
      {"(send iconic set-icon #f)", "<error: set-icon in frame%: expects argument of type <bitmap% object>; given #f>"},
      {"(send iconic set-icon colour #f 'medium)",
       "<error: set-icon in frame%: expects argument of type <iconKind symbol>; given medium>"},
  };
  binding_test::expect_cases(cases);
  // No big icon is present yet, so the refused calls above stopped before setting one.
  EXPECT_EQ(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  // With 'large only the big icon is set, and the small one must still be missing afterwards. This
  // has to come before the call without a kind, which sets the small icon as well.
  EXPECT_EQ(binding_test::eval("(send iconic set-icon colour #f 'large)"), "#<void>");
  EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(binding_test::eval("(send iconic set-icon colour mono)"), "#<void>");
  EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
}

// A frame is not made in an eventspace that has been shut down.
TEST_F(FrameClass, NoFrameInAShutDownEventspace) {
  // This changes state that the whole process shares, so it is put back below before a frame can
  // be made again.
  stand_in::shut_down_eventspace();
  EXPECT_EQ(binding_test::eval("(make-object frame% #f \"Too late\")"),
            "<error: initialization in frame%: the current eventspace has been shutdown>");
  // the arguments are checked first
  EXPECT_EQ(binding_test::eval("(make-object frame% #f 5)"),
            "<error: initialization in frame%: expects argument of type <string>; given 5>");
  stand_in::reset_eventspace();
  // The refused constructor must not leave a native window behind, so the title is searched for
  // among the top-level windows.
  EXPECT_EQ(FindWindowA(nullptr, "Too late"), nullptr);
  EXPECT_EQ(binding_test::eval("(send (make-object frame% #f \"In time\") get-parent)"), "#f");
}

}  // namespace
