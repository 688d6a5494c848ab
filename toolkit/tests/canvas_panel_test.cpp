// Canvases and panels: scroll bars and virtual areas as the native bars
// report them, scrolling to a fraction and by keys, painting through the
// canvas context; flow placement of items, new lines, fitting, and the
// placement after canvases and deletions.
#include <gtest/gtest.h>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/canvas_dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/panel.h"

namespace {

using CanvasTest = FramesTest;
using PanelTest = FramesTest;

SCROLLINFO Bar(nyWindow *w, int bar) {
  SCROLLINFO si;
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(w->GetHWND(), bar, &si);
  return si;
}

// Counts its scroll events and paints a red square at logical (50, 350).
class CountingCanvas : public nyCanvas {
 public:
  CountingCanvas(nyWindow *parent, long style) : nyCanvas(parent, 0, 0, 200, 300, style, "c") {}
  void OnScroll(nyScrollEvent *) override { scrolls++; }
  void OnPaint() override {
    dc->SetBrush(nyStock.red_brush);
    dc->SetPen(nyStock.transparent_pen);
    dc->DrawRectangle(50, 350, 20, 20);
  }
  int scrolls = 0;
};

void KeyTo(nyCanvas *c, int code) {
  nyKeyEvent *event = new nyKeyEvent(nyEVENT_CHAR);
  event->key_code = code;
  c->OnChar(event);
}

TEST_F(CanvasTest, UnitsAndPagesReachOnlyTheBarsThereAre) {
  nyFrame *f = Frame();
  nyCanvas *c = new nyCanvas(f, 0, 0, 200, 150, nyCANVAS_VSCROLL, "c");
  HWND h = c->GetHWND();
  EXPECT_TRUE(::GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(::GetWindowLongA(h, GWL_STYLE) & WS_HSCROLL);
  c->SetScrollbars(10, 10, 100, 100, 5, 5, 0, 0, 0);
  int px, py;
  c->GetScrollUnitsPerPage(&px, &py);
  EXPECT_EQ(0, px);
  EXPECT_EQ(5, py);
  EXPECT_EQ(-1, c->pixels_per_unit_x);
  EXPECT_EQ(10, c->pixels_per_unit_y);
  SCROLLINFO v = Bar(c, SB_VERT);
  EXPECT_EQ(0, v.nMin);
  EXPECT_EQ(104, v.nMax);
  EXPECT_EQ(5u, v.nPage);
  // Positions are limited to the units.
  c->SetScrollbars(10, 10, 100, 20, 5, 5, 0, 500, 0);
  EXPECT_EQ(20, Bar(c, SB_VERT).nPos);
}

TEST_F(CanvasTest, AutomaticScrollingCoversTheVirtualArea) {
  nyFrame *f = Frame(0, 400, 500);
  CountingCanvas *c = new CountingCanvas(f, nyCANVAS_VSCROLL | nyCANVAS_HSCROLL);
  RECT r;
  ::GetClientRect(c->GetHWND(), &r);
  ::MoveWindow(c->GetHWND(), 0, 0, 200 + (200 - r.right), 300 + (300 - r.bottom), TRUE);
  ::GetClientRect(c->GetHWND(), &r);
  ASSERT_EQ(300, r.bottom);
  c->SetScrollbars(10, 10, 10, 100, 0, 0, 0, 0, 1);
  SCROLLINFO v = Bar(c, SB_VERT);
  EXPECT_EQ(0, v.nMin);
  EXPECT_EQ(999, v.nMax);
  EXPECT_EQ(300u, v.nPage);
  int vw, vh;
  c->GetVirtualSize(&vw, &vh);
  EXPECT_EQ(100, vw);
  EXPECT_EQ(1000, vh);

  c->ScrollToFraction(0, 0.5f);
  int x, y;
  c->ViewStart(&x, &y);
  EXPECT_EQ(0, x);
  EXPECT_EQ(350, y);
  EXPECT_EQ(350, Bar(c, SB_VERT).nPos);

  // Painting goes through the context, offset by the scroll position.
  f->Show(1);
  ::UpdateWindow(c->GetHWND());
  HDC screen = ::GetDC(c->GetHWND());
  const COLORREF white = RGB(255, 255, 255);
  COLORREF square = ::GetPixel(screen, 55, 5);
  EXPECT_NE(white, square);
  EXPECT_EQ(square, ::GetPixel(screen, 69, 19));
  EXPECT_EQ(white, ::GetPixel(screen, 45, 5));
  EXPECT_EQ(white, ::GetPixel(screen, 55, 25));
  ::ReleaseDC(c->GetHWND(), screen);

  c->Scroll(-1, 5000);  // the bar stops at the last page
  c->ViewStart(&x, &y);
  EXPECT_EQ(700, y);
  c->ScrollToFraction(-1, 0);
  c->ViewStart(&x, &y);
  EXPECT_EQ(0, y);
  EXPECT_EQ(0, c->scrolls);
}

// Resizing the canvas re-applies the automatic scroll bars: the page is the
// new client extent, and the end of the virtual area stays in reach.
TEST_F(CanvasTest, AResizedCanvasScrollsToTheEndOfItsVirtualArea) {
  nyFrame *f = Frame(0, 400, 700);
  CountingCanvas *c = new CountingCanvas(f, nyCANVAS_VSCROLL | nyCANVAS_HSCROLL);
  c->SetScrollbars(10, 10, 10, 100, 0, 0, 0, 0, 1);  // 100 x 1000 pixels
  RECT window, client;
  ::GetWindowRect(c->GetHWND(), &window);
  ::GetClientRect(c->GetHWND(), &client);
  const int frame_w = (window.right - window.left) - client.right;
  const int frame_h = (window.bottom - window.top) - client.bottom;
  for (int client_height : {200, 500, 300}) {
    SCOPED_TRACE(client_height);
    c->SetSize(0, 0, 80 + frame_w, client_height + frame_h, 0);
    SCROLLINFO v = Bar(c, SB_VERT);
    EXPECT_EQ(999, v.nMax);
    EXPECT_EQ((unsigned)client_height, v.nPage);
    c->Scroll(-1, 5000);
    int x, y;
    c->ViewStart(&x, &y);
    EXPECT_EQ(1000 - client_height, y);
    // Now narrower than the virtual width, the canvas scrolls sideways too.
    EXPECT_EQ(80u, Bar(c, SB_HORZ).nPage);
    c->Scroll(5000, -1);
    c->ViewStart(&x, &y);
    EXPECT_EQ(20, x);
  }
  EXPECT_EQ(0, c->scrolls);
}

TEST_F(CanvasTest, KeysScrollByUnitsAndPages) {
  nyFrame *f = Frame();
  CountingCanvas *c = new CountingCanvas(f, nyCANVAS_VSCROLL | nyCANVAS_HSCROLL);
  c->SetScrollbars(1, 1, 1000, 1000, 0, 0, 10, 3, 1);
  struct {
    int key, x, y;
  } steps[] = {
      {nyKEY_PRIOR, 10, 3},  // page up above the first page: nothing
      {nyKEY_DOWN, 10, 4},  {nyKEY_UP, 10, 3}, {nyKEY_HOME, 0, 0},
      {nyKEY_END, 0, 0},    {nyKEY_UP, 0, 0},  {nyKEY_LEFT, 0, 0},
  };
  // Automatic scrolling: the pages are the client extents.
  int px, py;
  c->GetScrollUnitsPerPage(&px, &py);
  ASSERT_GT(py, 3);
  int x, y;
  for (auto s : steps) {
    KeyTo(c, s.key);
    c->ViewStart(&x, &y);
    EXPECT_EQ(s.x, x) << s.key;
    EXPECT_EQ(s.y, y) << s.key;
  }
  // At the last position the bar refuses and no scroll event is sent.
  c->Scroll(100000, -1);
  int last;
  c->ViewStart(&last, &y);
  KeyTo(c, nyKEY_RIGHT);
  c->ViewStart(&x, &y);
  EXPECT_EQ(last, x);
  EXPECT_EQ(0, c->scrolls);
}

TEST_F(PanelTest, ItemsFlowAlongLines) {
  nyFrame *f = Frame(0, 400, 300);
  nyPanel *p = new nyPanel(f, 0, 0, 380, 260, 0, "panel");
  TestButton *b[6];
  for (int i = 0; i < 3; i++) b[i] = new TestButton(p, "b");
  p->NewLine();
  b[3] = new TestButton(p, "b");
  p->NewLine();
  p->NewLine();
  b[4] = new TestButton(p, "b");
  p->SetItemCursor(100, 200);
  b[5] = new TestButton(p, "b");
  const int want[6][2] = {{8, 8}, {66, 8}, {124, 8}, {8, 36}, {8, 72}, {100, 200}};
  for (int i = 0; i < 6; i++) {
    int x, y;
    b[i]->GetPosition(&x, &y);
    EXPECT_EQ(want[i][0], x) << i;
    EXPECT_EQ(want[i][1], y) << i;
    EXPECT_EQ(p, b[i]->GetParent());
  }
}

TEST_F(PanelTest, FittingWrapsTheItems) {
  nyFrame *f = Frame(0, 400, 300);
  nyPanel *p = new nyPanel(f, 0, 0, 380, 260, 0, "panel");
  for (int i = 0; i < 3; i++) new TestButton(p, "b");
  p->Fit();
  int w, h;
  p->GetClientSize(&w, &h);
  EXPECT_EQ(182, w);
  EXPECT_EQ(36, h);
}

TEST_F(PanelTest, PlacementStaysClearOfPlacedItems) {
  nyFrame *f = Frame(0, 400, 300);
  nyPanel *p = new nyPanel(f, 0, 0, 380, 260, 0, "panel");
  TestButton *first = new TestButton(p, "b");
  // A canvas placed after a button goes beside it.
  nyCanvas *c = new nyCanvas(p, -1, -1, 40, 20, 0, "c");
  int x, y;
  c->GetPosition(&x, &y);
  EXPECT_EQ(66, x);
  EXPECT_EQ(8, y);
  TestButton *after = new TestButton(p, "b");
  after->GetPosition(&x, &y);
  EXPECT_EQ(114, x);

  // Deleting items neither moves the cursor back nor lets new items overlap.
  delete first;
  delete after;
  TestButton *next = new TestButton(p, "b");
  next->GetPosition(&x, &y);
  EXPECT_EQ(114, x);
  EXPECT_EQ(8, y);
  EXPECT_EQ(nullptr, p->last_item == first ? p : nullptr);
}

TEST_F(PanelTest, TheDefaultItemAnswersTheDefaultAction) {
  nyFrame *f = Frame(0, 400, 300);
  nyPanel *p = new nyPanel(f, 0, 0, 380, 260, 0, "panel");
  TestButton *ok = new TestButton(p, "OK");
  ok->SetCallback(RecordCallback);
  p->OnHook20(0);  // no default item yet
  p->SetDefaultItem(ok);
  p->OnHook20(0);
  EXPECT_EQ((std::vector<std::string>{"item 10001"}), TakeCallbacks());
  delete ok;
  EXPECT_EQ(nullptr, p->GetDefaultItem());
  p->OnHook20(0);
  EXPECT_TRUE(TakeCallbacks().empty());
}

TEST_F(PanelTest, APanelNeedsALiveParent) {
  nyPanel *orphan = new nyPanel(nullptr, 0, 0, 100, 100, 0, "orphan");
  EXPECT_EQ(nullptr, orphan->GetHWND());
  // Items in it are refused too, and nothing is left in the tables.
  TestButton *b = new TestButton(orphan, "b");
  EXPECT_EQ(nullptr, b->control_handle);
  EXPECT_EQ(0, b->control_id);
  delete b;
  delete orphan;
}

}  // namespace
