/* The pasteboard's display, interaction, clipboard, files and printing,
   shown in a memory context through a test admin: pixels of drawn boxes
   and handles, the pending update rectangle, clicks, the rubber band,
   moves and resizes by synthetic mouse events (with hooks that delete
   the dragged snip), copy and paste between pasteboards, editor files
   with their messages, a file of 10,000 snips, and printed pages. */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/image_snip.h"
#include "editor/media_pasteboard.h"
#include "editor/style.h"
#include "editor/style_list.h"
#include "editor/tests/clipboard_owner.h"
#include "editor/tests/collected_vector.h"
#include "editor/tests/editor_test_util.h"
#include "editor/tests/pasteboard_test_util.h"
#include "editor/text_snip.h"
#include "toolkit/draw/postscript_dc.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "gc.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/clipboard.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/event.h"

namespace {

// Pixel values are compared as 0xRRGGBB, so pure red passes a test for more than 0xC00000 and blue
// sits in the low byte.
const int kBlack = 0x000000, kWhite = 0xFFFFFF;

// The process id in the name keeps two test runs at the same time from writing to one file.
// GetTempPathA ends its result with a backslash, so the name is simply appended. The test that
// asks for a path also removes the file.
std::string temp_path(const char *name) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  return std::string(base) + "pasteboard_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// Asks for the top-left corner, then for the bottom-right one, and takes the size as the
// difference: a snip from (10, 20) to (40, 60) gives "10,20 30x40". Fractions are cut off. A snip
// that is not on this board gives "gone".
std::string box_of(nyMediaPasteboard *p, nySnip *s) {
  float x = 0, y = 0, r = 0, b = 0;
  if (!p->GetSnipLocation(s, &x, &y, false)) return "gone";
  p->GetSnipLocation(s, &r, &b, true);
  auto i = [](float v) { return std::to_string(static_cast<int>(v)); };
  return i(x) + "," + i(y) + " " + i(r - x) + "x" + i(b - y);
}

class PasteboardDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nyEditorLibraryInit();
    // The reported errors are shared by the tests, so what an earlier test left there has to go
    // before this one reads them.
    stand_in::reported_errors().clear();
    p = new nyMediaPasteboard();
    admin = new BoardAdmin(p, 300, 200);
    // Handles are drawn only while the board has the caret, so a test of handles would find none
    // without this call.
    p->OwnCaret(true);
  }
  // Every new box goes in front of the ones before it, so the order of calls in a test is the
  // stacking order from back to front.
  BoxSnip *Box(float x, float y, float w, float h) {
    BoxSnip *s = new BoxSnip(w, h);
    p->Insert(s, x, y);
    return s;
  }
  // Moves the clock on by 1000 before each press, so that two presses in a row are too far apart
  // to count as a double click. A test that wants a double click sends its own events with close
  // times.
  void Press(float x, float y, bool shift = false) {
    p->OnEvent(mouse(nyEVENT_LEFT_DOWN, x, y, true, shift, time += 1000));
  }
  // The motion event carries a pressed left button, the release event does not.
  void Drag(float x, float y) { p->OnEvent(mouse(nyEVENT_MOTION, x, y, true)); }
  void Release(float x, float y) { p->OnEvent(mouse(nyEVENT_LEFT_UP, x, y)); }
  // Sends a press, evenly spaced motions and a release. The last motion already lies on the end
  // point: from (100, 50) to (25, 5) in 5 steps the motions are (85, 41), (70, 32), (55, 23), (40,
  // 14) and (25, 5).
  void DragFromTo(float x0, float y0, float x1, float y1, int steps = 5) {
    Press(x0, y0);
    for (int i = 1; i <= steps; i++) Drag(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    Release(x1, y1);
  }
  nyMediaPasteboard *p = nullptr;
  BoardAdmin *admin = nullptr;
  // The time of the last press. It must only grow, or a later press could look close to an earlier
  // one.
  long time = 100000;
};

TEST_F(PasteboardDisplayTest, SnipsAreDrawnBackToFrontWithHandlesOnlyWithTheFocus) {
  BoxSnip *back = Box(10, 10, 40, 40);
  BoxSnip *front = Box(30, 30, 40, 40);
  front->colour = "RED";
  // The colour was set directly in the field after the box had been drawn, so the whole view is
  // asked to redraw. A width and height of -1 reach to the end of the board.
  p->UpdateNeeded(0, 0, -1, -1);
  // The back box covers 10 to 50 and the front box 30 to 70 both ways: (20, 20) is in the back box
  // only, (40, 40) in both, and (60, 20) in neither, as the front box starts at y = 30.
  EXPECT_EQ(admin->Pixel(20, 20), kBlack);
  EXPECT_GT(admin->Pixel(40, 40), 0xC00000);  // red: the front box covers the back one
  EXPECT_EQ(admin->Pixel(60, 20), kWhite);
  // A handle's corner lies 2 units left and above the box corner.
  p->SetSelected(back);
  EXPECT_EQ(admin->Pixel(8, 8), kBlack);
  // Losing the caret must erase the handles without a redraw from the test, and getting it back
  // must draw them again.
  p->OwnCaret(false);
  EXPECT_EQ(admin->Pixel(8, 8), kWhite);
  p->OwnCaret(true);
  p->SetSelectionVisible(false);
  p->UpdateNeeded(0, 0, -1, -1);
  EXPECT_EQ(admin->Pixel(8, 8), kWhite);
  // A view scrolled by (5, 5) draws everything 5 units up and left.
  admin->origin_x = admin->origin_y = 5;
  p->UpdateNeeded(0, 0, -1, -1);
  // The box corner at 10 now shows at 5, so (6, 6) is inside and (4, 4) outside. The box is still
  // selected and its handle would start at (3, 3), so white at (4, 4) also needs the selection to
  // be still invisible.
  EXPECT_EQ(admin->Pixel(6, 6), kBlack);
  EXPECT_EQ(admin->Pixel(4, 4), kWhite);
}

