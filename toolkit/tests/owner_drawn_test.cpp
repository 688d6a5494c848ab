// Tests of the owner-drawn control classes and the gauge window class:
// their private messages, input, radio groups, auto-repeat and painting.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/gauge_window.h"
#include "toolkit/windows/gauge_window_internal.h"
#include "toolkit/windows/owner_drawn.h"

namespace {

// Notifications seen by the parent: (control id, code).
std::vector<std::pair<int, int>> notifications;
// A control that the parent destroys when it notifies.
HWND destroy_on_notify = nullptr;

// Records the notification before it destroys the chosen control, so the click that ends a control
// is still counted. The control is then destroyed while it is still handling the message that made
// it notify.
LRESULT CALLBACK parent_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) {
    notifications.push_back({LOWORD(wp), HIWORD(wp)});
    if (destroy_on_notify && (HWND)lp == destroy_on_notify) {
      DestroyWindow(destroy_on_notify);
      // Cleared after one use, so a later window that happens to get the same handle value is not
      // destroyed as well.
      destroy_on_notify = nullptr;
    }
    return 0;
  }
  return DefWindowProcA(h, m, wp, lp);
}

const char kParentClass[] = "OwnerDrawnTestParent";

// Packs client coordinates the way mouse messages carry them, x in the low word and y in the high
// word.
LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

class OwnerDrawnTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    WNDCLASSA wc = {};
    // The class outlives the test that registered it, and registering the same name again would
    // fail, so only the first test of the process gets past this check.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kParentClass, &wc)) {
      wc.lpfnWndProc = parent_proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
      wc.lpszClassName = kParentClass;
      RegisterClassA(&wc);
    }
    parent = MakeWindow(kParentClass, 400, 300);
    // Both are globals shared by the tests, so what an earlier test left in them is dropped here.
    notifications.clear();
    destroy_on_notify = nullptr;
    GetCursorPos(&saved_cursor);
  }

  // The auto-repeat tests move the pointer; later tests find it where it was.
  void TearDown() override {
    SetCursorPos(saved_cursor.x, saved_cursor.y);
    ToolkitTest::TearDown();
  }

  // The id goes in through the menu parameter and comes back in the low word of WM_COMMAND, which
  // is how the tests tell controls apart. With the default size of 60 by 30, the point (5, 5) lies
  // inside a control and (200, 5) outside it.
  HWND Child(const char *cls, const char *text, DWORD style, int id, int x = 10, int y = 10, int w = 60, int h = 30) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                           GetModuleHandleA(nullptr), nullptr);
  }

  unsigned Check(HWND h) { return (unsigned)SendMessageA(h, QUIB_GET_CHECK, 0, 0); }

  HWND parent = nullptr;
  POINT saved_cursor = {0, 0};
};

TEST_F(OwnerDrawnTest, EveryClassAnswersItsKind) {
  const struct {
    const char *cls;
    int kind;
  } cases[] = {{"QuibButton", 0}, {"QuibStatic", 1}, {"QuibCheck", 2}, {"QuibCont", 3}};
  for (const auto &c : cases) {
    HWND h = Child(c.cls, "x", 0, 1);
    ASSERT_NE(h, nullptr) << c.cls;
    EXPECT_EQ(SendMessageA(h, QUIB_GET_KIND, 0, 0), c.kind) << c.cls;
    HFONT font = (HFONT)GetStockObject(ANSI_VAR_FONT);
    SendMessageA(h, WM_SETFONT, (WPARAM)font, 0);
    EXPECT_EQ((HFONT)SendMessageA(h, WM_GETFONT, 0, 0), font) << c.cls;
  }
}

