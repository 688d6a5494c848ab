/* The text editor's layout queries over an admin with a memory context:
   positions to locations and back over a wrapped text of several styles,
   the ends of the text, a trailing newline, and a read-locked editor.
   Expected places come from the layout's own measurements. */
#include <gtest/gtest.h>

#include <string>

#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/style_delta.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/edit_text.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/text_snip.h"

namespace {

// Turns positions into places and back, and requires the different queries to agree with each
// other. Most tests start from wrapped_styled_editor, whose mixed sizes and alignments let a
// position's top and bottom differ from those of its line. A position at a soft line break belongs
// to two lines, the end of one and the start of the next, and an end-of-line argument or result
// tells them apart. Places off the text are answered with the nearest line or position and a false
// on_it.
float x_of(nyMediaEdit *e, int pos)
{
  float x = 0;
  e->position_box(pos, false, &x, nullptr, nullptr);
  return x;
}

/* Two paragraphs wrapped into several lines, with a larger run, a
   centred run and a top-aligned run. */
nyMediaEdit *wrapped_styled_editor()
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 400, 300);
  e->Insert("alpha beta gamma delta epsilon zeta\neta theta iota kappa lambda mu nu");
  // The ranges cover whole words: 6 to 10 is beta, 17 to 22 delta, and 40 to 45 theta in the
  // second paragraph, which starts at 36.
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_SIZE, 24), 6, 10);
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_ALIGNMENT, 2), 17, 22);
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_ALIGNMENT, 0), 40, 45);
  // Measured after the style changes so that the larger beta counts. Position 17 is the left edge
  // of delta, so the width holds the three words before it with 2 units to spare, too little for
  // delta itself.
  e->SetMaxWidth(x_of(e, 17) + 2);
  return e;
}

TEST(LocationsTest, PositionsAndLocationsRoundTripOverAWrappedStyledText)
{
  nyMediaEdit *e = wrapped_styled_editor();
  ASSERT_GE(e->LineCount(), 4);
  std::string text = text_of(e);
  for (int p = 0; p < e->LastPosition(); p++) {
    SCOPED_TRACE("position " + std::to_string(p));
    int line = e->PositionLine(p, false);
    EXPECT_EQ(line, e->PositionLine(p));
    float x = -1, top = -1, bottom = -1;
    e->PositionLocation(p, &x, &top, true);
    e->PositionLocation(p, nullptr, &bottom, false);
    EXPECT_FLOAT_EQ(x, x_of(e, p));
    float line_top = e->LineLocation(line, true), line_bottom = e->LineLocation(line, false);
    EXPECT_LE(line_top, top);
    EXPECT_LT(top, bottom);
    EXPECT_LE(bottom, line_bottom);

    bool on_line = false;
    // The middle of the position's height avoids the edge that two neighbouring lines share.
    EXPECT_EQ(e->FindLine((top + bottom) / 2, &on_line), line);
    EXPECT_TRUE(on_line);
    bool at_eol = true, on_it = false;
    float how_close = 0;
    EXPECT_EQ(e->FindPosition(x, (top + bottom) / 2, &at_eol, &on_it, &how_close), p);
    EXPECT_FALSE(at_eol);
    // Just right of the position's left edge is still that position.
    if (text[p] != '\n' && p + 1 < e->LastPosition() && e->PositionLine(p + 1) == line) {
      EXPECT_EQ(e->FindPosition(x + 0.4f, (top + bottom) / 2, nullptr, &on_it, &how_close), p);
      EXPECT_TRUE(on_it);
      // Negative means the place is nearer the left edge of the character found, positive that it
      // is nearer the right edge.
      EXPECT_LT(how_close, 0);
    }
  }
  // Each snip is placed where the layout draws it.
  for (nySnip *s = nyMediaEditChecker(e).FirstSnip(); s; s = s->next) {
    int pos = -1;
    float x = -1, y = -1, lx = 0, ly = 0;
    ASSERT_TRUE(e->GetSnipPositionAndLocation(s, &pos, &x, &y));
    EXPECT_EQ(pos, e->SnipStartPosition(s));
    if (!s->count) continue;
    ASSERT_TRUE(e->GetSnipLocation(s, &lx, &ly, false));
    EXPECT_FLOAT_EQ(x, lx) << pos;
    EXPECT_FLOAT_EQ(y, ly) << pos;
    float bottom = 0;
    e->PositionLocation(pos, nullptr, &bottom, false);
    e->GetSnipLocation(s, nullptr, &ly, true);
    EXPECT_FLOAT_EQ(bottom, ly) << pos;
  }
}

