/* Editor snips: the box's extent from the inner editor, its margins, fit
   and limits; resizing; border and inset redraws; the inner editor's
   admin and file name; the "nymedia" record saved, loaded and read in its
   older versions; drawing the border; nesting a thousand deep, and the
   refusal when the native stack runs short. */
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "editor/editor_snip.h"
#include "editor/editor_snip_admin.h"
#include "editor/editor_stream.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/snip_admin.h"
#include "editor/snip_class_list.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/editor_test_util.h"
#include "editor/tests/media_edit_checker.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/event.h"

namespace {

// The process id goes into the name so that two test runs at the same time do not write over each
// other's files. GetTempPathA returns a path that ends in a backslash, so the pieces are joined
// without a separator.
std::string temp_path(const char *name)
{
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  return std::string(base) + "editor_snip_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

/* A snip admin that records what the snip asks of it. */
class RecordingSnipAdmin : public nySnipAdmin {
 public:
  // The 50 by 50 bitmap gives the context something to draw on, so a snip under this admin can be
  // measured and can hand the context on.
  RecordingSnipAdmin() : dc(new nyMemoryDC()) { dc->SetBitmap(new nyBitmap(50, 50, 0)); }
  nyMediaBuffer *GetEditor() override { return nullptr; }
  nyDC *GetDC() override { return dc; }
  void GetViewSize(float *w, float *h) override { *w = *h = 0; }
  // Two views are kept apart: a request that names a snip gets snip_view, one with a null snip
  // gets full_view. The tests set both by hand to steer what the inner admin computes from them.
  void GetView(float *x, float *y, float *w, float *h, nySnip *s) override
  {
    const float *v = s ? snip_view : full_view;
    *x = v[0], *y = v[1], *w = v[2], *h = v[3];
  }
  bool ScrollTo(nySnip *, float x, float y, float w, float h, bool, int bias) override
  {
    // Each request is appended with a trailing space, so one string comparison checks both the
    // numbers and how many requests came. The casts drop fractions: 13.7 would be recorded as 13.
    scrolls += std::to_string((int)x) + "," + std::to_string((int)y) + "," + std::to_string((int)w) + "," +
               std::to_string((int)h) + "," + std::to_string(bias) + " ";
    return true;
  }
  void SetCaretOwner(nySnip *, int) override {}
  void Resized(nySnip *, bool) override { resized++; }
  bool Recounted(nySnip *, bool) override { return true; }
  void NeedsUpdate(nySnip *, float x, float y, float w, float h) override
  {
    updates += std::to_string((int)x) + "," + std::to_string((int)y) + "," + std::to_string((int)w) + "," +
               std::to_string((int)h) + " ";
  }
  bool ReleaseSnip(nySnip *) override { return false; }
  void UpdateCursor() override {}
  bool PopupMenu(void *, nySnip *, float, float) override { return false; }
  nyMemoryDC *dc;
  int resized = 0;
  std::string updates, scrolls;
  float snip_view[4] = {0, 0, 0, 0}, full_view[4] = {0, 0, 0, 0};
};

// Joins four coordinates as whole numbers for one comparison. The casts cut toward zero, so a
// difference of less than one unit may not show.
std::string four(float a, float b, float c, float d)
{
  return std::to_string((int)a) + "," + std::to_string((int)b) + "," + std::to_string((int)c) + "," +
         std::to_string((int)d);
}

/* The editor of the first editor snip in e, or null. */
nyMediaSnip *first_box(nyMediaEdit *e)
{
  // The class name is compared before the cast, because static_cast does no check of its own. A
  // snip without a class is passed over.
  for (nySnip *s = nyMediaEditChecker(e).FirstSnip(); s; s = s->next)
    if (s->GetSnipclass() && std::string(s->GetSnipclass()->GetClassname()) == "nymedia")
      return static_cast<nyMediaSnip *>(s);
  return nullptr;
}

/* depth editors, each holding "level" and a box with the next; the
   innermost holds "deepest". */
nyMediaEdit *nested(int depth)
{
  nyMediaEdit *inner = editor_with("deepest");
  // The loop runs depth - 1 times because the innermost editor already counts as one: nested(1) is
  // the bare "deepest" editor, nested(3) wraps it twice.
  for (int i = 1; i < depth; i++) {
    nyMediaEdit *e = editor_with("level");
    e->Insert(new nyMediaSnip(inner));
    inner = e;
  }
  return inner;
}

/* How many editors deep e goes, and the innermost one's text. */
int depth_of(nyMediaEdit *e, std::string *innermost)
{
  // The count starts at 1 for e itself, so an editor without boxes has depth 1 and its own text is
  // reported.
  int depth = 1;
  while (nyMediaSnip *box = first_box(e)) {
    // Only text editors, buffer_type 1, are followed. A box without an editor or around a
    // pasteboard ends the walk, which keeps the cast below valid.
    if (!box->GetEditor() || box->GetEditor()->buffer_type != 1) break;
    e = static_cast<nyMediaEdit *>(box->GetEditor());
    depth++;
  }
  *innermost = text_of(e);
  return depth;
}

class EditorSnipTest : public ::testing::Test {
 protected:
  // The error text is shared by the whole process and several tests compare it as a whole, so it
  // is emptied before each test. The outer editor gets a display of 300 by 200, and that display's
  // context is what Extent measures in.
  void SetUp() override
  {
    nyEditorLibraryInit();
    stand_in::reported_errors().clear();
    outer = new nyMediaEdit();
    view = new DisplayAdmin(outer, 300, 200);
  }
  /* The snip's extent in the outer editor's context. */
  void Extent(nySnip *s, float *w, float *h, float *descent = nullptr, float *space = nullptr)
  {
    s->GetExtent(view->dc, 0, 0, w, h, descent, space, nullptr, nullptr);
  }
  nyMediaEdit *outer;
  DisplayAdmin *view;
};

// Expected sizes are functions of the inner editor's measured extent, so the table holds for
// whatever font the machine supplies. With margins of 5 and no limits the width is W - 1 + 10.
TEST_F(EditorSnipTest, ExtentFollowsMarginsFitAndLimits)
{
  struct Case {
    const char *name;
    float line_spacing;
    // A value of -1 leaves the inner editor's minimum width alone. With 81 the content is 81 - 1 =
    // 80 wide, which the box limit of 50 then cuts to 50, giving 60 with the margins.
    float inner_min_width;
    int margin;
    // Here -1 stands for no limit. The limits apply to the content without its margins, so a
    // minimum height of 100 with margins of 2 makes a box 104 high.
    float min_w, max_w, min_h, max_h;
    bool tight;
    // Expected width and height from the inner editor's extent and spacing.
    std::function<float(float)> width;
    // The second argument is the inner editor's line spacing, which a tight fit takes off the
    // height: with spacing 4 the expected height is H - 4.
    std::function<float(float, float)> height;
  } cases[] = {
      {"box of OnNewBox", 0, -1, 5, -1, -1, -1, -1, false, [](float W) { return W - 1 + 10; },
       [](float H, float) { return H + 10; }},
      {"max width 50 over 80", 0, 81, 5, -1, 50, -1, -1, false, [](float) { return 50 + 10; },
       [](float H, float) { return H + 10; }},
      {"min width 30 over a narrow editor", 0, -1, 5, 30, -1, -1, -1, false, [](float) { return 30 + 10; },
       [](float H, float) { return H + 10; }},
      {"tight fit", 4, -1, 0, -1, -1, -1, -1, true, [](float W) { return W - 2; },
       [](float H, float ls) { return H - ls; }},
      {"min height", 0, -1, 2, -1, -1, 100, -1, false, [](float W) { return W - 1 + 4; },
       [](float, float) { return 100 + 4; }},
      {"max height", 0, -1, 2, -1, -1, -1, 3, false, [](float W) { return W - 1 + 4; },
       [](float, float) { return 3 + 4; }},
  };
  for (const Case &c : cases) {
    nyMediaEdit *inner = new nyMediaEdit(c.line_spacing);
    inner->Insert("x");
    if (c.inner_min_width > 0) inner->SetMinWidth(c.inner_min_width);
    int m = c.margin;
    nyMediaSnip *box = new nyMediaSnip(inner, true, m, m, m, m, 1, 1, 1, 1, c.min_w, c.max_w, c.min_h, c.max_h);
    box->SetTightTextFit(c.tight);
    // Inserting the box into a displayed editor gives the inner editor its admin, and with it a
    // context to measure in. The extents are therefore taken after this step.
    outer->Insert(box);
    float W = 0, H = 0, w = 0, h = 0;
    inner->GetExtent(&W, &H);
    Extent(box, &w, &h);
    // Guards the comparisons below: an inner editor that measured as 0 would make the width
    // formulas meaningless.
    EXPECT_GT(W, 0) << c.name;
    EXPECT_FLOAT_EQ(w, c.width(W)) << c.name;
    EXPECT_FLOAT_EQ(h, c.height(H, c.line_spacing)) << c.name;
  }
}

// The four margins differ, in the order left, top, right, bottom, so a mix-up shows: the bottom 6
// belongs to the descent and the top 4 to the space above.
TEST_F(EditorSnipTest, DescentAndSpaceComeFromTheInnerEditorOrFallBackToTheMargins)
{
  nyMediaEdit *inner = editor_with("x");
  nyMediaSnip *box = new nyMediaSnip(inner, true, 3, 4, 5, 6);
  outer->Insert(box);
  float w, h, d, s;
  Extent(box, &w, &h, &d, &s);
  EXPECT_FLOAT_EQ(d, inner->GetDescent() + 6);
  EXPECT_FLOAT_EQ(s, inner->GetSpace() + 4);
  // A maximum height that the space and descent fill: both become the margins.
  box->SetMaxHeight(0.5f);
  Extent(box, &w, &h, &d, &s);
  EXPECT_FLOAT_EQ(d, 6);
  EXPECT_FLOAT_EQ(s, 4);
  // Aligning the top line: the descent is what lies below its baseline.
  box->SetMaxHeight(-1);
  box->SetAlignTopLine(true);
  float H = 0;
  inner->GetExtent(nullptr, &H);
  Extent(box, &w, &h, &d, &s);
  // With the top line aligned, all the height under that line's base counts as descent, the lower
  // lines included, plus the bottom margin.
  EXPECT_FLOAT_EQ(d, H - inner->GetTopLineBase() + 6);
}

TEST_F(EditorSnipTest, ResizeFixesTheInnerSize)
{
  nyMediaEdit *inner = editor_with("some words here");
  nyMediaSnip *box = new nyMediaSnip(inner);
  outer->Insert(box);
  EXPECT_TRUE(box->Resize(100, 40));
  // The size given to Resize includes the margins, while the limits do not. With the default 5 on
  // each side, 100 by 40 leaves 90 by 30, set as both minimum and maximum.
  EXPECT_FLOAT_EQ(box->GetMinWidth(), 90);
  EXPECT_FLOAT_EQ(box->GetMaxWidth(), 90);
  EXPECT_FLOAT_EQ(box->GetMinHeight(), 30);
  EXPECT_FLOAT_EQ(box->GetMaxHeight(), 30);
  // The width is handed on to the inner editor as well, so its lines are laid out within the same
  // 90 units.
  EXPECT_FLOAT_EQ(inner->GetMaxWidth(), 90);
  EXPECT_FLOAT_EQ(inner->GetMinWidth(), 90);
  float w, h;
  Extent(box, &w, &h);
  // The fixed width wins over the W - 1 rule: the inner extent of 90 would give 89, the minimum
  // raises it to 90, and the margins make it 100 again.
  EXPECT_FLOAT_EQ(w, 100);
  EXPECT_FLOAT_EQ(h, 40);
  // Smaller than the margins: nothing is left inside.
  EXPECT_TRUE(box->Resize(6, 6));
  // 6 - 10 is negative, but the limit becomes 0. That keeps an empty inside distinct from -1,
  // which means no limit.
  EXPECT_FLOAT_EQ(box->GetMaxWidth(), 0);
  EXPECT_FLOAT_EQ(box->GetMaxHeight(), 0);
}

// Separates two kinds of setting: those that only change the look ask for a redraw, and those that
// change the box's size call Resized. The inner editor is empty and all margins are 5.
TEST_F(EditorSnipTest, SettingsNotifyOrRedrawTheAdmin)
{
  nyMediaEdit *inner = new nyMediaEdit();
  nyMediaSnip *box = new nyMediaSnip(inner, true, 5, 5, 5, 5, 1, 1, 1, 1);
  RecordingSnipAdmin *admin = new RecordingSnipAdmin();
  box->SetAdmin(admin);
  float w = 0, h = 0;
  // The extent is computed once before anything is counted. Its size goes into the expected redraw
  // regions below.
  box->GetExtent(admin->dc, 0, 0, &w, &h, nullptr, nullptr, nullptr, nullptr);
  admin->resized = 0;  // the inner editor's first layout

  box->SetInset(2, 3, 4, 6);
  int l, t, r, b;
  box->GetInset(&l, &t, &r, &b);
  // The four digits are joined in the order left, top, right, bottom, so a swapped pair fails. The
  // next check shows that the margins kept their 5s.
  EXPECT_EQ(std::to_string(l) + std::to_string(t) + std::to_string(r) + std::to_string(b), "2346");
  box->GetMargin(&l, &t, &r, &b);
  EXPECT_EQ(std::to_string(l) + std::to_string(t) + std::to_string(r) + std::to_string(b), "5555");
  // Insets move only the border inside the margins; the extent stays the same, so no new layout is
  // asked for.
  EXPECT_EQ(admin->resized, 0);
  EXPECT_EQ(admin->updates, "0,0," + std::to_string((int)w + 10) + "," + std::to_string((int)h + 10) + " ");

  admin->updates.clear();
  box->ShowBorder(true);  // already shown
  EXPECT_EQ(admin->updates, "");
  box->ShowBorder(false);
  EXPECT_FALSE(box->IsBorderVisible());
  // The region for the border starts at the left and top insets, 2 and 3. Its size takes in the
  // margin of 5 and takes off the right and bottom insets, 4 and 6.
  EXPECT_EQ(admin->updates, "2,3," + std::to_string((int)w + 5 - 4) + "," + std::to_string((int)h + 5 - 6) + " ");
  EXPECT_EQ(admin->resized, 0);

  std::function<void()> changes[] = {
      [&] { box->SetMargin(1, 2, 3, 4); },  [&] { box->SetMaxWidth(10); },
      [&] { box->SetMinWidth(2); },         [&] { box->SetMaxHeight(10); },
      [&] { box->SetMinHeight(2); },        [&] { box->SetTightTextFit(true); },
      [&] { box->SetAlignTopLine(true); },  [&] { box->SetEditor(new nyMediaEdit()); },
  };
  for (auto &change : changes) change();
  // There are eight changes and each must notify at least once. The test allows more, since one
  // setting may lead to several notices.
  EXPECT_GE(admin->resized, 8);
}

TEST_F(EditorSnipTest, TheInnerAdminMovesRequestsByTheMargins)
{
  nyMediaEdit *inner = new nyMediaEdit();
  // The content is 100 - 1 = 99 wide, and the side margins 3 and 5 bring the box to 107.
  inner->SetMinWidth(100);  // the box is 107 wide
  nyMediaSnip *box = new nyMediaSnip(inner, true, 3, 4, 5, 6);
  nyMediaSnipMediaAdmin *a = box->media_admin;
  // Starting from 1 shows that GetView really writes its zeros and does not leave the arguments as
  // they were.
  float x = 1, y = 1, w = 1, h = 1;
  // Without an admin of the box: neutral answers.
  EXPECT_EQ(a->GetDC(&x, &y), nullptr);
  a->GetView(&x, &y, &w, &h, false);
  EXPECT_EQ(four(x, y, w, h), "0,0,0,0");
  EXPECT_FALSE(a->ScrollTo(0, 0, 1, 1, true, 0));
  EXPECT_TRUE(a->IsRefreshDelayed());
  EXPECT_FALSE(a->PopupMenu(nullptr, 0, 0));

  RecordingSnipAdmin *admin = new RecordingSnipAdmin();
  box->SetAdmin(admin);
  // Giving the box an admin has made the box's own media admin the inner editor's. The rest of the
  // test talks to it directly.
  ASSERT_EQ(inner->GetAdmin(), a);
  // Outside a forwarded call the context is the box admin's, at origin 0.
  EXPECT_EQ(a->GetDC(&x, &y), admin->dc);
  EXPECT_EQ(four(x, y, 0, 0), "0,0,0,0");
  // During one, the inner editor's origin is the box's place plus the margins.
  nyMediaSnipMediaAdmin::DrawingState saved = a->GetState();
  a->SetState({1, 20 + 3, 30 + 4, admin->dc});
  EXPECT_EQ(a->GetDC(&x, &y), admin->dc);
  // The origin is returned negated: a box at 20,30 with margins 3 and 4 puts the inner editor at
  // 23,34, reported as -23,-34.
  EXPECT_EQ(four(x, y, 0, 0), "-23,-34,0,0");
  a->SetState(saved);

  EXPECT_TRUE(a->ScrollTo(10, 20, 30, 40, true, 1));
  // Only the position moves, by the left and top margins: 10,20 becomes 13,24. Width, height and
  // bias pass through unchanged.
  EXPECT_EQ(admin->scrolls, "13,24,30,40,1 ");
  a->NeedsUpdate(1, 2, 3, 4);
  EXPECT_EQ(admin->updates, "4,6,3,4 ");
  // Not the standard snip admin: refreshes are never delayed.
  EXPECT_FALSE(a->IsRefreshDelayed());

  // The visible part of the box, less the margins that are in view.
  float bw = 0, bh = 0;
  box->GetExtent(admin->dc, 0, 0, &bw, &bh, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    float X, Y, W, H;
    // The expected view in the inner editor's coordinates. Null marks the row whose answer depends
    // on the measured box and is worked out in the loop.
    const char *view;
  } cases[] = {
      {0, 0, bw, bh, nullptr},  // all of it: the inner editor's extent
      {0, 0, 0, 0, "0,0,0,0"},
      {10, 12, 4, 3, "7,8,4,3"},     // inside the inner editor
      {1, 2, 4, 4, "0,0,2,2"},       // the margins take part of it
      {100, 12, 7, 3, "97,8,2,3"},  // and the right margin too
  };
  for (const Case &c : cases) {
    admin->snip_view[0] = c.X, admin->snip_view[1] = c.Y, admin->snip_view[2] = c.W, admin->snip_view[3] = c.H;
    // Worked for the view 1,2,4,4: it spans 1 to 5 across and 2 to 6 down, the inner editor starts
    // at 3,4, so 0,0,2,2 is left. In the last row the view ends at 107, the right margin takes 5,
    // and 102 - 100 leaves 2.
    a->GetView(&x, &y, &w, &h, false);
    // The whole box in view gives its extent less left and right margins, 3 + 5, and less top and
    // bottom, 4 + 6.
    std::string expected = c.view ? c.view : four(0, 0, bw - 8, bh - 10);
    EXPECT_EQ(four(x, y, w, h), expected) << c.X << "," << c.Y;
  }
  admin->full_view[2] = 500;
  // The last argument asks for the full view, which the admin passes on with no snip named. The
  // answer comes back as it is, with no margins taken off.
  a->GetView(&x, &y, &w, &h, true);
  EXPECT_EQ(four(x, y, w, h), "0,0,500,0");
}

// A box counts as many scroll steps as its inner editor has lines, so the outer editor can stop
// inside a tall box. Offsets run from the top of the box and so include its top margin of 7.
TEST_F(EditorSnipTest, ScrollStepsAreTheInnerEditorsLines)
{
  nyMediaEdit *inner = editor_with("one\ntwo\nthree");
  nyMediaSnip *box = new nyMediaSnip(inner, true, 5, 7, 5, 5);
  outer->Insert(box);
  EXPECT_EQ(box->GetNumScrollSteps(), 3);
  EXPECT_EQ(outer->NumScrollLines(), 3);
  float second = inner->ScrollLineLocation(1);
  EXPECT_FLOAT_EQ(box->GetScrollStepOffset(1), second + 7);
  EXPECT_EQ(box->FindScrollStep(second + 7 + 1), 1);
  // A position in the top margin, above the first inner line, belongs to step 0.
  EXPECT_EQ(box->FindScrollStep(0), 0);
  box->SetEditor(nullptr);
  // Without an editor the box is one single step at its top, like a snip that cannot be scrolled
  // through.
  EXPECT_EQ(box->GetNumScrollSteps(), 1);
  EXPECT_FLOAT_EQ(box->GetScrollStepOffset(1), 0);
}

TEST_F(EditorSnipTest, TheCursorOverABoxIsTheInnerEditorsChoice)
{
  outer->Insert("text ");
  nyMediaEdit *inner = editor_with("inner");
  nyMediaSnip *box = new nyMediaSnip(inner);
  outer->Insert(box, outer->LastPosition());
  nyCursor *hand = new nyCursor(3);
  // False means the cursor does not override others; the outer cursor below is set with true and
  // takes precedence over the inner one.
  inner->SetCursor(hand, false);
  float bx = 0, by = 0, tx = 0, ty = 0, tb = 0;
  outer->GetSnipLocation(box, &bx, &by, false);
  outer->position_box(1, false, &tx, &ty, &tb);
  auto cursor_at = [&](float x, float y) {
    nyMouseEvent *e = new nyMouseEvent(nyEVENT_MOTION);
    e->x = x;
    e->y = y;
    return outer->AdjustCursor(e);
  };
  nyCursor *over_text = cursor_at(tx + 2, (ty + tb) / 2);
  EXPECT_NE(over_text, nullptr);
  EXPECT_NE(over_text, hand);
  // The offset of 8 passes the default margin of 5, so the point lies over the inner editor and
  // not over the border.
  EXPECT_EQ(cursor_at(bx + 8, by + 8), hand);
  // The outer editor's own cursor, when it overrides, wins everywhere.
  nyCursor *cross = new nyCursor(4);
  outer->SetCursor(cross, true);
  EXPECT_EQ(cursor_at(bx + 8, by + 8), cross);
  EXPECT_EQ(cursor_at(tx + 2, (ty + tb) / 2), cross);
}

TEST_F(EditorSnipTest, PressesMoveTheCaretBetweenTextAndBoxAndDragsSelect)
{
  outer->Insert("abcdef");
  nyMediaEdit *inner = editor_with("inner");
  nyMediaSnip *box = new nyMediaSnip(inner);
  outer->Insert(box, outer->LastPosition());
  auto mouse = [&](int type, float x, float y) {
    nyMouseEvent *e = new nyMouseEvent(type);
    e->x = x;
    e->y = y;
    // Every event but the release has the button down, so the motion event sent through this
    // helper is a drag.
    e->left_down = type != nyEVENT_LEFT_UP;
    outer->OnEvent(e);
  };
  float bx = 0, by = 0, x1, x4, top, bottom;
  outer->GetSnipLocation(box, &bx, &by, false);
  outer->position_box(1, false, &x1, &top, &bottom);
  outer->position_box(4, false, &x4, nullptr, nullptr);
  float mid = (top + bottom) / 2;

  // A press inside the box gives it the caret. The press on the outer text further down must take
  // it back, leaving no focus snip.
  mouse(nyEVENT_LEFT_DOWN, bx + 8, by + 8);
  EXPECT_EQ(outer->GetFocusSnip(), box);
  mouse(nyEVENT_LEFT_UP, bx + 8, by + 8);
  mouse(nyEVENT_LEFT_DOWN, x1, mid);
  EXPECT_EQ(outer->GetFocusSnip(), nullptr);
  // The press at position 1 anchors the selection and the drag to position 4 extends it, so the
  // ends are 1 and 4.
  mouse(nyEVENT_MOTION, x4, mid);
  mouse(nyEVENT_LEFT_UP, x4, mid);
  EXPECT_EQ(outer->GetStartPosition(), 1);
  EXPECT_EQ(outer->GetEndPosition(), 4);
  // The selection stays when the mouse moves on with no button down.
  nyMouseEvent *move = new nyMouseEvent(nyEVENT_MOTION);
  move->x = x1;
  move->y = mid;
  outer->OnEvent(move);
  EXPECT_EQ(outer->GetEndPosition(), 4);
}

// Checks that a style list read from a file is tied to the editor that was read with it: changing
// a style must lay the text out again without any other call.
TEST_F(EditorSnipTest, ALoadedBoxsEditorHearsOfChangesToItsStyles)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert(new nyMediaSnip(editor_with("words in a box")));
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string path = std::string(dir) + "loaded-box-" + std::to_string(GetCurrentProcessId()) + ".nyme";
  ASSERT_TRUE(e->SaveFile(path.c_str(), 1));
  nyMediaEdit *back = new nyMediaEdit();
  ASSERT_TRUE(back->LoadFile(path.c_str(), 1));
  DeleteFileA(path.c_str());
  nyMediaSnip *box = static_cast<nyMediaSnip *>(back->FindFirstSnip());
  ASSERT_NE(box->GetEditor(), nullptr);
  nyMediaEdit *inner = static_cast<nyMediaEdit *>(box->GetEditor());
  ASSERT_EQ(text_of(inner), "words in a box");
  // The loaded outer editor has no display, so the inner one has no admin yet and can be given a
  // display of its own to be measured in.
  new DisplayAdmin(inner, 400, 300);
  float w0 = 0, w1 = 0;
  inner->GetExtent(&w0, nullptr);
  // The change goes to the inner editor's own style list. The text is measured before and after,
  // and a width grown by more than half leaves room for font differences.
  inner->GetStyleList()->FindNamedStyle("Standard")->SetDelta(new nyStyleDelta(nyCHANGE_SIZE, 30));
  inner->GetExtent(&w1, nullptr);
  EXPECT_GT(w1, 1.5f * w0);
}

// A box takes up one position in the outer text. Plain text shows it as a single ".", while
// flattened text gives the inner editor's contents, or nothing without an editor.
TEST_F(EditorSnipTest, TextOfTheBox)
{
  nyMediaSnip *box = new nyMediaSnip(editor_with("inner\ntext"));
  nyMediaSnip *empty = new nyMediaSnip();
  empty->SetEditor(nullptr);
  struct Case {
    nyMediaSnip *snip;
    int offset, num;
    bool flat;
    const char *text;
  } cases[] = {
      {box, 0, 1, false, "."},      {box, 1, 1, false, ""},      {box, 0, 0, false, ""},
      {box, -3, 1, false, "."},     {box, 0, 1, true, "inner\ntext"}, {empty, 0, 1, true, ""},
      {empty, 0, 1, false, "."},
  };
  for (const Case &c : cases) {
    // Starting at -1 shows that GetText sets the length. That length, and not a terminator, then
    // bounds the string compared.
    int n = -1;
    char *t = c.snip->GetText(c.offset, c.num, c.flat, &n);
    EXPECT_EQ(std::string(t, n), c.text) << c.offset << " " << c.num << " " << c.flat;
  }
}

TEST_F(EditorSnipTest, TheInnerEditorGetsTheBoxsAdminOnlyWhileTheBoxIsShown)
{
  nyMediaEdit *inner = editor_with("inside");
  nyMediaSnip *box = new nyMediaSnip(inner);
  EXPECT_EQ(box->GetEditor(), inner);
  // A box alone does not claim its editor; the admin is set only when the box itself is put into a
  // displayed editor.
  EXPECT_EQ(inner->GetAdmin(), nullptr);
  EXPECT_TRUE(box->GetFlags() & SNIP_HANDLES_EVENTS);
  outer->Insert(box);
  EXPECT_EQ(inner->GetAdmin(), box->media_admin);
  outer->Delete(0, outer->LastPosition());
  // Removing the box releases the admin, so the editor can be displayed elsewhere, but the box
  // still holds on to the editor.
  EXPECT_EQ(inner->GetAdmin(), nullptr);
  EXPECT_EQ(box->GetEditor(), inner);

  // An editor shown elsewhere is never taken over.
  nyMediaEdit *shown = editor_with("shown");
  new DisplayAdmin(shown, 50, 50);
  nyMediaSnip *fresh = new nyMediaSnip(shown);
  ASSERT_NE(fresh->GetEditor(), nullptr);
  // Given an editor that already has an admin, the constructor makes a new text editor in its
  // place, whereas SetEditor with the same one leaves the box empty.
  EXPECT_NE(fresh->GetEditor(), shown);
  EXPECT_EQ(fresh->GetEditor()->buffer_type, 1);
  fresh->SetEditor(shown);
  EXPECT_EQ(fresh->GetEditor(), nullptr);

  nyMediaEdit *later = editor_with("later");
  nyMediaSnip *loses = new nyMediaSnip(later);
  // The editor is displayed after the box was made but before the box is shown. On insertion the
  // box finds it taken and lets go of it; the other display keeps it.
  DisplayAdmin *elsewhere = new DisplayAdmin(later, 50, 50);
  outer->Insert(loses);
  EXPECT_EQ(loses->GetEditor(), nullptr);
  EXPECT_EQ(later->GetAdmin(), elsewhere);
}

TEST_F(EditorSnipTest, TheInnerEditorResolvesNamesAgainstTheOuterFile)
{
  outer->SetFilename("C:\\docs\\outer.nyme", false);
  nyMediaEdit *unnamed = new nyMediaEdit();
  nyMediaSnip *box = new nyMediaSnip(unnamed);
  EXPECT_TRUE(box->GetFlags() & SNIP_USES_BUFFER_PATH);
  outer->Insert(box);
  bool temporary = false;
  // An inner editor without a name reports the outer file's name, marked temporary, so that
  // relative paths resolve against the outer document. One with its own name keeps that and lacks
  // the flag.
  const char *name = unnamed->GetFilename(&temporary);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "C:\\docs\\outer.nyme");
  EXPECT_TRUE(temporary);