// The size word holds the width in its low byte and the height in its high byte: 0x0A10 gives 0x10
// = 16 by 0x0A = 10. A low byte of 0xFF takes the size of the bitmap instead, here 20 by 12,
// whatever the high byte is. The message also rewrites the kind bits: a static with 0x50 keeps
// those bits and becomes 0x51, and a check box goes from 0x03 to 0x81 with a bitmap.
TEST_F(OwnerDrawnTest, SetBitmapTakesTheSizeAndSetsTheKind) {
  HBITMAP bitmap = CreateBitmap(20, 12, 1, 1, nullptr);
  // The stored dimension equals the pixel size, so 20 by 12 is the right answer whichever of the
  // two the control reads.
  SetBitmapDimensionEx(bitmap, 20, 12, nullptr);
  const struct {
    const char *cls;
    DWORD style;
    WPARAM size;
    HBITMAP bitmap;
    int width, height;
    DWORD kind_bits;  // the low byte of the style afterwards
  } cases[] = {
      {"QuibButton", 0, 0x0A10, bitmap, 16, 10, 1},       {"QuibButton", 1, 0xFFFF, bitmap, 20, 12, 1},
      {"QuibButton", 1, 0x0A10, nullptr, 16, 10, 0},      {"QuibStatic", 0x50, 0x00FF, bitmap, 20, 12, 0x51},
      {"QuibCheck", 0x03, 0xFFFF, bitmap, 20, 12, 0x81},  {"QuibCheck", 0x81, 0x0A10, nullptr, 16, 10, 0x02},
      {"QuibCheck", 0xC1, 0x0A10, nullptr, 16, 10, 0x40},
  };
  for (const auto &c : cases) {
    HWND h = Child(c.cls, "", c.style, 1);
    SendMessageA(h, QUIB_SET_BITMAP, c.size, (LPARAM)c.bitmap);
    // The extra bytes of the window are read directly: the bitmap handle at 10 to 13, the width at
    // 14 and the height at 16. Moving these fields in the control breaks the test.
    EXPECT_EQ(GetWindowWord(h, 14), c.width) << c.cls << " " << c.size;
    EXPECT_EQ(GetWindowWord(h, 16), c.height) << c.cls << " " << c.size;
    EXPECT_EQ((HBITMAP)GetWindowLongA(h, 10), c.bitmap) << c.cls;
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & 0xFF, (LONG)c.kind_bits) << c.cls << " " << c.size;
    DestroyWindow(h);
  }
  // The test still owns the bitmap and deletes it once the windows that were given it are gone.
  DeleteObject(bitmap);
}

