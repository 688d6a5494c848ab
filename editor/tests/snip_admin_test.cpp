/* The standard snip admin over a laid-out editor: the visible part of a
   snip, requests from snips it does not own, and popup menus. */
#include <gtest/gtest.h>

#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/tests/display_admin.h"

namespace {

/* Records popup requests and answers that it showed the menu. */
class PopupAdmin : public DisplayAdmin {
 public:
  using DisplayAdmin::DisplayAdmin;
  bool PopupMenu(void *, float x, float y) override {
    popup_x = x, popup_y = y;
    return true;
  }
  float popup_x = -1, popup_y = -1;
};

TEST(SnipAdminTest, ViewOfASnipIsItsVisiblePart) {
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 200, 100);
  e->Insert("first\nsecond\nthird\nfourth\nfifth\nsixth\nseventh");
  e->SetPosition(0);
  nySnip *second = e->FindSnip(e->LineStartPosition(1), 1);
  float sx, sy, sr, sb;
  // The last argument picks the corner: false the top left, true the bottom right. Their
  // difference is the size of the snip.
  ASSERT_TRUE(e->GetSnipLocation(second, &sx, &sy, false));
  ASSERT_TRUE(e->GetSnipLocation(second, &sr, &sb, true));
  nySnipAdmin *admin = second->GetAdmin();
  float x, y, w, h;
  // The view is given in the snip's own coordinates, so a wholly visible snip starts at 0, 0 and
  // has its full size.
  admin->GetView(&x, &y, &w, &h, second);
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FLOAT_EQ(w, sr - sx);
  EXPECT_FLOAT_EQ(h, sb - sy);

  a->origin_y = (sy + sb) / 2;  // the upper half scrolled out
  admin->GetView(&x, &y, &w, &h, second);
  // With the upper half gone, the visible part begins halfway down: a snip 12 high would give y 6
  // and h 6.
  EXPECT_FLOAT_EQ(y, (sb - sy) / 2);
  EXPECT_FLOAT_EQ(h, (sb - sy) / 2);
  a->origin_y = sb + 10;  // wholly out
  // A negative height says that nothing is visible; measures not wanted may be null.
  admin->GetView(nullptr, nullptr, nullptr, &h, second);
  EXPECT_LT(h, 0);

  // Without a snip: the view of the editor's admin.
  admin->GetView(&x, &y, &w, &h, nullptr);
  EXPECT_FLOAT_EQ(y, sb + 10);
  EXPECT_FLOAT_EQ(w, 200);
  admin->GetViewSize(&w, &h);
  EXPECT_FLOAT_EQ(h, 100);
}

TEST(SnipAdminTest, RequestsFromAnotherEditorsSnipsDoNothing) {
  nyMediaEdit *mine = new nyMediaEdit, *other = new nyMediaEdit;
  new DisplayAdmin(mine, 200, 100);
  new DisplayAdmin(other, 200, 100);
  mine->Insert("mine");
  other->Insert("theirs");
  nySnip *stranger = other->FindSnip(0, 1);
  // The admin belongs to the first editor, while each request below names a snip of the second.
  nySnipAdmin *admin = mine->FindSnip(0, 1)->GetAdmin();
  EXPECT_FALSE(admin->Recounted(stranger, true));
  EXPECT_FALSE(admin->ReleaseSnip(stranger));
  EXPECT_FALSE(admin->ScrollTo(stranger, 0, 0, 10, 10, true, 0));
  admin->Resized(stranger, true);
  admin->SetCaretOwner(stranger, 0);
  // After the refusals the snip must still sit in its own editor with its own admin, and the first
  // editor must not have given it the focus.
  EXPECT_EQ(other->NumberOfSnips(), 1);
  EXPECT_EQ(stranger->GetAdmin(), other->FindSnip(0, 1)->GetAdmin());
  EXPECT_EQ(mine->GetFocusSnip(), nullptr);
}

TEST(SnipAdminTest, PopupMenusAnswerFalseEvenWhenShown) {
  nyMediaEdit *e = new nyMediaEdit;
  PopupAdmin *a = new PopupAdmin(e, 200, 100);
  e->Insert("one\ntwo");
  nySnip *two = e->FindSnip(e->LineStartPosition(1), 1);
  float sx, sy;
  ASSERT_TRUE(e->GetSnipLocation(two, &sx, &sy, false));
  int menu = 0;
  // The editor's admin answers true here, yet the snip admin does not pass that on.
  EXPECT_FALSE(two->GetAdmin()->PopupMenu(&menu, two, 3, 4));
  // The snip passes a place relative to itself; its own location is added on the way.
  EXPECT_FLOAT_EQ(a->popup_x, sx + 3);
  EXPECT_FLOAT_EQ(a->popup_y, sy + 4);
}

}  // namespace
