// The simple controls in a panel: command events, check states, bitmap
// labels and their use marks, the "<bad-image>" fallback, sizes derived
// from measured text, gauges and their labels, and controls deleted by
// their own callbacks.
#include <gtest/gtest.h>

#include <string.h>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/font.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/control_internal.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/gauge_window.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/radio_box.h"
#include "toolkit/windows/simple_controls.h"
#include "toolkit/windows/window_helpers.h"

namespace {

using ControlsTest = FramesTest;

// Measures the text in the font the control itself reports, because a fresh device context starts
// out with the system font. The text is measured as it is written, so an ampersand that marks a
// mnemonic counts as a character.
SIZE text_size(HWND control, const char *text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
  SIZE s = {0, 0};
  GetTextExtentPoint32A(dc, text, (int)strlen(text), &s);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return s;
}

// The unit of the padding that the tests expect around text: three of these widths in a string
// button, one between a gauge and the label to its left.
int average_char_width(HWND control) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return tm.tmAveCharWidth;
}

// Passing a count of 2 maps the rectangle as two points, its corners, from the screen to the
// parent's client area. The result can be compared directly with the x and y given to a
// constructor.
RECT client_rect_of(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), (POINT *)&r, 2);
  return r;
}

// Sends the parent the notification a native control would send: the id in the low word, the code
// in the high word and the handle as the other parameter. The control takes no part in it, so this
// works for a disabled control as well.
void command(nyItem *item, int code) {
  SendMessageA(GetParent(item->control_handle), WM_COMMAND, MAKEWPARAM(item->control_id, code),
               (LPARAM)item->control_handle);
}

// Records first, because the window may not be touched after the delete. The caller gets control
// back with its object already gone.
long DeleteItself(nyWindowBase *window, nyEvent *event) {
  RecordCallback(window, event);
  delete window;
  return 1;
}

nyBitmap *bitmap(int w, int h) {
  nyBitmap *b = new nyBitmap(w, h, 0);
  return b;
}

TEST_F(ControlsTest, AClickBecomesTheButtonsCommandUnlessDisabled) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyButton *b = new nyButton(p, RecordCallback, "Press", -1, -1, -1, -1, 0, "b");
  ASSERT_NE(b->control_handle, nullptr);
  SendMessageA(b->control_handle, BM_CLICK, 0, 0);
  EXPECT_EQ(TakeCallbacks(), std::vector<std::string>{"item 10001"});
  command(b, BN_SETFOCUS);
  EXPECT_TRUE(TakeCallbacks().empty()) << "other notifications make no event";
  b->Enable(0);
  // The parent gets this click although the button is disabled, so it is the toolkit's own
  // dispatch that has to drop it, not the native button.
  command(b, BN_CLICKED);
  EXPECT_TRUE(TakeCallbacks().empty());
  b->Enable(1);
  command(b, BN_CLICKED);
  EXPECT_EQ(TakeCallbacks().size(), 1u);
}

TEST_F(ControlsTest, AStringButtonIsSizedFromItsText) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyButton *b = new nyButton(p, RecordCallback, "&Long label", 10, 12, -1, -1, nyBUTTON_BORDER, "b");
  // The ampersand is measured too, so the expected width includes a character that is not drawn as
  // such.
  const SIZE s = text_size(b->control_handle, "&Long label");
  const RECT r = client_rect_of(b->control_handle);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 12);
  EXPECT_EQ(r.right - r.left, s.cx + 3 * average_char_width(b->control_handle));
  // The cast cuts the fraction off: text 16 high gives 26.4 and so a button 26 high.
  EXPECT_EQ(r.bottom - r.top, (int)(s.cy * 1.65));
  EXPECT_TRUE(GetWindowLongA(b->control_handle, GWL_STYLE) & WS_BORDER);
  EXPECT_STREQ(b->GetLabel(), "&Long label");
  b->SetLabel("x");
  EXPECT_STREQ(b->GetLabel(), "x");
}

