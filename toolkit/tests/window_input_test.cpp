// Mouse and key messages through the window procedures: key translation,
// double clicks, motion after a press, signed positions, capture,
// pre-handlers, time stamps, and messages that could break a handler.
#include <gtest/gtest.h>

#include "toolkit/draw/child_list.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/recording_window.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/window_procs.h"

namespace {

// Mouse events other than enter and leave.
std::vector<std::string> MouseLines(const std::vector<std::string> &log) {
  std::vector<std::string> picked;
  // The spaces round each number tie it to the event field, so no other part of a line can match
  // it.
  for (const std::string &line : Lines(log, " event 100"))
    if (line.find(" 10037 ") == std::string::npos && line.find(" 10038 ") == std::string::npos) picked.push_back(line);
  return picked;
}

// Builds the LPARAM of a key message: repeat count 1 in the low word, the scan code from bit 16
// and optionally the Alt bit. KeyData(0x1e) is 0x1E0001.
LPARAM KeyData(int scan, bool alt = false) { return (scan << 16) | 1 | (alt ? kAltDownBit : 0); }

// Gives each test a frame with number 1 and a canvas child with number 2. Log lines begin with the
// number of the window that wrote them, so "2 char 97" comes from the child.
class WindowInput : public WindowTest {
 protected:
  void SetUp() override {
    frame = Hold(new RecordingWindow(1));
    child = Hold(new RecordingWindow(2, frame, nyTYPE_CANVAS, 10, 10, 100, 80));
    // Drops what creating the windows logged, so that a test sees only its own messages.
    TakeLog();
  }
  // Sending runs the window procedure before it returns, so the log can be read straight
  // afterwards.
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) {
    return ::SendMessageA(child->GetHWND(), message, wparam, lparam);
  }
  RecordingWindow *frame;
  RecordingWindow *child;
};

// One message and the log line it should leave: window number, key code, modifiers. Control
// characters 1 to 26 come back as letters with "control", so 1 gives 97 and 26 gives 122, but 8, 9
// and 13 keep their own codes. Function keys run on from 341: F5 is 345 and F24 is 364.
struct KeyCase {
  UINT message;
  WPARAM key;
  LPARAM data;
  const char *expected;  // the key event, or "" for none
};

// Both procedures split keys alike: presses of keys that come again as
// characters give no event; Delete gives 127 once, Backspace 8 once.
const KeyCase kKeyCases[] = {
    {WM_CHAR, 1, KeyData(0x1e), "2 char 97 control"},
    {WM_CHAR, 26, KeyData(0x2c), "2 char 122 control"},
    {WM_CHAR, 13, KeyData(0x1c), "2 char 13"},
    {WM_CHAR, 9, KeyData(0x0f), "2 char 9"},
    {WM_CHAR, 8, KeyData(0x0e), "2 char 8"},
    {WM_CHAR, 'q', KeyData(0x10), "2 char 113"},
    {WM_CHAR, 0xe9, KeyData(0x1a), "2 char 233"},
    {WM_CHAR, 307, KeyData(0), ""},  // not a character: would read as the control key
    {WM_KEYDOWN, VK_BACK, KeyData(0x0e), ""},
    {WM_KEYDOWN, VK_RETURN, KeyData(0x1c), ""},
    {WM_KEYDOWN, VK_ESCAPE, KeyData(0x01), ""},
    {WM_KEYDOWN, VK_SHIFT, KeyData(0x2a), ""},
    {WM_KEYDOWN, VK_CONTROL, KeyData(0x1d), ""},
    {WM_KEYDOWN, VK_MENU, KeyData(0x38), ""},
    {WM_KEYDOWN, 'A', KeyData(0x1e), ""},
    {WM_KEYDOWN, VK_DELETE, KeyData(0x53), "2 char 127"},
    {WM_KEYDOWN, VK_F1, KeyData(0x3b), "2 char 341"},
    {WM_KEYDOWN, VK_F24, KeyData(0), "2 char 364"},
    {WM_KEYDOWN, VK_LEFT, KeyData(0x4b), "2 char 315"},
    {WM_KEYDOWN, VK_DOWN, KeyData(0x50), "2 char 318"},
    {WM_KEYDOWN, VK_PRIOR, KeyData(0x49), "2 char 311"},
    {WM_KEYDOWN, VK_INSERT, KeyData(0x52), "2 char 323"},
    {WM_KEYDOWN, VK_NUMLOCK, KeyData(0x45), "2 char 365"},
    {WM_KEYDOWN, 0xFFFF, KeyData(0xff), ""},
    {WM_KEYUP, VK_DELETE, KeyData(0x53), ""},
    {WM_SYSCHAR, 'x', KeyData(0x2d, true), "2 char 120 meta"},
    {WM_SYSKEYDOWN, VK_F5, KeyData(0x3f, true), "2 char 345 meta"},
};

