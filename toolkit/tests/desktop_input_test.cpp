// Input through the desktop: typed keys with their modifiers, the focus
// child restored on activation, and a real drag held by the capture.
#include <gtest/gtest.h>

#include "toolkit/draw/cursor.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/recording_window.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/event.h"
#include "toolkit/tests/wait_until.h"

namespace {

// SendInput only places the key in the system's input, which goes to whichever window is in the
// foreground; nothing is handled until the caller pumps messages. The scan code is filled in as a
// real keyboard would do.
void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = (WORD)::MapVirtualKeyA(vk, 0);
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &in, sizeof in);
}

// Presses the keys in order and lets them go in reverse; then handles
// input until the log holds `lines` key events.
void Type(std::initializer_list<WORD> keys, size_t lines) {
  // A modifier listed first is thus down before the key it applies to and is let go only after it.
  for (WORD k : keys) Key(k, false);
  for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) Key(*k, true);
  // The count runs from the last TakeLog, not from this call, so a test that types several times
  // passes a growing total: 1, 2, 3, 4.
  WaitUntilWith([&] { return Lines(event_log, " char ").size() >= lines; },
                [] {
                  ::Sleep(10);
                  PumpMessages();
                });
  ::Sleep(20);
  PumpMessages();
}

void Mouse(DWORD flags, int x = 0, int y = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 across the primary screen. On one 1024 wide, x = 512
  // becomes 512 * 65535 / 1023 = 32799.
  in.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &in, sizeof in);
  // Pumps for a fixed 200 ms, as a mouse action may rightly produce no event that could be waited
  // for.
  for (int i = 0; i < 10; i++) {
    ::Sleep(20);
    PumpMessages();
  }
}

class DesktopInput : public WindowTest {
 protected:
  // The frame is brought to the foreground because sent keys go there, and the log is emptied last
  // so that each test sees only its own events.
  void SetUp() override {
    frame = Hold(new RecordingWindow(1, nullptr, nyTYPE_FRAME, 50, 50, 300, 250));
    a = Hold(new RecordingWindow(2, frame, nyTYPE_CANVAS, 10, 10, 100, 80));
    b = Hold(new RecordingWindow(3, frame, nyTYPE_CANVAS, 150, 10, 100, 80));
    a->focusable = b->focusable = 1;
    ::SetForegroundWindow(frame->GetHWND());
    PumpMessages();
    TakeLog();
  }
  RecordingWindow *frame, *a, *b;
};

TEST_F(DesktopInput, TypedKeysCarryTheirModifiers) {
  b->SetFocus();
  ASSERT_EQ(b->GetHWND(), ::GetFocus());
  Type({VK_CONTROL, 'A'}, 1);
  Type({VK_SHIFT, VK_LEFT}, 2);
  Type({VK_RETURN}, 3);
  Type({VK_BACK}, 4);
  // Control with A arrives as 97, the code of the letter, and not as control character 1; the
  // modifier is reported beside it.
  std::vector<std::string> want = {"3 char 97 control", "3 char 315 shift", "3 char 13", "3 char 8"};
  EXPECT_EQ(want, Lines(TakeLog(), " char "));
}

TEST_F(DesktopInput, ActivationGivesTheFocusBackToTheFocusChild) {
  b->SetFocus();
  ASSERT_EQ(b->GetHWND(), ::GetFocus());
  RecordingWindow *other = new RecordingWindow(9, nullptr, nyTYPE_FRAME, 400, 50, 100, 100);
  ::SetForegroundWindow(other->GetHWND());
  PumpMessages();
  a->SetFocus();  // while the frame is inactive: only remembered
  EXPECT_NE(a->GetHWND(), ::GetFocus());
  EXPECT_EQ(a, frame->focus_child);
  ::SetForegroundWindow(frame->GetHWND());
  PumpMessages();
  EXPECT_EQ(a->GetHWND(), ::GetFocus());
  EXPECT_EQ(a, frame->focus_child);  // the focus it now has keeps it there
  delete other;
}

