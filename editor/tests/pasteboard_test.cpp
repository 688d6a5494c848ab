/* The pasteboard's model and editing: insertion and stacking, hit tests,
   hooks and their lock, every change undone and redone in one step, the
   total size and its limits, the centre point, snips that refuse the
   admin, the caret owner, the edit-operation answers and flattened text. */
#include <gtest/gtest.h>

#include <string>

#include "editor/image_snip.h"
#include "editor/media_pasteboard.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/tests/collected_vector.h"
#include "editor/tests/pasteboard_test_util.h"
#include "editor/text_snip.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/event.h"

namespace {

/* The stacking order front to back, each snip by its index in `all`, with
   its position: "0@10,10 1@30,5". */
std::string layout(nyMediaPasteboard *p, const CollectedVector<nySnip> &all) {
  // Walks the board from the front. A snip that is not in the list gets the size of the list as
  // its number: with three known snips, one made inside a test case shows as 3.
  std::string r;
  for (nySnip *s = p->first_snip; s; s = s->next) {
    int i = 0;
    while (i < all.size() && all[i] != s) i++;
    float x = 0, y = 0;
    p->GetSnipLocation(s, &x, &y, false);
    if (!r.empty()) r += " ";
    r += std::to_string(i) + "@" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
  }
  return r;
}

std::string selection(nyMediaPasteboard *p, const CollectedVector<nySnip> &all) {
  // Writes the numbers of the selected snips in list order with nothing between them, so "02"
  // means the first and the third. Stacking plays no part.
  std::string r;
  for (int i = 0; i < all.size(); i++)
    if (p->IsSelected(all[i])) r += std::to_string(i);
  return r;
}

// Makes a character event for OnChar with just the key code set.
nyKeyEvent *key(int code) {
  nyKeyEvent *e = new nyKeyEvent(nyEVENT_CHAR);
  e->key_code = code;
  return e;
}

class PasteboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nyEditorLibraryInit();
    stand_in::reported_errors().clear();
    // This board has no admin. Tests that need measured sizes, such as hit tests and extents, give
    // it a BoardAdmin first.
    p = new nyMediaPasteboard();
  }
  /* Three boxes: 0 at (10,10) 20x20, 1 at (20,20) 30x10, 2 at (100,50) 10x10;
     inserted in order, each in front of the ones before: 2 is front-most. */
  void ThreeBoxes() {
    // Each row is x, y, width and height.
    const float boxes[3][4] = {{10, 10, 20, 20}, {20, 20, 30, 10}, {100, 50, 10, 10}};
    for (auto &b : boxes) {
      BoxSnip *s = new BoxSnip(b[2], b[3]);
      // The index in this list is the number that layout and selection print, so boxes must be
      // added here in the order of their insertion.
      snips.push_back(s);
      p->Insert(s, b[0], b[1]);
    }
  }
  nyMediaPasteboard *p = nullptr;
  CollectedVector<nySnip> snips;
};

TEST_F(PasteboardTest, InsertStacksInFrontAndHitTestsWalkFrontToBack) {
  // Hit tests need the sizes of the boxes, and those can be measured only with an admin.
  new BoardAdmin(p, 200, 200);
  ThreeBoxes();
  EXPECT_EQ(layout(p, snips), "2@100,50 1@20,20 0@10,10");
  EXPECT_EQ(p->FindFirstSnip(), snips[2]);
  EXPECT_EQ(p->NumberOfSnips(), 3);
  // (25, 25) lies in boxes 0 and 1: the one in front wins.
  EXPECT_EQ(p->FindSnip(25, 25), snips[1]);
  EXPECT_EQ(p->FindSnip(12, 12), snips[0]);
  // Both box 0 and box 1 have their bottom-right edges on y = 30, and (30, 30) touches both. The
  // one in front is found.
  EXPECT_EQ(p->FindSnip(30, 30), snips[1]);  // edges belong to the box
  // One unit further is past the bottom of box 1 and the right edge of box 0.
  EXPECT_EQ(p->FindSnip(31, 31), nullptr);
  // A selected snip's handles reach beyond its box.
  EXPECT_EQ(p->FindSnip(8, 8), nullptr);
  p->SetSelected(snips[0]);
  // The handle of box 0 starts 2 units outside its corner at (10, 10), so the point that missed
  // before now hits.
  EXPECT_EQ(p->FindSnip(8, 8), snips[0]);

  // In front of a given snip, or at the back when it is not here.
  nySnip *d = new BoxSnip(5, 5), *e = new BoxSnip(5, 5);
  snips.push_back(d);
  snips.push_back(e);
  p->Insert(d, snips[1], 0, 0);
  // The box given as the place is a new one that was never inserted, so the board cannot find it
  // and puts the snip at the back.
  p->Insert(e, new BoxSnip(1, 1), 1, 1);
  EXPECT_EQ(layout(p, snips), "2@100,50 3@0,0 1@20,20 0@10,10 4@1,1");
  EXPECT_EQ(p->FindNextSelectedSnip(nullptr), snips[0]);
  EXPECT_EQ(p->FindNextSelectedSnip(snips[0]), nullptr);
  EXPECT_TRUE(p->IsModified());
}