TEST_F(WindowInput, KeysBecomeKeyEventsInBothProcedures) {
  for (int dialog = 0; dialog < 2; dialog++) {
    for (const KeyCase &c : kKeyCases) {
      SCOPED_TRACE(testing::Message() << (dialog ? "dialog " : "window ") << c.message << " " << c.key);
      // The dialog procedure is called directly on the same child window, so one table and one log
      // serve both passes.
      if (dialog)
        nyDialogProc(child->GetHWND(), c.message, c.key, c.data);
      else
        Send(c.message, c.key, c.data);
      std::vector<std::string> keys = Lines(TakeLog(), " char ");
      std::vector<std::string> expected;
      // An empty expectation leaves the list empty. Comparing whole lists also catches a key that
      // is reported twice.
      if (*c.expected) expected.push_back(c.expected);
      EXPECT_EQ(expected, keys);
    }
  }
}

TEST_F(WindowInput, KeypadCharacterAfterKeypadPressIsDropped) {
  // The order of the steps matters, because a character is dropped only when it follows the press
  // of the same keypad key. The scan code tells the two 5 keys apart: 0x4c is on the keypad, 0x06
  // on the main keyboard. The last step has no keypad press before it, so its character comes
  // through.
  struct Step {
    UINT message;
    WPARAM key;
    int scan;
    const char *expected;
  } steps[] = {
      {WM_KEYDOWN, VK_NUMPAD5, 0x4c, "2 char 330"},
      {WM_CHAR, '5', 0x4c, ""},           // the same key's character
      {WM_CHAR, '5', 0x06, "2 char 53"},  // the main keyboard's 5
      {WM_KEYDOWN, VK_MULTIPLY, 0x37, "2 char 335"},
      {WM_CHAR, '*', 0x37, ""},
      {WM_CHAR, '*', 0x09, "2 char 42"},
      {WM_KEYDOWN, VK_DECIMAL, 0x53, "2 char 339"},
      {WM_CHAR, '.', 0x53, ""},
      {WM_CHAR, '/', 0x35, "2 char 47"},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(testing::Message() << s.message << " " << s.key);
    Send(s.message, s.key, KeyData(s.scan));
    std::vector<std::string> expected;
    if (*s.expected) expected.push_back(s.expected);
    EXPECT_EQ(expected, Lines(TakeLog(), " char "));
  }
}

TEST_F(WindowInput, AltF4GoesToTheDefaultAndHidesTheFrame) {
  ::SendMessageA(frame->GetHWND(), WM_SYSKEYDOWN, VK_F4, KeyData(0x3e, true));
  // Handles what the default procedure queued for Alt+F4; the frame is not expected to be hidden
  // before that.
  PumpMessages();
  EXPECT_TRUE(Lines(TakeLog(), " char ").empty());
  EXPECT_FALSE(::IsWindowVisible(frame->GetHWND()));
  // Closing hides the frame but leaves its native window in existence.
  EXPECT_TRUE(::IsWindow(frame->GetHWND()));
}

