/* The editor canvas in real windows: typing through the platform's input,
   wrapping that follows the canvas width, scrolling that keeps the caret
   in view (also with the bottom of the view as its base), the blinking
   caret, the selection in the window's pixels, and two canvases sharing
   one editor, typing into a box nested in the text and clicks that move
   the caret in and out of it. When a check fails the window's
   picture is kept as a bitmap file for a person to look at. */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/canvas_timers.h"
#include "editor/editor_snip.h"
#include "editor/keymap.h"
#include "editor/media_canvas.h"
#include "editor/media_edit.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/tests/edit_text.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/tests/window_test_util.h"
#include "toolkit/draw/canvas_dc.h"
#include "toolkit/draw/colour.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/panel.h"

namespace {

void type_text(const char *text) {
  for (const char *p = text; *p; p++) {
    INPUT in[2] = {};
    for (int k = 0; k < 2; k++) {
      in[k].type = INPUT_KEYBOARD;
      in[k].ki.wVk = VkKeyScanA(*p) & 0xFF;
      in[k].ki.dwFlags = k ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(2, in, sizeof(INPUT));
    pump(20);
  }
}

/* Presses and releases a virtual key. */
void press(WORD vk) {
  INPUT in[2] = {};
  for (int k = 0; k < 2; k++) {
    in[k].type = INPUT_KEYBOARD;
    in[k].ki.wVk = vk;
    in[k].ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (k ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(2, in, sizeof(INPUT));
  pump(30);
}

/* A canvas whose editor wraps at the width it shows. */
class WrappingCanvas : public nyMediaCanvas {
 public:
  WrappingCanvas(nyWindow *parent, nyMediaEdit *e, int w, int h)
      : nyMediaCanvas(parent, 0, 0, w, h, "editor", 0, 10, nullptr), edit(e) {
    Wrap();
    SetEditor(e, true);
  }
  void OnSize(int w, int h) override {
    Wrap();
    nyMediaCanvas::OnSize(w, h);
  }
  void Wrap() {
    int cw = 0, ch = 0;
    GetClientSize(&cw, &ch);
    if (cw > 10) edit->SetMaxWidth(cw - 10);
  }
  nyMediaEdit *edit;
};

/* Counts the redraws of each view it is shown in. */
class CountingEdit : public nyMediaEdit {
 public:
  void Refresh(float l, float t, float w, float h, int caret) override {
    if (GetAdmin() == first) first_count++;
    if (GetAdmin() == second) second_count++;
    nyMediaEdit::Refresh(l, t, w, h, caret);
  }
  nyMediaAdmin *first = nullptr, *second = nullptr;
  int first_count = 0, second_count = 0;
};

/* Counts its paints. */
class PaintCountingCanvas : public nyMediaCanvas {
 public:
  PaintCountingCanvas(nyWindow *parent, nyMediaBuffer *e) : nyMediaCanvas(parent, 0, 0, 300, 200, "c", 0, 10, e) {}
  void OnPaint() override {
    paints++;
    nyMediaCanvas::OnPaint();
  }
  int paints = 0;
};

std::string drag_log;

bool note_drag(void *, nyEvent *event, void *) {
  drag_log += std::to_string(event->time_stamp) + " ";
  return true;
}

class CanvasWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new nyFrame(nullptr, "Editor", 20, 20, 420, 320, 0, "frame");
    frame->Show(1);
    pump();
  }
  void TearDown() override {
    keep_picture(frame->GetHWND(), HasFailure());
    delete frame;
    pump();
  }
  /* A canvas over the whole frame showing e, with the keyboard focus. */
  nyMediaCanvas *FocusedCanvas(nyMediaEdit *e) {
    nyMediaCanvas *c = new nyMediaCanvas(frame, 0, 0, 400, 280, "editor", 0, 10, e);
    pump();
    SetForegroundWindow(frame->GetHWND());
    c->SetFocus();
    pump(50);
    return c;
  }
  /* An editor holding text with the caret at its start, in a canvas that
     wraps it at its width, with the keyboard focus. */
  WrappingCanvas *FocusedWrapping(const std::string &text, int w, int h) {
    nyMediaEdit *e = new nyMediaEdit;
    e->Insert(text.c_str());
    e->SetPosition(0);
    WrappingCanvas *c = new WrappingCanvas(frame, e, w, h);
    pump();
    SetForegroundWindow(frame->GetHWND());
    c->SetFocus();
    pump(50);
    return c;
  }
  bool black(nyMediaCanvas *c, float x, float y) {
    nyColour *col = new nyColour;
    c->GetDC()->GetPixel(x, y, col);
    return col->red == 0 && col->green == 0 && col->blue == 0;
  }
  nyFrame *frame = nullptr;
};

TEST_F(CanvasWindowTest, TypedKeysInsertAndTheCaretBlinks) {
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("Text ");
  nyMediaCanvas *c = FocusedCanvas(e);
  ASSERT_TRUE(c->IsFocusOn());
  type_text("hi");
  EXPECT_EQ(text_of(e), "Text hi");

  ASSERT_NE(c->blink_timer, nullptr);
  EXPECT_TRUE(c->blink_timer->Running());
  EXPECT_EQ(c->blink_timer->Interval(), 500);
  pump(20);
  float ox = 0, oy = 0;
  c->GetDCAndOffset(&ox, &oy);
  float x = nyMediaEditChecker(e).CaretX() - ox,
        y = (nyMediaEditChecker(e).CaretTop() + nyMediaEditChecker(e).CaretBottom()) / 2 - oy;
  bool before = black(c, x, y);
  EXPECT_TRUE(before);
  EXPECT_TRUE(pump_until([&] { return black(c, x, y) != before; })) << "the caret blinks off";
  EXPECT_TRUE(pump_until([&] { return black(c, x, y) == before; })) << "and on again";
}

TEST_F(CanvasWindowTest, SelectionIsDrawnInTheWindow) {
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("ab          cd");
  nyMediaCanvas *c = new nyMediaCanvas(frame, 0, 0, 400, 280, "editor", 0, 10, e);
  c->ForceDisplayFocus(true);
  e->SetPosition(3, 10);
  pump();
  float ox = 0, oy = 0, x3, x10, top, bottom;
  c->GetDCAndOffset(&ox, &oy);
  e->position_box(3, false, &x3, &top, &bottom);
  e->position_box(10, false, &x10, nullptr, nullptr);
  EXPECT_TRUE(black(c, (x3 + x10) / 2 - ox, (top + bottom) / 2 - oy));
  EXPECT_FALSE(black(c, x10 + 3 - ox, (top + bottom) / 2 - oy));
}

// A transcript's pattern: a line wider than the view, then a newline and a
// short prompt at the end. The view shows the left edge, where the prompt
// and the caret after it are, as in a native edit control: when the caret
// comes back to the short line, and when the text was written while the
// canvas was not laid out yet (a tiny view) and the canvas gets its size.
TEST_F(CanvasWindowTest, APromptAfterALongLineShowsTheLeftEdge) {
  std::string wide = "Welcome:";
  for (int i = 0; i < 20; i++) wide += " a long welcome";
  for (bool laid_out_later : {false, true}) {
    nyMediaEdit *e = new nyMediaEdit;
    int size = laid_out_later ? 32 : 400;  // 32: a view of a few units
    nyMediaCanvas *c = new nyMediaCanvas(frame, 0, 0, size, size, "editor", 0, 100, e);
    pump();
    e->Insert(wide.c_str());
    e->Insert("\nprompt> ");
    if (!laid_out_later) {
      // the caret at the end of the long line, then back after the prompt
      e->SetPosition(wide.size());
      pump();
      float vx;
      c->GetView(&vx, nullptr, nullptr, nullptr);
      EXPECT_GT(vx, 0) << "the end of the long line is shown";
      e->SetPosition(e->LastPosition());
    } else {
      c->SetSize(0, 0, 400, 280, 0);
    }
    pump();
    float vx, vy, vw, vh, x, top, bottom;
    c->GetView(&vx, &vy, &vw, &vh);
    e->position_box(e->LastPosition(), false, &x, &top, &bottom);
    EXPECT_FLOAT_EQ(vx, 0) << "laid out later: " << laid_out_later;
    EXPECT_LT(x, vx + vw);
    EXPECT_GE(top, vy);
    EXPECT_LE(bottom, vy + vh);
    delete c;
    pump();
  }
}

TEST_F(CanvasWindowTest, WrappingFollowsTheWidthAndScrollingTheCaret) {
  nyMediaEdit *e = new nyMediaEdit;
  std::string para;
  for (int i = 0; i < 30; i++) para += "word" + std::to_string(i) + " ";
  e->Insert(para.c_str());
  WrappingCanvas *c = new WrappingCanvas(frame, e, 400, 280);
  pump();
  int wide = e->LineCount();
  EXPECT_GT(wide, 1);
  c->SetSize(0, 0, 200, 280, 0);
  pump();
  EXPECT_GT(e->LineCount(), wide);

  // Lines past the bottom: the caret at the end stays in view.
  for (int i = 0; i < 40; i++) e->Insert("\nline");
  pump();
  float vx, vy, vw, vh, top, bottom;
  c->GetView(&vx, &vy, &vw, &vh);
  e->position_box(e->LastPosition(), false, nullptr, &top, &bottom);
  EXPECT_GT(vy, 0);
  EXPECT_GE(top, vy);
  EXPECT_LE(bottom, vy + vh + 1);
  e->SetPosition(0);
  pump();
  c->GetView(&vx, &vy, &vw, &vh);
  EXPECT_FLOAT_EQ(vy, 0);
}

TEST_F(CanvasWindowTest, AWrappingCanvasResizedAndRestyledKeepsItsLinesAndTyping) {
  std::string para =
      "Wrapping text flows from line to line as the canvas is made narrower or wider, "
      "and the well-known hyphenated words may break after their hyphens.";
  std::string text = para + "\n" + para + "\n" + para;
  WrappingCanvas *c = FocusedWrapping(text, 400, 280);
  nyMediaEdit *e = c->edit;
  keep_step_picture(frame->GetHWND(), "1-wide");
  // A few pixels at a time: most steps leave every break where it was.
  for (int w = 400; w >= 370; w -= 3) {
    c->SetSize(0, 0, w, 280, 0);
    pump();
    ASSERT_EQ(nyMediaEditChecker(e).CheckInvariants(), "") << w;
  }
  keep_step_picture(frame->GetHWND(), "2-narrower");
  c->SetSize(0, 0, 260, 280, 0);
  pump();
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  keep_step_picture(frame->GetHWND(), "3-narrow");
  // Restyled: the whole list's standard style, then a range.
  nyStyle *standard = e->GetStyleList()->FindNamedStyle("Standard");
  standard->SetDelta(new nyStyleDelta(nyCHANGE_BIGGER, 3));
  pump();
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  keep_step_picture(frame->GetHWND(), "4-bigger");
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD), 0, 20);
  e->SetLineSpacing(2);
  pump();
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  keep_step_picture(frame->GetHWND(), "5-bold-spaced");
  // Typing after all that lands at the caret, in order.
  e->SetPosition(9);
  pump();
  type_text("new ");
  EXPECT_EQ(text_of(e), text.substr(0, 9) + "new " + text.substr(9));
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  c->SetSize(0, 0, 400, 280, 0);
  pump();
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  keep_step_picture(frame->GetHWND(), "6-typed-wide");
}