  nyMediaEdit *named = new nyMediaEdit();
  named->SetFilename("C:\\docs\\own.nyme", false);
  nyMediaSnip *own = new nyMediaSnip(named);
  EXPECT_FALSE(own->GetFlags() & SNIP_USES_BUFFER_PATH);
  outer->Insert(own);
  EXPECT_STREQ(named->GetFilename(&temporary), "C:\\docs\\own.nyme");
  EXPECT_FALSE(temporary);
}

TEST_F(EditorSnipTest, NestedTextIsSavedAndLoadedBack)
{
  outer->Insert("before ");
  nyMediaEdit *inner = editor_with("inner text");
  // Nearly every number differs and the border is off, so a field lost or swapped in the record
  // shows after loading. The -1 among the limits checks that "no limit" survives the file.
  nyMediaSnip *box = new nyMediaSnip(inner, false, 1, 2, 3, 4, 0, 1, 0, 1, 10, 200, -1, 300);
  box->SetTightTextFit(true);
  inner->Insert(new nyMediaSnip(editor_with("innermost")), inner->LastPosition());
  outer->Insert(box, outer->LastPosition());
  outer->Insert(" after", outer->LastPosition());
  std::string path = temp_path("nested.nyme");
  ASSERT_TRUE(outer->SaveFile(path.c_str(), 1));

  nyMediaEdit *back = new nyMediaEdit();
  new DisplayAdmin(back, 300, 200);
  ASSERT_TRUE(back->LoadFile(path.c_str(), 0));
  EXPECT_EQ(stand_in::reported_errors(), "");
  // The box is one position and so one "." in the outer text. The inner text ends in a "." for the
  // same reason.
  EXPECT_EQ(text_of(back), "before . after");
  nyMediaSnip *read = first_box(back);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->IsBorderVisible());
  EXPECT_TRUE(read->GetTightTextFit());
  EXPECT_FALSE(read->GetAlignTopLine());
  int v[8];
  read->GetMargin(&v[0], &v[1], &v[2], &v[3]);
  read->GetInset(&v[4], &v[5], &v[6], &v[7]);
  std::string box_numbers;
  for (int n : v) box_numbers += std::to_string(n) + " ";
  EXPECT_EQ(box_numbers, "1 2 3 4 0 1 0 1 ");
  EXPECT_FLOAT_EQ(read->GetMinWidth(), 10);
  EXPECT_FLOAT_EQ(read->GetMaxWidth(), 200);
  EXPECT_FLOAT_EQ(read->GetMinHeight(), -1);
  EXPECT_FLOAT_EQ(read->GetMaxHeight(), 300);
  ASSERT_NE(read->GetEditor(), nullptr);
  nyMediaEdit *read_inner = static_cast<nyMediaEdit *>(read->GetEditor());
  EXPECT_EQ(text_of(read_inner), "inner text.");
  EXPECT_EQ(read_inner->GetAdmin(), read->media_admin);
  std::string innermost;
  // The three editors are the loaded one, the one in its box and the innermost one.
  EXPECT_EQ(depth_of(back, &innermost), 3);
  EXPECT_EQ(innermost, "innermost");

  // The copy is a box of its own around a copy of the inner editor.
  nyMediaSnip *copy = static_cast<nyMediaSnip *>(read->Copy());
  ASSERT_NE(copy->GetEditor(), nullptr);
  // Copying goes deep: sharing the editor between two boxes would leave both laying claim to its
  // admin.
  EXPECT_NE(copy->GetEditor(), read->GetEditor());
  EXPECT_EQ(text_of(static_cast<nyMediaEdit *>(copy->GetEditor())), "inner text.");
  EXPECT_TRUE(copy->GetTightTextFit());
  EXPECT_FLOAT_EQ(copy->GetMaxHeight(), 300);
  DeleteFileA(path.c_str());
}