// A button comes up visible at its place with each side given or measured
// in the panel's control font, and a later sizing measures the new label.
TEST_F(ControlsTest, AButtonIsMadeVisibleAtItsFinalSize) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  // The font must be set before the buttons are made. It is large enough for its text to be more
  // than 20 high, which tells it from the default font in the check below.
  p->SetControlFont(new nyFont(18, 74, 90, 90, 0));
  // A side of -1 is measured from the label, while any side from 0 up is taken as given; the last
  // case therefore expects an empty rectangle and not a measured one.
  struct Case {
    int width, height;
  } cases[] = {{38, 22}, {-1, 22}, {38, -1}, {-1, -1}, {0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    nyButton *b = new nyButton(p, RecordCallback, "Wide label", 7, 9, c.width, c.height, 0, "b");
    const SIZE s = text_size(b->control_handle, "Wide label");
    const RECT r = client_rect_of(b->control_handle);
    EXPECT_TRUE(GetWindowLongA(b->control_handle, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.right - r.left, c.width >= 0 ? c.width : s.cx + 3 * average_char_width(b->control_handle));
    EXPECT_EQ(r.bottom - r.top, c.height >= 0 ? c.height : (int)(s.cy * 1.65));
    EXPECT_GT(s.cy, 20) << "measured in the panel's font, not the default one";
    b->SetLabel("Even wider label");
    // The -1 for x keeps the button at 7, while the -1 for the width has it measured again.
    // SetLabel alone is not expected to resize anything here.
    b->SetSize(-1, -1, -1, -1, 3);
    const SIZE t = text_size(b->control_handle, "Even wider label");
    const RECT u = client_rect_of(b->control_handle);
    EXPECT_EQ(u.left, 7);
    EXPECT_EQ(u.right - u.left, t.cx + 3 * average_char_width(b->control_handle));
    delete b;
  }
  // A bitmap button adds 5 to each side, also to one that was given: the measured width is 8 + 5 =
  // 13, and the given height of 30 becomes 35.
  nyButton *face = new nyButton(p, RecordCallback, bitmap(8, 6), 3, 4, -1, 30, 0, "b");
  const RECT r = client_rect_of(face->control_handle);
  EXPECT_TRUE(GetWindowLongA(face->control_handle, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.right - r.left, 8 + 5);
  EXPECT_EQ(r.bottom - r.top, 30 + 5);
}

TEST_F(ControlsTest, CheckStateRoundTripsInBothForms) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyBitmap *face = bitmap(16, 12);
  nyCheckBox *boxes[] = {new nyCheckBox(p, RecordCallback, "Check", -1, -1, -1, -1, 0, "c"),
                         new nyCheckBox(p, RecordCallback, face, -1, -1, -1, -1, 0, "c")};
  EXPECT_EQ(boxes[1]->bitmap_face, 1);
  for (nyCheckBox *c : boxes) {
    EXPECT_EQ(c->GetValue(), 0);
    c->SetValue(1);
    EXPECT_EQ(c->GetValue(), 1);
    c->SetValue(0);
    EXPECT_EQ(c->GetValue(), 0);
    // Code 0 is BN_CLICKED. This is the only callback expected for each box, so the two entries
    // compared below also show that SetValue reports nothing.
    command(c, 0);
  }
  EXPECT_EQ(TakeCallbacks(), (std::vector<std::string>{"item 10002", "item 10002"}));
  // The bitmap form adds 5 each way to its 16 x 12 picture, which gives 21 x 17; the string form
  // adds 20 to the width of its text instead.
  const RECT r = client_rect_of(boxes[1]->control_handle);
  EXPECT_EQ(r.right - r.left, 21);
  EXPECT_EQ(r.bottom - r.top, 17);
  const SIZE s = text_size(boxes[0]->control_handle, "Check");
  const RECT t = client_rect_of(boxes[0]->control_handle);
  EXPECT_EQ(t.right - t.left, s.cx + 20);
  char *label = boxes[0]->GetLabel();
  EXPECT_STREQ(label, "Check");
}

// The rows of the control's first `columns` columns, painted through
// WM_PRINTCLIENT, that hold anything but the background at their right end.
int painted_rows(HWND control, int columns) {
  RECT r;
  GetClientRect(control, &r);
  MemoryCanvas canvas(r.right, r.bottom);
  // Has the control draw itself into the memory bitmap, so the result does not depend on the
  // control being visible or uncovered on the screen.
  SendMessageA(control, WM_PRINTCLIENT, (WPARAM)canvas.dc, PRF_CLIENT | PRF_ERASEBKGND);
  int rows = 0;
  for (int y = 0; y < r.bottom; y++) {
    bool painted = false;
    // Each row is compared with its own rightmost pixel, so the caller must pass a control whose
    // right edge shows plain background. The second bound keeps a control narrower than `columns`
    // from being read past its edge.
    for (int x = 0; x < columns && x < r.right; x++) painted |= canvas.Pixel(x, y) != canvas.Pixel(r.right - 1, y);
    rows += painted;
  }
  return rows;
}

// A string check box is as high as its text, or as its check glyph when the
// text is lower (as with the panel's default font): the glyph is never cut.
TEST_F(ControlsTest, ACheckBoxShowsItsWholeGlyph) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  // The given height of 40 leaves room for the whole glyph, so the rows counted here serve as the
  // reference for the box of measured height.
  nyCheckBox *roomy = new nyCheckBox(p, RecordCallback, "Check", -1, -1, -1, 40, 0, "roomy");
  const int glyph_rows = painted_rows(roomy->control_handle, 16);
  // Without a lower bound, a control that painted nothing would give 0 rows in both boxes and pass
  // the comparison.
  ASSERT_GT(glyph_rows, 8);

  nyCheckBox *small = new nyCheckBox(p, RecordCallback, "Check", -1, -1, -1, -1, 0, "small");
  const SIZE text = text_size(small->control_handle, "Check");
  // Makes sure the case is the interesting one: were the text as high as the glyph, its height
  // alone would make room and the next check would prove nothing.
  ASSERT_LT(text.cy, glyph_rows);
  EXPECT_EQ(glyph_rows, painted_rows(small->control_handle, 16));
  // A font higher than the glyph: as high as the text.
  p->label_font = new nyFont(20, 74, 90, 90, 0);
  nyCheckBox *large = new nyCheckBox(p, RecordCallback, "Check", -1, -1, -1, -1, 0, "large");
  const RECT l = client_rect_of(large->control_handle);
  EXPECT_EQ(text_size(large->control_handle, "Check").cy, l.bottom - l.top);
}

