// Choices and list boxes in a panel: initial selections, positions outside
// the strings, the re-posted choice selection, the drop-down flag, client
// values kept across replacement and deletion, selection kinds,
// horizontal extent and long lists.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/draw/font.h"
#include "toolkit/tests/control_metrics.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/windows/list_controls.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

using ListControlsTest = FramesTest;

// Imitates a native control: id in the low word, notification code in the high word, handle in the
// second parameter. It is sent, not posted, so the parent has dealt with it on return.
void notify(nyItem *item, int code) {
  SendMessageA(GetParent(item->control_handle), WM_COMMAND, MAKEWPARAM(item->control_id, code),
               (LPARAM)item->control_handle);
}


// Tests pass their own count, so a count of 2 uses only "red" and "green". Valid positions are 0
// to 2.
const char *const kThree[] = {"red", "green", "blue"};

TEST_F(ListControlsTest, AChoiceStartsWithItsFirstStringAndChecksPositions) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyChoice *c = new nyChoice(p, RecordCallback, "Colour", -1, -1, -1, -1, 3, kThree, 0, "c");
  EXPECT_EQ(c->Number(), 3);
  // A native combo box starts with no selection, -1; a choice with strings starts at 0.
  EXPECT_EQ(c->GetSelection(), 0);
  EXPECT_STREQ(c->GetStringSelection(), "red");
  EXPECT_STREQ(c->GetString(2), "blue");
  EXPECT_EQ(c->GetString(3), nullptr);
  EXPECT_EQ(c->GetString(-1), nullptr);
  EXPECT_EQ(c->FindString("green"), 1);
  EXPECT_EQ(c->FindString("mauve"), -1);
  // The answer tells whether the string was found, not where: "blue" gives 1 although it sits at
  // position 2. An unknown string gives 0 and leaves the selection at 2.
  EXPECT_EQ(c->SetStringSelection("blue"), 1);
  EXPECT_EQ(c->GetSelection(), 2);
  EXPECT_EQ(c->SetStringSelection("mauve"), 0);
  EXPECT_EQ(c->GetSelection(), 2);
  EXPECT_STREQ(c->GetLabel(), "Colour");

  nyChoice *empty = new nyChoice(p, RecordCallback, nullptr, -1, -1, -1, -1, 0, nullptr, 0, "e");
  EXPECT_EQ(empty->GetSelection(), 0) << "an empty choice answers 0";
  EXPECT_EQ(empty->GetString(0), nullptr);
  // The first string added to an empty choice becomes the current one without a call to
  // SetSelection.
  empty->Append("only");
  EXPECT_STREQ(empty->GetStringSelection(), "only");
  empty->Clear();
  EXPECT_EQ(empty->Number(), 0);
}

// The native box reports its own heights; what the choice asked for reaches OnSize.
class SizedChoice : public nyChoice {
 public:
  using nyChoice::nyChoice;
  // Keeps only the last size, so a test must read it right after the SetSize it is interested in.
  void OnSize(int width, int height) override {
    last_width = width;
    last_height = height;
  }
  int last_width = 0, last_height = 0;
};

TEST_F(ListControlsTest, AChoiceIsAsHighAsItsDropDownList) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 400, 0, "panel");
  SizedChoice *c = new SizedChoice(p, RecordCallback, nullptr, 5, 5, 80, 300, 2, kThree, 0, "c");
  // Repeats the constructor's geometry on purpose. While the base constructor runs, virtual calls
  // do not reach this class's OnSize, so the recorded size would still be 0.
  c->SetSize(5, 5, 80, 300, 3);
  // The height of 300 asked for is not used; the expected height is computed from the font. The
  // cast drops the fraction: a character height of 13 gives 97.5 and so 97.
  EXPECT_EQ(c->last_height, (int)(5 * FontCharHeight(c->control_handle, c->control_font) * 1.5));
  EXPECT_EQ(c->last_width, 80);

  // Without a width: the widest string and five characters, whatever the label.
  SizedChoice *labelled = new SizedChoice(p, RecordCallback, "Colour", 5, 100, -1, -1, 3, kThree, 0, "l");
  labelled->SetSize(5, 100, -1, -1, 3);
  HDC dc = GetDC(labelled->control_handle);
  // A context fresh from GetDC carries the system font, so the control's own font is selected
  // before measuring and the old one is put back before the release.
  HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(labelled->control_handle, WM_GETFONT, 0, 0));
  SIZE green;
  GetTextExtentPoint32A(dc, "green", 5, &green);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(labelled->control_handle, dc);
  // With "green" 30 pixels wide and an average character of 6, the width is 60. "Colour" is longer
  // than any of the strings but must not count.
  EXPECT_EQ(labelled->last_width, green.cx + 5 * tm.tmAveCharWidth);
}