TEST_F(CanvasWindowTest, ArrowAndPageKeysMoveThroughAWrappingEditor) {
  std::string text;
  for (int i = 0; i < 120; i++) text += "word" + std::to_string(i) + (i % 25 == 24 ? "\n" : " ");
  WrappingCanvas *c = FocusedWrapping(text, 300, 200);
  nyMediaEdit *e = c->edit;
  ASSERT_TRUE(c->IsFocusOn());
  ASSERT_GT(e->LineCount(), 20) << "wrapped into many lines";

  const char *dir = std::getenv("EDITOR_ARTEFACTS");
  bool pictures = std::getenv("EDITOR_SAVE_PICTURES");
  int shot = 0;
  auto line = [&] { return e->PositionLine(e->GetStartPosition(), e->PositionAtEol()); };
  auto keep = [&](const char *key) {
    if (!pictures) return;
    char name[64];
    std::snprintf(name, sizeof name, "/moves_%02d_%s.bmp", shot++, key);
    save_picture(frame->GetHWND(), std::string(dir ? dir : ".") + name);
  };
  // The caret's line lies inside the view after every key.
  auto in_view = [&](const char *key) {
    float vx, vy, vw, vh, top, bottom;
    c->GetView(&vx, &vy, &vw, &vh);
    e->position_box(e->GetStartPosition(), e->PositionAtEol(), nullptr, &top, &bottom);
    EXPECT_GE(top, vy - 1) << key;
    EXPECT_LE(bottom, vy + vh + 1) << key;
    keep(key);
  };
  keep("start");
  struct Key {
    WORD vk;
    const char *name;
    int lines_at_least, lines_at_most;
  };  // the caret line's change
  const Key keys[] = {
      {VK_DOWN, "down", 1, 1},       {VK_DOWN, "down", 1, 1},      {VK_RIGHT, "right", 0, 1},
      {VK_NEXT, "pagedown", 3, 20},  {VK_NEXT, "pagedown", 3, 20}, {VK_UP, "up", -1, -1},
      {VK_PRIOR, "pageup", -20, -3}, {VK_LEFT, "left", -1, 0},     {VK_END, "end", 1, 100},
      {VK_PRIOR, "pageup", -20, -3}, {VK_HOME, "home", -100, 0},
  };
  for (const Key &k : keys) {
    int before = line();
    press(k.vk);
    int moved = line() - before;
    EXPECT_GE(moved, k.lines_at_least) << k.name << " from line " << before;
    EXPECT_LE(moved, k.lines_at_most) << k.name << " from line " << before;
    in_view(k.name);
  }
  EXPECT_EQ(e->GetStartPosition(), 0);
}