TEST_F(OwnerDrawnTest, ButtonClicksOnlyWhenReleasedInside) {
  HWND b = Child("QuibButton", "&Go", 0, 7);
  SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
  // The capture is what brings moves and the release to the button when the pointer has left it;
  // the release has to give it back.
  EXPECT_EQ(GetCapture(), b);
  SendMessageA(b, WM_LBUTTONUP, 0, at(5, 5));
  EXPECT_EQ(notifications, (std::vector<std::pair<int, int>>{{7, QUIB_CLICKED}}));
  EXPECT_NE(GetCapture(), b);

  notifications.clear();
  SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
  SendMessageA(b, WM_MOUSEMOVE, MK_LBUTTON, at(200, 5));
  // Bit 0 of the word at offset 2 is the pressed look.
  EXPECT_EQ(GetWindowWord(b, 2) & 1, 0) << "the pressed look follows the cursor out";
  SendMessageA(b, WM_LBUTTONUP, 0, at(200, 5));
  SendMessageA(b, WM_RBUTTONDOWN, MK_RBUTTON, at(5, 5));
  SendMessageA(b, WM_RBUTTONUP, 0, at(5, 5));
  EXPECT_TRUE(notifications.empty()) << "outside, and the right button without its style bit";

  SendMessageA(b, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(b, WM_KEYUP, VK_SPACE, 0);
  // VkKeyScanA puts the shift state in the high byte, so only the low byte is the virtual key. It
  // matches the letter after the ampersand in "&Go".
  SendMessageA(b, WM_KEYDOWN, LOBYTE(VkKeyScanA('G')), 0);
  SendMessageA(b, WM_LBUTTONDBLCLK, 0, at(5, 5));
  // The space key counts once for its press and release together, while the mnemonic key notifies
  // on the press alone.
  EXPECT_EQ(notifications.size(), 3u) << "space, the mnemonic key and a double click";

  HWND quiet = Child("QuibButton", "x", QUIB_NO_DOUBLE_CLICK, 8);
  notifications.clear();
  SendMessageA(quiet, WM_LBUTTONDBLCLK, 0, at(5, 5));
  EXPECT_TRUE(notifications.empty());
}

// The mnemonic key makes the button notify, and the parent destroys it before that notification
// returns. After notifying, the control can no longer count on its window or on data kept with it.
TEST_F(OwnerDrawnTest, ButtonDestroyedByItsOwnClick) {
  HWND b = Child("QuibButton", "&Go", 0, 7);
  destroy_on_notify = b;
  SendMessageA(b, WM_KEYDOWN, LOBYTE(VkKeyScanA('G')), 0);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(notifications.size(), 1u);
}

// While the button is held inside, the check box shows the state it is about to take; outside it
// shows the old one. The count of notifications is not reset between the steps, so each step adds
// one to the total.
TEST_F(OwnerDrawnTest, CheckBoxTogglesAndReleaseOutsideKeepsTheState) {
  HWND c = Child("QuibCheck", "check", 0, 3);
  EXPECT_EQ(Check(c), 0u);
  SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
  EXPECT_EQ(Check(c), 1u) << "shows the state it will have";
  SendMessageA(c, WM_LBUTTONUP, 0, at(5, 5));
  EXPECT_EQ(Check(c), 1u);
  EXPECT_EQ(notifications.size(), 1u);

  SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
  // The press has turned the shown state from 1 to 0, and leaving the control has to turn it back
  // to 1.
  SendMessageA(c, WM_MOUSEMOVE, MK_LBUTTON, at(300, 5));
  EXPECT_EQ(Check(c), 1u) << "outside it shows the state it keeps";
  SendMessageA(c, WM_LBUTTONUP, 0, at(300, 5));
  EXPECT_EQ(Check(c), 1u);
  EXPECT_EQ(notifications.size(), 2u) << "a release outside still notifies";

  SendMessageA(c, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(c, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(Check(c), 0u);
  EXPECT_EQ(notifications.size(), 3u);

  HWND pre = Child("QuibCheck", "", QUIB_CHECK_CHECKED, 4);
  EXPECT_EQ(Check(pre), 1u);
  // Setting the check by message gives an absolute state and does not toggle: 0 clears the check
  // that the style bit had set at creation.
  SendMessageA(pre, QUIB_SET_CHECK, 0, 0);
  EXPECT_EQ(Check(pre), 0u);
}

TEST_F(OwnerDrawnTest, RadioChecksUncheckTheirGroupOnly) {
  // Two groups: three radios, then two more starting with WS_GROUP.
  HWND r[5];
  for (int i = 0; i < 5; i++)
    r[i] =
        Child("QuibCheck", "", QUIB_CHECK_RADIO | (i == 0 || i == 3 ? WS_GROUP : 0), 10 + i, 10, 10 + 20 * i, 60, 18);
  SendMessageA(r[0], QUIB_SET_CHECK, 1, 0);
  SendMessageA(r[3], QUIB_SET_CHECK, 1, 0);
  // Checks the middle radio, so the search has to go back to r[0] as well as forward, and stop
  // before r[3].
  SendMessageA(r[1], QUIB_SET_CHECK, 1, 0);
  EXPECT_EQ(Check(r[0]), 0u) << "back to the window that starts the group";
  EXPECT_EQ(Check(r[1]), 1u);
  EXPECT_EQ(Check(r[3]), 1u) << "the next group keeps its check";

  SendMessageA(r[2], WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
  SendMessageA(r[2], WM_LBUTTONUP, 0, at(5, 5));
  EXPECT_EQ(Check(r[1]), 0u);
  EXPECT_EQ(Check(r[2]), 1u);
  // The single notification is the click on r[2]. Neither the three checks set by message nor the
  // radio that lost its check told the parent anything.
  EXPECT_EQ(notifications.size(), 1u);

  // A checked radio ignores the mouse and the space key.
  notifications.clear();
  SendMessageA(r[2], WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
  SendMessageA(r[2], WM_LBUTTONUP, 0, at(5, 5));
  SendMessageA(r[2], WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(r[2], WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(Check(r[2]), 1u);
  EXPECT_TRUE(notifications.empty());
}

// The static control between the two radios ends the group, although the second radio has no
// WS_GROUP of its own. Both therefore keep their checks.
TEST_F(OwnerDrawnTest, RadioGroupStopsAtWindowsOfOtherClasses) {
  HWND a = Child("QuibCheck", "", QUIB_CHECK_RADIO | WS_GROUP, 1, 10, 10);
  Child("QuibStatic", "", 0, 2, 10, 40);
  HWND b = Child("QuibCheck", "", QUIB_CHECK_RADIO, 3, 10, 70);
  SendMessageA(a, QUIB_SET_CHECK, 1, 0);
  SendMessageA(b, QUIB_SET_CHECK, 1, 0);
  EXPECT_EQ(Check(a), 1u);
  EXPECT_EQ(Check(b), 1u);
}

TEST_F(OwnerDrawnTest, AutoRepeatFollowsTheTimerTicks) {
  HWND c = Child("QuibCont", "", 0, 5, 20, 20, 80, 40);
  RECT r;
  GetWindowRect(c, &r);
  // The ticks look at the real pointer and not at the coordinates of the last mouse message, so
  // the pointer has to be over the control before the repeat is tested.
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 20));
  EXPECT_EQ(notifications.size(), 1u) << "the first click comes with the press";
  // The ticks are sent by hand and no messages are pumped in this test, so a running timer cannot
  // add ticks of its own and the counts do not depend on time. The press gives 1 notification,
  // tick 8 makes it 2, and ticks 9 and 10 make it 4.
  for (int tick = 1; tick <= 7; tick++) SendMessageA(c, WM_TIMER, 1, 0);
  EXPECT_EQ(notifications.size(), 1u) << "seven ticks of the delay";
  SendMessageA(c, WM_TIMER, 1, 0);
  EXPECT_EQ(notifications.size(), 2u) << "the second after eight ticks";
  SendMessageA(c, WM_TIMER, 1, 0);
  SendMessageA(c, WM_TIMER, 1, 0);
  EXPECT_EQ(notifications.size(), 4u) << "then one every tick";

  SetCursorPos(r.right + 50, r.bottom + 50);
  SendMessageA(c, WM_TIMER, 1, 0);
  EXPECT_EQ(notifications.size(), 4u) << "no clicks outside";
  EXPECT_EQ(GetWindowWord(c, 2) & 1, 0);
  // Unlike a plain button, this control notifies on a release outside too, with its own code, so
  // the parent learns that the repeat is over.
  SendMessageA(c, WM_LBUTTONUP, 0, at(200, 200));
  ASSERT_EQ(notifications.size(), 5u);
  EXPECT_EQ(notifications.back(), std::make_pair(5, (int)QUIB_RELEASED));
  SendMessageA(c, WM_TIMER, 1, 0);
  EXPECT_EQ(notifications.size(), 5u) << "the repeat ended";

  // The key repeats the same way, without the cursor.
  notifications.clear();
  SendMessageA(c, WM_KEYDOWN, VK_SPACE, 0);
  for (int tick = 1; tick <= 9; tick++) SendMessageA(c, WM_TIMER, 1, 0);
  SendMessageA(c, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(notifications.size(), 4u) << "press, tick 8, tick 9, release";
}

TEST_F(OwnerDrawnTest, AutoRepeatDestroyedByItsOwnClick) {
  HWND c = Child("QuibCont", "", 0, 5, 20, 20, 80, 40);
  RECT r;
  GetWindowRect(c, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 20));
  // Set after the press, so the first click leaves the control alive and the repeated click of
  // tick 8 destroys it from inside the timer message. That makes two notifications in all.
  destroy_on_notify = c;
  for (int tick = 1; tick <= 8; tick++) SendMessageA(c, WM_TIMER, 1, 0);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(notifications.size(), 2u);
  // Messages still queued after the window is gone, such as a tick of its timer, must do no harm.
  PumpMessages();
}

TEST_F(OwnerDrawnTest, FaceAndPatternBitmapsHaveTheirSizes) {
  const struct {
    int id, width, height;
  } cases[] = {{9000, 13, 13}, {9001, 13, 13}, {9002, 14, 14}, {9003, 14, 14}, {9004, 13, 13},
               {9005, 13, 13}, {9006, 14, 14}, {9007, 14, 14}, {9100, 32, 32}};
  for (const auto &c : cases) {
    HBITMAP b = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id));
    ASSERT_NE(b, nullptr) << c.id;
    BITMAP info;
    GetObjectA(b, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, c.width) << c.id;
    EXPECT_EQ(info.bmHeight, c.height) << c.id;
    DeleteObject(b);
  }
  // The pattern is a checkerboard: black where x + y is even, grey where it is odd. The last
  // sample, 31 + 30 = 61, is odd and shows that the pattern reaches the far corner.
  HBITMAP checker = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(9100));
  MemoryCanvas canvas(32, 32);
  HDC source = CreateCompatibleDC(canvas.dc);
  HGDIOBJ old = SelectObject(source, checker);
  BitBlt(canvas.dc, 0, 0, 32, 32, source, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while a device context has it selected, so the old one goes back
  // first.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(checker);
  EXPECT_EQ(canvas.Pixel(0, 0), 0x000000u);
  EXPECT_EQ(canvas.Pixel(1, 0), 0xC0C0C0u);
  EXPECT_EQ(canvas.Pixel(1, 1), 0x000000u);
  EXPECT_EQ(canvas.Pixel(31, 30), 0xC0C0C0u);
}

TEST_F(OwnerDrawnTest, CheckFacesPaintByKindAndState) {
  // Kind 0 shows a dot when checked; kind 4 has no face resource.
  const struct {
    DWORD style;
    bool checked;
    bool centre_dark;
  } cases[] = {{0, false, false}, {0, true, true}, {2, true, true}, {4, true, false}};
  for (const auto &c : cases) {
    HWND h = Child("QuibCheck", "", c.style, 1, 10, 10, 60, 20);
    SendMessageA(h, QUIB_SET_CHECK, c.checked, 0);
    MemoryCanvas canvas(60, 20);
    // The canvas is made white first, so a black centre can only come from the painted face.
    PatBlt(canvas.dc, 0, 0, 60, 20, WHITENESS);
    SendMessageA(h, WM_PRINTCLIENT, (WPARAM)canvas.dc, PRF_CLIENT);
    // A face 13 high in a control 20 high starts at (20 - 13) / 2 = 3 in whole numbers. The
    // sampled pixel (6, 9) is then the middle of a 13 by 13 face at the left edge.
    const int top = c.style == 4 ? 3 : (20 - 13) / 2;
    EXPECT_EQ(canvas.Pixel(6, top + 6) == 0, c.centre_dark) << c.style << " " << c.checked;
    DestroyWindow(h);
  }
}

// ---- the gauge ----

// A change of the system colours reaches each window: the colours are made
// once for it, so the brush a dialog has handed out stays alive while the
// change reaches later windows, and the dialog class keeps a background
// that never goes stale.
TEST_F(OwnerDrawnTest, ASystemColourChangeMakesTheColoursOnce) {
  HWND dialog = MakeWindow("QuibDialog", 200, 100);
  HWND button = Child("QuibButton", "x", 0, 1);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(button, nullptr);
  HDC dc = GetDC(dialog);
  // Asks the dialog for its background brush the way the system does before it paints a dialog.
  auto handed = [&] { return (HBRUSH)SendMessageA(dialog, WM_CTLCOLORDLG, (WPARAM)dc, (LPARAM)dialog); };
  const int element = COLOR_WINDOW;
  const COLORREF original = GetSysColor(COLOR_WINDOW), changed = RGB(10, 150, 60);
  // This changes the colour for the whole desktop session, so everything to be checked is
  // collected first and the old colour is restored before the expectations run.
  ASSERT_TRUE(SetSysColors(1, &element, &changed));
  SendMessageA(dialog, WM_SYSCOLORCHANGE, 0, 0);
  HBRUSH first = handed();
  SendMessageA(button, WM_SYSCOLORCHANGE, 0, 0);
  LOGBRUSH seen = {};
  // GetObjectA gives 0 for a deleted brush. The full size therefore shows that the brush handed
  // out earlier survived the message to the button.
  const int size = GetObjectA(first, sizeof seen, &seen);
  HBRUSH later = handed();
  const LONG_PTR background = GetClassLongPtrA(dialog, GCLP_HBRBACKGROUND);
  SetSysColors(1, &element, &original);
  SendMessageA(dialog, WM_SYSCOLORCHANGE, 0, 0);
  ReleaseDC(dialog, dc);
  EXPECT_EQ(size, (int)sizeof seen);
  EXPECT_EQ(seen.lbColor, changed);
  EXPECT_EQ(later, first);
  // A colour index plus one is no real brush; the system looks up the current colour when it
  // paints, so the class needs no update after a change.
  EXPECT_EQ(background, COLOR_WINDOW + 1);
}

TEST_F(OwnerDrawnTest, GaugeMessagesKeepAndAnswerTheirValues) {
  HWND g = Child("kTkGauge", "", 0, 1, 10, 10, 100, 24);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_RANGE, 0, 0), 100);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_POSITION, 0, 0), 0);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_BEZEL_WIDTH, 0, 0), 2);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_BEZEL_FACE, 0, 0), 2);
  EXPECT_EQ(SendMessageA(g, WM_GETFONT, 0, 0), 0) << "the system font";

  // The rows run in order on one gauge and build on each other. Values outside 16 bits are
  // clamped: 70000 becomes 0xFFFF and -3 becomes 0. The range is 0 when the position rows run, so
  // position 10 is kept as given and limited only when painting.
  const struct {
    UINT set, get;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
  } cases[] = {
      {GAUGE_SET_RANGE, GAUGE_GET_RANGE, 500, 0, 500},
      {GAUGE_SET_RANGE, GAUGE_GET_RANGE, 70000, 0, 0xFFFF},
      {GAUGE_SET_RANGE, GAUGE_GET_RANGE, (WPARAM)-3, 0, 0},
      {GAUGE_SET_POSITION, GAUGE_GET_POSITION, 10, 0, 10},
      {GAUGE_SET_POSITION, GAUGE_GET_POSITION, 0x12345, 0, 0xFFFF},
      {GAUGE_SET_ORIENTATION, GAUGE_GET_ORIENTATION, 3, 0, 3},
      {GAUGE_SET_BEZEL_WIDTH, GAUGE_GET_BEZEL_WIDTH, 4, 0, 4},
      {GAUGE_SET_BEZEL_FACE, GAUGE_GET_BEZEL_FACE, 5, 0, 5},
      // The colour answers are crossed: +7 answers the background, +9 the fill.
      {GAUGE_SET_FILL_COLOUR, GAUGE_GET_FILL_COLOUR, 0, RGB(1, 2, 3), RGB(1, 2, 3)},
      {GAUGE_SET_BACKGROUND_COLOUR, GAUGE_GET_BACKGROUND_COLOUR, 0, RGB(4, 5, 6), RGB(4, 5, 6)},
  };
  for (const auto &c : cases) {
    SendMessageA(g, c.set, c.wp, c.lp);
    EXPECT_EQ(SendMessageA(g, c.get, 0, 0), c.answer) << c.set - WM_USER << " " << c.wp;
  }

  SendMessageA(g, GAUGE_SET_POSITION, 10, 0);
  SendMessageA(g, GAUGE_DELTA_POSITION, 5, 0);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_POSITION, 0, 0), 15);
  // The step is read as a signed number: 15 - 20 = -5, which stops at 0.
  SendMessageA(g, GAUGE_DELTA_POSITION, (WPARAM)-20, 0);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_POSITION, 0, 0), 0) << "a step below 0 stops at 0";
  SendMessageA(g, GAUGE_SET_POSITION, 0xFFF0, 0);
  // 0xFFF0 + 0x100 is 0x100F0, which cut to 16 bits would be 0x00F0, a nearly empty gauge.
  SendMessageA(g, GAUGE_DELTA_POSITION, 0x100, 0);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_POSITION, 0, 0), 0xFFFF) << "no wrap past 16 bits";
}