TEST(LocationsTest, SoftLineEndsAndWholeLines)
{
  nyMediaEdit *e = wrapped_styled_editor();
  nyMediaLine *first = e->FirstLine();
  ASSERT_NE(first->last_snip->flags & SNIP_HARD_NEWLINE, SNIP_HARD_NEWLINE);
  int end = first->positions;  // also the start of line 1
  float far_right = 1000;
  bool at_eol = false, on_it = true;
  EXPECT_EQ(e->FindPositionInLine(0, far_right, &at_eol, &on_it), end);
  EXPECT_TRUE(at_eol);
  EXPECT_FALSE(on_it);
  EXPECT_EQ(e->FindPositionInLine(0, -5, &at_eol), 0);
  EXPECT_FALSE(at_eol);
  EXPECT_EQ(e->PositionLine(end, true), 0);
  EXPECT_EQ(e->PositionLine(end, false), 1);
  float x = 0, y = 0;
  e->PositionLocation(end, &x, &y, true, true);
  EXPECT_FLOAT_EQ(x, e->line_start_x(first) + first->width);
  EXPECT_GE(y, e->LineLocation(0));
  EXPECT_LT(y, e->LineLocation(0, false));
  e->PositionLocation(end, &x, &y, true, false);
  EXPECT_FLOAT_EQ(x, e->line_start_x(first->next));

  // A line ending in a newline ends before the newline.
  int hard = (int)text_of(e).find('\n');
  int hard_line = e->PositionLine(hard);
  EXPECT_EQ(e->FindPositionInLine(hard_line, far_right, &at_eol), hard);
  EXPECT_FALSE(at_eol);

  // The last argument asks for the top or bottom of the whole line instead of the position's own,
  // while x stays that of position 3.
  e->PositionLocation(3, &x, &y, false, false, true);
  EXPECT_FLOAT_EQ(y, e->LineLocation(0, false));
  EXPECT_FLOAT_EQ(x, x_of(e, 3));
  e->PositionLocation(-4, &x, &y, true, false, true);
  EXPECT_FLOAT_EQ(x, e->line_start_x(first));
  EXPECT_FLOAT_EQ(y, 0);
  e->PositionLocation(e->LastPosition(), &x, &y, false, false, true);
  EXPECT_FLOAT_EQ(x, e->line_start_x(nyMediaEditChecker(e).LastLine()) + nyMediaEditChecker(e).LastLine()->width);
  float h = 0;
  e->GetExtent(nullptr, &h);
  EXPECT_FLOAT_EQ(y, h);
}

TEST(LocationsTest, OutsideTheTextAndOutOfRangeLines)
{
  nyMediaEdit *e = wrapped_styled_editor();
  float h = 0;
  e->GetExtent(nullptr, &h);
  int last = e->LastLine();
  ASSERT_EQ(last, e->LineCount() - 1);
  // y = 0 and y = h lie on the edges and get the first and last line, yet on_it is false for them
  // just as for places outside.
  struct { float y; int line; } lines[] = {{-3, 0}, {0, 0}, {h, last}, {h + 50, last}};
  for (auto &c : lines) {
    bool on_it = true;
    EXPECT_EQ(e->FindLine(c.y, &on_it), c.line) << c.y;
    EXPECT_FALSE(on_it) << c.y;
  }
  bool on_it = true, at_eol = true;
  float how_close = 0;
  EXPECT_EQ(e->FindPosition(5, h + 10, &at_eol, &on_it, &how_close), e->LastPosition());
  EXPECT_FALSE(on_it);
  EXPECT_FALSE(at_eol);
  EXPECT_FLOAT_EQ(how_close, 100);
  // Above the text: the first line, not the end.
  EXPECT_EQ(e->FindPosition(-5, -10, nullptr, &on_it), 0);
  EXPECT_FALSE(on_it);

  // Line indexes out of range are clamped: -1 answers position 0, and LineCount() the last
  // position.
  EXPECT_EQ(e->FindPositionInLine(-1, 10, nullptr, &on_it, &how_close), 0);
  EXPECT_FLOAT_EQ(how_close, 100);
  EXPECT_EQ(e->FindPositionInLine(e->LineCount(), 10), e->LastPosition());
  EXPECT_FLOAT_EQ(e->LineLocation(-1), 0);
  EXPECT_FLOAT_EQ(e->LineLocation(e->LineCount()), h);
  EXPECT_FLOAT_EQ(e->LineLocation(e->LineCount() + 3, true), h);
  EXPECT_EQ(e->PositionLine(-2, false), 0);
  EXPECT_EQ(e->PositionLine(e->LastPosition() + 5, false), e->LineCount() - 1);
}