TEST_F(CanvasWindowTest, BottomBasedScrollingKeepsTheCaretAtTheEndInView) {
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("first");
  nyMediaCanvas *c = new nyMediaCanvas(frame, 0, 0, 400, 280, "editor", 0, 10, e);
  c->ScrollWithBottomBase(true);
  pump();
  float vx, vy, vw, vh, tw, th, top, bottom;
  c->GetView(&vx, &vy, &vw, &vh);
  EXPECT_FLOAT_EQ(vy, 0);  // a text that fits shows from its top
  EXPECT_EQ(c->last_vrange, 0);

  // Lines added past the bottom: the caret at the end stays in view, from
  // the first line that does not fit on, and the view's bottom on the end.
  for (int i = 0; i < 40; i++) {
    e->Insert("\nline");
    pump();
    c->GetView(&vx, &vy, &vw, &vh);
    e->position_box(e->LastPosition(), false, nullptr, &top, &bottom);
    ASSERT_TRUE(top >= vy && bottom <= vy + vh)
        << "line " << i << ": " << top << ".." << bottom << " in " << vy << ".." << vy + vh;
  }
  e->GetExtent(&tw, &th);
  c->GetView(&vx, &vy, &vw, &vh);
  ASSERT_GT(c->last_vrange, 0);
  EXPECT_EQ(c->GetScrollPos(nyVERTICAL), c->last_vrange);
  EXPECT_FLOAT_EQ(vy + vh, th);
  e->position_box(e->LastPosition(), false, nullptr, &top, &bottom);
  EXPECT_GE(top, vy);
  EXPECT_LE(bottom, vy + vh);

  // A final newline: the caret on the empty last line is in view.
  e->Insert("\n");
  pump();
  e->GetExtent(&tw, &th);
  c->GetView(&vx, &vy, &vw, &vh);
  EXPECT_FLOAT_EQ(vy + vh, th);
  e->position_box(e->LastPosition(), false, nullptr, &top, &bottom);
  EXPECT_GE(top, vy);
  EXPECT_LE(bottom, vy + vh);

  // Back at the start: position 0, the first line in view, and the view's
  // bottom on the top of a scroll line.
  e->SetPosition(0);
  pump();
  c->GetView(&vx, &vy, &vw, &vh);
  EXPECT_EQ(c->GetScrollPos(nyVERTICAL), 0);
  e->position_box(0, false, nullptr, &top, &bottom);
  EXPECT_LE(vy, top);
  EXPECT_GE(vy + vh, bottom);
  EXPECT_FLOAT_EQ(vy + vh, e->ScrollLineLocation(c->vscroll_offset));

  // One position down moves the view by one scroll line.
  c->ScrollTo(0, vy + vh, 1, 1, true, 0);
  float vy1;
  c->GetView(nullptr, &vy1, nullptr, nullptr);
  EXPECT_EQ(c->GetScrollPos(nyVERTICAL), 1);
  EXPECT_FLOAT_EQ(vy1 + vh, e->ScrollLineLocation(c->vscroll_offset + 1));

  // Scrolling to the last as well: every scroll line but the first is a
  // position, and position 0 shows the first line alone, at the bottom.
  c->AllowScrollToLast(true);
  EXPECT_EQ(c->vscroll_offset, 1);
  EXPECT_EQ(c->last_vrange, e->NumScrollLines() - 1);
  c->ScrollToPositions(0, 0, true);
  c->GetView(nullptr, &vy, nullptr, nullptr);
  EXPECT_FLOAT_EQ(vy + vh, e->ScrollLineLocation(1));
}