TEST_F(OwnerDrawnTest, GaugePaintsTheFilledShare) {
  // Inside the black frame and its margin of 1 the gauge is 96 x 20 at (2, 2).
  const COLORREF fill = RGB(200, 0, 0), back = RGB(0, 0, 200);
  // Canvas pixels have red in the high byte and COLORREF has it in the low byte, so the expected
  // pixels are written out separately.
  const unsigned fill_px = 0xC80000, back_px = 0x0000C8;
  // The right and bottom edges are exclusive. Position 25 of 100 fills 96 * 25 / 100 = 24 pixels,
  // so 2 to 26 from the left, or 74 to 98 from the right with orientation 1. Orientation 2 fills
  // from the bottom: half of 20 leaves 12 to 22. A range of 0 paints nothing at position 0 and
  // everything above it, and a position past the range fills no more than the whole.
  const struct {
    int orientation, range, position;
    RECT filled;  // in canvas pixels
  } cases[] = {
      {0, 100, 25, {2, 2, 26, 22}}, {1, 100, 25, {74, 2, 98, 22}}, {2, 100, 50, {2, 12, 98, 22}},
      {3, 100, 50, {2, 2, 98, 12}}, {0, 0, 0, {2, 2, 2, 22}},      {0, 0, 1, {2, 2, 98, 22}},
      {0, 10, 500, {2, 2, 98, 22}}, {0, 3, 1, {2, 2, 34, 22}},
  };
  for (const auto &c : cases) {
    HWND g = Child("kTkGauge", "", 0, 1, 10, 10, 100, 24);
    SendMessageA(g, GAUGE_SET_FILL_COLOUR, 0, fill);
    SendMessageA(g, GAUGE_SET_BACKGROUND_COLOUR, 0, back);
    SendMessageA(g, GAUGE_SET_ORIENTATION, c.orientation, 0);
    SendMessageA(g, GAUGE_SET_RANGE, c.range, 0);
    SendMessageA(g, GAUGE_SET_POSITION, c.position, 0);
    MemoryCanvas canvas(100, 24);
    SendMessageA(g, WM_PRINTCLIENT, (WPARAM)canvas.dc, PRF_CLIENT);
    EXPECT_EQ(canvas.Pixel(0, 0), 0u) << "the frame";
    EXPECT_EQ(canvas.Pixel(99, 23), 0u) << "the frame";
    // Wrong pixels are counted, so a failure gives one message instead of up to 96 * 20 = 1920.
    int wrong = 0;
    for (int y = 2; y < 22; y++)
      for (int x = 2; x < 98; x++) {
        const POINT p = {x, y};
        wrong += canvas.Pixel(x, y) != (PtInRect(&c.filled, p) ? fill_px : back_px);
      }
    EXPECT_EQ(wrong, 0) << c.orientation << " " << c.range << " " << c.position;
    DestroyWindow(g);
  }
}