TEST_F(PasteboardDisplayTest, PendingUpdatesMergeAndFlushWhenTheOutermostSequenceEnds) {
  Box(10, 10, 20, 20);
  // The update is larger than the box to take in its handles: it starts 2 units before the corner
  // at 10 and ends at 8 + 26 = 34, 4 units past the far edge at 30.
  EXPECT_EQ(admin->last_update, "8,8 26x26");
  // Two rectangles, each as x, y, width and height, and the one update they merge into. Starts
  // below 0 are cut to 0, and the flushed size is one unit more than the merged one. In the first
  // case -50 means a right edge at max(50, 32) = 50, so x runs from 0 to 50 and y from 10 to 23:
  // "0,10 51x14". In the second, -5 gives max(5, 32) = 32 for both edges, hence 10 to 32 and 0 to
  // 32.
  struct Case {
    float rects[2][4];
    const char *flushed;
  };
  // The total is 32 x 32: a negative edge reaches at least that far.
  const Case cases[] = {
      {{{10, 10, 5, 5}, {0, 20, -50, 3}}, "0,10 51x14"},
      {{{10, 10, 5, 5}, {40, 0, -5, -5}}, "10,0 23x33"},
      {{{-5, -5, 10, 10}, {20, 30, 100, 1}}, "0,0 121x32"},
      {{{50, 60, -1, 2}, {10, 10, 60, 2}}, "10,10 61x53"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flushed);
    int updates = admin->updates;
    p->BeginEditSequence();
    p->BeginEditSequence();
    for (auto &r : c.rects) p->UpdateNeeded(r[0], r[1], r[2], r[3]);
    p->EndEditSequence();
    // Ending the inner sequence sends nothing to the admin. Only the end of the outer one does,
    // and then just once for both rectangles.
    EXPECT_EQ(admin->updates, updates);
    p->EndEditSequence();
    EXPECT_EQ(admin->updates, updates + 1);
    EXPECT_EQ(admin->last_update, c.flushed);
  }
}

TEST_F(PasteboardDisplayTest, ChangesAreAnnouncedOncePerSequenceAndStyleBatchesRedrawWithoutMeasuring) {
  // OnChange is the hook under test. The counting board needs an admin of its own, because the one
  // from the fixture belongs to p.
  struct Counting : nyMediaPasteboard {
    void OnChange() override { changes++; }
    int changes = 0;
  };
  Counting *c = new Counting();
  BoardAdmin *a = new BoardAdmin(c, 200, 200);
  BoxSnip *s = new BoxSnip(10, 10);
  c->BeginEditSequence();
  c->Insert(s, 5, 5);
  c->MoveTo(s, 6, 6);
  c->Insert(new BoxSnip(1, 1), 0, 0);
  // Two insertions and a move are pending here, and none of them is announced before the sequence
  // ends.
  EXPECT_EQ(c->changes, 0);
  c->EndEditSequence();
  EXPECT_EQ(c->changes, 1);
  int measures = s->measures, updates = a->updates;
  // Stands for the end of a batch of style changes. The board answers with one announcement and
  // one update of its whole area: the larger box ends at 6 + 10, 2 units are added for the total,
  // and one more on flushing makes 19.
  c->GetStyleList()->NotifyChange(nullptr);
  EXPECT_EQ(c->changes, 2);
  EXPECT_EQ(a->updates, updates + 1);
  EXPECT_EQ(a->last_update, "0,0 19x19");
  // The measured sizes are kept through the redraw, so the count of GetExtent calls on the snip
  // must not grow.
  EXPECT_EQ(s->measures, measures);
  // A snip reporting a new size is measured again.
  s->Resize(30, 10);
  EXPECT_EQ(box_of(c, s), "6,6 30x10");
}