TEST_F(EditorSnipTest, APasteboardBoxHoldsATextBoxAndIsSavedAndLoadedBack)
{
  outer->Insert("ab");
  outer->DoEditOperation(nyEDIT_INSERT_PASTEBOARD_BOX);
  nyMediaSnip *box = first_box(outer);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetEditor()->buffer_type, 2);
  nyMediaPasteboard *board = static_cast<nyMediaPasteboard *>(box->GetEditor());
  EXPECT_EQ(board->GetAdmin(), box->media_admin);
  board->Insert(new nyMediaSnip(editor_with("on the board")), 20, 30);
  // Not a text editor: the box is the pasteboard's extent plus the margins.
  float w = 0, h = 0, W = 0, H = 0;
  Extent(box, &w, &h);
  board->GetExtent(&W, &H);
  // Margins of 5 on each side add 10. The 1 that a text editor's width loses does not apply to a
  // pasteboard.
  EXPECT_FLOAT_EQ(w, W + 10);
  EXPECT_FLOAT_EQ(h, H + 10);
  EXPECT_GT(W, 20);

  std::string path = temp_path("board.nyme");
  ASSERT_TRUE(outer->SaveFile(path.c_str(), 1));
  nyMediaEdit *back = new nyMediaEdit();
  new DisplayAdmin(back, 300, 200);
  ASSERT_TRUE(back->LoadFile(path.c_str(), 0));
  EXPECT_EQ(stand_in::reported_errors(), "");
  nyMediaSnip *read = first_box(back);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->GetEditor(), nullptr);
  ASSERT_EQ(read->GetEditor()->buffer_type, 2);
  nyMediaPasteboard *read_board = static_cast<nyMediaPasteboard *>(read->GetEditor());
  nySnip *on_board = read_board->FindFirstSnip();
  ASSERT_NE(on_board, nullptr);
  float x = 0, y = 0;
  // The position on the pasteboard has to be stored with the snip, since a pasteboard has no text
  // order to derive it from.
  ASSERT_TRUE(read_board->GetSnipLocation(on_board, &x, &y, false));
  EXPECT_FLOAT_EQ(x, 20);
  EXPECT_FLOAT_EQ(y, 30);
  nyMediaSnip *text_box = static_cast<nyMediaSnip *>(on_board);
  EXPECT_EQ(text_of(static_cast<nyMediaEdit *>(text_box->GetEditor())), "on the board");
  // Draws the loaded nesting once, text in pasteboard in text, to show that the read editors are
  // complete enough to be displayed.
  back->Refresh(0, 0, 300, 200, 2);
  DeleteFileA(path.c_str());
}