TEST_F(CanvasWindowTest, TwoCanvasesShareOneEditor) {
  CountingEdit *e = new CountingEdit;
  e->Insert("shared");
  nyMediaCanvas *a = new nyMediaCanvas(frame, 0, 0, 200, 280, "left", 0, 10, e);
  nyMediaCanvas *b = new nyMediaCanvas(frame, 200, 0, 200, 280, "right", 0, 10, e);
  EXPECT_EQ(a->admin->standard, -1);
  EXPECT_EQ(b->admin->standard, -1);
  EXPECT_EQ(b->GetEditor(), e);
  EXPECT_EQ(e->GetTopLevelWindow(), nullptr);
  e->first = a->admin;
  e->second = b->admin;
  pump();
  e->first_count = e->second_count = 0;
  e->Insert(" text", e->LastPosition());
  EXPECT_GT(e->first_count, 0);
  EXPECT_GT(e->second_count, 0);
  // Scrolled apart, a change still draws each view once.
  for (int i = 0; i < 60; i++) e->Insert("\nline", e->LastPosition());
  e->SetPosition(0);
  b->ScrollToPositions(0, 20, true);
  pump();
  e->first_count = e->second_count = 0;
  e->Insert("!", 0);
  EXPECT_EQ(e->first_count, 1);
  EXPECT_EQ(e->second_count, 1);
  b->SetEditor(nullptr);
  EXPECT_EQ(a->admin->standard, 1);
  EXPECT_EQ(e->GetAdmin(), a->admin);
  EXPECT_EQ(e->GetTopLevelWindow(), frame);
}

