// Items: control ids from their own range, the control table and the
// subclassed window procedure, keys the control never sees, labels,
// dialog codes and hit tests, and items whose parents or selves go away.
#include <gtest/gtest.h>

#include <set>

#include "toolkit/draw/int_map.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/windows/command_ids.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/panel.h"

namespace {

using ItemTest = FramesTest;

// A panel whose mouse pre-handler destroys the item it is offered.
class DestroyingPanel : public nyPanel {
 public:
  explicit DestroyingPanel(nyWindow *parent) : nyPanel(parent, 0, 0, 300, 200, 0, "panel") {}
  // The target test keeps the panel from deleting itself when the event is its own. The answer 1
  // consumes the event, so the deleted control has nothing left to handle.
  int PreOnEvent(nyWindow *target, nyMouseEvent *) override {
    if (target != this) delete target;
    return 1;
  }
  // Records the key before answering, so a consumed key still shows up in keys.
  int PreOnChar(nyWindow *, nyKeyEvent *event) override {
    keys.push_back((int)event->key_code);
    return consume_keys;
  }
  std::vector<int> keys;
  int consume_keys = 0;
};

// The style passed has no SS_NOTIFY. A plain STATIC control then answers HTTRANSPARENT to hit
// tests, which is what the hit test on this class is about.
class Message : public nyMessageBase {
 public:
  explicit Message(nyWindow *parent) : nyMessageBase(parent) {
    CreateControl("STATIC", "message", -1, -1, 60, 20, WS_VISIBLE);
  }
};

// A native edit control, whose text shows which characters got past the panel's pre-handler.
class Edit : public nyItem {
 public:
  explicit Edit(nyWindow *parent) : nyItem(parent) { CreateControl("EDIT", "", -1, -1, 80, 20, WS_VISIBLE); }
};

TEST_F(ItemTest, ControlIdsAreUniqueAndClearOfSystemIds) {
  nyFrame *f = Frame();
  nyPanel *p = new nyPanel(f, 0, 0, 300, 200, 0, "panel");
  // A set drops duplicates, so it reaches 200 entries only if no two of the 200 buttons share an
  // id.
  std::set<long> ids;
  TestButton *buttons[200];
  for (int i = 0; i < 200; i++) {
    buttons[i] = new TestButton(p, "b", 0, 0, 10, 10);
    long id = buttons[i]->control_id;
    EXPECT_GE(id, kFirstCommandId);
    EXPECT_LE(id, kLastCommandId);
    // The item, the native window and the id table must agree on the id, since a control's
    // WM_COMMAND names its sender by id and handle.
    EXPECT_EQ(id, ::GetDlgCtrlID(buttons[i]->control_handle));
    EXPECT_EQ(buttons[i], nyControlIdTable()->Get(id));
    ids.insert(id);
  }
  EXPECT_EQ(200u, ids.size());
  // Id and handle are copied before the delete, because both lookups below need them once the
  // button is gone.
  long first = buttons[0]->control_id;
  HWND first_handle = buttons[0]->control_handle;
  delete buttons[0];
  EXPECT_EQ(nullptr, nyControlIdTable()->Get(first));
  EXPECT_EQ(nullptr, nyFindItem(first_handle));
}

TEST_F(ItemTest, RemovedItemsLeaveNoTableEntryWhateverTheirParent) {
  nyFrame *f = Frame();
  nyCanvas *canvas = new nyCanvas(f, 0, 0, 200, 100, 0, "canvas");
  TestButton *b = new TestButton(canvas, "b");
  HWND h = b->control_handle;
  ASSERT_TRUE(h);
  EXPECT_EQ(b, nyFindItem(h));
  // Read with the A form, because the W form may answer a conversion handle instead of the address
  // for an ANSI window procedure.
  EXPECT_EQ((LONG_PTR)nySubclassedGenericControlProc, ::GetWindowLongPtrA(h, GWLP_WNDPROC));
  delete b;
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(nullptr, nyFindItem(h));

  // A parent destroyed under its items takes their entries along.
  nyPanel *p = new nyPanel(f, 0, 0, 200, 100, 0, "panel");
  TestButton *in_panel = new TestButton(p, "b");
  // Deleting the panel takes the button with it, so the handle has to be kept beforehand.
  HWND h2 = in_panel->control_handle;
  delete p;
  EXPECT_EQ(nullptr, nyFindItem(h2));
}

TEST_F(ItemTest, AControlMissingFromTheTableStillGetsItsProcedure) {
  nyFrame *f = Frame();
  nyPanel *p = new nyPanel(f, 0, 0, 300, 200, 0, "panel");
  TestButton *b = new TestButton(p, "b");
  HWND h = b->control_handle;
  // From here the window procedure cannot find the item by its handle. Setting and reading the
  // text still has to reach the native button, and the delete below still has to destroy the
  // window.
  nyControlTable()->Delete((unsigned long)h);
  ::SetWindowTextA(h, "changed");
  char text[32] = "";
  ::GetWindowTextA(h, text, sizeof text);
  EXPECT_STREQ("changed", text);
  delete b;
  EXPECT_FALSE(::IsWindow(h));
}

TEST_F(ItemTest, SpaceNeverPressesAButton) {
  nyFrame *f = Frame();
  f->Show(1);
  nyPanel *p = new nyPanel(f, 0, 0, 300, 200, 0, "panel");
  TestButton *b = new TestButton(p, "&Save");
  HWND h = b->control_handle;
  ::SendMessageA(h, WM_KEYDOWN, VK_SPACE, 0x00390001);
  ::SendMessageA(h, WM_CHAR, ' ', 0x00390001);
  ::SendMessageA(h, WM_KEYUP, VK_SPACE, 0xC0390001);
  // Delivers whatever the three key messages may have posted, so a late press would be counted
  // before the check.
  Pump();
  EXPECT_EQ(0, b->presses);
  ::SendMessageA(h, BM_CLICK, 0, 0);  // a click still reaches it
  Pump();
  EXPECT_EQ(1, b->presses);
  // With this code a dialog's keyboard handling passes all keys to the button instead of using
  // them for navigation.
  EXPECT_EQ(DLGC_WANTALLKEYS, ::SendMessageA(h, WM_GETDLGCODE, 0, 0));
  // The label comes back with its ampersand, not as the text drawn on the button.
  EXPECT_STREQ("&Save", b->GetLabel());
  b->SetLabel("&Open");
  EXPECT_STREQ("&Open", b->GetLabel());
}

TEST_F(ItemTest, KeysGoToThePreHandlersFirst) {
  nyFrame *f = Frame();
  DestroyingPanel *p = new DestroyingPanel(f);
  Edit *e = new Edit(p);
  HWND h = e->control_handle;
  ::SendMessageA(h, WM_CHAR, 'a', 0x001E0001);
  ::SendMessageA(h, WM_CHAR, 1, 0x001E0001);  // control-A arrives as 'a' with control
  // The two characters before this went on to the control; the next one stops at the panel.
  p->consume_keys = 1;
  ::SendMessageA(h, WM_CHAR, 'b', 0x00300001);
  char text[32] = "";
  ::GetWindowTextA(h, text, sizeof text);
  EXPECT_STREQ("a", text);  // 'b' was consumed, control-A selects
  // The panel sees all three keys, including the consumed 'b'. Character code 1 is recorded as
  // 'a', which is why 'a' stands here twice.
  EXPECT_EQ((std::vector<int>{'a', 'a', 'b'}), p->keys);
}

TEST_F(ItemTest, MessagesTakeTheMouse) {
  nyFrame *f = Frame();
  nyPanel *p = new nyPanel(f, 0, 0, 300, 200, 0, "panel");
  Message *m = new Message(p);
  // HTTRANSPARENT would hand the mouse to the window underneath; HTCLIENT keeps it on the message.
  EXPECT_EQ(HTCLIENT, ::SendMessageA(m->control_handle, WM_NCHITTEST, 0, MAKELPARAM(5, 5)));
}

// Records the mouse events its items offer it, in panel coordinates.
class WatchingPanel : public nyPanel {
 public:
  explicit WatchingPanel(nyWindow *parent) : nyPanel(parent, 0, 0, 300, 200, 0, "panel") {}
  // Skips the panel's own events and consumes only left presses. Moves, crossings and releases are
  // recorded but still go on to the control.
  int PreOnEvent(nyWindow *target, nyMouseEvent *event) override {
    if (target != this) {
      seen.push_back(event->event_type);
      where.push_back({(int)event->x, (int)event->y});
    }
    return event->event_type == nyEVENT_LEFT_DOWN;
  }
  std::vector<int> seen;
  // Runs parallel to seen: entry i is the position of event i.
  std::vector<std::pair<int, int>> where;
};

TEST_F(ItemTest, MouseInputReachesThePreHandlersWithCrossings) {
  nyFrame *f = Frame();
  f->Show(1);
  WatchingPanel *p = new WatchingPanel(f);
  TestButton *a = new TestButton(p, "a");
  TestButton *b = new TestButton(p, "b");
  ::SendMessageA(a->control_handle, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  ::SendMessageA(a->control_handle, WM_MOUSEMOVE, 0, MAKELPARAM(4, 3));
  ::SendMessageA(b->control_handle, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  // A consumed press never reaches the control.
  ::SendMessageA(b->control_handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::SendMessageA(b->control_handle, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  Pump();
  // The release did go on to the button, but a native button clicks only when it has seen the
  // press first.
  EXPECT_EQ(0, b->presses);
  // The first move over a gives enter and motion, the second only motion. The move to b gives the
  // leave of a before the enter and motion of b; then come the press and the release.
  std::vector<int> want = {nyEVENT_ENTER, nyEVENT_MOTION, nyEVENT_MOTION,    nyEVENT_LEAVE,
                           nyEVENT_ENTER, nyEVENT_MOTION, nyEVENT_LEFT_DOWN, nyEVENT_LEFT_UP};
  EXPECT_EQ(want, p->seen);
}

TEST_F(ItemTest, MousePositionsLeftOfOrAboveAControlStayNegative) {
  nyFrame *f = Frame();
  f->Show(1);
  WatchingPanel *p = new WatchingPanel(f);
  TestButton *b = new TestButton(p, "b");
  ::SendMessageA(b->control_handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, -8));
  ASSERT_FALSE(p->where.empty());
  // The coordinates are signed 16-bit halves of the message parameter. Read as unsigned, -5 would
  // become 65531 and -8 would become 65528. The last record is used because a crossing may come
  // before the motion.
  EXPECT_EQ(std::make_pair(-5, -8), p->where.back());
}

TEST_F(ItemTest, AnItemDestroyedByItsOwnHandlerLeavesNothingBehind) {
  nyFrame *f = Frame();
  DestroyingPanel *p = new DestroyingPanel(f);
  TestButton *b = new TestButton(p, "b");
  // The button dies inside the SendMessageA call below, so handle and id are saved while it still
  // exists.
  HWND h = b->control_handle;
  long id = b->control_id;
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(nullptr, nyFindItem(h));
  EXPECT_EQ(nullptr, nyControlIdTable()->Get(id));
  // The button was the only child, so the panel's list has to be empty, not left with a pointer to
  // the deleted item.
  EXPECT_EQ(nullptr, p->GetChild(0));
}

TEST_F(ItemTest, ItemsOfDeadOrMissingParentsAreRefused) {
  // Construction still yields an object, only without a native window, and deleting it has to
  // work.
  TestButton *orphan = new TestButton(nullptr, "b");
  EXPECT_EQ(nullptr, orphan->control_handle);
  delete orphan;
  nyFrame *f = Frame();
  nyPanel *p = new nyPanel(f, 0, 0, 300, 200, 0, "panel");
  delete p;
  // The constructor is handed the deleted panel and has to refuse it, so the item gets neither a
  // window nor a parent.
  TestButton *late = new TestButton(p, "b");  // p is gone (type -1)
  EXPECT_EQ(nullptr, late->control_handle);
  EXPECT_EQ(nullptr, late->GetParent());
  delete late;
}

}  // namespace