// The same bytes are read under different versions. What the next read returns shows how many of
// the trailing fields that version took.
TEST_F(EditorSnipTest, RecordsOfEachVersionAndWithoutEditor)
{
  // kind, border, margins, insets, limits, then the two flags of later
  // versions, then a marker that must be the next thing read.
  struct Case {
    int version;
    long kind;
    bool tight, align;
    long next;
  } cases[] = {
      {1, 0, false, false, 1},  // version 1 reads no flag: the 1s stay unread
      {2, 0, true, false, 1},
      {3, 0, true, true, 77},
      {3, 1, true, true, -1},  // an editor's contents follow
  };
  for (const Case &c : cases) {
    nyEditorStreamOutStringBase *sink = new nyEditorStreamOutStringBase();
    nyEditorStreamOut *out = new nyEditorStreamOut(sink);
    // The kind comes first: 0 means no editor follows, 1 means an editor's contents do. The 1
    // after it is the border flag.
    out->Put(c.kind)->Put(1L);
    for (long v : {1L, 2L, -3L, 4L, 0L, -1L, 0L, 1L}) out->Put(v);
    for (double v : {-1.0, 50.0, -1.0, 20.0}) out->Put(v);
    // The two flags, then the marker. Version 1 leaves both flags, so 1 is next; version 2 takes
    // the first, so 1 is next again; version 3 takes both and reaches 77.
    out->Put(1L)->Put(1L)->Put(77L);
    long n = 0;
    char *bytes = sink->GetString(&n);
    nyEditorStreamIn *in = new nyEditorStreamIn(new nyEditorStreamInStringBase(bytes, n));
    // The version normally comes from the class table of the file. There is none here, so the link
    // is added by hand.
    in->AddSnipClassLink(nyTheMediaSnipClass(), 0)->version = c.version;
    nySnip *s = nyTheMediaSnipClass()->Read(in);
    // A negative expectation marks the record that must be refused; nothing after it can be
    // checked.
    if (c.next < 0) {
      // The contents are not an editor's: the read fails, with a report.
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr) << c.version;
    nyMediaSnip *box = static_cast<nyMediaSnip *>(s);
    EXPECT_EQ(box->GetEditor(), nullptr);
    EXPECT_EQ(box->GetTightTextFit(), c.tight) << c.version;
    EXPECT_EQ(box->GetAlignTopLine(), c.align) << c.version;
    int l, t, r, b;
    box->GetMargin(&l, &t, &r, &b);
    EXPECT_EQ(t, 2);
    // The stored right margin was -3 and the stored top inset -1. Both read back as 0.
    EXPECT_EQ(r, 0);  // negative margins and insets become 0
    box->GetInset(&l, &t, &r, &b);
    EXPECT_EQ(t, 0);
    EXPECT_FLOAT_EQ(box->GetMaxWidth(), 50);
    long next = 0;
    in->Get(&next);
    EXPECT_EQ(next, c.next) << c.version;
  }
}

