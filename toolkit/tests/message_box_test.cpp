// Message boxes: their line items, the order of their buttons, the
// default button and the answer of each button, pressed from a timer
// inside the modal run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/tests/frames_fixture.h"
#include "toolkit/windows/message_box.h"

namespace {

using MessageBoxTest = FramesTest;

// What the step found in the box; plain data, no collected pointer.
struct Look {
  const char *caption;
  const char *press;  // a button's label, or "close"
  std::vector<std::string> lines, buttons;
  std::string default_button;
  RECT box, work_area;
  std::vector<int> line_left, line_width;
  int client_width;
  bool found;
};
// Each test points this at its own Look before it starts the box; the timer step and the child
// enumeration take their input from it and leave their findings in it.
Look *look;

BOOL CALLBACK look_at_child(HWND child, LPARAM) {
  char name[32] = "", text[256] = "";
  GetClassNameA(child, name, sizeof name);
  GetWindowTextA(child, text, sizeof text);
  RECT r;
  GetWindowRect(child, &r);
  // The rectangle is passed as two points and moved from screen to client coordinates of the box,
  // so that the left edges can be compared with client_width.
  MapWindowPoints(nullptr, GetParent(child), (POINT *)&r, 2);
  if (_stricmp(name, "Static") == 0) {
    look->lines.push_back(text);
    look->line_left.push_back(r.left);
    look->line_width.push_back(r.right - r.left);
  } else if (_stricmp(name, "Button") == 0) {
    look->buttons.push_back(text);
  }
  return TRUE;
}

// Runs while nyMessageBox is still waiting in its modal loop. It records the whole box first and
// posts the answer last, so this step has returned before the box acts on the answer.
void LookAndPress(void *) {
  HWND box = FindWindowA(nullptr, look->caption);
  look->found = box != nullptr;
  if (!box) return;
  EnumChildWindows(box, look_at_child, 0);
  LRESULT id = SendMessageA(box, DM_GETDEFID, 0, 0);
  char text[64] = "";
  // Without a default button the text stays empty, as the case with style 0 expects.
  HWND default_button = HIWORD(id) == DC_HASDEFID ? GetDlgItem(box, LOWORD(id)) : nullptr;
  if (default_button) GetWindowTextA(default_button, text, sizeof text);
  look->default_button = text;
  GetWindowRect(box, &look->box);
  RECT client;
  GetClientRect(box, &client);
  look->client_width = client.right;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &look->work_area, 0);
  if (std::string(look->press) == "close") {
    PostMessageA(box, WM_CLOSE, 0, 0);
    return;
  }
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    GetWindowTextA(child, text, sizeof text);
    // The label has to match exactly; otherwise nothing is posted and the box stays open.
    if (std::string(text) == look->press)
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED), (LPARAM)child);
  }
}

TEST_F(MessageBoxTest, LinesButtonsAndAnswers) {
  using Strings = std::vector<std::string>;
  // A trailing newline gives one more, empty line, while an empty message gives no line at all.
  // Closing answers 4 even where no Cancel button is shown, the same number as pressing Cancel.
  struct Case {
    const char *message;
    long style;
    const char *press;
    int answer;
    Strings lines, buttons;
    const char *default_button;
  } cases[] = {
      {"two\nlines\n", 0x003, "No", 16, {"two", "lines", ""}, {"Yes", "No", "Ok"}, "Ok"},
      {"two\nlines\n", 0x003, "Yes", 8, {"two", "lines", ""}, {"Yes", "No", "Ok"}, "Ok"},
      {"ask", 0x002, "Yes", 8, {"ask"}, {"Yes", "No"}, "Yes"},
      {"ok only", 0x001, "Ok", 1, {"ok only"}, {"Ok"}, "Ok"},
      {"all four", 0x007, "Cancel", 4, {"all four"}, {"Yes", "No", "Ok", "Cancel"}, "Ok"},
      {"closed", 0x001, "close", 4, {"closed"}, {"Ok"}, "Ok"},
      {"", 0, "close", 4, {}, {}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.message) + " / " + c.press);
    Look seen{};
    seen.caption = "Question";
    seen.press = c.press;
    look = &seen;
    RunSoon(LookAndPress, nullptr);
    // Blocks until the posted answer has been handled, so seen is complete when the checks below
    // read it.
    EXPECT_EQ(c.answer, nyMessageBox(c.message, "Question", c.style, nullptr, -1, -1));
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(c.lines, seen.lines);
    EXPECT_EQ(c.buttons, seen.buttons);
    EXPECT_EQ(c.default_button, seen.default_button);
    EXPECT_EQ(nullptr, FindWindowA(nullptr, "Question"));  // gone after the answer
  }
}

TEST_F(MessageBoxTest, PlacementAndCentredLines) {
  Look seen{};
  seen.caption = "Placed";
  seen.press = "Ok";
  look = &seen;
  RunSoon(LookAndPress, nullptr);
  EXPECT_EQ(1, nyMessageBox("a somewhat longer first line\nshort", "Placed", 0x201, nullptr, 10, -1));
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(10, seen.box.left);
  int height = seen.box.bottom - seen.box.top;
  // With a work area from 0 to 1000 and a box 200 high this gives 0 + (1000 - 200) / 2 = 400. The
  // -1 passed for the top asks for this centring, while the 10 is taken as the left edge.
  int centred_top = seen.work_area.top + (seen.work_area.bottom - seen.work_area.top - height) / 2;
  EXPECT_NEAR(centred_top, seen.box.top, 1);
  ASSERT_EQ(2u, seen.line_left.size());
  for (size_t i = 0; i < 2; i++) EXPECT_NEAR((seen.client_width - seen.line_width[i]) / 2, seen.line_left[i], 1) << i;
  // The shorter line has to start further right, which a shared left edge would not give.
  EXPECT_GT(seen.line_left[1], seen.line_left[0]);
}

}  // namespace