TEST_F(PasteboardTest, AnOwnedSnipIsRefusedAndOneWithoutClassIsReported) {
  ThreeBoxes();
  // The snip already has an owner, this same board. It is refused without a message, and so is the
  // attempt of another board below.
  p->Insert(snips[0], 50, 50);
  EXPECT_EQ(p->NumberOfSnips(), 3);
  nyMediaPasteboard *other = new nyMediaPasteboard();
  other->Insert(snips[1], 0, 0);
  EXPECT_EQ(other->NumberOfSnips(), 0);
  EXPECT_EQ(stand_in::reported_errors(), "");

  nySnip *plain = new nySnip();
  // A snip without a class is reported but still inserted, hence the count of 4.
  p->Insert(plain, 0, 0);
  EXPECT_EQ(stand_in::reported_errors(),
            "Inserting a snip without a class. Data will be lost if you try to save the file.\n");
  EXPECT_EQ(p->NumberOfSnips(), 4);
}

/* Hooks that try to change the pasteboard they are asked about. */
class MeddlingBoard : public nyMediaPasteboard {
 public:
  // The insertion made from inside the hook must have no effect, as the board is locked while it
  // asks. The answer then refuses one chosen snip and lets the others in.
  bool CanInsert(nySnip *s, nySnip *, float, float) override {
    Insert(new BoxSnip(1, 1), 0, 0);
    return s != refused;
  }
  // Tries to empty the board from a hook that runs after a deletion. If the lock did not hold, the
  // other snips would go as well.
  void AfterDelete(nySnip *) override { Erase(); }
  // Counts how often the board asks, which shows whether a move was looked at all.
  bool CanMoveTo(nySnip *, float, float, bool) override {
    moves++;
    return true;
  }
  nySnip *refused = nullptr;
  int moves = 0;
};

TEST_F(PasteboardTest, HooksCannotChangeThePasteboardTheyAreAskedAbout) {
  MeddlingBoard *m = new MeddlingBoard();
  BoxSnip *a = new BoxSnip(10, 10), *b = new BoxSnip(10, 10), *c = new BoxSnip(10, 10);
  m->Insert(a, 0, 0);
  m->Insert(b, 20, 0);
  // Two insertions leave two snips. The boxes that CanInsert tried to add are not there.
  EXPECT_EQ(m->NumberOfSnips(), 2);
  m->refused = c;
  m->Insert(c, 40, 0);
  EXPECT_EQ(m->NumberOfSnips(), 2);
  // A refused snip stays free, so it could still go to another board.
  EXPECT_FALSE(c->IsOwned());
  m->Delete(a);
  // Only a is gone. The Erase in AfterDelete did nothing, so b is still the first snip.
  EXPECT_EQ(m->NumberOfSnips(), 1);
  EXPECT_EQ(m->first_snip, b);
  // Moving a snip to where it is asks nothing and records nothing.
  int undos = m->UndoCount();
  m->MoveTo(b, 20, 0);
  EXPECT_EQ(m->moves, 0);
  EXPECT_EQ(m->UndoCount(), undos);
  m->MoveTo(b, 25, 0);
  EXPECT_EQ(m->moves, 1);
  // A real move asks once and adds one record, in contrast to the move to the same place above.
  EXPECT_EQ(m->UndoCount(), undos + 1);
}