TEST_F(PasteboardDisplayTest, AClickOnEmptySpaceClearsTheSelectionAndARubberBandSelectsWhatItTouches) {
  BoxSnip *a = Box(10, 10, 20, 20), *b = Box(100, 10, 20, 20), *c = Box(10, 100, 20, 20);
  p->SelectAll();
  // No box lies under (200, 150), so the press drops the selection at once and starts a band. The
  // release without a motion leaves an empty band that selects nothing.
  Press(200, 150);
  EXPECT_TRUE(p->rubber_band);
  EXPECT_EQ(p->FindNextSelectedSnip(nullptr), nullptr);
  Release(200, 150);
  EXPECT_FALSE(p->rubber_band);
  EXPECT_EQ(p->FindNextSelectedSnip(nullptr), nullptr);
  // From below right up to the left: touches a and b's left edge.
  DragFromTo(100, 50, 25, 5);
  // The band spans (25, 5) to (100, 50). Box a reaches to x = 30 and overlaps it, b starts exactly
  // at x = 100 and counts as touched, and c starts at y = 100, below the band.
  EXPECT_TRUE(p->IsSelected(a));
  EXPECT_TRUE(p->IsSelected(b));
  EXPECT_FALSE(p->IsSelected(c));
  // The band was erased: nothing of it stays on the picture.
  EXPECT_EQ(admin->Pixel(60, 50), kWhite);
  // With shift a band adds to the selection.
  Press(5, 95, true);
  // The band from (5, 95) to (15, 105) covers only the corner of c, so a and b can be selected at
  // the end only if shift kept them.
  Drag(15, 105);
  Release(15, 105);
  EXPECT_TRUE(p->IsSelected(a) && p->IsSelected(b) && p->IsSelected(c));
}

TEST_F(PasteboardDisplayTest, ShiftClickExtendsAndADragMovesTheWholeSelectionUndoneInOneStep) {
  BoxSnip *a = Box(10, 10, 20, 20), *b = Box(100, 10, 20, 20), *c = Box(10, 100, 20, 20);
  Press(15, 15);
  Release(15, 15);
  Press(105, 15, true);
  Release(105, 15);
  EXPECT_TRUE(p->IsSelected(a) && p->IsSelected(b));
  EXPECT_FALSE(p->IsSelected(c));
  // Drops the records of the three insertions, so that the count below is that of the drag alone.
  p->ClearUndos();
  float w0, h0;
  // Asking for the extent settles the size before the reports are counted. Otherwise a report
  // still due from the insertions could be taken for one made during the drag.
  p->GetExtent(&w0, &h0);
  int reports = admin->resized;
  // A shift-press on a selected snip starts a move of both.
  Press(20, 20, true);
  // Ten motions add up to (30, 50), so a goes from (10, 10) to (40, 60). The position is already
  // right before the release.
  for (int i = 1; i <= 10; i++) Drag(20 + 3 * i, 20 + 5 * i);
  EXPECT_EQ(admin->resized, reports);  // the size is not reported during a drag
  EXPECT_EQ(box_of(p, a), "40,60 20x20");
  Release(50, 70);
  EXPECT_EQ(box_of(p, a), "40,60 20x20");
  EXPECT_EQ(box_of(p, b), "130,60 20x20");
  EXPECT_EQ(box_of(p, c), "10,100 20x20");
  EXPECT_GT(admin->resized, reports);
  // There is one record for each moved snip, yet a single Undo takes back both, as the count of 0
  // below shows.
  EXPECT_EQ(p->UndoCount(), 2);
  p->Undo();
  EXPECT_EQ(box_of(p, a), "10,10 20x20");
  EXPECT_EQ(box_of(p, b), "100,10 20x20");
  EXPECT_EQ(p->UndoCount(), 0);
  // The default adjustment keeps snips at 0 or beyond.
  DragFromTo(15, 15, 0, 0);
  // The drag is by (-15, -15). Box a would land at (-5, -5) and stops at (0, 0), while b goes from
  // x = 100 to 85 and stops at y = 0. The limit works on each snip alone, so their distance
  // changes: a moved 10 to the left and b 15.
  EXPECT_EQ(box_of(p, a), "0,0 20x20");
  EXPECT_EQ(box_of(p, b), "85,0 20x20");
}