// Whether the last column of the control's client area, painted through
// WM_PRINTCLIENT, holds only one colour: no text runs into the edge.
bool last_column_clear(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  MemoryCanvas canvas(r.right, r.bottom);
  SendMessageA(control, WM_PRINTCLIENT, (WPARAM)canvas.dc, PRF_CLIENT | PRF_ERASEBKGND);
  // The top pixel of the column is the reference, so the comparison starts at row 1; any differing
  // pixel below it counts as text at the edge.
  for (int y = 1; y < r.bottom; y++)
    if (canvas.Pixel(r.right - 1, y) != canvas.Pixel(r.right - 1, 0)) return false;
  return true;
}

// Check boxes and radio buttons draw their own text beside their glyph:
// each is made wide enough for its text as the platform draws it, which
// under Wine can be wider than the font's measures, in every size.
TEST_F(ControlsTest, CheckBoxAndRadioButtonLabelsShowWhole) {
  const char *const labels[] = {"Highlight between matching parens", "Count line and column numbers from one",
                                "Automatically print to postscript file", "Use separate dialog for searching",
                                "iiiiiiiiiiiiiiii", "Correct parens"};
  const struct {
    int points, family;
  } fonts[] = {{8, 70}, {9, 70}, {10, 74}, {12, 72}};
  nyFrame *f = Frame();
  for (auto font : fonts) {
    nyPanel *p = new nyPanel(f, 0, 0, 600, 400, 0, "panel");
    // Both fonts are replaced before any control is made, because the controls take their size
    // from the font while they are constructed.
    p->label_font = p->control_font = new nyFont(font.points, font.family, 90, 90, 0);
    // The radio box gets the same six labels as the check boxes, so buttons[i] and the check box
    // made in round i show the same text and one index serves both checks.
    nyRadioBox *radio = new nyRadioBox(p, RecordCallback, nullptr, -1, -1, -1, -1, 6, labels, 0, 0, "r");
    for (int i = 0; i < 6; i++) {
      nyCheckBox *c = new nyCheckBox(p, RecordCallback, labels[i], -1, -1, -1, -1, 0, "c");
      EXPECT_TRUE(last_column_clear(c->control_handle)) << font.points << " points: check box " << labels[i];
      EXPECT_TRUE(last_column_clear(radio->buttons[i])) << font.points << " points: radio button " << labels[i];
    }
  }
}