TEST_F(WindowInput, DoubleClickIsAPressUnlessAllowed) {
  struct Case {
    UINT message;
    int allow;
    const char *expected;
  } cases[] = {
      {WM_LBUTTONDBLCLK, 0, "2 event 10030 3,4 left"},
      {WM_LBUTTONDBLCLK, 1, "2 event 10039 3,4 left"},
      {WM_MBUTTONDBLCLK, 0, "2 event 10032 3,4 left"},
      {WM_RBUTTONDBLCLK, 1, "2 event 10041 3,4 left"},
  };
  for (const Case &c : cases) {
    child->allow_double_click = c.allow;
    // The "left" in every expected line comes from the MK_LBUTTON flag sent here, not from the
    // message, which is why it also appears for the middle and right buttons.
    Send(c.message, MK_LBUTTON, MAKELPARAM(3, 4));
    EXPECT_EQ(std::vector<std::string>{c.expected}, Lines(TakeLog(), " event "));
  }
}

TEST_F(WindowInput, ButtonFlagsAndSignedPositions) {
  // The log names the held buttons and keys in a fixed order, whatever the order of the flags
  // here.
  Send(WM_LBUTTONUP, MK_SHIFT | MK_CONTROL | MK_RBUTTON, MAKELPARAM(3, 4));
  Send(WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(-5, -7));
  std::vector<std::string> want = {"2 event 10031 3,4 right shift control", "2 event 10036 -5,-7 middle"};
  EXPECT_EQ(want, MouseLines(TakeLog()));

  nyDialogProc(child->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(-20, 30));
  // Each half of the position is a signed 16-bit number, so 65535 and 65534 must arrive as -1 and
  // -2. Positions left of or above the window depend on this.
  nyDialogProc(child->GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(65535, 65534));
  want = {"2 event 10036 -20,30", "2 event 10034 -1,-2 right"};
  EXPECT_EQ(want, MouseLines(TakeLog()));
}

TEST_F(WindowInput, MotionAtThePressPointIsSwallowed) {
  // Five messages give four lines: the first motion after the press is at the press point, 10,10,
  // and disappears, while the same motion sent again is reported.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 10));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 10));  // a second one is not after a press
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 10));
  std::vector<std::string> want = {"2 event 10036 10,10", "2 event 10030 10,10 left", "2 event 10036 10,10 left",
                                   "2 event 10036 12,10 left"};
  EXPECT_EQ(want, MouseLines(TakeLog()));
}

TEST_F(WindowInput, CanvasWindowsCaptureTheMouseWhileAButtonIsDown) {
  HWND h = child->GetHWND();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_NE(h, ::GetCapture()) << "only windows with logical coordinates capture";
  Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));

  // This flag is what makes the window take the capture; without it the press above left the
  // capture alone.
  child->native_window->logical_coordinates = 1;
  Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(h, ::GetCapture());
  EXPECT_TRUE(child->captured);
  Send(WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(5, 5));  // a press again: still held
  EXPECT_EQ(h, ::GetCapture());
  // The flags are 0, so no button is held any longer and the capture has to end, together with the
  // window's own captured mark.
  Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_FALSE(child->captured);
}

TEST_F(WindowInput, PreHandlersAreAskedOutermostFirst) {
  RecordingWindow *panel = new RecordingWindow(3, frame, nyTYPE_PANEL, 0, 0, 150, 120);
  RecordingWindow *inner = new RecordingWindow(4, panel, nyTYPE_CANVAS, 5, 5, 50, 50);
  HWND h = inner->GetHWND();
  TakeLog();

  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2));
  // "3 pre-event 4 10030" reads as window 3 being asked about event 10030 meant for window 4. The
  // event itself comes last, after frame, panel and inner window have all let it pass.
  std::vector<std::string> want = {"1 pre-event 4 10030", "3 pre-event 4 10030", "4 pre-event 4 10030",
                                   "4 event 10030 1,2 left"};
  EXPECT_EQ(want, TakeLog());

  // The panel now takes the event, so neither the inner window's pre-handler nor its event handler
  // may run.
  panel->consume_pre = 1;
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(1, 2));
  ::SendMessageA(h, WM_CHAR, 'k', KeyData(0x25));
  want = {"1 pre-event 4 10031", "3 pre-event 4 10031", "1 pre-char 4 107", "3 pre-char 4 107"};
  EXPECT_EQ(want, TakeLog());

  panel->consume_pre = 0;
  inner->Enable(0);  // a disabled window's ancestors still see the event
  ::SendMessageA(h, WM_CHAR, 'k', KeyData(0x25));
  // The disabled window is still asked as the last pre-handler, but no "4 char 107" follows. The
  // first line comes from Enable itself.
  want = {"4 gray 1", "1 pre-char 4 107", "3 pre-char 4 107", "4 pre-char 4 107"};
  EXPECT_EQ(want, TakeLog());
}