TEST_F(PasteboardDisplayTest, HandlesResizeKeepingTheOppositeEdgeAndTheResizeIsUndoneInOneStep) {
  BoxSnip *s = Box(50, 50, 40, 30);
  p->SetSelected(s);
  p->ClearUndos();
  // Where the handle is grabbed, how far it is dragged, and the box afterwards. Each grab point is
  // meant for the box at (50, 50) of 40 x 30, so its edges are at 90 and 80 and its middles at 70
  // and 65.
  struct Case {
    float grab_x, grab_y, dx, dy;
    const char *after;
  };
  const Case cases[] = {
      {50, 50, 10, 0, "60,50 30x30"},     // top-left handle dragged right: narrower
      {50, 65, 10, 0, "60,50 30x30"},     // left middle
      {90, 80, 5, 7, "50,50 45x37"},      // bottom right
      {70, 50, 30, -10, "50,40 40x40"},   // top middle: only the height
      {50, 65, 60, 0, "90,50 0x30"},      // past the right edge: width 0 at that edge
      {90, 80, -100, -100, "50,50 0x0"},  // sizes never go below 0
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.after);
    // When the left handle is dragged by 60, the width would be 40 - 60 = -20. It stops at 0 and
    // the corner stops at the right edge, 90.
    DragFromTo(c.grab_x, c.grab_y, c.grab_x + c.dx, c.grab_y + c.dy);
    EXPECT_EQ(box_of(p, s), c.after);
    EXPECT_EQ(p->resizing_snip, nullptr);
    // One Undo has to bring back position and size together, because the next case grabs the
    // handles of the starting box.
    p->Undo();
    EXPECT_EQ(box_of(p, s), "50,50 40x30");
    p->ClearUndos();
  }
  // A snip that does not resize stays as it is and its handle moves nothing.
  s->resizable = false;
  // (50, 50) is still the top-left handle, so this starts like the first case and is stopped by
  // the refusal of the snip.
  DragFromTo(50, 50, 70, 70);
  EXPECT_EQ(box_of(p, s), "50,50 40x30");
}

/* Interaction hooks that delete what is being dragged. */
class Saboteur : public nyMediaPasteboard {
 public:
  // Deletes the whole selection, which is all that the drag is moving.
  void OnInteractiveMove(nyMouseEvent *) override {
    if (on_move) Delete();
  }
  // Deletes the very snip whose handle is held.
  void OnInteractiveResize(nySnip *s) override {
    if (on_resize) Delete(s);
  }
  // The normal adjustment runs first, so the limits hold as usual. Then the victim is removed
  // while the board is still working out its new place, which tests that the remaining snips are
  // moved all the same.
  void InteractiveAdjustMove(nySnip *s, float *x, float *y) override {
    nyMediaPasteboard::InteractiveAdjustMove(s, x, y);
    if (in_step && s == victim) Remove(victim);
  }
  // Counts how often the end of a move is announced, which must also happen when nothing is left
  // to move.
  void AfterInteractiveMove(nyMouseEvent *) override { after++; }
  bool on_move = false, on_resize = false, in_step = false;
  nySnip *victim = nullptr;
  int after = 0;
};

TEST_F(PasteboardDisplayTest, HooksThatDeleteTheDraggedSnipsAreSafe) {
  Saboteur *s = new Saboteur();
  // Press, Drag and Release send their events to p, so the fixture must point at the new board and
  // its admin.
  p = s;
  admin = new BoardAdmin(s, 300, 200);
  s->OwnCaret(true);
  BoxSnip *a = Box(10, 10, 20, 20), *b = Box(50, 10, 20, 20);
  s->on_move = true;
  s->SelectAll();
  DragFromTo(15, 15, 40, 40);
  EXPECT_EQ(s->NumberOfSnips(), 0);
  // Although all dragged snips are gone, the release still ends the interaction once and clears
  // the dragging flag.
  EXPECT_EQ(s->after, 1);
  EXPECT_FALSE(s->dragging);
  s->Undo();
  EXPECT_EQ(box_of(s, a), "10,10 20x20");

  s->on_move = false;
  s->on_resize = true;
  s->SetSelected(a);
  // (30, 30) is the bottom-right handle of a, whose box runs from 10 to 30. Box b must be left
  // alone when a is deleted in mid-resize.
  DragFromTo(30, 30, 60, 60);
  EXPECT_EQ(box_of(s, a), "gone");
  EXPECT_EQ(s->resizing_snip, nullptr);
  EXPECT_EQ(box_of(s, b), "50,10 20x20");

  s->on_resize = false;
  s->in_step = true;
  s->victim = b;
  BoxSnip *c = Box(100, 100, 10, 10);
  s->SelectAll();
  DragFromTo(105, 105, 125, 105);
  EXPECT_EQ(box_of(s, b), "gone");
  // Box c moves by the full 20 although b left the board during the same move. It is the one snip
  // left, as a was deleted by the resize before.
  EXPECT_EQ(box_of(s, c), "120,100 10x10");
  EXPECT_EQ(s->NumberOfSnips(), 1);
}

