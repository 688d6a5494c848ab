// Input through the desktop: typed keys with their modifiers, the focus
// child restored on activation, and a real drag held by the capture.
#include <gtest/gtest.h>

#include "toolkit/tests/recording_window.h"
#include "toolkit/windows/event.h"

namespace {

std::vector<std::string> Lines(const std::vector<std::string> &log, const char *word)
{
  std::vector<std::string> picked;
  for (const std::string &line : log)
    if (line.find(word) != std::string::npos) picked.push_back(line);
  return picked;
}

void Key(WORD vk, bool up)
{
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = (WORD)::MapVirtualKeyA(vk, 0);
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &in, sizeof in);
}

// Presses the keys in order and lets them go in reverse.
void Type(std::initializer_list<WORD> keys)
{
  for (WORD k : keys) Key(k, false);
  for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) Key(*k, true);
  for (int i = 0; i < 5; i++) {
    ::Sleep(20);
    PumpMessages();
  }
}

void Mouse(DWORD flags, int x = 0, int y = 0)
{
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &in, sizeof in);
  for (int i = 0; i < 3; i++) {
    ::Sleep(20);
    PumpMessages();
  }
}

class DesktopInput : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new RecordingWindow(1, nullptr, nyTYPE_FRAME, 50, 50, 300, 250);
    a = new RecordingWindow(2, frame, nyTYPE_CANVAS, 10, 10, 100, 80);
    b = new RecordingWindow(3, frame, nyTYPE_CANVAS, 150, 10, 100, 80);
    a->focusable = b->focusable = 1;
    ::SetForegroundWindow(frame->GetHWND());
    PumpMessages();
    TakeLog();
  }
  void TearDown() override
  {
    delete frame;
    PumpMessages();
    TakeLog();
  }
  RecordingWindow *frame, *a, *b;
};

TEST_F(DesktopInput, TypedKeysCarryTheirModifiers)
{
  b->SetFocus();
  ASSERT_EQ(b->GetHWND(), ::GetFocus());
  Type({VK_CONTROL, 'A'});
  Type({VK_SHIFT, VK_LEFT});
  Type({VK_RETURN});
  Type({VK_BACK});
  std::vector<std::string> want = {"3 char 97 control", "3 char 315 shift", "3 char 13",
                                   "3 char 8"};
  EXPECT_EQ(want, Lines(TakeLog(), " char "));
}

TEST_F(DesktopInput, ActivationGivesTheFocusBackToTheFocusChild)
{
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

TEST_F(DesktopInput, ADragOutsideTheCanvasKeepsComingToIt)
{
  a->native_window->logical_coordinates = 1;
  POINT origin = {0, 0};
  ::ClientToScreen(a->GetHWND(), &origin);
  Mouse(MOUSEEVENTF_MOVE, origin.x + 20, origin.y + 20);
  Mouse(MOUSEEVENTF_LEFTDOWN, origin.x + 20, origin.y + 20);
  Mouse(MOUSEEVENTF_MOVE, origin.x - 5, origin.y - 8);  // left of and above the canvas
  Mouse(MOUSEEVENTF_LEFTUP, origin.x - 5, origin.y - 8);
  std::vector<std::string> log = TakeLog();
  // The motion the platform makes right after the press is swallowed.
  std::vector<std::string> want = {"2 event 10036 20,20", "2 event 10030 20,20 left",
                                   "2 event 10036 -5,-8 left",
                                   "2 event 10031 -5,-8"};
  std::vector<std::string> buttons_and_motion;
  for (const std::string &line : Lines(log, "2 event 1003"))
    if (line.find("10037") == std::string::npos && line.find("10038") == std::string::npos)
      buttons_and_motion.push_back(line);
  EXPECT_EQ(want, buttons_and_motion);
  EXPECT_EQ(nullptr, ::GetCapture());
}

}  // namespace