TEST_F(PasteboardTest, ASnipTakenByAnotherEditorDuringItsInsertionLeavesAnEmptyImageInItsPlace) {
  struct Thief : nyMediaPasteboard {
    // Runs while the board is taking the snip in and gives it to another board. The lock covers
    // the board that is asking, not the other one, so the other board does get the snip.
    void OnInsert(nySnip *s, nySnip *, float, float) override { other->Insert(s, 0, 0); }
    nyMediaPasteboard *other = new nyMediaPasteboard();
  };
  Thief *t = new Thief();
  BoxSnip *s = new BoxSnip(10, 10);
  t->Insert(s, 5, 6);
  EXPECT_EQ(t->other->first_snip, s);
  ASSERT_EQ(t->NumberOfSnips(), 1);
  // The board had already settled on inserting something at (5, 6). An image snip fills that
  // place, since the snip itself now has another owner.
  EXPECT_EQ(t->first_snip->GetSnipclass(), nyTheImageSnipClass());
  float x, y;
  t->GetSnipLocation(t->first_snip, &x, &y, false);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

TEST_F(PasteboardTest, EveryChangeIsUndoneAndRedoneInOneStep) {
  new BoardAdmin(p, 200, 200);
  ThreeBoxes();
  // Removes the records of the three insertions, so that the first Undo in the loop takes back the
  // change of the case and nothing else.
  p->ClearUndos();
  const std::string start = layout(p, snips);
  // The changes are plain function pointers, so the lambdas cannot capture anything. They get the
  // board and the list of snips as arguments.
  struct Case {
    const char *name;
    void (*change)(nyMediaPasteboard *, const CollectedVector<nySnip> &);
    const char *after;
  };
  const Case cases[] = {
      {"insert", [](nyMediaPasteboard *b, const CollectedVector<nySnip> &) { b->Insert(new BoxSnip(4, 4), 7, 8); },
       "3@7,8 2@100,50 1@20,20 0@10,10"},
      {"move", [](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->MoveTo(s[1], 60, 70); },
       "2@100,50 1@60,70 0@10,10"},
      {"move the selection",
       [](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) {
         b->SetSelected(s[0]);
         b->AddSelected(s[2]);
         // Moves the selected snips by a distance: box 0 from (10, 10) to (15, 7) and box 2 from
         // (100, 50) to (105, 47). Box 1 stays.
         b->Move(5, -3);
       },
       "2@105,47 1@20,20 0@15,7"},
      {"delete the selection",
       [](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) {
         // The snips are selected in an order other than their stacking. Undo must still put each
         // one back in its old layer.
         b->SetSelected(s[2]);
         b->AddSelected(s[0]);
         b->AddSelected(s[1]);
         b->Delete();
       },
       ""},
      {"delete front and middle",
       [](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) {
         // Two neighbours go at once, so on undoing, the place of one depends on the other being
         // back.
         b->SetSelected(s[2]);
         b->AddSelected(s[1]);
         b->Delete();
       },
       "0@10,10"},
      {"erase", [](nyMediaPasteboard *b, const CollectedVector<nySnip> &) { b->Erase(); }, ""},
      {"delete one", [](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->Delete(s[1]); },
       "2@100,50 0@10,10"},
      {"several in one sequence",
       [](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) {
         // Two moves and a deletion between them become one step: a single Undo has to take back
         // all three in reverse order.
         b->BeginEditSequence();
         b->MoveTo(s[0], 1, 1);
         b->Delete(s[2]);
         b->MoveTo(s[1], 2, 2);
         b->EndEditSequence();
       },
       "1@2,2 0@1,1"},
  };
  // Every case goes through change, undo, redo and undo again. The last undo leaves the starting
  // layout for the next case.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.change(p, snips);
    EXPECT_EQ(layout(p, snips), c.after);
    p->Undo();
    EXPECT_EQ(layout(p, snips), start);
    p->Redo();
    EXPECT_EQ(layout(p, snips), c.after);
    p->Undo();
    EXPECT_EQ(layout(p, snips), start);
    // Undoing a deletion selects the snips it brings back, and the next case must not start with
    // them selected.
    p->NoSelected();
    p->ClearUndos();
  }
}

TEST_F(PasteboardTest, UndoingADeletionSelectsTheSnipsItPutsBack) {
  ThreeBoxes();
  p->SetSelected(snips[0]);
  p->AddSelected(snips[2]);
  // After the deletion nothing is selected. The selection returns only because the undo makes it
  // again, and box 1, which was not deleted, stays out of it.
  p->Delete();
  EXPECT_EQ(selection(p, snips), "");
  p->Undo();
  EXPECT_EQ(selection(p, snips), "02");
  // The record kept the snips: they are owned again, by this pasteboard.
  EXPECT_EQ(snips[0]->GetAdmin(), p->snip_admin);
}

TEST_F(PasteboardTest, ResizeAsksTheSnipAndIsUndone) {
  new BoardAdmin(p, 200, 200);
  // The third argument makes a box that refuses a new size. Resize passes that answer on as its
  // result.
  BoxSnip *fixed = new BoxSnip(10, 10, false), *free = new BoxSnip(10, 10);
  p->Insert(fixed, 0, 0);
  p->Insert(free, 50, 0);
  EXPECT_FALSE(p->Resize(fixed, 30, 30));
  EXPECT_TRUE(p->Resize(free, 30, 40));
  float r = 0, b = 0;
  p->GetSnipLocation(free, &r, &b, true);
  // The box lies at x = 50, so a width of 30 puts the right edge at 80. After the undo the width
  // of 10 puts it at 60.
  EXPECT_EQ(r, 80);
  EXPECT_EQ(b, 40);
  p->Undo();
  p->GetSnipLocation(free, &r, &b, true);
  EXPECT_EQ(r, 60);
  EXPECT_EQ(b, 10);
  // Without an admin nothing can be measured: no resizing.
  nyMediaPasteboard *bare = new nyMediaPasteboard();
  BoxSnip *c = new BoxSnip(10, 10);
  bare->Insert(c, 0, 0);
  EXPECT_FALSE(bare->Resize(c, 5, 5));
}

