/* What the text editor draws when its view gains or loses the focus (the
   caret appears and disappears, a selection turns into its inactive
   outline), a flashed range, and drawing through the shared offscreen
   bitmap. Pixels are read only between glyphs: inside runs of spaces and
   on the caret's column. */
#include <gtest/gtest.h>

#include "editor/editor_snip.h"
#include "editor/media_edit.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/editor_test_util.h"
#include "editor/tests/media_edit_checker.h"

namespace {

/* Counts the drawing passes (the first of each pair of paint hooks). */
class CountingEdit : public nyMediaEdit {
 public:
  void OnPaint(bool before, nyDC *, float, float, float, float, float, float, int) override
  {
    if (before) passes++;
  }
  int passes = 0;
};

class FocusFlashTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nyEditorLibraryInit();
    // "a", six spaces, "b": positions 1 to 7 are blank.
    e = new CountingEdit();
    e->Insert("a      b");
    admin = new DisplayAdmin(e, 200, 40);
    e->OwnCaret(true);
    e->SetPosition(0);
  }

  float x_of(int pos)
  {
    float x = 0, y = 0;
    e->PositionLocation(pos, &x, &y);
    return x;
  }
  /* The middle of the first line. */
  float mid()
  {
    return (e->LineLocation(0, true) + e->LineLocation(0, false)) / 2;
  }
  bool black_at(int pos) { return admin->Black(x_of(pos), mid()); }
  /* Between positions: inside the blank run. */
  bool black_between(int a, int b) { return admin->Black((x_of(a) + x_of(b)) / 2, mid()); }

  CountingEdit *e;
  DisplayAdmin *admin;
};

TEST_F(FocusFlashTest, TheCaretGoesAndComesWithTheFocus)
{
  e->SetPosition(4);
  EXPECT_TRUE(black_at(4));
  e->OwnCaret(false);
  EXPECT_FALSE(black_at(4));
  EXPECT_FALSE(nyMediaEditChecker(e).CaretDrawn());
  e->OwnCaret(true);
  EXPECT_TRUE(black_at(4));
  EXPECT_TRUE(nyMediaEditChecker(e).CaretDrawn());
}

TEST_F(FocusFlashTest, ASelectionWithoutTheFocusIsAnOutline)
{
  e->SetPosition(2, 6);
  EXPECT_TRUE(black_between(3, 5));
  admin->caret_state = 1;
  e->OwnCaret(false);
  EXPECT_FALSE(black_between(3, 5)) << "no longer filled";
  EXPECT_TRUE(admin->Black(x_of(2), mid())) << "its left edge";
  admin->caret_state = 2;
  e->OwnCaret(true);
  EXPECT_TRUE(black_between(3, 5));
}

TEST_F(FocusFlashTest, AFlashIsDrawnInPlaceOfTheSelection)
{
  e->FlashOn(2, 6, false, false, 0);
  EXPECT_TRUE(black_between(3, 5));
  EXPECT_FALSE(black_at(0)) << "the caret waits";
  e->FlashOff();
  EXPECT_FALSE(black_between(3, 5));
  EXPECT_TRUE(black_at(0));
}

TEST_F(FocusFlashTest, ARangeShowsInTheCaretsOffPhase)
{
  struct Case { const char *what; void (*show)(nyMediaEdit *); };
  const Case cases[] = {
      {"a selection", [](nyMediaEdit *e) { e->SetPosition(2, 6); }},
      {"a flash", [](nyMediaEdit *e) { e->FlashOn(2, 6, false, false, 0); }},
  };
  for (const Case &c : cases) {
    e->SetPosition(4);
    ASSERT_TRUE(black_at(4)) << c.what;
    e->BlinkCaret();
    ASSERT_FALSE(black_at(4)) << c.what << ": the caret blinked off";
    c.show(e);
    EXPECT_TRUE(black_between(3, 5)) << c.what;
    e->FlashOff();
  }
}

TEST_F(FocusFlashTest, TheOffscreenBitmapKeepsTheLastBox)
{
  e->Refresh(0, 0, 100, 20, 2);
  int passes = e->passes;
  EXPECT_EQ(nyMediaBuffer::last_offscreen_user, e);
  EXPECT_GE(nyMediaBuffer::offscreen_width, 100);
  EXPECT_GE(nyMediaBuffer::offscreen_height, 20);

  struct Step { const char *what; void (*act)(CountingEdit *); int new_passes; };
  const Step steps[] = {
      {"the same box again", [](CountingEdit *e) { e->Refresh(0, 0, 100, 20, 2); }, 0},
      {"another caret state", [](CountingEdit *e) { e->Refresh(0, 0, 100, 20, 1); }, 1},
      {"another box", [](CountingEdit *e) { e->Refresh(0, 0, 90, 20, 1); }, 1},
      {"the same box after a change",
       [](CountingEdit *e) {
         e->Insert("x", 0);
         e->Refresh(0, 0, 90, 20, 1);
       },
       -1},
      {"too large for the bitmap", [](CountingEdit *e) { e->Refresh(0, 0, 2500, 20, 2); }, 1},
  };
  for (const Step &s : steps) {
    passes = e->passes;
    s.act(e);
    if (s.new_passes >= 0)
      EXPECT_EQ(e->passes - passes, s.new_passes) << s.what;
    else
      EXPECT_GE(e->passes - passes, 2) << s.what << ": the insertion's redraw and the refresh";
  }
  // A snip resized while drawing waits is drawn afresh, not copied.
  nySnip *snip = e->FindSnip(0, 1);
  e->Refresh(0, 0, 200, 40, 2);
  passes = e->passes;
  e->Resized(snip, false);
  e->Refresh(0, 0, 200, 40, 2);  // waits for the layout
  e->BlinkCaret();               // which brings the layout up to date and draws
  EXPECT_GT(e->passes, passes);
  // A fresh box after the change still shows the new text's blank run.
  EXPECT_EQ(text_of(e), "xa      b");
}

TEST_F(FocusFlashTest, ABlinkInsideABoxIsNotCopiedOverFromTheBitmap)
{
  nyMediaEdit *inner = new nyMediaEdit();
  inner->Insert("in");
  nyMediaSnip *box = new nyMediaSnip(inner);
  e->Insert(box, 0, 0, false);
  e->SetCaretOwner(box, 0);
  ASSERT_EQ(e->caret_snip, box);
  e->BlinkCaret();  // the box's first blink brings its own drawing up to date
  for (int blink = 0; blink < 2; blink++) {
    e->Refresh(0, 0, 100, 20, 2);
    int passes = e->passes;
    e->Refresh(0, 0, 100, 20, 2);
    ASSERT_EQ(e->passes, passes) << "the bitmap holds the box";
    e->BlinkCaret();  // the box's own caret, drawn on the screen only
    e->Refresh(0, 0, 100, 20, 2);
    EXPECT_EQ(e->passes - passes, 1) << "blink " << blink << ": the bitmap no longer matches the screen";
  }
}

}  // namespace