TEST_F(EditorSnipTest, TheBorderIsDrawnAtTheInsets)
{
  outer->Insert("ab");
  nyMediaSnip *box = new nyMediaSnip(editor_with("in"), true, 6, 6, 6, 6, 2, 2, 2, 2);
  outer->Insert(box, 1);
  outer->Refresh(0, 0, 300, 200, 0);
  float x = 0, y = 0, r = 0, b = 0;
  ASSERT_TRUE(outer->GetSnipLocation(box, &x, &y, false));
  outer->GetSnipLocation(box, &r, &b, true);
  float mid_y = (y + b) / 2;
  EXPECT_TRUE(view->Black(x + 2, mid_y));
  EXPECT_TRUE(view->White(x + 1, mid_y));
  EXPECT_TRUE(view->White(x + 3, mid_y));
  // The right edge lies just past the last column, so the last column is r - 1, and an inset of 2
  // puts the line at r - 3. The left line has no such step and is at x + 2.
  EXPECT_TRUE(view->Black(r - 3, mid_y));
  EXPECT_TRUE(view->White(r - 2, mid_y));
  EXPECT_TRUE(view->Black((x + r) / 2, y + 2));
  EXPECT_TRUE(view->Black((x + r) / 2, b - 3));
  box->ShowBorder(false);
  // There is no Refresh between hiding the border and this check; the redraw that ShowBorder asks
  // for has to clear the line.
  EXPECT_TRUE(view->White(x + 2, mid_y));
}

