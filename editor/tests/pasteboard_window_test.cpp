/* The pasteboard in an editor canvas of a real frame, driven through the
   platform's mouse input: dragging a snip, resizing one by its handle,
   and a rubber band, each checked in the model and the window's pixels.
   A failing test keeps the window's picture as a bitmap file. */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/media_canvas.h"
#include "editor/media_pasteboard.h"
#include "editor/tests/pasteboard_test_util.h"
#include "editor/tests/window_test_util.h"
#include "editor/text_snip.h"
#include "toolkit/draw/colour.h"
#include "toolkit/windows/frame.h"

namespace {

void mouse_at(int x, int y, DWORD flags) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
  pump(40);
}

class PasteboardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetCursorPos(&pointer);
    frame = new nyFrame(nullptr, "Pasteboard", 20, 20, 420, 320, 0, "frame");
    board = new nyMediaPasteboard();
    canvas = new nyMediaCanvas(frame, 0, 0, 400, 280, "board", 0, 10, board);
    frame->Show(1);
    pump(50);
    SetForegroundWindow(frame->GetHWND());
    canvas->SetFocus();
    pump(50);
  }
  void TearDown() override {
    keep_picture(frame->GetHWND(), HasFailure());
    delete frame;
    // Later tests of the desktop find the pointer where it was.
    mouse_at(pointer.x, pointer.y, MOUSEEVENTF_MOVE);
    pump();
  }
  /* The screen point of an editor point. */
  POINT Screen(float x, float y) {
    float ox = 0, oy = 0;
    canvas->GetDCAndOffset(&ox, &oy);
    POINT p = {static_cast<LONG>(x - ox), static_cast<LONG>(y - oy)};
    ClientToScreen(canvas->GetHWND(), &p);
    return p;
  }
  /* Presses at one editor point, moves in steps to another, lets go. */
  void Drag(float x0, float y0, float x1, float y1) {
    POINT a = Screen(x0, y0);
    mouse_at(a.x, a.y, MOUSEEVENTF_MOVE);
    mouse_at(a.x, a.y, MOUSEEVENTF_LEFTDOWN);
    for (int i = 1; i <= 6; i++) {
      POINT p = Screen(x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6);
      mouse_at(p.x, p.y, MOUSEEVENTF_MOVE);
    }
    POINT b = Screen(x1, y1);
    mouse_at(b.x, b.y, MOUSEEVENTF_LEFTUP);
    pump(50);
  }
  /* The window's colour at an editor point, as 0xRRGGBB. */
  int Pixel(float x, float y) {
    float ox = 0, oy = 0;
    nyDC *dc = canvas->GetDCAndOffset(&ox, &oy);
    nyColour *c = new nyColour;
    dc->GetPixel(x - ox, y - oy, c);
    return (c->red << 16) | (c->green << 8) | c->blue;
  }
  std::string Box(nySnip *s) {
    float x = 0, y = 0, r = 0, b = 0;
    board->GetSnipLocation(s, &x, &y, false);
    board->GetSnipLocation(s, &r, &b, true);
    auto i = [](float v) { return std::to_string(static_cast<int>(v)); };
    return i(x) + "," + i(y) + " " + i(r - x) + "x" + i(b - y);
  }
  POINT pointer = {0, 0};
  nyFrame *frame = nullptr;
  nyMediaPasteboard *board = nullptr;
  nyMediaCanvas *canvas = nullptr;
};

TEST_F(PasteboardWindowTest, ASnipDraggedWithTheMouseMovesAndTheMoveIsUndoneInOneStep) {
  BoxSnip *a = new BoxSnip(40, 40), *b = new BoxSnip(30, 30);
  b->colour = "BLUE";
  board->Insert(a, 20, 20);
  board->Insert(b, 150, 40);
  nyTextSnip *words = new nyTextSnip("Words on the board", 18);
  board->Insert(words, 200, 150);
  pump(50);
  ASSERT_TRUE(canvas->IsFocusOn());
  // The text snip is measured on the window's context and drawn there.
  std::string text_box = Box(words);
  EXPECT_NE(text_box.find("200,150 "), std::string::npos);
  EXPECT_NE(text_box, "200,150 0x0");
  bool inked = false;
  for (int x = 200; x < 260 && !inked; x++)
    for (int y = 150; y < 165 && !inked; y++) inked = Pixel(x, y) != 0xFFFFFF;
  EXPECT_TRUE(inked);
  EXPECT_EQ(Pixel(40, 40), 0x000000);
  Drag(40, 40, 100, 90);
  EXPECT_EQ(Box(a), "80,70 40x40");
  EXPECT_TRUE(board->IsSelected(a));
  EXPECT_EQ(Box(b), "150,40 30x30");
  EXPECT_EQ(Pixel(100, 90), 0x000000);
  EXPECT_EQ(Pixel(30, 30), 0xFFFFFF);
  // The handle at the new top-left corner shows with the focus.
  EXPECT_EQ(Pixel(79, 69), 0x000000);
  board->Undo();
  pump(50);
  EXPECT_EQ(Box(a), "20,20 40x40");
  EXPECT_EQ(Pixel(40, 40), 0x000000);
  EXPECT_EQ(Pixel(100, 90), 0xFFFFFF);
}

TEST_F(PasteboardWindowTest, AHandleDraggedWithTheMouseResizesTheSnip) {
  BoxSnip *a = new BoxSnip(40, 40);
  board->Insert(a, 30, 30);
  board->SetSelected(a);
  pump(50);
  // The bottom-right handle, dragged 30 right and 20 down.
  Drag(70, 70, 100, 90);
  EXPECT_EQ(Box(a), "30,30 70x60");
  EXPECT_EQ(Pixel(95, 85), 0x000000);
  // The top-left handle, dragged 20 right: narrower, the right edge stays.
  // (A press soon after the last one on a selected snip is a double click.)
  pump(600);
  Drag(30, 30, 50, 30);
  EXPECT_EQ(Box(a), "50,30 50x60");
  EXPECT_EQ(Pixel(40, 50), 0xFFFFFF);
  board->Undo();
  EXPECT_EQ(Box(a), "30,30 70x60");
}

TEST_F(PasteboardWindowTest, ARubberBandDrawnWithTheMouseSelectsTheSnipsItTouches) {
  BoxSnip *a = new BoxSnip(20, 20), *b = new BoxSnip(20, 20), *c = new BoxSnip(20, 20);
  board->Insert(a, 40, 40);
  board->Insert(b, 100, 60);
  board->Insert(c, 250, 200);
  pump(50);
  Drag(10, 10, 110, 70);
  EXPECT_TRUE(board->IsSelected(a));
  EXPECT_TRUE(board->IsSelected(b));
  EXPECT_FALSE(board->IsSelected(c));
  // The band is gone from the window; the handles of a and b are there.
  EXPECT_EQ(Pixel(60, 10), 0xFFFFFF);
  EXPECT_EQ(Pixel(38, 38), 0x000000);
  EXPECT_EQ(Pixel(248, 198), 0xFFFFFF);
}

}  // namespace