TEST(LocationsTest, TheEmptyLineAfterATrailingNewline)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 400, 300);
  e->Insert("ab\ncd\n");
  nyMediaEditChecker(e).SetState(nyEDIT_TRAILING_NEWLINE, true);
  // Two lines are counted, ab and cd with their newlines, and len is 6. The empty line after them
  // has index 2 although LineCount() is 2, so LastLine() returns n instead of n - 1.
  int n = e->LineCount(), len = e->LastPosition();
  ASSERT_EQ(n, 2);
  float h = 0;
  e->GetExtent(nullptr, &h);
  float trailing_top = e->LineLocation(1, false);
  ASSERT_LT(trailing_top, h);
  EXPECT_FLOAT_EQ(e->LineLocation(n), trailing_top);
  EXPECT_EQ(e->LastLine(), n);
  bool on_it = true;
  EXPECT_EQ(e->FindLine((trailing_top + h) / 2, &on_it), n);
  EXPECT_FALSE(on_it);
  EXPECT_EQ(e->FindLine(h + 1), n);
  EXPECT_EQ(e->FindPosition(3, (trailing_top + h) / 2, nullptr, &on_it), len);
  EXPECT_FALSE(on_it);
  // Position 6 is both the start of the empty line and the end of the line with cd; the second
  // argument picks which.
  EXPECT_EQ(e->PositionLine(len, false), n);
  EXPECT_EQ(e->PositionLine(len, true), n - 1);
  float x = -1, y = -1;
  e->PositionLocation(len, &x, &y, true);
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, trailing_top);
  e->PositionLocation(len, nullptr, &y, false);
  EXPECT_FLOAT_EQ(y, h);
  e->PositionLocation(len, &x, &y, true, true, true);
  EXPECT_FLOAT_EQ(y, e->LineLocation(n - 1));
}

TEST(LocationsTest, FindInSnipEdgesAndCloseness)
{
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 400, 300);
  e->Insert("wide");
  nyDC *dc = a->GetDC(nullptr, nullptr);
  nySnip *s = nyMediaEditChecker(e).FirstSnip();
  ASSERT_EQ(s->count, 4);
  float w = 0;
  s->GetExtent(dc, 0, 0, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
  float o1 = s->PartialOffset(dc, 0, 0, 1), o2 = s->PartialOffset(dc, 0, 0, 2);
  ASSERT_LT(0, o1);
  ASSERT_LT(o1, o2);
  // Between two offsets the left one is returned, and close holds the distance to the nearer edge,
  // negative from the left and positive from the right. With o1 = 10 and o2 = 18, dx 12 gives
  // offset 1 and -2, dx 16 gives offset 1 and 2. Left of the snip close is -100, and from its
  // right edge on it is 100.
  struct { float dx; int offset; float close; } cases[] = {
      {-0.5f, 0, -100},
      {0, 0, 0},
      {o1, 1, 0},
      {o1 + 0.25f * (o2 - o1), 1, -0.25f * (o2 - o1)},
      {o1 + 0.75f * (o2 - o1), 1, 0.25f * (o2 - o1)},
      {w, 4, 100},
      {w + 9, 4, 100},
  };
  for (auto &c : cases) {
    float close = 12345;
    EXPECT_EQ(e->find_in_snip(dc, 0, 0, s, c.dx, &close), c.offset) << c.dx;
    EXPECT_NEAR(close, c.close, 1e-3f) << c.dx;
  }
}

TEST(LocationsTest, ReadLockedAndForeignSnips)
{
  nyMediaEdit *e = wrapped_styled_editor();
  float top = e->LineLocation(1);
  ASSERT_GT(top, 0);
  nyMediaEditChecker check(e);
  int saved = check.StateFlags();
  // While read-locked the editor answers these queries with zeros and false, even for its own
  // snips and for a line just seen to lie lower.
  check.SetState(nyEDIT_READ_LOCKED, true);
  bool on_it = true;
  EXPECT_EQ(e->FindPosition(30, top + 1, nullptr, &on_it), 0);
  EXPECT_FALSE(on_it);
  EXPECT_EQ(e->FindLine(top + 1, &on_it), 0);
  EXPECT_FALSE(on_it);
  EXPECT_FLOAT_EQ(e->LineLocation(1), 0);
  EXPECT_EQ(e->PositionLine(20, false), 0);
  // Set to 7 so that the zeros below prove the call writes them.
  float x = 7, y = 7;
  e->PositionLocation(20, &x, &y);
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 0);
  int pos = -1;
  EXPECT_FALSE(e->GetSnipPositionAndLocation(check.FirstSnip()->next, &pos, &x, &y));
  check.SetStateFlags(saved);

  nyTextSnip *free_snip = new nyTextSnip("x", 1);
  EXPECT_FALSE(e->GetSnipPositionAndLocation(free_snip, &pos));
  // A snip held by another editor is refused by this one but found by its own, so being in some
  // editor is not enough.
  nyMediaEdit *other = wrapped_styled_editor();
  EXPECT_FALSE(e->GetSnipPositionAndLocation(nyMediaEditChecker(other).FirstSnip(), &pos));
  EXPECT_TRUE(other->GetSnipPositionAndLocation(nyMediaEditChecker(other).FirstSnip(), &pos));
  EXPECT_EQ(pos, 0);
}

}  // namespace