TEST_F(DesktopInput, ADragOutsideTheCanvasKeepsComingToIt) {
  a->native_window->logical_coordinates = 1;
  POINT origin = {0, 0};
  ::ClientToScreen(a->GetHWND(), &origin);
  Mouse(MOUSEEVENTF_MOVE, origin.x + 20, origin.y + 20);
  Mouse(MOUSEEVENTF_LEFTDOWN, origin.x + 20, origin.y + 20);
  Mouse(MOUSEEVENTF_MOVE, origin.x - 5, origin.y - 8);  // left of and above the canvas
  Mouse(MOUSEEVENTF_LEFTUP, origin.x - 5, origin.y - 8);
  std::vector<std::string> log = TakeLog();
  // The motion the platform makes right after the press is swallowed.
  std::vector<std::string> want = {"2 event 10036 20,20", "2 event 10030 20,20 left", "2 event 10036 -5,-8 left",
                                   "2 event 10031 -5,-8"};
  std::vector<std::string> buttons_and_motion;
  // The prefix also matches the crossing events 10037 and 10038, which are left out so that only
  // motion and buttons are compared.
  for (const std::string &line : Lines(log, "2 event 1003"))
    if (line.find("10037") == std::string::npos && line.find("10038") == std::string::npos)
      buttons_and_motion.push_back(line);
  EXPECT_EQ(want, buttons_and_motion);
  EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(DesktopInput, TheWindowUnderTheMouseShowsItsOwnOrItsAncestorsCursor) {
  POINT origin = {0, 0};
  ::ClientToScreen(a->GetHWND(), &origin);
  ::SetCursorPos(origin.x + 5, origin.y + 5);
  nyCursor *cross = new nyCursor(nyCURSOR_CROSS);
  nyCursor *ibeam = new nyCursor(nyCURSOR_IBEAM);
  nyCursor *missing = new nyCursor("no such cursor", 0x40);
  ASSERT_FALSE(missing->Ok());

  // SetCursor returns the cursor that was set before, null when there was none. Clearing the
  // canvas's own cursor below brings the frame's back, and clearing that one too leaves the arrow.
  EXPECT_EQ(nullptr, frame->SetCursor(cross));
  EXPECT_EQ(cross->GetHCURSOR(), ::GetCursor()) << "the frame's cursor serves its children";
  EXPECT_EQ(nullptr, a->SetCursor(ibeam));
  EXPECT_EQ(ibeam->GetHCURSOR(), ::GetCursor());
  // A refusal returns the same value as a successful change would, so only the cursor member shows
  // which of the two happened.
  EXPECT_EQ(ibeam, a->SetCursor(missing));  // refused: the cursor stays
  EXPECT_EQ(ibeam, a->cursor);
  EXPECT_EQ(ibeam, a->SetCursor(nullptr));
  EXPECT_EQ(cross->GetHCURSOR(), ::GetCursor());
  frame->SetCursor(nullptr);
  EXPECT_EQ(::LoadCursorA(nullptr, IDC_ARROW), ::GetCursor());
}

TEST_F(DesktopInput, LeavingEveryToolkitWindowQueuesTheLeaves) {
  POINT origin = {0, 0};
  ::ClientToScreen(a->GetHWND(), &origin);
  ::SetCursorPos(origin.x + 5, origin.y + 5);
  ::SendMessageA(a->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(0, nyCheckPendingLeave()) << "the mouse is still in the window";
  RECT r;
  ::GetWindowRect(frame->GetHWND(), &r);
  ::SetCursorPos(r.right + 100, r.bottom + 100);
  TakeLog();
  // The first check queues the leaves and the second finds nothing more to report, so polling
  // repeatedly does not queue them twice.
  EXPECT_EQ(1, nyCheckPendingLeave());
  EXPECT_EQ(0, nyCheckPendingLeave());
  EXPECT_EQ(2, stand_in::deliver_leave_events(get_current_eventspace()));
  // Two leaves come from one check, canvas before frame. Both carry -10,-10 although the two
  // windows have different origins, so the numbers are not the mouse position in each window.
  std::vector<std::string> want = {"2 event 10038 -10,-10", "1 event 10038 -10,-10"};
  EXPECT_EQ(want, Lines(TakeLog(), " event "));
}

}  // namespace
