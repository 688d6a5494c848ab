// Sliders: scroll notifications to slider events, moves stopped at the ends, the value
// display and the first layouts.
#include <gtest/gtest.h>

#include <string.h>

#include "toolkit/tests/control_metrics.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/draw/font.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/simple_controls.h"
#include "toolkit/windows/slider.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

using SliderTest = FramesTest;

// Through the parent's scroll message; a thumb track outside a drag
// carries no position there, so it goes to the slider directly.
void scroll(nySlider *s, int code, int position = 0) {
  if (code == SB_THUMBTRACK) return s->OnControlScroll(code, position);
  SendMessageA(GetParent(s->control_handle), (s->style & nySLIDER_VERTICAL) ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, position), (LPARAM)s->control_handle);
}

std::string display(nySlider *s) {
  char text[32] = "";
  GetWindowTextA(s->value_window, text, sizeof text);
  return text;
}

RECT rect_in_parent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, GetParent(h), (POINT *)&r, 2);
  return r;
}

// The character height of the panel's control font, as the platform reports it.

TEST_F(SliderTest, ScrollCodesMoveTheValueWithinTheRange) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nySlider *s = new nySlider(p, RecordCallback, "Level", 50, 0, 100, 150, -1, -1, nySLIDER_HORIZONTAL, "s");
  EXPECT_EQ(s->page_step, 10);
  EXPECT_EQ(display(s), "50");
  const struct {
    int code, position, value;
    bool event;
  } steps[] = {
      {SB_LINEDOWN, 0, 51, true},
      {SB_LINEUP, 0, 50, true},
      {SB_PAGEDOWN, 0, 60, true},
      {SB_PAGEUP, 0, 50, true},
      {SB_THUMBTRACK, 97, 97, true},
      {SB_THUMBTRACK, 97, 97, false},
      {SB_THUMBPOSITION, 3, 97, false},
      {SB_ENDSCROLL, 0, 97, false},
      // a page step past an end stops at it; at the end nothing moves
      {SB_PAGEDOWN, 0, 100, true},
      {SB_PAGEDOWN, 0, 100, false},
      {SB_LINEDOWN, 0, 100, false},
      {SB_TOP, 0, 0, true},
      {SB_TOP, 0, 0, false},
      {SB_LINEUP, 0, 0, false},
      {SB_LINEDOWN, 0, 1, true},
      {SB_PAGEUP, 0, 0, true},
      {SB_BOTTOM, 0, 100, true},
      {SB_BOTTOM, 0, 100, false},
  };
  for (const auto &step : steps) {
    scroll(s, step.code, step.position);
    EXPECT_EQ(s->GetValue(), step.value) << step.code << " " << step.position;
    EXPECT_EQ(display(s), std::to_string(step.value));
    EXPECT_EQ(TakeCallbacks().size(), step.event ? 1u : 0u) << step.code << " " << step.position;
  }
  EXPECT_STREQ(s->GetLabel(), "Level");
}

// Home and End pressed on the focused bar reach the ends.
TEST_F(SliderTest, HomeAndEndKeysGoToTheEnds) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nySlider *s = new nySlider(p, RecordCallback, nullptr, 40, -5, 60, 150, -1, -1, nySLIDER_HORIZONTAL, "s");
  const struct {
    WPARAM key;
    int value;
  } keys[] = {{VK_HOME, -5}, {VK_END, 60}, {VK_END, 60}, {VK_HOME, -5}};
  for (const auto &k : keys) {
    SendMessageA(s->control_handle, WM_KEYDOWN, k.key, 1);
    EXPECT_EQ(s->GetValue(), k.value) << k.key;
    EXPECT_EQ(display(s), std::to_string(k.value));
  }
  EXPECT_EQ(TakeCallbacks().size(), 3u);
}

TEST_F(SliderTest, ASmallRangeHasNoPageStep) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nySlider *s = new nySlider(p, RecordCallback, nullptr, 2, 0, 5, 100, -1, -1, nySLIDER_HORIZONTAL, "s");
  EXPECT_EQ(s->GetLabel(), nullptr);
  scroll(s, SB_PAGEDOWN);
  scroll(s, SB_PAGEUP);
  EXPECT_EQ(s->GetValue(), 2);
  EXPECT_TRUE(TakeCallbacks().empty());
}

TEST_F(SliderTest, VerticalSlidersStartAtTheDefaultLength) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 400, 0, "panel");
  nySlider *s =
      new nySlider(p, RecordCallback, nullptr, 0, 0, 10, 300, 20, 10, nySLIDER_VERTICAL | nySLIDER_PLAIN, "s");
  RECT r = rect_in_parent(s->control_handle);
  EXPECT_EQ(r.bottom - r.top, 100);
  s->SetSize(20, 10, -1, 200, 3);
  r = rect_in_parent(s->control_handle);
  const int ch = FontCharHeight(s->control_handle, s->control_font);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right - r.left, ch);
  EXPECT_EQ(r.bottom - r.top, 200);
  scroll(s, SB_LINEDOWN);
  EXPECT_EQ(s->GetValue(), 1);
  HWND bar = s->control_handle;
  delete s;
  SendMessageA(p->GetHWND(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), (LPARAM)bar);
  EXPECT_EQ(TakeCallbacks().size(), 1u) << "a deleted slider gets no more notifications";
}

// The last column the label's text inks when drawn in its window's font,
// counted from the text's left edge.
int ink_right(HWND label) {
  char text[64];
  GetWindowTextA(label, text, sizeof text);
  MemoryCanvas canvas(200, 40);
  PatBlt(canvas.dc, 0, 0, 200, 40, WHITENESS);
  HGDIOBJ old = SelectObject(canvas.dc, (HFONT)SendMessageA(label, WM_GETFONT, 0, 0));
  TextOutA(canvas.dc, 0, 0, text, (int)strlen(text));
  SelectObject(canvas.dc, old);
  int right = -1;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 200; x++)
      if (canvas.Pixel(x, y) != 0xFFFFFF && x > right) right = x;
  return right;
}

// A label window is wide enough for all its text draws, also where a glyph
// reaches past the text's measured width (the last "e" of "Volume" under
// the default font).
TEST_F(SliderTest, LabelsAreNeverCut) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  struct Case {
    const char *what;
    HWND label;
  } cases[] = {
      {"horizontal slider",
       (new nySlider(p, RecordCallback, "Volume", 1, 0, 10, 100, -1, -1, nySLIDER_HORIZONTAL, "s"))->label_window},
      {"vertical slider",
       (new nySlider(p, RecordCallback, "Volume", 1, 0, 10, 100, -1, -1, nySLIDER_VERTICAL, "s"))->label_window},
      {"gauge", (new nyGauge(p, "Volume", 10, -1, -1, -1, -1, 1, "g"))->label_window},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RECT r;
    GetClientRect(c.label, &r);
    EXPECT_GT(r.right, ink_right(c.label));
  }
}

}  // namespace