TEST_F(PasteboardTest, StackingChangesMoveOneSnipAndMarkModifiedOnlyWhenTheyChangeSomething) {
  ThreeBoxes();
  p->SetModified(false);
  p->Raise(snips[2]);
  // None of these calls changes anything: box 2 is already in front, box 0 already at the back,
  // box 1 already right behind box 2, and a snip cannot go in front of itself. The modified flag
  // must therefore stay off.
  p->Lower(snips[0]);
  p->SetBefore(snips[2], nullptr);
  p->SetAfter(snips[1], snips[2]);
  p->SetBefore(snips[1], snips[1]);
  EXPECT_EQ(layout(p, snips), "2@100,50 1@20,20 0@10,10");
  EXPECT_FALSE(p->IsModified());
  // The change and the order it leaves, starting from "2 1 0". Raise and Lower go one layer at a
  // time, so raising 0 gives "2 0 1". With nullptr, SetBefore goes to the very front and SetAfter
  // to the very back.
  struct Case {
    void (*change)(nyMediaPasteboard *, const CollectedVector<nySnip> &);
    const char *after;
  };
  const Case cases[] = {
      {[](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->Raise(s[0]); }, "2 0 1"},
      {[](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->Lower(s[2]); }, "1 2 0"},
      {[](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->SetBefore(s[0], nullptr); }, "0 2 1"},
      {[](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->SetAfter(s[2], nullptr); }, "1 0 2"},
      {[](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->SetBefore(s[0], s[1]); }, "2 0 1"},
      {[](nyMediaPasteboard *b, const CollectedVector<nySnip> &s) { b->SetAfter(s[2], s[1]); }, "1 2 0"},
  };
  for (const Case &c : cases) {
    // A new board for each case, because stacking changes are not taken back here and the cases
    // all count on the same start.
    nyMediaPasteboard *b = new nyMediaPasteboard();
    CollectedVector<nySnip> s;
    for (int i = 0; i < 3; i++) {
      s.push_back(new BoxSnip(5, 5));
      b->Insert(s[i], 0, 0);
    }
    // The insertions marked the board modified. Without clearing the flag the check below would
    // prove nothing.
    b->SetModified(false);
    c.change(b, s);
    std::string order;
    for (nySnip *x = b->first_snip; x; x = x->next) {
      int i = 0;
      while (s[i] != x) i++;
      order += (order.empty() ? "" : " ") + std::to_string(i);
    }
    EXPECT_EQ(order, c.after);
    EXPECT_TRUE(b->IsModified());
    // Moving a snip to or from an end must also correct first_snip, last_snip and the links at
    // both ends.
    EXPECT_EQ(b->last_snip->next, nullptr);
    EXPECT_EQ(b->first_snip->prev, nullptr);
  }
}

TEST_F(PasteboardTest, StyleChangesApplyToTheSelectionAndAreUndone) {
  ThreeBoxes();
  p->SetModified(false);
  p->ClearUndos();
  nyStyleDelta *bold = new nyStyleDelta(nyCHANGE_WEIGHT, 92);
  // With nothing selected, the change has no target: it neither marks the board modified nor
  // leaves a record.
  p->ChangeStyle(bold);
  EXPECT_FALSE(p->IsModified());
  EXPECT_EQ(p->UndoCount(), 0);

  // Keeps the style object itself. The comparison after the undo is by pointer, so a style that
  // merely looks the same would not pass.
  nyStyle *before = snips[1]->style;
  EXPECT_STREQ(before->GetName(), "Standard");
  p->SetSelected(snips[1]);
  // Only box 1 is selected, so the weight of 92 must reach it and leave the style of box 0 alone.
  p->ChangeStyle(bold);
  EXPECT_EQ(snips[1]->style->GetWeight(), 92);
  EXPECT_EQ(snips[0]->style, before);
  EXPECT_TRUE(p->IsModified());
  p->Undo();
  EXPECT_EQ(snips[1]->style, before);
  // With neither style nor delta: "Standard".
  p->ChangeStyle(static_cast<nyStyle *>(nullptr), snips[2]);
  // The cast above picks the overload for a style, since a bare nullptr would fit a delta as well.
  EXPECT_EQ(snips[2]->style, p->GetStyleList()->FindNamedStyle("Standard"));
}