TEST_F(WindowInput, PostedMessagesCarryTheirTimeToTheEvent) {
  ::PostMessageA(child->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::PostMessageA(child->GetHWND(), WM_KEYDOWN, VK_HOME, KeyData(0x47));
  MSG msg;
  for (int i = 0; i < 2; i++) {
    // The filter on the child's handle takes just its messages, in the order they were posted.
    ASSERT_TRUE(::PeekMessageA(&msg, child->GetHWND(), 0, 0, PM_REMOVE));
    dispatch_native_message(&msg);
    // Only a queued message carries a time stamp, which is why this test posts its messages
    // instead of sending them.
    EXPECT_EQ((long)msg.time, child->last_time);
  }
  // Translation of a posted key press makes no character for Home.
  EXPECT_EQ(std::vector<std::string>{"2 char 314"}, Lines(TakeLog(), " char "));
}

TEST_F(WindowInput, WindowDestroyedByItsOwnHandler) {
  // Saved beforehand, because the window object cannot be asked for its handle once the handler
  // has destroyed it.
  HWND h = child->GetHWND();
  child->destroy_on_event = nyEVENT_LEFT_DOWN;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(0, ::SendMessageA(h, WM_LBUTTONUP, 0, 0));
  // NextNode(nullptr) gives the first node, so null means that the frame no longer lists the
  // destroyed child.
  EXPECT_EQ(nullptr, frame->children->NextNode(nullptr));
}

TEST_F(WindowInput, WindowDestroyedDuringADrag) {
  HWND h = child->GetHWND();
  // Needed for the press to capture the mouse, so that the window dies while it holds the capture.
  child->native_window->logical_coordinates = 1;
  child->destroy_on_event = nyEVENT_MOTION;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  ASSERT_EQ(h, ::GetCapture());
  // The position must differ from the press at 1,1: a first motion at the press point is swallowed
  // and would not reach the handler that destroys the window.
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 1));
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(nullptr, ::GetCapture());
  // A motion in the frame now neither crashes nor reaches the dead window.
  TakeLog();
  ::SendMessageA(frame->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  // Each line must start with the frame's number 1. An empty log passes as well.
  for (const std::string &line : TakeLog()) EXPECT_EQ('1', line[0]) << line;
}

TEST_F(WindowInput, OutOfRangeParametersAreHarmless) {
  // Scroll codes, handles and identifiers here match nothing real. For most of these messages it
  // is enough that the call returns; the activation and the motion are also checked in the log.
  Send(WM_VSCROLL, MAKEWPARAM(99, 0xffff), 0);
  Send(WM_HSCROLL, SB_THUMBPOSITION, 0);
  Send(WM_DROPFILES, 0, 0);
  Send(WM_ACTIVATE, 0xfff7, 0);
  Send(WM_MOUSEMOVE, 0xffffffff, 0xffffffff);
  Send(WM_COMMAND, 0xffffffff, 0);
  Send(WM_CTLCOLORBTN, 0, 0);
  std::vector<std::string> log = TakeLog();
  // The activation state 0xfff7 is none of the known ones and must be reported as 0. The motion
  // has all flag bits set and both coordinates 0xffff, which reads as -1,-1.
  EXPECT_EQ(std::vector<std::string>{"2 activate 0"}, Lines(log, " activate"));
  EXPECT_EQ(std::vector<std::string>{"2 event 10036 -1,-1 left middle right shift control"},
            Lines(log, " event 10036"));
}

}  // namespace
