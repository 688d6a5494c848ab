// Radio boxes in a panel: selection and clicks, disabled buttons, rows and
// columns, the top margin, exact search, focus, labels, bitmap buttons and
// what destruction leaves behind.
#include <gtest/gtest.h>

#include <set>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/windows/command_ids.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/radio_box.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

using RadioBoxTest = FramesTest;

// Tests pass a smaller count to use just the first few; five are needed to get an incomplete last
// row or column.
const char *const kColours[] = {"Red", "Green", "Blue", "Cyan", "Magenta"};

// The press alone must select, so no release is sent. SendMessageA returns after the button has
// handled it, and callbacks can be checked at once.
void click(HWND button) { SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); }

bool checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Answers the rectangle in the client coordinates of the parent, the same ones the positions given
// to a radio box use.
RECT rect_in_parent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, GetParent(h), (POINT *)&r, 2);
  return r;
}

// Records before deleting, since the recording needs the window; after the delete nothing here
// touches it.
long DeleteItself(nyWindowBase *window, nyEvent *event) {
  RecordCallback(window, event);
  delete window;
  return 1;
}

TEST_F(RadioBoxTest, ClicksSelectAndMakeRadioBoxEvents) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  nyRadioBox *r = new nyRadioBox(p, RecordCallback, "Colour", -1, -1, -1, -1, 3, kColours, 0, 0, "r");
  ASSERT_EQ(r->Number(), 3);
  EXPECT_EQ(r->GetSelection(), 0);
  EXPECT_TRUE(checked(r->buttons[0]));
  click(r->buttons[2]);
  // Taking the callbacks also empties the record, so the later checks for emptiness cover just
  // what happened since.
  EXPECT_EQ(TakeCallbacks(), std::vector<std::string>{"item 10011"});
  EXPECT_EQ(r->GetSelection(), 2);
  EXPECT_TRUE(checked(r->buttons[2]));
  EXPECT_FALSE(checked(r->buttons[0]));
  // Selecting from the program makes no event, and 3 and -1 lie outside the positions 0 to 2 and
  // change nothing.
  r->SetSelection(2);
  r->SetSelection(3);
  r->SetSelection(-1);
  EXPECT_EQ(r->GetSelection(), 2);
  EXPECT_TRUE(TakeCallbacks().empty());
  EXPECT_STREQ(r->GetStringSelection(), "Blue");
  EXPECT_EQ(r->GetString(3), nullptr);
  // A native click notification of a button makes no second event.
  SendMessageA(p->GetHWND(), WM_COMMAND, MAKEWPARAM(r->button_ids[1], BN_CLICKED), (LPARAM)r->buttons[1]);
  EXPECT_TRUE(TakeCallbacks().empty());
}

// A panel whose pre-handlers take every press and record the keys.
class TakingPanel : public nyPanel {
 public:
  explicit TakingPanel(nyWindow *parent) : nyPanel(parent, 0, 0, 400, 300, 0, "panel") {}
  // A nonzero answer keeps the event from the button. Only the left press is taken.
  int PreOnEvent(nyWindow *, nyMouseEvent *event) override { return event->event_type == nyEVENT_LEFT_DOWN; }
  int PreOnChar(nyWindow *target, nyKeyEvent *event) override {
    // A -1 would mean that the key was offered with the panel itself as target; the expected 'x'
    // shows that it was another window.
    keys.push_back(target == this ? -1 : (int)event->key_code);
    return 0;
  }
  std::vector<int> keys;
};

TEST_F(RadioBoxTest, ButtonsOfferKeysAndTheMouseToThePreHandlersFirst) {
  TakingPanel *p = new TakingPanel(Frame());
  nyRadioBox *r = new nyRadioBox(p, RecordCallback, "Colour", -1, -1, -1, -1, 3, kColours, 0, 0, "r");
  click(r->buttons[2]);
  EXPECT_EQ(r->GetSelection(), 0) << "the pre-handler took the press";
  EXPECT_TRUE(TakeCallbacks().empty());
  SendMessageA(r->buttons[1], WM_CHAR, 'x', 0);
  EXPECT_EQ(p->keys, std::vector<int>{'x'});
}