TEST_F(CanvasWindowTest, TheTopLevelWindowIsTheFrameAroundTheCanvas) {
  nyMediaEdit *e = new nyMediaEdit;
  EXPECT_EQ(e->GetTopLevelWindow(), nullptr);
  nyPanel *panel = new nyPanel(frame, 0, 0, 400, 280, 0, "panel");
  nyMediaCanvas *c = new nyMediaCanvas(panel, 0, 0, 300, 200, "nested", 0, 10, e);
  EXPECT_EQ(e->GetAdmin(), c->admin);
  EXPECT_EQ(e->GetTopLevelWindow(), frame);
  c->SetEditor(nullptr);
  EXPECT_EQ(e->GetTopLevelWindow(), nullptr);
}

TEST_F(CanvasWindowTest, TheEditorGoesWithItsOnlyCanvas) {
  struct NotedEdit : public nyMediaEdit {
    explicit NotedEdit(bool *gone) : gone(gone) {}
    ~NotedEdit() override { *gone = true; }
    bool *gone;
  };
  bool gone = false;
  NotedEdit *e = new NotedEdit(&gone);
  e->Insert("text");
  nyMediaCanvas *a = new nyMediaCanvas(frame, 0, 0, 200, 280, "left", 0, 10, e);
  nyMediaCanvas *b = new nyMediaCanvas(frame, 200, 0, 200, 280, "right", 0, 10, e);
  pump();
  delete b;
  EXPECT_FALSE(gone);
  EXPECT_EQ(e->GetAdmin(), a->admin);
  e->Insert(" more", e->LastPosition());
  pump();
  EXPECT_EQ(text_of(e), "text more");
  delete a;
  EXPECT_TRUE(gone);
}