TEST_F(PasteboardDisplayTest, DoubleClickGivesTheCaretToASnipThatHandlesEventsAndDragableOffOnlyMovesTheCaret) {
  struct Typing : BoxSnip {
    // The flag makes a snip one that takes events. Without it the double click would not hand over
    // the caret.
    Typing() : BoxSnip(30, 30) { flags |= SNIP_HANDLES_EVENTS; }
    // Notes the place of the snip in the view and on the board, cut to whole units, so that the
    // test can tell the two apart.
    void OnEvent(nyDC *, float x, float y, float ex, float ey, nyMouseEvent *) override {
      events++;
      at = std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + " " +
           std::to_string(static_cast<int>(ex)) + "," + std::to_string(static_cast<int>(ey));
    }
    void OnChar(nyDC *, float, float, float, float, nyKeyEvent *) override { keys++; }
    int events = 0, keys = 0;
    std::string at;
  };
  Typing *t = new Typing();
  p->Insert(t, 20, 20);
  BoxSnip *plain = Box(100, 100, 10, 10);
  // The times are given by hand, 50 apart, so that the last event comes close after the first
  // press.
  p->OnEvent(mouse(nyEVENT_LEFT_DOWN, 25, 25, true, false, 5000));
  p->OnEvent(mouse(nyEVENT_LEFT_UP, 25, 25, false, false, 5050));
  p->OnEvent(mouse(nyEVENT_LEFT_DCLICK, 25, 25, true, false, 5100));
  EXPECT_EQ(p->GetFocusSnip(), t);
  // The first press of the double click selected the snip. Giving it the caret must clear that
  // selection again.
  EXPECT_EQ(p->FindNextSelectedSnip(nullptr), nullptr);
  // Events and keys now go to the snip, with its place in the view.
  admin->origin_x = 10;
  p->OnEvent(mouse(nyEVENT_LEFT_DOWN, 15, 25, true, false, 9000));
  EXPECT_EQ(t->events, 1);
  // With the view scrolled by 10, the snip at x = 20 shows at x = 10, and the view point 15 is the
  // board point 25, which hits the snip. The first pair is the place in the view, the second the
  // place on the board.
  EXPECT_EQ(t->at, "10,20 20,20");
  nyKeyEvent *k = new nyKeyEvent(nyEVENT_CHAR);
  k->key_code = 'a';
  p->OnChar(k);
  EXPECT_EQ(t->keys, 1);
  admin->origin_x = 0;
  // Two slow clicks are no double click.
  Press(105, 105);
  EXPECT_EQ(p->GetFocusSnip(), nullptr);
  Press(105, 105);
  EXPECT_EQ(p->GetFocusSnip(), nullptr);
  EXPECT_TRUE(p->IsSelected(plain));

  p->SetDragable(false);
  p->NoSelected();
  // With dragging off, a single press is enough to hand over the caret, and it selects nothing. A
  // press on empty space takes the caret back and starts neither a band nor a move.
  Press(25, 25);
  EXPECT_EQ(p->GetFocusSnip(), t);
  EXPECT_FALSE(p->IsSelected(t));
  Press(200, 150);
  Drag(250, 180);
  EXPECT_EQ(p->GetFocusSnip(), nullptr);
  EXPECT_FALSE(p->rubber_band);
  EXPECT_FALSE(p->dragging);
}

/* The clipboard belongs to the application's top window. */
class PasteboardClipboardTest : public PasteboardDisplayTest {
 protected:
  void SetUp() override {
    // The fixture below comes first, as it starts the editor library and makes the board.
    PasteboardDisplayTest::SetUp();
    owner.SetUp();
  }
  void TearDown() override { owner.TearDown(); }
  ClipboardOwner owner;
};

TEST_F(PasteboardClipboardTest, CopyAndPasteBetweenPasteboardsKeepsRelativePlacesAndCentresTheGroup) {
  BoxSnip *a = Box(10, 10, 20, 20), *b = Box(60, 30, 20, 20);
  // This box is not selected, so it must stay out of the copy. It is also what remains after the
  // cut further down.
  Box(200, 150, 5, 5);
  p->SetSelected(a);
  p->AddSelected(b);
  p->Copy(false, 0);

  nyMediaPasteboard *q = new nyMediaPasteboard();
  // The view of 400 x 300 gives the centre (200, 150) on which the paste is placed.
  new BoardAdmin(q, 400, 300);
  q->Paste(0);
  ASSERT_EQ(q->NumberOfSnips(), 2);
  // The group (10,10)-(80,50) is centred on (200, 150), in its own order.
  nySnip *first = q->first_snip, *second = first->next;
  // The group's centre is ((10 + 80) / 2, (10 + 50) / 2) = (45, 30), so each snip moves by (155,
  // 120): b from (60, 30) to (215, 150) and a from (10, 10) to (165, 130). Box b was in front and
  // stays in front.
  EXPECT_EQ(box_of(q, first), "215,150 20x20");
  EXPECT_EQ(box_of(q, second), "165,130 20x20");
  EXPECT_TRUE(q->IsSelected(first) && q->IsSelected(second));
  EXPECT_NE(first, b);

  // Pasting again goes in front of what is there and selects only the new snips.
  q->Paste(0);
  ASSERT_EQ(q->NumberOfSnips(), 4);
  EXPECT_FALSE(q->IsSelected(first));
  EXPECT_TRUE(q->IsSelected(q->first_snip));
  // The two new snips take the first two places, which makes the old front snip the third.
  EXPECT_EQ(q->first_snip->next->next, first);
  // A paste of several snips is one step for Undo.
  q->Undo();
  EXPECT_EQ(q->NumberOfSnips(), 2);

  // Cut takes the selection away; a paste into the same board brings it back.
  p->Cut(false, 0);
  EXPECT_EQ(p->NumberOfSnips(), 1);
  p->Paste(0);
  EXPECT_EQ(p->NumberOfSnips(), 3);
}