TEST_F(EditorSnipTest, AThousandEditorsDeepSaveLoadAndDraw)
{
  std::string path = temp_path("deep.nyme");
  ASSERT_TRUE(nested(1000)->SaveFile(path.c_str(), 1));
  EXPECT_EQ(stand_in::reported_errors(), "");
  ASSERT_TRUE(outer->LoadFile(path.c_str(), 0));
  EXPECT_EQ(stand_in::reported_errors(), "");
  std::string innermost;
  EXPECT_EQ(depth_of(outer, &innermost), 1000);
  EXPECT_EQ(innermost, "deepest");
  float w = 0, h = 0;
  outer->GetExtent(&w, &h);
  // By the width rule each box adds at least 10 - 1 = 9, and there are 999 of them, so the bound
  // of 1000 is passed with plenty to spare.
  EXPECT_GT(w, 1000);  // each level adds its margins
  EXPECT_GT(h, 1000);
  view->origin_x = view->origin_y = 0;  // loading scrolled to the end
  outer->Refresh(0, 0, 300, 200, 2);
  // The top border line of each of the first levels' boxes, found through
  // the inner editors' coordinates.
  nyMediaEdit *e = outer;
  for (int level = 0; level < 5; level++) {
    nyMediaSnip *box = first_box(e);
    float x = 0, y = 0;
    ASSERT_TRUE(e->GetSnipLocation(box, &x, &y, false));
    // The location is in the coordinates of the editor at this level, and the pixels tested are
    // those of the outermost display, so each point is converted first.
    e->LocalToGlobal(&x, &y);
    EXPECT_TRUE(view->Black(x + 3, y + 1)) << level << " at " << x << "," << y;
    // The default inset puts the line at y + 1 and the content starts at the margin of 5, so y + 3
    // falls in the blank strip between.
    EXPECT_TRUE(view->White(x + 3, y + 3)) << level;
    e = static_cast<nyMediaEdit *>(box->GetEditor());
  }
  DeleteFileA(path.c_str());
}