// The owner-drawn controls paint with colours made from the system's; a
// change of the system colours reaches the frame only, which has them made
// again.
TEST_F(ControlsTest, ASystemColourChangeRepaintsOwnerDrawnControlsInTheNewColours) {
  nyFrame *f = Frame();
  nyPanel *p = new nyPanel(f, 0, 0, 300, 200, 0, "panel");
  nyButton *b = new nyButton(p, RecordCallback, bitmap(8, 8), 5, 5, 60, 30, 0, "b");
  // Paints the button afresh on each call and samples one pixel near its left edge at half height,
  // where the plain face colour is expected, away from the small bitmap.
  auto face = [&] {
    RECT r;
    GetClientRect(b->control_handle, &r);
    MemoryCanvas canvas(r.right, r.bottom);
    SendMessageA(b->control_handle, WM_PRINTCLIENT, (WPARAM)canvas.dc, PRF_CLIENT);
    return canvas.Pixel(5, r.bottom / 2);
  };
  const int element = COLOR_BTNFACE;
  const COLORREF original = GetSysColor(COLOR_BTNFACE);
  // A COLORREF keeps red in its lowest byte, while the canvas pixel has it in the third, so the
  // parts are put together anew. In the same way RGB(10, 150, 60) is expected as 0x0A963C at the
  // end.
  EXPECT_EQ(face(), (unsigned)(GetRValue(original) << 16 | GetGValue(original) << 8 | GetBValue(original)));
  const COLORREF changed = RGB(10, 150, 60);
  // This changes the colour for the whole desktop, not just for this process, so the original has
  // to be put back on every path after it succeeds.
  ASSERT_TRUE(SetSysColors(1, &element, &changed));
  SendMessageA(f->GetHWND(), WM_SYSCOLORCHANGE, 0, 0);
  // The pixel is taken while the new colour is in force but compared only after the old one is
  // back. The second WM_SYSCOLORCHANGE lets the toolkit return to the original colours for the
  // tests that follow.
  const unsigned painted = face();
  SetSysColors(1, &element, &original);
  SendMessageA(f->GetHWND(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(0x0A963Cu, painted);
}

TEST_F(ControlsTest, BitmapLabelsHoldAUseMarkWhileTheyAreLabels) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyBitmap *first = bitmap(20, 10), *second = bitmap(8, 8);
  nyButton *b = new nyButton(p, RecordCallback, first, 5, 5, -1, -1, 0, "b");
  char cls[32];
  GetClassNameA(b->control_handle, cls, sizeof cls);
  EXPECT_STREQ(cls, "QuibButton");
  EXPECT_EQ(first->use_mark, 1);
  const RECT r = client_rect_of(b->control_handle);
  EXPECT_EQ(r.right - r.left, 25);
  EXPECT_EQ(r.bottom - r.top, 15);
  EXPECT_EQ(GetWindowWord(b->control_handle, 14), 20) << "the bitmap's recorded dimension";
  // Changing the label moves the mark: the old bitmap goes from 1 to 0 and the new one from 0 to
  // 1.
  b->SetLabel(second);
  EXPECT_EQ(first->use_mark, 0);
  EXPECT_EQ(second->use_mark, 1);
  // The window's extra bytes hold the bitmap handle as a long at offset 10, directly followed by
  // the word at 14 read above. A change to that layout has to be repeated in these offsets.
  EXPECT_EQ((HBITMAP)GetWindowLongA(b->control_handle, 10), second->GetHBITMAP());
  b->SetLabel("text");
  EXPECT_STREQ(b->GetLabel(), "?") << "a bitmap button ignores a text";
  // The first bitmap can serve again because the button gave its mark back when its label changed.
  nyMessage *m = new nyMessage(p, first, 5, 40, 0, "m");
  EXPECT_EQ(first->use_mark, 1);
  const RECT mr = client_rect_of(m->control_handle);
  EXPECT_EQ(mr.right - mr.left, 20) << "a message adds nothing to the bitmap";
  // Deleting a control releases the mark it holds: the button that of the second bitmap, the
  // message that of the first.
  delete b;
  delete m;
  EXPECT_EQ(first->use_mark, 0);
  EXPECT_EQ(second->use_mark, 0);
}

TEST_F(ControlsTest, UnusableBitmapsGiveBadImageStringControls) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  // Made without a size or a picture, so it is unusable for another reason than the next bitmap,
  // which is complete but marked as in use.
  nyBitmap *broken = new nyBitmap();
  nyBitmap *selected = bitmap(8, 8);
  selected->use_mark = -1;  // as while selected into a memory context
  for (nyBitmap *bad : {broken, selected}) {
    nyCheckBox *c = new nyCheckBox(p, RecordCallback, bad, -1, -1, -1, -1, 0, "c");
    EXPECT_STREQ(c->GetLabel(), "<bad-image>");
    EXPECT_EQ(c->bitmap_label, nullptr);
    EXPECT_EQ(c->bitmap_face, 0);
    nyBitmap *good = bitmap(8, 8);
    // Which kind of label a control takes is settled when it is made. Having fallen back to a
    // string, this one ignores even a good bitmap and leaves its mark at 0, but still accepts a
    // text.
    c->SetLabel(good);
    EXPECT_EQ(good->use_mark, 0) << "a bitmap on a string control does nothing";
    c->SetLabel("works");
    EXPECT_STREQ(c->GetLabel(), "works");
    nyButton *b = new nyButton(p, RecordCallback, bad, -1, -1, -1, -1, 0, "b");
    EXPECT_STREQ(b->GetLabel(), "<bad-image>");
    nyMessage *m = new nyMessage(p, bad, -1, -1, 0, "m");
    EXPECT_STREQ(nyReadWindowText(m->control_handle), "<bad-image>");
  }
  // Three controls were offered this bitmap, and none may have changed a mark that belongs to
  // someone else.
  EXPECT_EQ(selected->use_mark, -1);
}