TEST_F(ListControlsTest, AChoiceSelectionArrivesOnceThroughTheMessageLoop) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 200, 0, "panel");
  nyChoice *c = new nyChoice(p, RecordCallback, nullptr, -1, -1, -1, -1, 3, kThree, 0, "c");
  // Clears whatever creating the choice may have caused, so the checks below see only the
  // notification sent by the test.
  Pump();
  TakeCallbacks();
  notify(c, CBN_SELENDOK);
  EXPECT_TRUE(TakeCallbacks().empty()) << "posted, not handled at once";
  Pump();
  EXPECT_EQ(TakeCallbacks(), std::vector<std::string>{"item 10004"});
  // The posted message must be told apart from the first notification. If handling it posted
  // another, the selection would be reported again on each turn of the loop.
  Pump();
  EXPECT_TRUE(TakeCallbacks().empty()) << "delivered once, not posted again";

  notify(c, CBN_DROPDOWN);
  // The flag changes while the notification is being sent, so no Pump is needed before reading it.
  EXPECT_EQ(nyChoiceDropDownOpen, 1);
  notify(c, CBN_CLOSEUP);
  EXPECT_EQ(nyChoiceDropDownOpen, 0);
  EXPECT_TRUE(TakeCallbacks().empty());
}

TEST_F(ListControlsTest, ListBoxKindsStartAndSelectAsTheySay) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 300, 0, "panel");
  nyListBox *single = new nyListBox(p, RecordCallback, nullptr, 0, -1, -1, 100, 80, 3, kThree, 0, "s");
  nyListBox *multiple = new nyListBox(p, RecordCallback, nullptr, 1, -1, -1, 100, 80, 3, kThree, 0, "m");
  // Kind 0 begins with its first string selected, kind 1 with nothing selected.
  EXPECT_EQ(single->GetSelection(), 0);
  EXPECT_EQ(multiple->GetSelection(), -1);
  EXPECT_TRUE(GetWindowLongA(multiple->control_handle, GWL_STYLE) & LBS_EXTENDEDSEL);

  // The last argument decides about the other strings. With 0 the selections add up to {0, 2}; the
  // later call with 1 clears them and leaves {1}.
  multiple->SetSelection(0, 1, 0);
  multiple->SetSelection(2, 1, 0);
  int *selections = nullptr;
  ASSERT_EQ(multiple->GetSelections(&selections), 2);
  EXPECT_EQ(selections[0], 0);
  EXPECT_EQ(selections[1], 2);
  multiple->SetSelection(1, 1, 1);
  ASSERT_EQ(multiple->GetSelections(&selections), 1);
  EXPECT_EQ(selections[0], 1);
  multiple->Deselect(1);
  EXPECT_EQ(multiple->GetSelection(), -1);

  // A second argument of 0 deselects, which empties the single selection box.
  single->SetSelection(0, 0, 0);
  EXPECT_EQ(single->GetSelection(), -1);
  // Three strings occupy positions 0 to 2, so 3 and -1 are the nearest positions outside on either
  // side.
  single->SetSelection(3, 1, 0);
  single->SetSelection(-1, 1, 0);
  EXPECT_EQ(single->GetSelection(), -1) << "positions outside the strings do nothing";
  EXPECT_EQ(single->SetStringSelection("blue"), 1);
  EXPECT_STREQ(single->GetStringSelection(), "blue");

  notify(single, LBN_SELCHANGE);
  notify(single, LBN_DBLCLK);
  notify(single, LBN_SETFOCUS);
  // The selection change and the double click each give one callback, the focus notification none.
  // Unlike a choice's selection, they arrive without a Pump.
  EXPECT_EQ(TakeCallbacks(), (std::vector<std::string>{"item 10005", "item 10006"}));
}

// Deselecting one string leaves the other strings as they were, in every
// selection kind; only the string named loses its selection.
TEST_F(ListControlsTest, DeselectingAStringLeavesTheOthers) {
  struct Case {
    int kind;
    std::vector<int> before;
    int deselect;
    std::vector<int> after;
  };
  const Case cases[] = {
      {0, {0}, 2, {0}},    {0, {0}, 1, {0}},    {0, {1}, 1, {}},
      {1, {0, 2}, 1, {0, 2}}, {1, {0, 2}, 0, {2}},
      {2, {0, 2}, 1, {0, 2}}, {2, {0, 2}, 2, {0}},
  };
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 300, 0, "panel");
  for (const Case &c : cases) {
    // Each case gets a new list box, so no selection carries over from the case before.
    nyListBox *l = new nyListBox(p, RecordCallback, nullptr, c.kind, -1, -1, 100, 80, 3, kThree, 0, "l");
    // The box of kind 0 already has string 0 selected. Setting string 1 replaces it, which is why
    // {1} less 1 leaves nothing.
    for (int i : c.before) l->SetSelection(i, 1, 0);
    l->Deselect(c.deselect);
    int *selections = nullptr;
    const int n = l->GetSelections(&selections);
    EXPECT_EQ(std::vector<int>(selections, selections + n), c.after)
        << "kind " << c.kind << ", deselecting " << c.deselect;
    // Asks for each string singly as well, so that Selected and GetSelections cannot disagree.
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(l->Selected(i), std::count(c.after.begin(), c.after.end(), i) > 0) << "kind " << c.kind << ", string " << i;
  }
}