TEST_F(CanvasWindowTest, LazyRefreshPaintsOnce) {
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("lazy");
  PaintCountingCanvas *c = new PaintCountingCanvas(frame, e);
  pump();
  c->SetLazyRefresh(true);
  c->paints = 0;
  c->Repaint();
  c->Repaint();
  c->Repaint();
  EXPECT_EQ(c->paints, 0);
  pump(50);
  EXPECT_EQ(c->paints, 1);
  c->Repaint();
  c->SetLazyRefresh(false);  // the owed refresh happens now
  EXPECT_EQ(c->paints, 2);
}

TEST_F(CanvasWindowTest, DraggingOutsideRepeatsTheDragEvery100ms) {
  nyMediaEdit *e = new nyMediaEdit;
  nyKeymap *k = new nyKeymap;
  k->AddFunction("drag", note_drag, nullptr);
  k->MapFunction("leftbuttonseq", "drag");
  e->SetKeymap(k);
  nyMediaCanvas *c = new nyMediaCanvas(frame, 0, 0, 300, 200, "c", 0, 10, e);
  pump();
  drag_log.clear();
  nyMouseEvent *press = new nyMouseEvent(nyEVENT_LEFT_DOWN);
  press->time_stamp = 1000;
  press->x = press->y = 20;
  c->OnEvent(press);
  nyMouseEvent *drag = new nyMouseEvent(nyEVENT_MOTION);
  drag->left_down = 1;
  drag->time_stamp = 2000;
  drag->x = 20;
  drag->y = 900;  // below the window
  c->OnEvent(drag);
  pump_until([] { return drag_log.size() >= 25; });
  EXPECT_EQ(drag_log.substr(0, 25), "1000 2000 2100 2200 2300 ") << drag_log;
  nyMouseEvent *inside = new nyMouseEvent(nyEVENT_MOTION);
  inside->time_stamp = 5000;
  c->OnEvent(inside);
  std::string stopped = drag_log;
  pump(250);
  EXPECT_EQ(drag_log, stopped);
  EXPECT_EQ(c->auto_drag_timer, nullptr);
}

/* Presses and releases the left button at window coordinates. */
void click(nyMediaCanvas *c, float x, float y) {
  for (int type : {nyEVENT_LEFT_DOWN, nyEVENT_LEFT_UP}) {
    nyMouseEvent *e = new nyMouseEvent(type);
    e->x = x;
    e->y = y;
    e->left_down = type == nyEVENT_LEFT_DOWN;
    c->OnEvent(e);
  }
  pump(20);
}