TEST_F(ControlsTest, GaugeRangeAndValueAreClampedIntoTheWindow) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyGauge *g = new nyGauge(p, nullptr, 50, 10, 10, -1, -1, nyGAUGE_HORIZONTAL, "g");
  ASSERT_NE(g->control_handle, nullptr);
  HWND h = g->control_handle;
  EXPECT_EQ(SendMessageA(h, GAUGE_GET_RANGE, 0, 0), 50);
  EXPECT_EQ(SendMessageA(h, GAUGE_GET_ORIENTATION, 0, 0), 0);
  const struct {
    int value;
    LRESULT kept;
  } cases[] = {{30, 30}, {-5, 0}, {70000, 0xFFFF}, {0x7FFFFFFF, 0xFFFF}};
  // Values are held between 0 and 0xFFFF: -5 becomes 0, and 70000 becomes 65535. The range does
  // not limit the position: the second round leaves a range of 0, yet the third still expects a
  // position of 65535.
  for (const auto &c : cases) {
    g->SetValue(c.value);
    EXPECT_EQ(SendMessageA(h, GAUGE_GET_POSITION, 0, 0), c.kept) << c.value;
    g->SetRange(c.value);
    EXPECT_EQ(SendMessageA(h, GAUGE_GET_RANGE, 0, 0), c.kept) << c.value;
  }
  int w, hh;
  g->GetSize(&w, &hh);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(hh, 24);
  EXPECT_STREQ(g->GetLabel(), "") << "the gauge window's own text";
  // For a gauge a size of 0 asks for the default just as -1 does, unlike for a string button.
  // Without the horizontal style the default sides change places, 24 x 100 instead of 100 x 24.
  nyGauge *v = new nyGauge(p, nullptr, 10, 150, 10, 0, 0, 0, "v");
  v->GetSize(&w, &hh);
  EXPECT_EQ(w, 24);
  EXPECT_EQ(hh, 100);
  EXPECT_EQ(SendMessageA(v->control_handle, GAUGE_GET_ORIENTATION, 0, 0), 2);
}

TEST_F(ControlsTest, AGaugeLabelStandsLeftOrAbove) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyGauge *g = new nyGauge(p, "Load", 100, 10, 10, -1, -1, nyGAUGE_HORIZONTAL, "g");
  ASSERT_NE(g->label_window, nullptr);
  const SIZE s = text_size(g->label_window, "Load");
  RECT r = client_rect_of(g->control_handle);
  // The label is a window of its own in front of the gauge: the bar starts after the text and one
  // average character, and keeps its full default width of 100.
  EXPECT_EQ(r.left, 10 + s.cx + average_char_width(g->label_window));
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_STREQ(g->GetLabel(), "Load");

  nyGauge *above = new nyGauge(p, "Load", 100, 10, 60, 80, 60, nyGAUGE_HORIZONTAL | kFixedLengthLabel, "a");
  above->SetLabelPosition(2);
  // The new label position is followed by a sizing, which lays out label and bar again within the
  // given rectangle.
  above->SetSize(10, 60, 80, 60, 3);
  r = client_rect_of(above->control_handle);
  EXPECT_EQ(r.left, 10);
  // The given height covers label and bar together. With text 13 high the bar starts at 60 + 13 +
  // 3 = 76 and still ends at 120, which leaves it 44 high.
  EXPECT_EQ(r.top, 60 + s.cy + 3);
  EXPECT_EQ(r.bottom, 60 + 60);
  char text[16];
  GetWindowTextA(above->label_window, text, sizeof text);
  EXPECT_STREQ(text, "Load") << "the real label replaces the zeros";
  // Copied because the gauge cannot be asked for it after the delete; hiding and deleting the
  // gauge must both take the label window along.
  HWND label = above->label_window;
  above->Show(0);
  EXPECT_FALSE(IsWindowVisible(label));
  delete above;
  EXPECT_FALSE(IsWindow(label));
}