TEST_F(ListControlsTest, ClientValuesFollowTheirStrings) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 300, 0, "panel");
  nyListBox *l = new nyListBox(p, RecordCallback, "List", 0, -1, -1, 100, 80, 0, nullptr, 0, "l");
  // Only the addresses serve, as three distinct client values; the integers themselves are not
  // read.
  int a, b, c;
  l->Append("a", &a);
  l->Append("b", &b);
  l->Append("c", &c);
  l->SetSelection(1, 1, 0);
  // A native list box has no message that replaces a string in place, so the client value and the
  // selection have to be carried over to the new string.
  l->SetString(1, "bee");
  EXPECT_STREQ(l->GetString(1), "bee");
  EXPECT_EQ(l->GetClientData(1), &b) << "replacing keeps the value";
  EXPECT_EQ(l->GetSelection(), 1) << "and the selection";
  l->Delete(0);
  EXPECT_EQ(l->Number(), 2);
  // With position 0 gone, "bee" and "c" move down to 0 and 1 and must bring their values along.
  EXPECT_EQ(l->GetClientData(0), &b);
  EXPECT_EQ(l->GetClientData(1), &c);
  // Positions outside the strings read nothing and write nowhere.
  for (int bad : {-1, 2, 1000000}) {
    EXPECT_EQ(l->GetClientData(bad), nullptr) << bad;
    // LB_SETITEMDATA takes -1 to mean every string, so passing -1 on unchecked would overwrite the
    // values that are compared after the loop.
    l->SetClientData(bad, &a);
    l->Delete(bad);
    l->SetString(bad, "x");
    EXPECT_EQ(l->GetString(bad), nullptr) << bad;
    EXPECT_EQ(l->Selected(bad), 0) << bad;
  }
  EXPECT_EQ(l->Number(), 2);
  EXPECT_EQ(l->GetClientData(1), &c);
  l->Clear();
  EXPECT_EQ(l->Number(), 0);
  EXPECT_EQ(l->GetClientData(0), nullptr);
}

TEST_F(ListControlsTest, TheHorizontalExtentFollowsTheWidestString) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 300, 0, "panel");
  nyListBox *l = new nyListBox(p, RecordCallback, nullptr, 0, -1, -1, 100, 80, 0, nullptr, nyLIST_BOX_HSCROLL, "l");
  // Asks the native control each time, so the checks do not depend on a width kept by the list box
  // object.
  auto extent = [&] { return (int)SendMessageA(l->control_handle, LB_GETHORIZONTALEXTENT, 0, 0); };
  l->Append("short");
  const int short_extent = extent();
  EXPECT_GT(short_extent, 0);
  l->Append("a much much longer string than the first");
  EXPECT_GT(extent(), short_extent);
  // Removing the widest string means finding the widest of those left. The extent must return to
  // exactly the earlier value, not just shrink.
  l->Delete(1);
  EXPECT_EQ(extent(), short_extent);
  l->Clear();
  EXPECT_EQ(extent(), 0);
}

TEST_F(ListControlsTest, LongStringsAndLongLists) {
  nyPanel *p = new nyPanel(Frame(), 0, 0, 300, 300, 0, "panel");
  nyListBox *l = new nyListBox(p, RecordCallback, nullptr, 2, -1, -1, 100, 80, 0, nullptr, 0, "l");
  const std::string huge(5000, 'x');
  l->Append(huge.c_str());
  char *back = l->GetString(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(strlen(back), huge.size()) << "longer than the scratch buffer, read whole";
  // The huge string holds position 0, so number i lands at position i + 1 and carries the value i
  // + 1. "2999" is therefore at position 3000 with the value 3000.
  for (int i = 0; i < 3000; i++) l->Append(std::to_string(i).c_str(), (void *)(INT_PTR)(i + 1));
  EXPECT_EQ(l->Number(), 3001);
  EXPECT_EQ(l->GetClientData(3000), (void *)(INT_PTR)3000);
  EXPECT_EQ(l->FindString("2999"), 3000);
  l->SetSelection(3000, 1, 1);
  EXPECT_TRUE(l->Selected(3000));

  nyChoice *c = new nyChoice(p, RecordCallback, nullptr, -1, -1, -1, -1, 0, nullptr, 0, "c");
  c->Append(huge.c_str());
  EXPECT_EQ(strlen(c->GetString(0)), huge.size());
}

}  // namespace