TEST_F(CanvasWindowTest, TypingGoesIntoANestedEditorAndClicksMoveTheCaretInAndOut) {
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("Outer ");
  nyMediaCanvas *c = FocusedCanvas(e);
  ASSERT_TRUE(c->IsFocusOn());
  e->DoEditOperation(nyEDIT_INSERT_TEXT_BOX);
  nyMediaSnip *box = static_cast<nyMediaSnip *>(e->GetFocusSnip());
  ASSERT_NE(box, nullptr);
  nyMediaEdit *inner = static_cast<nyMediaEdit *>(box->GetEditor());
  type_text("inside");
  EXPECT_EQ(text_of(inner), "inside");
  EXPECT_EQ(text_of(e), "Outer .");

  // The inner caret is drawn in the window and blinks there.
  pump(20);
  float cx = nyMediaEditChecker(inner).CaretX(), top = nyMediaEditChecker(inner).CaretTop(),
        bottom = nyMediaEditChecker(inner).CaretBottom();
  inner->LocalToGlobal(&cx, &top);
  inner->LocalToGlobal(nullptr, &bottom);
  bool before = black(c, cx, (top + bottom) / 2);
  EXPECT_TRUE(before) << cx << "," << top;
  EXPECT_TRUE(pump_until([&] { return black(c, cx, (top + bottom) / 2) != before; }));

  // A click on the outer text takes the caret out of the box.
  float ox = 0, oy = 0, x1, t1, b1;
  c->GetDCAndOffset(&ox, &oy);
  e->position_box(1, false, &x1, &t1, &b1);
  click(c, x1 - ox, (t1 + b1) / 2 - oy);
  EXPECT_EQ(e->GetFocusSnip(), nullptr);
  EXPECT_EQ(e->GetStartPosition(), 1);
  type_text("x");
  EXPECT_EQ(text_of(e), "Oxuter .");
  EXPECT_EQ(text_of(inner), "inside");

  // A click inside the box gives it the caret back, where it was clicked.
  float ix, it, ib;
  inner->position_box(2, false, &ix, &it, &ib);
  float iy = (it + ib) / 2;
  inner->LocalToGlobal(&ix, &iy);
  click(c, ix, iy);
  EXPECT_EQ(e->GetFocusSnip(), box);
  EXPECT_EQ(inner->GetStartPosition(), 2);
  type_text("y");
  EXPECT_EQ(text_of(inner), "inyside");
  EXPECT_EQ(text_of(e), "Oxuter .");

  // The focus leaves the window: the inner editor no longer shows its caret.
  EXPECT_TRUE(inner->flags & nyBUFFER_OWNS_CARET);
  nyMediaCanvas *other = new nyMediaCanvas(frame, 0, 240, 400, 40, "other", 0, 10, new nyMediaEdit);
  other->SetFocus();
  pump(50);
  ASSERT_TRUE(other->IsFocusOn());
  EXPECT_FALSE(inner->flags & nyBUFFER_OWNS_CARET);
  EXPECT_EQ(e->GetFocusSnip(), box);
  c->SetFocus();
  pump(50);
  EXPECT_TRUE(inner->flags & nyBUFFER_OWNS_CARET);
  type_text("z");
  EXPECT_EQ(text_of(inner), "inyzside");
}

TEST_F(CanvasWindowTest, AThousandNestedEditorsDrawInAWindow) {
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("deepest");
  for (int i = 1; i < 1000; i++) {
    nyMediaEdit *outer = new nyMediaEdit;
    outer->Insert("level");
    outer->Insert(new nyMediaSnip(e));
    e = outer;
  }
  nyMediaCanvas *c = new nyMediaCanvas(frame, 0, 0, 400, 280, "editor", 0, 10, e);
  c->Repaint();
  pump(50);
  float w = 0, h = 0;
  e->GetExtent(&w, &h);
  EXPECT_GT(w, 1000);
  EXPECT_GT(h, 1000);
  EXPECT_EQ(text_of(e), "level.");
}

}  // namespace