TEST_F(ControlsTest, ControlsDeletedByTheirOwnCallbacks) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyButton *b = new nyButton(p, DeleteItself, "b", -1, -1, -1, -1, 0, "b");
  // The handle is kept aside because the click deletes the button object. The deletion happens
  // inside SendMessageA, so the toolkit must not use the object once the callback has returned.
  HWND h = b->control_handle;
  SendMessageA(h, BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  nyCheckBox *c = new nyCheckBox(p, DeleteItself, "c", -1, -1, -1, -1, 0, "c");
  h = c->control_handle;
  SendMessageA(h, BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(TakeCallbacks().size(), 2u);
  // Handles whatever messages the two controls left behind, now that their objects are gone.
  Pump();
}

TEST_F(ControlsTest, EmptyAndVeryLongLabels) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  std::string long_label(5000, 'w');
  nyButton *b = new nyButton(p, RecordCallback, long_label.c_str(), -1, -1, -1, -1, 0, "b");
  EXPECT_EQ(strlen(b->GetLabel()), 300u) << "read back up to the label limit";
  nyCheckBox *c = new nyCheckBox(p, RecordCallback, "", -1, -1, -1, -1, 0, "c");
  // An empty label is replaced by a single space, and that is what is read back.
  EXPECT_STREQ(c->GetLabel(), " ");
  nyGauge *g = new nyGauge(p, long_label.c_str(), 10, -1, -1, -1, -1, kFixedLengthLabel, "g");
  // Room for one letter and the terminator is enough to tell the real label from the zeros.
  char first[2] = "";
  GetWindowTextA(g->label_window, first, sizeof first);
  EXPECT_STREQ(first, "w") << "the real label replaced the zeros";
  nyMessage *m = new nyMessage(p, "", -1, -1, 0, "m");
  m->SetLabel("now");
  EXPECT_STREQ(nyReadWindowText(m->control_handle), "now");
}

// A message is as wide as its text measures, and the whole text shows in
// it: each of its narrow letters leaves its own run of ink across the row
// through the letters' middle.
TEST_F(ControlsTest, MessageShowsItsWholeTextInItsMeasuredWidth) {
  // Each of these letters has a single stem, so the number of separate runs of ink equals the
  // number of letters.
  const char *text = "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii";
  nyFrame *f = Frame();
  nyPanel *p = new nyPanel(f, 0, 0, 300, 100, 0, "panel");
  nyMessage *m = new nyMessage(p, text, 5, 5, 0, "m");
  // The pixels are read back from the window itself, so it has to be visible and already painted
  // before they are looked at.
  f->Show(1);
  HWND h = m->control_handle;
  ::UpdateWindow(h);
  const RECT r = client_rect_of(h);
  const SIZE s = text_size(h, text);
  EXPECT_EQ(r.right - r.left, s.cx);
  HDC dc = ::GetDC(h);
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(h, WM_GETFONT, 0, 0));
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  // The top right corner serves as the background colour, as it lies above the letters' dots and
  // past the last stem.
  const COLORREF background = ::GetPixel(dc, s.cx - 1, 0);
  // The ascent reaches down to the baseline, so two rows less gives a row through the stems, below
  // the dots.
  const int y = tm.tmAscent - 2;
  int runs = 0;
  bool inked = false;
  for (int x = 0; x < s.cx; x++) {
    const bool now = ::GetPixel(dc, x, y) != background;
    // Only the step from background to ink counts, so a stem several pixels wide is still one run.
    if (now && !inked) runs++;
    inked = now;
  }
  ::ReleaseDC(h, dc);
  EXPECT_EQ(runs, (int)strlen(text)) << "letters drawn outside the message";
  f->Show(0);
}

}  // namespace