TEST_F(PasteboardTest, TotalSizeFollowsTheBoxesAndItsLimits) {
  BoardAdmin *a = new BoardAdmin(p, 300, 300);
  // Values that no extent can have, so a call that leaves them unset is noticed.
  float w = -1, h = -1;
  p->GetExtent(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // An empty board still takes up its minimum height.
  p->SetMinHeight(40);
  p->GetExtent(&w, &h);
  EXPECT_EQ(h, 40);
  p->SetMinHeight(0);

  BoxSnip *s = new BoxSnip(20, 20);
  p->Insert(s, 10, 10);
  p->GetExtent(&w, &h);
  // The right and bottom edges are at 10 + 20 = 30, and 2 units are added.
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  int reports = a->resized;
  p->GetExtent(&w, &h);
  EXPECT_EQ(a->resized, reports);  // an unchanged size is not reported again

  // The box now ends at 100, so the width would be 102. The limit holds it at 50 until it is
  // lifted below, and then the full 102 comes back.
  p->MoveTo(s, 80, 10);
  p->SetMaxWidth(50);
  p->GetExtent(&w, &h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(p->GetMaxWidth(), 50);
  p->SetMaxWidth(-5);
  EXPECT_EQ(p->GetMaxWidth(), -1);  // a negative limit is none
  p->GetExtent(&w, &h);
  EXPECT_EQ(w, 102);

  // Scroll lines follow the step.
  p->SetMaxHeight(0);
  // The box ends at 30, so the minimum of 100 decides the height. The maximum of 0 set before it
  // does not hold the height down.
  p->SetMinHeight(100);
  p->GetExtent(&w, &h);
  EXPECT_EQ(p->NumScrollLines(), 7);  // (100 + 15) / 16
  EXPECT_EQ(p->FindScrollLine(33), 2);
  EXPECT_EQ(p->ScrollLineLocation(3), 48);
  p->SetScrollStep(50);
  // The count is rounded up: (100 + 49) / 50 = 2.
  EXPECT_EQ(p->NumScrollLines(), 2);
  // A step of 0 would leave nothing to divide by. It is ignored and the old step stays.
  p->SetScrollStep(0);
  EXPECT_EQ(p->GetScrollStep(), 50);
}

/* The total size measured from every box again: two units beyond the
   largest right and bottom edges, never below zero. */
void plain_extent(nyMediaPasteboard *p, float *w, float *h) {
  *w = *h = 0;
  // Starting from 0 means that boxes wholly left of or above the origin do not count.
  for (nySnip *s = p->first_snip; s; s = s->next) {
    float r = 0, b = 0;
    p->GetSnipLocation(s, &r, &b, true);
    if (r + 2 > *w) *w = r + 2;
    if (b + 2 > *h) *h = b + 2;
  }
}

TEST_F(PasteboardTest, TotalSizeShrinksAndGrowsWithEveryKindOfChange) {
  new BoardAdmin(p, 300, 300);
  enum Op { kInsert, kMove, kResize, kSelfResize, kDelete, kRemove, kUndo, kResizeAll, kNestedMoves };
  // What a to d mean depends on the operation: place and size for an insertion, a place for a
  // move, a new size for a resize. The other operations ignore them. The steps build on each
  // other, so their order matters.
  struct Step {
    Op op;
    int snip;
    float a, b, c, d;
    float w, h;  // the total size after the step
  };
  // After three insertions the right edges are 30, 110 and 45, which gives 112. Moving box 1 to
  // the origin leaves 45 as the largest, so the width must shrink to 47 while the height stays at
  // 87. Shrinking is the harder case, because the new maximum has to be found among the other
  // boxes.
  const Step steps[] = {
      {kInsert, 0, 10, 10, 20, 20, 32, 32},     {kInsert, 1, 100, 50, 10, 10, 112, 62},
      {kInsert, 2, 40, 80, 5, 5, 112, 87},      {kMove, 1, 0, 0, 0, 0, 47, 87},  // the widest moves in
      {kResize, 0, 200, 5, 0, 0, 212, 87},                                       // grows past every edge
      {kResize, 0, 5, 5, 0, 0, 47, 87},                                          // and shrinks back
      {kSelfResize, 2, 5, 100, 0, 0, 47, 182},                                   // the snip reports its new size
      {kSelfResize, 2, 5, 5, 0, 0, 47, 87},     {kDelete, 2, 0, 0, 0, 0, 17, 17},
      {kUndo, 0, 0, 0, 0, 0, 47, 87},           {kMove, 2, 300, 300, 0, 0, 307, 307},
      {kResizeAll, 0, 0, 0, 0, 0, 307, 307},     // every size asked again
      {kNestedMoves, 2, 600, 20, 0, 0, 17, 27},  // out and back in, then elsewhere
      {kRemove, 2, 0, 0, 0, 0, 17, 17},         {kMove, 1, -50, -50, 0, 0, 17, 17},
      {kDelete, 0, 0, 0, 0, 0, 0, 0},  // what is left lies above and left of the origin
  };
  BoxSnip *boxes[3] = {};
  for (const Step &st : steps) {
    SCOPED_TRACE("step " + std::to_string(&st - steps));
    // Still null for an insertion, which fills the slot itself. Every other step acts on a box
    // that an earlier step made.
    BoxSnip *s = boxes[st.snip];
    switch (st.op) {
      case kInsert:
        boxes[st.snip] = new BoxSnip(st.c, st.d);
        p->Insert(boxes[st.snip], st.a, st.b);
        break;
      case kMove: p->MoveTo(s, st.a, st.b); break;
      case kResize: EXPECT_TRUE(p->Resize(s, st.a, st.b)); break;
      case kSelfResize:
        // Changes the size behind the board's back and then tells the admin, as a snip does when
        // its own content changes.
        s->w = st.a, s->h = st.b;
        s->GetAdmin()->Resized(s, true);
        break;
      case kDelete: p->Delete(s); break;
      case kRemove: p->Remove(s); break;
      case kUndo: p->Undo(); break;
      case kResizeAll: p->SizeCacheInvalid(); break;
      case kNestedMoves:
        // The first move would make the board 607 wide. The extent after the sequence may depend
        // only on the last place, (10, 20), where the box of 5 x 5 gives 17 x 27.
        p->BeginEditSequence();
        p->MoveTo(s, st.a, st.b);
        p->MoveTo(s, 0, 0);
        p->MoveTo(s, 10, 20);
        p->EndEditSequence();
        break;
    }
    float w = -1, h = -1, pw = -1, ph = -1;
    p->GetExtent(&w, &h);
    // The board's total is checked twice: against one measured afresh from the boxes, and against
    // the value written in the step, which guards against both being wrong in the same way.
    plain_extent(p, &pw, &ph);
    EXPECT_EQ(w, pw);
    EXPECT_EQ(h, ph);
    EXPECT_EQ(w, st.w);
    EXPECT_EQ(h, st.h);
  }
}

/* Takes itself out of its pasteboard the first time it is measured. */
class LeavingBox : public BoxSnip {
 public:
  LeavingBox(nyMediaPasteboard *p, float w, float h) : BoxSnip(w, h), board(p) {}
  void GetExtent(nyDC *dc, float x, float y, float *pw, float *ph, float *d, float *s, float *l, float *r) override {
    // The flag is set before the removal, so a further measuring during Remove does not remove the
    // snip again. The size is then returned as usual, and it is up to the board not to use it.
    if (!left) {
      left = true;
      board->Remove(this);
    }
    BoxSnip::GetExtent(dc, x, y, pw, ph, d, s, l, r);
  }
  nyMediaPasteboard *board;
  bool left = false;
};

TEST_F(PasteboardTest, ASnipThatLeavesWhileItIsMeasuredTakesNoRoom) {
  new BoardAdmin(p, 300, 300);
  p->Insert(new BoxSnip(20, 20), 10, 10);
  LeavingBox *leaving = new LeavingBox(p, 50, 50);
  p->Insert(leaving, 200, 100);
  float w = -1, h = -1;
  // This is where the snip is measured and leaves. Had it counted, the total would be 200 + 50 + 2
  // = 252 wide. Only the first box remains, with 10 + 20 + 2 = 32.
  p->GetExtent(&w, &h);
  EXPECT_FALSE(p->GetSnipLocation(leaving, nullptr, nullptr, false));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
}

TEST_F(PasteboardTest, TheCentreComesFromTheViewAndLargeViewsUseTheirFirst500Units) {
  struct Case {
    int w, h;
    float x, y;
  };
  // A side of more than 1000 counts as 500: 1200 gives 250 and 1001 gives 250. A side of exactly
  // 1000 is still halved in full and gives 500.
  for (const Case &c : {Case{1200, 800, 250, 400}, Case{300, 1001, 150, 250}, Case{1000, 10, 500, 5}}) {
    nyMediaPasteboard *b = new nyMediaPasteboard();
    new BoardAdmin(b, c.w, c.h);
    float x, y;
    b->GetCenter(&x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    BoxSnip *s = new BoxSnip(4, 4);
    // Inserted without a place, the snip gets its top-left corner at the centre, not its middle.
    b->Insert(s);
    float sx, sy;
    b->GetSnipLocation(s, &sx, &sy, false);
    EXPECT_EQ(sx, c.x);
    EXPECT_EQ(sy, c.y);
  }
}

/* Refuses every admin but none. */
class StubbornSnip : public BoxSnip {
 public:
  StubbornSnip() : BoxSnip(10, 10) {}
  // Passes on only a null admin, so the snip can be let go but never joins a board.
  void SetAdmin(nySnipAdmin *a) override {
    if (!a) nySnip::SetAdmin(a);
  }
};

TEST_F(PasteboardTest, ASnipThatRefusesTheAdminIsReplacedByAPlainSnipInItsPlace) {
  ThreeBoxes();
  StubbornSnip *stubborn = new StubbornSnip();
  // The board finds out only after linking the snip that it did not accept the admin, so it has to
  // swap it for another in the same layer and place.
  p->Insert(stubborn, snips[1], 40, 40);
  EXPECT_EQ(p->NumberOfSnips(), 4);
  EXPECT_FALSE(p->GetSnipLocation(stubborn, nullptr, nullptr, false));
  // The snip was to go in front of box 1, so the replacement must stand between box 2 and box 1.
  nySnip *place = snips[2]->next;
  ASSERT_NE(place, stubborn);
  EXPECT_EQ(place->next, snips[1]);
  EXPECT_EQ(place->GetAdmin(), p->snip_admin);
  float x, y;
  EXPECT_TRUE(p->GetSnipLocation(place, &x, &y, false));
  EXPECT_EQ(x, 40);
  // The refused snip must keep no links into the list of the board.
  EXPECT_EQ(stubborn->next, nullptr);
  // The replacement is found and deleted like any other.
  EXPECT_EQ(p->FindSnip(40, 40), place);
  p->Delete(place);
  EXPECT_EQ(p->NumberOfSnips(), 3);
}

/* Takes the caret and counts what it is told. */
class FocusSnip : public BoxSnip {
 public:
  FocusSnip() : BoxSnip(10, 10) { flags |= SNIP_HANDLES_EVENTS; }
  // Keeps the last thing the board said about the caret, so the test sees whether the snip was
  // told to give it up.
  void OwnCaret(bool own) override { owned = own; }
  bool owned = false;
};

TEST_F(PasteboardTest, DeletingTheCaretOwnerGivesTheCaretBackAndUpdatesTheCursor) {
  BoardAdmin *a = new BoardAdmin(p, 100, 100);
  FocusSnip *f = new FocusSnip();
  p->Insert(f, 0, 0);
  // The board takes the caret first. Only then can it pass it on to a snip and have that snip told
  // about it.
  p->OwnCaret(true);
  p->SetCaretOwner(f, 0);
  EXPECT_EQ(p->GetFocusSnip(), f);
  EXPECT_TRUE(f->owned);
  int cursors = a->cursor_updates;
  p->Delete(f);
  EXPECT_EQ(p->GetFocusSnip(), nullptr);
  // The snip has to hear that it lost the caret although it is leaving the board.
  EXPECT_FALSE(f->owned);
  EXPECT_GT(a->cursor_updates, cursors);
  p->Undo();
  EXPECT_EQ(p->NumberOfSnips(), 1);
  // Undo brings back the snip but not its caret.
  EXPECT_EQ(p->GetFocusSnip(), nullptr);
}

TEST_F(PasteboardTest, RemovedSnipsAreFreeAndDeletedOnesAreKeptByTheirRecord) {
  ThreeBoxes();
  p->Remove(snips[0]);
  EXPECT_FALSE(snips[0]->IsOwned());
  EXPECT_EQ(snips[0]->GetAdmin(), nullptr);
  // Three records for three insertions: Remove adds none, so it cannot be undone.
  EXPECT_EQ(p->UndoCount(), 3);
  p->Delete(snips[1]);
  // The deleted snip has no admin any more but still counts as owned, because the undo record
  // holds it. Until the record goes, no other board would take it.
  EXPECT_TRUE(snips[1]->IsOwned());
  EXPECT_EQ(snips[1]->GetAdmin(), nullptr);
  // Dropping the records sets the snip free, and the insertion into another board below depends on
  // that.
  p->ClearUndos();
  EXPECT_FALSE(snips[1]->IsOwned());
  nyMediaPasteboard *other = new nyMediaPasteboard();
  other->Insert(snips[0], 0, 0);
  other->Insert(snips[1], 0, 0);
  EXPECT_EQ(other->NumberOfSnips(), 2);
}

TEST_F(PasteboardTest, EditOperationsAnswerForTheSelection) {
  // An operation and the expected answer for three boards: one without snips, one with a snip but
  // no selection, and one with a selection.
  struct Case {
    int op;
    bool empty, unselected, selected;
  };
  const Case cases[] = {
      {nyEDIT_CLEAR, false, false, true},      {nyEDIT_CUT, false, false, true},
      {nyEDIT_COPY, false, false, true},       {nyEDIT_KILL, false, false, true},
      {nyEDIT_SELECT_ALL, false, true, true},  {nyEDIT_PASTE, true, true, true},
      {nyEDIT_INSERT_IMAGE, true, true, true},
  };
  nyMediaPasteboard *empty = new nyMediaPasteboard(), *unselected = new nyMediaPasteboard();
  ThreeBoxes();
  unselected->Insert(new BoxSnip(1, 1), 0, 0);
  p->SetSelected(snips[1]);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(empty->CanDoEditOperation(c.op, false), c.empty);
    EXPECT_EQ(unselected->CanDoEditOperation(c.op, false), c.unselected);
    EXPECT_EQ(p->CanDoEditOperation(c.op, false), c.selected);
  }
  // Raises the lock as a running hook would. Copying leaves the board as it is and stays allowed,
  // while selecting all would change it and is refused. The lock must come down again before the
  // rest of the test.
  p->hook_lock++;
  EXPECT_TRUE(p->CanDoEditOperation(nyEDIT_COPY, false));
  EXPECT_FALSE(p->CanDoEditOperation(nyEDIT_SELECT_ALL, false));
  p->hook_lock--;
  p->SelectAll();
  EXPECT_EQ(selection(p, snips), "012");
  // Clears the selection made just above, which is every snip on the board.
  p->DoEditOperation(nyEDIT_CLEAR, false);
  EXPECT_EQ(p->NumberOfSnips(), 0);
}

TEST_F(PasteboardTest, KeysDeleteAndMoveTheSelectionByOneUnit) {
  new BoardAdmin(p, 200, 200);
  ThreeBoxes();
  p->OnChar(key(317));  // nothing selected: nothing moves
  EXPECT_EQ(layout(p, snips), "2@100,50 1@20,20 0@10,10");
  p->SetSelected(snips[0]);
  p->AddSelected(snips[2]);
  // Taken together, the six keys leave both selected boxes one unit to the right and one up: (10,
  // 10) becomes (11, 9) and (100, 50) becomes (101, 49). Box 1 is not selected and stays.
  for (int code : {317, 317, 318, 315, 316, 316}) p->OnChar(key(code));
  EXPECT_EQ(layout(p, snips), "2@101,49 1@20,20 0@11,9");
  // Codes 127 and 8 both delete the selection.
  p->OnChar(key(127));
  EXPECT_EQ(layout(p, snips), "1@20,20");
  p->SetSelected(snips[1]);
  p->OnChar(key(8));
  EXPECT_EQ(p->NumberOfSnips(), 0);
  // Without an admin keys do nothing.
  nyMediaPasteboard *bare = new nyMediaPasteboard();
  bare->Insert(new BoxSnip(1, 1), 0, 0);
  bare->SelectAll();
  bare->OnChar(key(127));
  EXPECT_EQ(bare->NumberOfSnips(), 1);
}

TEST_F(PasteboardTest, FlattenedTextJoinsEverySnipFromTheFront) {
  nyTextSnip *text = new nyTextSnip("ab", 2);
  nySnip *plain = new nySnip();
  p->Insert(text, 0, 0);
  p->Insert(plain, 0, 0);
  int n = 0;
  // A snip without text of its own counts as ".". It was inserted last, so it comes first.
  EXPECT_STREQ(p->GetFlattenedText(&n), ".ab");
  // The length is returned through the argument and does not include the closing zero.
  EXPECT_EQ(n, 3);
  // Past the first 100 bytes the buffer grows.
  std::string long_text(150, 'x');
  p->Insert(new nyTextSnip(long_text.c_str(), 150), 0, 0);
  EXPECT_EQ(std::string(p->GetFlattenedText(&n)), long_text + ".ab");
}

TEST_F(PasteboardTest, SelectionHooksMayRefuseAndSeeEveryChange) {
  struct Picky : nyMediaPasteboard {
    // Refuses only to select one snip. Taking a selection away is allowed for all of them.
    bool CanSelect(nySnip *s, bool on) override { return !(on && s == refused); }
    // Writes a sign for each change that took place, so a refused or needless call leaves no trace
    // in the log.
    void AfterSelect(nySnip *, bool on) override { log += on ? "+" : "-"; }
    nySnip *refused = nullptr;
    std::string log;
  };
  Picky *b = new Picky();
  new BoardAdmin(b, 100, 100);
  BoxSnip *x = new BoxSnip(10, 10), *y = new BoxSnip(10, 10);
  b->Insert(x, 0, 0);
  b->Insert(y, 50, 0);
  b->refused = y;
  b->SelectAll();
  EXPECT_TRUE(b->IsSelected(x));
  EXPECT_FALSE(b->IsSelected(y));
  b->AddSelected(x);  // no change, no hook
  b->NoSelected();
  // One plus for x and one minus when it is deselected. The refused y and the repeated AddSelected
  // are missing, as they changed nothing.
  EXPECT_EQ(b->log, "+-");
  // A rectangle selects what it touches, whichever way it was drawn.
  b->refused = nullptr;
  // A negative size reaches back from the corner: x from 65 to 55 and y from 5 to -15. That
  // touches y, which lies from 50 to 60, and misses x, which ends at 10.
  b->AddSelected(65, 5, -10, -20);
  EXPECT_FALSE(b->IsSelected(x));
  EXPECT_TRUE(b->IsSelected(y));
}

}  // namespace