// A button's own disabled state is kept apart from that of the whole box. Button 1 is disabled by
// itself, then the box is disabled and enabled again: button 0 comes back and button 1 does not.
TEST_F(RadioBoxTest, DisabledButtonsIgnoreClicksAndStayDisabled) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  nyRadioBox *r = new nyRadioBox(p, RecordCallback, "Colour", -1, -1, -1, -1, 3, kColours, 0, 0, "r");
  r->EnableButton(1, 0);
  // There is no button 7; the call must be ignored.
  r->EnableButton(7, 0);
  click(r->buttons[1]);
  EXPECT_TRUE(TakeCallbacks().empty());
  EXPECT_EQ(r->GetSelection(), 0);
  r->Enable(0);
  EXPECT_FALSE(IsWindowEnabled(r->buttons[0]));
  click(r->buttons[2]);
  EXPECT_TRUE(TakeCallbacks().empty()) << "a disabled radio box takes no click";
  // Being disabled stops the user but not the program.
  r->SetSelection(1);
  EXPECT_TRUE(checked(r->buttons[1])) << "checked while disabled";
  EXPECT_FALSE(IsWindowEnabled(r->buttons[1]));
  r->Enable(1);
  EXPECT_TRUE(IsWindowEnabled(r->buttons[0]));
  EXPECT_FALSE(IsWindowEnabled(r->buttons[1]));
}

// The major dimension 2 counts columns in the horizontal style and rows in the vertical one. Five
// buttons then need 5 / 2 rounded up, 3, in the other direction.
TEST_F(RadioBoxTest, RowsAndColumnsFollowTheStyleAndMajorDimension) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 600, 400, 0, "panel");
  const struct {
    long style;
    size_t columns, rows;
  } cases[] = {{nyRADIO_BOX_HORIZONTAL, 2, 3}, {nyRADIO_BOX_VERTICAL, 3, 2}};
  for (const auto &c : cases) {
    nyRadioBox *r = new nyRadioBox(p, RecordCallback, "Pick", 10, 10, -1, -1, 5, kColours, 2, c.style, "r");
    // Buttons of one column share their left edge and those of one row their top, so the number of
    // distinct values gives columns and rows without knowing any sizes.
    std::set<long> xs, ys;
    for (int i = 0; i < 5; i++) {
      const RECT b = rect_in_parent(r->buttons[i]);
      xs.insert(b.left);
      ys.insert(b.top);
    }
    EXPECT_EQ(xs.size(), c.columns) << c.style;
    EXPECT_EQ(ys.size(), c.rows) << c.style;
    // Both boxes are made at the same place, so the first goes before the second is made.
    delete r;
  }
}

TEST_F(RadioBoxTest, WithoutALabelTheTopMarginIsACharacterHeight) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  nyRadioBox *r = new nyRadioBox(p, RecordCallback, nullptr, 10, 20, -1, -1, 2, kColours, 0, 0, "r");
  HDC dc = GetDC(r->buttons[0]);
  // Measuring must use the font of the buttons, either the box's own or the default; another font
  // would give other heights than the layout used.
  SelectObject(dc, r->control_font ? r->control_font->GetInternalFont(dc, 1) : nyDefaultControlFont);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SIZE red, green;
  GetTextExtentPoint32A(dc, "Red", 3, &red);
  GetTextExtentPoint32A(dc, "Green", 5, &green);
  ReleaseDC(r->buttons[0], dc);
  const int max_h = red.cy > green.cy ? red.cy : green.cy;
  const RECT first = rect_in_parent(r->buttons[0]);
  // The top is the given y, plus one line of text, plus a quarter of the tallest button text in
  // whole pixels. With 16 for both heights that is 20 + 16 + 4 = 40.
  EXPECT_EQ(first.top, 20 + (int)(tm.tmHeight + tm.tmExternalLeading) + max_h / 4);
  EXPECT_EQ(first.left, 10 + tm.tmAveCharWidth);
  EXPECT_EQ(r->GetLabel(), nullptr);
  r->SetLabel("Later");
  EXPECT_EQ(r->GetLabel(), nullptr) << "a radio box made without a label never gets one";
}