TEST_F(PasteboardClipboardTest, PastingPlainTextMakesATextSnip) {
  // The clipboard holds plain text and no editor data, so the board has to make a snip for it and
  // give it a style.
  nyTheClipboard->SetClipboardString(const_cast<char *>("hello"));
  p->Paste(0);
  ASSERT_EQ(p->NumberOfSnips(), 1);
  int n = 0;
  EXPECT_STREQ(p->GetFlattenedText(&n), "hello");
  EXPECT_STREQ(p->first_snip->style->GetName(), "Standard");
  EXPECT_TRUE(p->IsSelected(p->first_snip));
}

/* A w x h bitmap of one colour (0xRRGGBB). */
nyBitmap *plain_bitmap(int w, int h, unsigned colour) {
  nyBitmap *b = new nyBitmap();
  unsigned *bits = nullptr;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function has
  // to return one.
  EXPECT_TRUE(b->CreateDIB(w, h, &bits));
  for (int i = 0; i < w * h; i++) bits[i] = colour;
  return b;
}

TEST_F(PasteboardClipboardTest, AClipboardBitmapIsPastedAsAnImageSnipAtTheCentre) {
  nyTheClipboard->SetClipboardBitmap(plain_bitmap(10, 6, 0x0000FF));
  Box(0, 0, 5, 5);
  p->Paste(0);
  ASSERT_EQ(p->NumberOfSnips(), 2);
  // The image is pasted in front of the box that was there, so it is the first snip.
  nySnip *image = p->first_snip;
  EXPECT_EQ(image->GetSnipclass(), nyTheImageSnipClass());
  EXPECT_TRUE(p->IsSelected(image));
  EXPECT_FALSE(p->IsSelected(image->next));
  // A single snip is centred by its middle: 150 - 10 / 2 = 145 and 100 - 6 / 2 = 97.
  EXPECT_EQ(box_of(p, image), "145,97 10x6");  // centred on (150, 100)
  EXPECT_GT(admin->Pixel(150, 100) & 0xFF, 0xC0);
}

TEST_F(PasteboardDisplayTest, AnImageSnipLiesDrawsAndTravelsThroughFilesLikeAnyOther) {
  nyImageSnip *image = new nyImageSnip(plain_bitmap(8, 4, 0x000000));
  p->Insert(image, 40, 30);
  EXPECT_EQ(box_of(p, image), "40,30 8x4");
  // The image covers x from 40 to 48 and y from 30 to 34, so (44, 32) is inside and (44, 36) just
  // below it.
  EXPECT_EQ(admin->Pixel(44, 32), kBlack);
  EXPECT_EQ(admin->Pixel(44, 36), kWhite);
  std::string path = temp_path("image.nyme");
  ASSERT_TRUE(p->SaveFile(path.c_str()));
  nyMediaPasteboard *q = new nyMediaPasteboard();
  new BoardAdmin(q, 100, 100);
  ASSERT_TRUE(q->LoadFile(path.c_str()));
  ASSERT_EQ(q->NumberOfSnips(), 1);
  EXPECT_EQ(q->first_snip->GetSnipclass(), nyTheImageSnipClass());
  EXPECT_EQ(box_of(q, q->first_snip), "40,30 8x4");
  std::remove(path.c_str());
}