// Messages that reach a gauge window before its WM_CREATE.
HHOOK cbt_hook = nullptr;
// Starts at -1, so an answer of 0 also proves that the hook ran and the gauge replied.
LRESULT early_answer = -1;

// The hook is called when the window handle exists but WM_CREATE has not arrived yet, so the gauge
// has no data of its own. The set message must be ignored and the get message answered with 0.
LRESULT CALLBACK cbt_proc(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND) {
    char name[32] = "";
    GetClassNameA((HWND)wp, name, sizeof name);
    if (strcmp(name, "kTkGauge") == 0) {
      SendMessageA((HWND)wp, GAUGE_SET_POSITION, 5, 0);
      early_answer = SendMessageA((HWND)wp, GAUGE_GET_POSITION, 0, 0);
    }
  }
  // The result is passed on because a nonzero value would stop the window from being created.
  return CallNextHookEx(cbt_hook, code, wp, lp);
}

void *no_memory(std::size_t) { return nullptr; }

TEST_F(OwnerDrawnTest, GaugeWithoutDataIgnoresMessagesAndFailsCreation) {
  cbt_hook = SetWindowsHookExA(WH_CBT, cbt_proc, nullptr, GetCurrentThreadId());
  HWND g = Child("kTkGauge", "", 0, 1);
  // Removed right after the first gauge, so the failing creation below runs without early
  // messages.
  UnhookWindowsHookEx(cbt_hook);
  EXPECT_EQ(early_answer, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(SendMessageA(g, GAUGE_GET_POSITION, 0, 0), 0) << "the early message changed nothing";

  // The allocator is a global pointer, so it is put back before anything is checked; later gauges
  // would otherwise fail too. When the gauge gets no memory it refuses WM_CREATE, and the caller
  // sees a null window.
  auto *saved = kTkGaugeAllocate;
  kTkGaugeAllocate = no_memory;
  HWND failed = Child("kTkGauge", "", 0, 2);
  kTkGaugeAllocate = saved;
  EXPECT_EQ(failed, nullptr);
}

}  // namespace