TEST_F(RadioBoxTest, SearchIsExactAndFocusIsReported) {
  nyFrame *f = Frame();
  nyPanel *p = new nyPanel(f, 0, 0, 400, 300, 0, "panel");
  nyRadioBox *r = new nyRadioBox(p, RecordCallback, "Colour", -1, -1, -1, -1, 3, kColours, 0, 0, "r");
  EXPECT_EQ(r->FindString("Green"), 1);
  EXPECT_EQ(r->FindString("green"), -1);
  // A text that is not found answers 0; the match is case-sensitive here too.
  EXPECT_EQ(r->SetStringSelection("blue"), 0);
  EXPECT_EQ(r->SetStringSelection("Blue"), 1);
  EXPECT_EQ(r->GetSelection(), 2);
  ::SetFocus(p->GetHWND());
  // With -1 the call only asks which button has the focus; -1 as the answer means none of them.
  EXPECT_EQ(r->SetButtonFocus(-1), -1);
  // Answers where the focus was before, not where it went, so it is still -1 while the focus moves
  // to button 1.
  EXPECT_EQ(r->SetButtonFocus(1), -1);
  EXPECT_EQ(GetFocus(), r->buttons[1]);
  EXPECT_EQ(r->SetButtonFocus(-1), 1);
  EXPECT_STREQ(r->GetLabel(), "Colour");
  r->SetLabel("Hue");
  EXPECT_STREQ(r->GetLabel(), "Hue");
}

TEST_F(RadioBoxTest, DestructionLeavesNoWindowNoIdNoRecord) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  nyRadioBox *r = new nyRadioBox(p, RecordCallback, "Colour", -1, -1, -1, -1, 3, kColours, 0, 0, "r");
  // Handles and ids are copied first, because the radio box that holds them is gone when they are
  // checked.
  HWND first = r->buttons[0], end = r->end_button;
  const long ids[] = {r->control_id, r->button_ids[0], r->button_ids[2], r->end_button_id};
  ASSERT_NE(end, nullptr);
  delete r;
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(IsWindow(end));
  // Looks for any child at all, so a leftover window that the test does not name would be noticed
  // too.
  EXPECT_EQ(GetWindow(p->GetHWND(), GW_CHILD), nullptr);
  for (long id : ids) EXPECT_EQ(nyControlIdTable()->Get(id), nullptr) << id;
  EXPECT_EQ(CallWindowProcA(nyRadioButtonProc, first, WM_LBUTTONDOWN, 0, 0), 0) << "no record is left";
}

TEST_F(RadioBoxTest, BitmapButtonsAndUnusableBitmaps) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  nyBitmap *good = new nyBitmap(12, 10, 0), *bad = new nyBitmap();
  nyBitmap *const images[] = {good, bad, good};
  nyRadioBox *r = new nyRadioBox(p, RecordCallback, "Pick", -1, -1, -1, -1, 3, images, 0, 0, "r");
  // The bitmap is used by two buttons and marked once for each; after the delete the mark must be
  // back at 0.
  EXPECT_EQ(good->use_mark, 2);
  EXPECT_EQ(r->buttons[1], nullptr) << "no window for an unusable bitmap";
  char cls[32];
  GetClassNameA(r->buttons[0], cls, sizeof cls);
  EXPECT_STREQ(cls, "QuibCheck");
  // The bitmap button answers this message with 1 when it is selected and 0 when not, as the next
  // lines show by moving the selection.
  EXPECT_EQ(SendMessageA(r->buttons[0], WM_USER + 259, 0, 0), 1);
  r->SetSelection(2);
  EXPECT_EQ(SendMessageA(r->buttons[0], WM_USER + 259, 0, 0), 0);
  EXPECT_EQ(SendMessageA(r->buttons[2], WM_USER + 259, 0, 0), 1);
  const RECT b = rect_in_parent(r->buttons[0]);
  // The bitmap is 12 wide and the button 17, so the button adds 5 around it.
  EXPECT_EQ(b.right - b.left, 17);
  // Button 1 has a null window, so each of these calls must cope with the missing handle.
  r->SetSelection(1);
  r->EnableButton(1, 0);
  r->ShowButton(1, 0);
  EXPECT_EQ(r->GetSelection(), 1) << "a position without a window is still a position";
  delete r;
  EXPECT_EQ(good->use_mark, 0);
}

// The callback deletes the box while the press is still being handled, so the code that called it
// must not use the box afterwards.
TEST_F(RadioBoxTest, ARadioBoxDeletedByItsOwnCallback) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 400, 300, 0, "panel");
  nyRadioBox *r = new nyRadioBox(p, DeleteItself, "Colour", -1, -1, -1, -1, 3, kColours, 0, 0, "r");
  // Copied before the click, since `r` is dangling once it returns.
  HWND button = r->buttons[1];
  click(button);
  EXPECT_FALSE(IsWindow(button));
  EXPECT_EQ(TakeCallbacks().size(), 1u);
  // Handles what is still queued, to show that no late message needs the deleted box.
  Pump();
}

}  // namespace