TEST_F(PasteboardDisplayTest, FilesKeepSnipsPositionsAndStackingAndReportWhatWentWrong) {
  std::string path = temp_path("round.nyme");
  BoxSnip *a = Box(10, 20, 30, 40);
  p->Insert(new nyTextSnip("words", 5), 70, 5);
  // A value other than the default shows that the box's own data goes through the file too, not
  // just its place and size.
  a->resizable = false;
  EXPECT_TRUE(p->SaveFile(path.c_str()));
  EXPECT_FALSE(p->IsModified());
  EXPECT_STREQ(p->GetFilename(), path.c_str());
  EXPECT_EQ(read_file(path).substr(0, 8), "NYME0103");

  nyMediaPasteboard *q = new nyMediaPasteboard();
  new BoardAdmin(q, 300, 200);
  ASSERT_TRUE(q->LoadFile(path.c_str()));
  EXPECT_EQ(stand_in::reported_errors(), "");
  ASSERT_EQ(q->NumberOfSnips(), 2);
  // The text was inserted last and is therefore in front. The cast of the second snip to BoxSnip
  // further down relies on this order.
  nySnip *text = q->first_snip, *box = text->next;
  int n = 0;
  EXPECT_STREQ(text->GetText(0, text->count, false, &n), "words");
  float x, y;
  // Only the place of the text is compared, since its size depends on the font.
  q->GetSnipLocation(text, &x, &y, false);
  EXPECT_EQ(x, 70);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(box_of(q, box), "10,20 30x40");
  EXPECT_FALSE(static_cast<BoxSnip *>(box)->resizable);
  EXPECT_FALSE(q->IsModified());
  EXPECT_EQ(q->UndoCount(), 0);

  // Saving a copy leaves the name and the modified flag alone.
  q->MoveTo(box, 0, 0);
  std::string copy = temp_path("copy.nyme");
  EXPECT_TRUE(q->SaveFile(copy.c_str(), 5));
  EXPECT_TRUE(q->IsModified());
  EXPECT_STREQ(q->GetFilename(), path.c_str());
  // Inserting a file adds its snips to what is there.
  EXPECT_TRUE(q->InsertFile(copy.c_str()));
  EXPECT_EQ(q->NumberOfSnips(), 4);
  std::remove(copy.c_str());

  // The file to load, its content, and the end of the expected report. Empty bytes mean that no
  // file is written, as for the missing file and the directory.
  struct Case {
    std::string name, bytes;
    const char *report;
  };
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const Case cases[] = {
      {temp_path("plain.txt"), "just some text", "This is not a Tolvin file.\nThere was an error loading the file.\n"},
      {temp_path("short.nyme"), "NYME01", "There was an error loading the file.\n"},
      {temp_path("cut.nyme"), read_file(path).substr(0, 60), "There was an error loading the file.\n"},
      {temp_path("missing.nyme"), "", "Couldn't open the file.\n"},
      {dir, "", "Can't load a directory.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) write_file(c.name, c.bytes);
    stand_in::reported_errors().clear();
    // A failed load puts back the snips, their places and stacking, the
    // selection, the file name and the modified flag.
    nyMediaPasteboard *r = new nyMediaPasteboard();
    new BoardAdmin(r, 100, 100);
    BoxSnip *front = new BoxSnip(1, 1), *back = new BoxSnip(5, 6);
    r->Insert(back, 30, 40);
    r->Insert(front, 0, 0);
    r->SetSelected(back);
    r->SetFilename(path.c_str(), false);
    r->SetModified(false);
    EXPECT_FALSE(r->LoadFile(c.name.c_str()));
    const std::string &got = stand_in::reported_errors();
    size_t n = strlen(c.report);
    // Only the end is compared, as other messages may come before it. If the report is shorter
    // than expected, the start for substr would wrap round below zero, so the whole text is
    // compared instead.
    EXPECT_EQ(got.size() >= n ? got.substr(got.size() - n) : got, c.report);
    ASSERT_EQ(r->NumberOfSnips(), 2);
    EXPECT_EQ(r->first_snip, front);
    EXPECT_EQ(front->next, back);
    EXPECT_EQ(box_of(r, front), "0,0 1x1");
    EXPECT_EQ(box_of(r, back), "30,40 5x6");
    EXPECT_FALSE(r->IsSelected(front));
    EXPECT_TRUE(r->IsSelected(back));
    EXPECT_STREQ(r->GetFilename(), path.c_str());
    EXPECT_FALSE(r->IsModified());
    // The undo list is checked only for the cases that had a file to read. The others leave
    // nothing to remove.
    if (!c.bytes.empty()) {
      EXPECT_EQ(r->UndoCount(), 0);
      std::remove(c.name.c_str());
    }
  }
  std::remove(path.c_str());
}

TEST_F(PasteboardDisplayTest, TenThousandSnipsLoadAndDraw) {
  p->BeginEditSequence();
  // Fills 100 columns 3 units apart and 100 rows 2 units apart. The integer division picks the
  // row, so the last box, i = 9999, lies at (297, 198). The sequence around the loop keeps each
  // box from causing its own update.
  for (int i = 0; i < 10000; i++) Box((i % 100) * 3.0f, (i / 100) * 2.0f, 4, 4);
  p->EndEditSequence();
  std::string path = temp_path("many.nyme");
  ASSERT_TRUE(p->SaveFile(path.c_str()));
  nyMediaPasteboard *q = new nyMediaPasteboard();
  BoardAdmin *a = new BoardAdmin(q, 300, 200);
  ASSERT_TRUE(q->LoadFile(path.c_str()));
  EXPECT_EQ(q->NumberOfSnips(), 10000);
  float w, h;
  q->GetExtent(&w, &h);
  // The last column starts at 99 * 3 = 297. The box adds 4 and the margin 2, which makes 303, and
  // the rows reach 204 in the same way.
  EXPECT_EQ(w, 99 * 3 + 4 + 2);
  EXPECT_EQ(h, 99 * 2 + 4 + 2);
  q->UpdateNeeded(0, 0, -1, -1);
  EXPECT_EQ(a->Pixel(1, 1), kBlack);
  q->SelectAll();
  q->Delete();
  EXPECT_EQ(q->NumberOfSnips(), 0);
  // The deletion is one record holding all the snips, so a single Undo brings every one of them
  // back.
  q->Undo();
  EXPECT_EQ(q->NumberOfSnips(), 10000);
  std::remove(path.c_str());
}

/* Counts the pages it is given. */
class PageCountingDC : public nyMemoryDC {
 public:
  void StartPage() override { pages++; }
  int pages = 0;
};

TEST_F(PasteboardDisplayTest, PrintingCutsThePlaneIntoPagesAcrossThenDown) {
  PageCountingDC *dc = new PageCountingDC();
  // The bitmap of 240 x 140 less a margin of 20 on each side leaves the 200 x 100 units of a page.
  dc->SetBitmap(new nyBitmap(240, 140, 0));
  // Each page holds 200 x 100 units within the margins of 20.
  EXPECT_FALSE(p->HasPrintPage(dc, 1));
  Box(0, 0, 10, 10);
  Box(390, 150, 10, 10);  // the total reaches 402 x 162
  // 402 units need three pages of 200 across and 162 need two of 100 down, so page 6 is the last.
  EXPECT_TRUE(p->HasPrintPage(dc, 6));
  EXPECT_FALSE(p->HasPrintPage(dc, 7));
  // -1 asks for all pages, and each of them is started by the board itself.
  p->PrintToDC(dc, -1);
  EXPECT_EQ(dc->pages, 6);
  // Page 5 is the middle of the second row: the second box, no background.
  nyColour *c = new nyColour;
  dc->SetClippingRegion(nullptr);
  // Paints the bitmap blue first, so that whatever the page leaves untouched can be told from what
  // it draws.
  dc->SetBrush(nyFindBrush(nyFindColour("BLUE"), nySOLID));
  dc->DrawRectangle(0, 0, 240, 140);
  p->PrintToDC(dc, 5);
  // Page 5 shows x from 200 to 400 and y from 100 to 200. Each coordinate is the margin plus the
  // distance from the page's corner plus 5 to land inside the box: (215, 75).
  dc->GetPixel(20 + 390 - 200 + 5, 20 + 150 - 100 + 5, c);
  EXPECT_EQ(c->blue, 0);
  dc->GetPixel(100, 100, c);
  EXPECT_GT(c->blue, 200);
  // Printing a single page leaves the starting of the page to the caller, so the count stays at 6.
  EXPECT_EQ(dc->pages, 6);
}

TEST_F(PasteboardDisplayTest, APostScriptPrintHasOnePagePerPieceOfThePlane) {
  std::string out = temp_path("board.eps");
  nyPsSetup *setup = new nyPsSetup();
  setup->SetFile(out.c_str());
  // The current setup is shared by the whole process. It is kept here and put back after printing,
  // so that later tests do not print into this file.
  nyPsSetup *was = get_current_ps_setup();
  set_current_ps_setup(setup);
  nyPostScriptDC *dc = new nyPostScriptDC(0, nullptr);
  ASSERT_TRUE(dc->IsOk());
  Box(0, 0, 10, 10);
  ASSERT_EQ(dc->StartDoc("Printing buffer"), 1);
  float w = 0, h = 0;
  dc->GetSize(&w, &h);
  // One box beyond the first page in each direction: two pages across, two down.
  Box(w - 30, h - 30, 10, 10);
  p->print_dc = dc;
  // The value returned by BeginPrint has to be handed back to EndPrint with the same DC once the
  // pages are done.
  void *saved = p->BeginPrint(dc, false);
  EXPECT_TRUE(p->HasPrintPage(dc, 4));
  EXPECT_FALSE(p->HasPrintPage(dc, 5));
  p->PrintToDC(dc, -1);
  p->print_dc = nullptr;
  p->EndPrint(dc, saved);
  dc->EndDoc();
  set_current_ps_setup(was);
  std::string ps = read_file(out);
  int pages = 0;
  // Counts the pages by their showpage operators. The search goes on one character after each hit,
  // or it would find the same one forever. The file is read after EndDoc, when the document is
  // finished.
  for (size_t at = ps.find("showpage"); at != std::string::npos; at = ps.find("showpage", at + 1)) pages++;
  EXPECT_EQ(pages, 4);
  std::remove(out.c_str());
}

TEST_F(PasteboardDisplayTest, ACopyOfThePasteboardHasItsSnipsPlacesAndSettings) {
  Box(10, 10, 5, 5);
  Box(50, 60, 7, 7);
  p->SetDragable(false);
  p->SetScrollStep(8);
  p->SetMinWidth(400);
  nyMediaPasteboard *c = p->CopySelf();
  ASSERT_EQ(c->NumberOfSnips(), 2);
  // The copy gets an admin before its boxes are compared, because box_of needs measured sizes.
  new BoardAdmin(c, 100, 100);
  EXPECT_EQ(box_of(c, c->first_snip), "50,60 7x7");
  EXPECT_EQ(box_of(c, c->last_snip), "10,10 5x5");
  EXPECT_FALSE(c->GetDragable());
  EXPECT_EQ(c->GetScrollStep(), 8);
  EXPECT_EQ(c->GetMinWidth(), 400);
  EXPECT_NE(c->first_snip, p->first_snip);
}

}  // namespace