// Lowers the stack that nesting may use, then runs reading, writing, layout, drawing, copying and
// flattening on editors 200 deep. Each must stop early and return; none may crash.
TEST_F(EditorSnipTest, NestingBeyondTheStackIsRefused)
{
  std::string path = temp_path("refused.nyme");
  // The file is written before the limit is lowered, so it is complete and the refusal of the load
  // comes from reading alone.
  ASSERT_TRUE(nested(200)->SaveFile(path.c_str(), 1));
  outer->Insert("kept");
  // Leave room for a few levels only.
  unsigned long old = nySetEditorSnipStackReserve(nyStackRoom() - 40 * 1024);
  bool loaded = outer->LoadFile(path.c_str(), 0);
  nyMediaEdit *deep = nested(200);
  bool saved = deep->SaveFile(temp_path("unwritten.nyme").c_str(), 1);
  new DisplayAdmin(deep, 100, 100);
  float w = 0, h = 0;
  deep->GetExtent(&w, &h);
  deep->Refresh(0, 0, 100, 100, 2);
  nySnip *copy = first_box(deep)->Copy();
  int flat_length = 0;
  deep->GetFlattenedText(&flat_length);
  // The old reserve goes back before anything is checked, so a failing expectation cannot leave
  // the low limit to later tests.
  nySetEditorSnipStackReserve(old);
  std::string innermost;
  // Copying still gives a box, with the part beyond the limit reported. Reading and writing fail
  // as a whole instead.
  EXPECT_NE(copy, nullptr);
  EXPECT_GT(flat_length, 0);
  EXPECT_EQ(depth_of(deep, &innermost), 200);  // the editor itself is whole
  EXPECT_FALSE(loaded);
  // A refused load leaves the editor's earlier contents in place.
  EXPECT_EQ(text_of(outer), "kept");
  EXPECT_FALSE(saved);
  // The messages are searched for, not compared whole, because several operations add to the same
  // text.
  EXPECT_NE(stand_in::reported_errors().find("Editor boxes are nested too deeply to be read.\n"), std::string::npos)
      << stand_in::reported_errors();
  EXPECT_NE(stand_in::reported_errors().find("Editor boxes are nested too deeply to be written.\n"),
            std::string::npos);
  EXPECT_NE(stand_in::reported_errors().find("Editor boxes are nested too deeply to be copied.\n"),
            std::string::npos);
  EXPECT_GT(w, 0);
  EXPECT_TRUE(std::isfinite(h));
  DeleteFileA(path.c_str());
  DeleteFileA(temp_path("unwritten.nyme").c_str());
}

