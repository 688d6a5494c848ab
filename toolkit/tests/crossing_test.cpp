// Enter and leave events: order along the window tree, and leave events
// for windows of another eventspace, which are queued and delivered there.
#include <gtest/gtest.h>

#include "toolkit/runtime_services.h"
#include "toolkit/tests/recording_window.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/input.h"

namespace {

std::vector<std::string> Crossings(const std::vector<std::string> &log) {
  std::vector<std::string> picked;
  for (const std::string &line : log)
    if (line.find(" event 10037") != std::string::npos || line.find(" event 10038") != std::string::npos)
      picked.push_back(line);
  return picked;
}

void set_current(Eventspace *e) { stand_in::set_current_eventspace(e); }

void Move(nyWindow *w, int x, int y) { ::SendMessageA(w->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

TEST(Crossing, EnterOutermostFirstLeaveInnermostFirst) {
  // frame 1 at its client origin holds 2 at (10, 10), which holds 3 at
  // (5, 5); 4 sits at (120, 10) in the frame.
  RecordingWindow *frame = new RecordingWindow(1, nullptr, nyTYPE_FRAME, 0, 0, 300, 250);
  RecordingWindow *outer = new RecordingWindow(2, frame, nyTYPE_PANEL, 10, 10, 100, 100);
  RecordingWindow *inner = new RecordingWindow(3, outer, nyTYPE_CANVAS, 5, 5, 50, 50);
  RecordingWindow *side = new RecordingWindow(4, frame, nyTYPE_CANVAS, 120, 10, 50, 50);
  TakeLog();

  Move(inner, 1, 2);
  std::vector<std::string> want = {"1 event 10037 16,17", "2 event 10037 6,7", "3 event 10037 1,2"};
  EXPECT_EQ(want, Crossings(TakeLog()));

  Move(inner, 3, 3);  // still inside: nothing
  EXPECT_TRUE(Crossings(TakeLog()).empty());

  Move(side, 0, 0);
  want = {"3 event 10038 105,-5", "2 event 10038 110,0", "4 event 10037 0,0"};
  EXPECT_EQ(want, Crossings(TakeLog()));

  Move(frame, 200, 200);
  EXPECT_EQ(std::vector<std::string>{"4 event 10038 80,190"}, Crossings(TakeLog()));

  delete frame;
  PumpMessages();
  TakeLog();
}

TEST(Crossing, DisabledWindowsAndConsumedCrossings) {
  RecordingWindow *frame = new RecordingWindow(1, nullptr, nyTYPE_FRAME, 0, 0, 300, 250);
  RecordingWindow *a = new RecordingWindow(2, frame, nyTYPE_CANVAS, 0, 0, 100, 100);
  a->Enable(0);
  TakeLog();
  Move(a, 1, 1);
  std::vector<std::string> want = {"1 event 10037 1,1"};
  EXPECT_EQ(want, Crossings(TakeLog()));
  frame->consume_pre = 1;
  Move(frame, 200, 200);
  EXPECT_TRUE(Crossings(TakeLog()).empty());
  delete frame;
  PumpMessages();
  TakeLog();
}

TEST(Crossing, LeaveForAnotherEventspaceIsQueuedThere) {
  Eventspace *first = stand_in::make_eventspace();
  Eventspace *second = stand_in::make_eventspace();
  set_current(first);
  RecordingWindow *f1 = new RecordingWindow(1, nullptr, nyTYPE_FRAME, 0, 0, 200, 200);
  RecordingWindow *c1 = new RecordingWindow(2, f1, nyTYPE_CANVAS, 10, 10, 50, 50);
  set_current(second);
  RecordingWindow *f2 = new RecordingWindow(3, nullptr, nyTYPE_FRAME, 300, 0, 200, 200);

  set_current(first);
  Move(c1, 1, 1);
  TakeLog();

  // Handled in the second eventspace: the leaves of the first wait.
  set_current(second);
  Move(f2, 5, 5);
  EXPECT_EQ(std::vector<std::string>{"3 event 10037 5,5"}, Crossings(TakeLog()));

  // The first eventspace delivers them, innermost first.
  set_current(first);
  int delivered = stand_in::deliver_leave_events(first);
  EXPECT_EQ(2, delivered);
  std::vector<std::string> log = Crossings(TakeLog());
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(0u, log[0].find("2 event 10038"));
  EXPECT_EQ(0u, log[1].find("1 event 10038"));

  // A queued leave for a window destroyed before delivery is dropped.
  Move(c1, 1, 1);
  set_current(second);
  Move(f2, 6, 6);
  delete c1;
  TakeLog();
  set_current(first);
  stand_in::deliver_leave_events(first);
  log = Crossings(TakeLog());
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(0u, log[0].find("1 event 10038"));

  delete f1;
  delete f2;
  set_current(nullptr);
  PumpMessages();
  TakeLog();
}

}  // namespace