// Covers a new text box from its insertion to typing in it. The caret stands between "a" and "b",
// so the box becomes the second of three positions.
TEST_F(EditorSnipTest, BoxesAreMadeByTheEditOperations)
{
  outer->Insert("ab");
  outer->SetPosition(1);
  outer->DoEditOperation(nyEDIT_INSERT_TEXT_BOX);
  nyMediaSnip *box = first_box(outer);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(outer->LastPosition(), 3);
  EXPECT_EQ(outer->GetFocusSnip(), box);
  nyMediaEdit *inner = static_cast<nyMediaEdit *>(box->GetEditor());
  // The new inner editor shares the outer one's style list and keymap as the same objects, not as
  // copies.
  EXPECT_EQ(inner->GetStyleList(), outer->GetStyleList());
  EXPECT_EQ(inner->GetKeymap(), outer->GetKeymap());
  // With the caret in the box, edit operations go to the inner editor.
  inner->Insert("inside");
  outer->DoEditOperation(nyEDIT_SELECT_ALL);
  EXPECT_EQ(inner->GetStartPosition(), 0);
  EXPECT_EQ(inner->GetEndPosition(), 6);
  // Select All reached the inner editor, whose six characters are selected, while the outer caret
  // stays at 2, just after the box.
  EXPECT_EQ(outer->GetStartPosition(), 2);
  float w = 0, h = 0, W = 0, H = 0;
  Extent(box, &w, &h);
  inner->GetExtent(&W, &H);
  EXPECT_FLOAT_EQ(w, W - 1 + 10);
  EXPECT_FLOAT_EQ(h, H + 10);
}

/* A memory context that counts the pages printed into it and records
   the height of each page's first clipping rectangle. */
class PageCountingDC : public nyMemoryDC {
 public:
  void StartPage() override
  {
    pages++;
    page_started = true;
  }
  void EndPage() override {}
  void SetClippingRect(float x, float y, float w, float h) override
  {
    // Only the first clip after StartPage is recorded, since drawing the page sets further clips
    // of its own. The call to the base class keeps the clipping in effect.
    if (page_started) clips += std::to_string((int)h) + " ";
    page_started = false;
    nyMemoryDC::SetClippingRect(x, y, w, h);
  }
  int pages = 0;
  bool page_started = false;
  std::string clips;
};

TEST_F(EditorSnipTest, ABoxTallerThanAPageIsPrintedAcrossPages)
{
  // The print setup is shared by the process, so the old one is kept and put back at the end of
  // the test.
  nyPsSetup *saved = get_current_ps_setup();
  nyPsSetup *setup = new nyPsSetup();
  setup->SetEditorMargin(20, 20);
  set_current_ps_setup(setup);
  PageCountingDC *dc = new PageCountingDC();
  dc->SetBitmap(new nyBitmap(200, 140, 0));  // 100 units of room between the margins
  // Inner lines exactly 30 high: twelve of them in a box of margins 5.
  nyMediaEdit *probe = new nyMediaEdit(0);
  new DisplayAdmin(probe, 100, 100);
  probe->Insert("x");
  float h = 0;
  probe->GetExtent(nullptr, &h);
  // The probe measures the height of one line without spacing, and the spacing makes up the rest
  // to 30. For example, a 14 high line gets 16.
  nyMediaEdit *inner = new nyMediaEdit(30 - h);
  inner->Insert("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
  outer->SetLineSpacing(0);
  outer->Insert(new nyMediaSnip(inner));
  float W = 0, H = 0;
  outer->GetExtent(&W, &H);
  std::string where;
  for (int k = 0; k <= inner->NumScrollLines(); k++) where += std::to_string(inner->ScrollLineLocation(k)) + " ";
  // Twelve lines of 30 and two margins of 5 make 370. The page breaks below follow from this exact
  // height, so the test stops if it differs; the line positions then help to explain why.
  ASSERT_FLOAT_EQ(H, 370) << where;
  // Laid out by whole lines the box has one page; printed it takes four,
  // ending after inner lines 3, 6 and 9 (at 95, 185 and 275), the last
  // page holding the remaining 95.
  EXPECT_TRUE(outer->HasPrintPage(dc, 1));
  EXPECT_FALSE(outer->HasPrintPage(dc, 2));
  // With -1 every page is printed. Three lines and the top margin make 95 of the 100 units and a
  // fourth would make 125, so the breaks at 95, 185 and 275 give heights 95, 90, 90 and 370 - 275
  // = 95.
  outer->PrintToDC(dc, -1);
  EXPECT_EQ(dc->pages, 4);
  EXPECT_EQ(dc->clips, "95 90 90 95 ");
  set_current_ps_setup(saved);
}

}  // namespace
