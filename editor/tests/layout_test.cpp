/* Text layout and redraw through an admin over a memory context: wrapping
   and rejoining, line spacing, the extent, scroll lines, the selection
   and the caret in the pixels, and caret blinking. Widths come from the
   layout's own measurements, never from glyph pixels. */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/wordbreak_map.h"
#include "toolkit/draw/bitmap.h"
#include "editor/tests/edit_text.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/media_edit_checker.h"

namespace {

// Asks position_box for the x alone; the null pointers leave out the outputs that are not wanted.
// Widths elsewhere are differences of two such values, so they hold for whatever font is in use.
float x_of(nyMediaEdit *e, int pos)
{
  float x = 0;
  e->position_box(pos, false, &x, nullptr, nullptr);
  return x;
}

/* The lines as "text|text|..." with their widths checked against w. */
std::string lines_of(nyMediaEdit *e, float wrap, std::string *problems)
{
  // Problems are appended to the caller's string and it is not cleared here, so one string can
  // gather faults over several calls and still be compared with "" at the end.
  std::string out, text = text_of(e);
  for (int i = 0; i < e->LineCount(); i++) {
    // A line has no end position of its own here: it ends where the next one starts, and the last
    // one ends at the last position.
    int s = e->LineStartPosition(i), t = i + 1 < e->LineCount() ? e->LineStartPosition(i + 1) : e->LastPosition();
    if (t <= s) *problems += "empty line " + std::to_string(i) + "; ";
    std::string piece = text.substr(s, t - s);
    // Blanks at the end of a line may hang past the wrap width, so they are cut from the copy that
    // is measured. The returned text keeps them.
    std::string shown = piece;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    float w = x_of(e, s + (int)shown.size()) - x_of(e, s);
    // A line of one position is let off, because a glyph wider than the wrap width still has to
    // stand somewhere.
    if (t - s > 1 && w > wrap) *problems += "line " + std::to_string(i) + " too wide; ";
    out += (i ? "|" : "") + piece;
  }
  return out;
}

class LayoutTest : public ::testing::Test {};

TEST_F(LayoutTest, WrapsAfterBlanksAndRejoins)
{
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 400, 300);
  const std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
  e->Insert(text.c_str());
  ASSERT_EQ(e->LineCount(), 1);
  // Room for "alpha beta gamma" and a little more, not for "delta".
  float wrap = x_of(e, 16) + 0.5f * (x_of(e, 22) - x_of(e, 17));
  // The maximum width is given two pixels more than the room meant for text. The extent shows the
  // same two pixels: with no limit it is the x of the last position plus 2.
  e->SetMaxWidth(wrap + 2);
  std::string problems;
  std::string lines = lines_of(e, wrap, &problems);
  EXPECT_EQ(problems, "");
  // "alpha beta gamma " is 17 characters and the bar makes 18. The blank after "gamma" stays on
  // the line it ends and does not start the next one.
  EXPECT_EQ(lines.substr(0, 18), "alpha beta gamma |");
  EXPECT_EQ(text_of(e), text);
  // The text has neither newline nor hyphen, so the character just before each later line start
  // has to be a blank.
  for (int i = 1; i < e->LineCount(); i++) EXPECT_EQ(text[e->LineStartPosition(i) - 1], ' ') << lines;

  // Inserting in the first line flows words on; removing the width joins.
  int before = e->LineCount();
  e->Insert("omega omega omega ", 0);
  EXPECT_GT(e->LineCount(), before);
  // An empty line would show up as two bars in a row. The problems string is passed in again, so
  // it also covers the widths after the insertion.
  EXPECT_EQ(lines_of(e, wrap, &problems).find("||"), std::string::npos);
  EXPECT_EQ(problems, "");
  // A negative width lifts the limit, so all the soft breaks must go and a single line is left.
  e->SetMaxWidth(-1);
  float w = 0;
  e->GetExtent(&w, nullptr);
  EXPECT_EQ(e->LineCount(), 1);
  EXPECT_FLOAT_EQ(w, x_of(e, e->LastPosition()) + 2);
  EXPECT_GT(a->resized, 0);
}

TEST_F(LayoutTest, WordsWiderThanALineBreakInsideAndEveryLineKeepsAPosition)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 400, 300);
  e->Insert("abcdefghijklmnopqrstuvwxyz");
  // The end of "abcde" plus 0.3 pixel: enough to absorb rounding, too little for an "f".
  float wrap = x_of(e, 5) + 0.3f;
  e->SetMaxWidth(wrap + 2);
  std::string problems;
  std::string lines = lines_of(e, wrap, &problems);
  EXPECT_EQ(problems, "");
  EXPECT_EQ(lines.substr(0, 6), "abcde|") << lines;
  // Letters differ in width, so the later lines may hold more or fewer than five; only a lower
  // bound on the count is sure.
  EXPECT_GE(e->LineCount(), 5);

  // A width of 2 is raised to 3, which leaves one pixel for text. No letter fits in that, yet each
  // line must take one position or the wrapping would not advance, so 26 letters give 26 lines.
  e->SetMaxWidth(2);
  EXPECT_FLOAT_EQ(e->GetMaxWidth(), 3);
  EXPECT_EQ(e->LineCount(), 26);
  EXPECT_EQ(lines_of(e, 1, &problems).substr(0, 6), "a|b|c|");
  EXPECT_EQ(problems, "");
}

TEST_F(LayoutTest, HeightsSpacingExtentAndScrollLines)
{
  nyMediaEdit *e = new nyMediaEdit(0);
  new DisplayAdmin(e, 400, 300);
  e->Insert("one line");
  float h0 = 0, w0 = 0;
  e->GetExtent(&w0, &h0);
  EXPECT_GT(h0, 0);
  e->SetLineSpacing(4);
  float h4 = 0;
  e->GetExtent(nullptr, &h4);
  // The spacing is added once for the single line. h4 is from here on the full height of one line,
  // and so the distance between scroll lines below.
  EXPECT_FLOAT_EQ(h4, h0 + 4);

  // The minimum is wider than the text, so the extent reports the minimum. The maximum height of 3
  // works the other way and cuts the extent below the text's own height until -1 lifts it.
  e->SetMinWidth(w0 + 50);
  float w = 0;
  e->GetExtent(&w, nullptr);
  EXPECT_FLOAT_EQ(w, w0 + 50);
  e->SetMaxHeight(3);
  float h = 0;
  e->GetExtent(nullptr, &h);
  EXPECT_FLOAT_EQ(h, 3);
  e->SetMaxHeight(-1);

  EXPECT_EQ(e->NumScrollLines(), 1);
  e->Insert("\nsecond\n", e->LastPosition());
  // The text is now "one line", "second" and nothing after the last newline. That empty end has no
  // line record, so LineCount is 2 while the scroll lines are 3.
  EXPECT_EQ(e->LineCount(), 2);
  EXPECT_EQ(e->NumScrollLines(), 3);  // the empty line after the newline counts
  EXPECT_EQ(e->FindScrollLine(0), 0);
  EXPECT_EQ(e->FindScrollLine(h4 + 1), 1);
  EXPECT_FLOAT_EQ(e->ScrollLineLocation(1), h4);
  EXPECT_EQ(e->FindScrollLine(10000), 2);
  float total = 0;
  e->GetExtent(nullptr, &total);
  EXPECT_FLOAT_EQ(e->ScrollLineLocation(2), 2 * h4);
  EXPECT_GT(total, 2 * h4);  // the trailing empty line
}

TEST_F(LayoutTest, SelectionAndCaretAreDrawn)
{
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 300, 100);
  e->OwnCaret(true);
  // Positions 0 and 1 are "ab", 2 to 11 the blanks, 12 and 13 "cd". Samples taken among the blanks
  // show only background, selection or caret, whatever the font draws.
  e->Insert("ab          cd");  // ten blanks give a glyph-free area
  float top = 0, bottom = 0;
  e->position_box(3, false, nullptr, &top, &bottom);
  float mid = (top + bottom) / 2;
  float x4 = x_of(e, 4), x6 = x_of(e, 6), x9 = x_of(e, 9);
  // The selection covers positions 4 to 8. The black sample lies between x4 and x6, and the white
  // ones lie just past x9 and just before x3, clear of both edges.
  e->SetPosition(4, 8);
  a->updates = 0;
  e->Refresh(0, 0, 300, 100, 2);
  EXPECT_TRUE(a->Black((x4 + x6) / 2, mid));
  EXPECT_TRUE(a->White(x9 + 1, mid));
  EXPECT_TRUE(a->White(x_of(e, 3) - 1, mid));

  // The caret: an xor line, erased and drawn again by blinking.
  e->SetPosition(6);
  EXPECT_GT(a->updates, 0);
  // No Refresh is called after the move, so these pixels show that SetPosition itself had the old
  // selection wiped and the caret drawn.
  EXPECT_TRUE(a->Black(x6, mid));
  EXPECT_TRUE(a->White((x4 + x6) / 2, mid));  // the old selection is gone
  EXPECT_FLOAT_EQ(nyMediaEditChecker(e).CaretX(), x6);
  // Drawing the xor line a second time restores what was under it, so one blink turns the pixel
  // white and the next turns it black.
  e->BlinkCaret();
  EXPECT_TRUE(a->White(x6, mid));
  e->BlinkCaret();
  EXPECT_TRUE(a->Black(x6, mid));

  // A text that ends in a newline has its caret at x 0 of the empty line.
  e->Insert("\n", e->LastPosition());
  e->SetPosition(e->LastPosition());
  float ct = 0;
  e->position_box(e->LastPosition(), false, nullptr, &ct, nullptr);
  // The empty line starts where the first line ends, so its top is the bottom measured before the
  // newline was added.
  EXPECT_FLOAT_EQ(ct, bottom);
  e->Refresh(0, 0, 300, 100, 2);
  EXPECT_FLOAT_EQ(nyMediaEditChecker(e).CaretX(), 0);
  EXPECT_FLOAT_EQ(nyMediaEditChecker(e).CaretTop(), bottom);
  EXPECT_TRUE(a->Black(0, bottom + 2));
}

TEST_F(LayoutTest, ParagraphMarginsAndAlignment)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 400, 300);
  e->Insert("first paragraph\nabc");
  e->SetMaxWidth(200);
  float x0 = x_of(e, e->LineStartPosition(1)), width = x_of(e, e->LastPosition()) - x0;
  EXPECT_FLOAT_EQ(x0, 0);
  e->SetParagraphAlignment(1, 1);  // right
  // Alignment works with the full 200 and not with the two pixels less that wrapping leaves for
  // text. With a width of 20 the paragraph would start at 180, and centred at 90.
  EXPECT_FLOAT_EQ(x_of(e, e->LineStartPosition(1)), 200 - width);
  e->SetParagraphAlignment(1, 0);  // centre
  EXPECT_FLOAT_EQ(x_of(e, e->LineStartPosition(1)), (200 - width) / 2);
  e->SetParagraphAlignment(1, 7);  // left
  EXPECT_FLOAT_EQ(x_of(e, e->LineStartPosition(1)), 0);
  EXPECT_FLOAT_EQ(x_of(e, 0), 0);  // the other paragraph keeps its record

  // Margins: the first line and the lines after it, and less room.
  e->SetParagraphMargins(-1, 30, 10, 0);
  EXPECT_FLOAT_EQ(x_of(e, 0), 30);
  int lines = e->LineCount();
  e->SetParagraphMargins(0, 30, 10, 150);
  EXPECT_GT(e->LineCount(), lines);
  EXPECT_FLOAT_EQ(x_of(e, e->LineStartPosition(1)), 10);
  // A paragraph number past the end is ignored: the first paragraph still starts at 30 and not at
  // 1.
  e->SetParagraphMargins(5, 1, 1, 1);  // no such paragraph
  EXPECT_FLOAT_EQ(x_of(e, 0), 30);
}

TEST_F(LayoutTest, ScrollingFollowsTheCaret)
{
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 200, 60);
  std::string text;
  // Twenty lines and the empty one after the last newline are far more than a view 60 high can
  // show, so the insertion has to scroll.
  for (int i = 0; i < 20; i++) text += "line " + std::to_string(i) + "\n";
  e->Insert(text.c_str());
  EXPECT_GT(a->origin_y, 0);  // the caret at the end is in view
  float top = 0, bottom = 0;
  e->position_box(e->LastPosition(), false, nullptr, &top, &bottom);
  EXPECT_LE(bottom, a->origin_y + a->height);
  e->SetPosition(0);
  EXPECT_FLOAT_EQ(a->origin_y, 0);
}

}  // namespace

namespace {

TEST_F(LayoutTest, TabStopsPlaceTheTextAfterTabs)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 400, 300);
  e->Insert("a\tb\tc d");
  // The positions are a 0, tab 1, b 2, tab 3, c 4, blank 5 and d 6, so this is the width of the
  // one blank. The case that counts stops in spaces is worked out from it.
  float space = x_of(e, 6) - x_of(e, 5);
  ASSERT_GT(space, 0);
  // If "a" reached past 30 the first tab could not end at the 30-pixel stop that two of the cases
  // expect.
  ASSERT_LT(x_of(e, 1), 30);

  // tab1 and tab2 are the expected x of "b" and "c". Past the last stop the tab width goes on from
  // there: one stop at 30 and a width of 50 give 30 and 80.
  struct Case { const char *what; float stops[2]; int count; float width; bool units; float tab1, tab2; };
  const Case cases[] = {
      // In units the stops are pixels; otherwise they count spaces.
      {"pixel stops", {30, 60}, 2, 20, true, 30, 60},
      {"one stop, then the tab width", {30, 0}, 1, 50, true, 30, 80},
      {"no stops, tab width below 1 means 20", {0, 0}, 0, 0.5f, true, 20, 40},
      {"stops in spaces", {6, 12}, 2, 20, false, 6 * space, 12 * space},
  };
  for (const Case &c : cases) {
    // GetTabs must hand back this very pointer, so the editor keeps the array and does not copy
    // it. It is allocated because it has to outlive this pass of the loop.
    float *stops = new float[2]{c.stops[0], c.stops[1]};
    e->SetTabs(c.count ? stops : nullptr, c.count, c.width, c.units);
    int n = -1;
    float w = 0;
    // The outputs start with values that differ from the expected ones, units being the opposite,
    // so an output that GetTabs leaves untouched fails the check.
    bool units = !c.units;
    EXPECT_EQ(e->GetTabs(&n, &w, &units), c.count ? stops : nullptr) << c.what;
    EXPECT_EQ(n, c.count) << c.what;
    EXPECT_EQ(w, c.width >= 1 ? c.width : 20) << c.what;
    EXPECT_EQ(units, c.units) << c.what;
    EXPECT_NEAR(x_of(e, 2), c.tab1, 0.01) << c.what;
    // The second tab starts past the first stop's text and reaches the next.
    if (x_of(e, 3) < c.tab2) {
      // Checked only when "b" ends before the second stop; otherwise the tab goes on to a later
      // one and tab2 does not apply.
      EXPECT_NEAR(x_of(e, 4), c.tab2, 0.01) << c.what;
    }
  }
}

TEST_F(LayoutTest, AChangedStyleRemeasuresItsTextAndRedrawsOnce)
{
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 400, 300);
  e->Insert("some words in the standard style");
  float w0 = 0, h0 = 0;
  e->GetExtent(&w0, &h0);
  int updates = a->updates;
  nyStyle *standard = e->GetStyleList()->FindNamedStyle("Standard");
  ASSERT_NE(standard, nullptr);
  // Nothing is called on the editor here. The change is made on the style alone and must reach the
  // editor through its style list before the next extent is read.
  standard->SetDelta(new nyStyleDelta(nyCHANGE_SIZE, 30));
  float w1 = 0, h1 = 0;
  e->GetExtent(&w1, &h1);
  EXPECT_GT(w1, w0 * 1.5f);
  EXPECT_GT(h1, h0 * 1.5f);
  EXPECT_GT(a->updates, updates);

  // With a wrap width the bigger text flows onto more lines.
  e->SetMaxWidth(w1 / 2);
  int lines = e->LineCount();
  // The wrap width stays at half of the text's width at size 30, so doubling the size leaves room
  // for fewer words on a line.
  standard->SetDelta(new nyStyleDelta(nyCHANGE_SIZE, 60));
  EXPECT_GT(e->LineCount(), lines);
}

TEST_F(LayoutTest, InvalidatingTheBitmapCacheRedrawsTheBox)
{
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 400, 300);
  e->Insert("text");
  int updates = a->updates;
  // Inside an edit sequence the redraw is held back, so the count stands still until the sequence
  // ends. Outside one, as in the second call, it comes at once.
  e->BeginEditSequence();
  e->InvalidateBitmapCache(0, 0, -1, -1);
  EXPECT_EQ(a->updates, updates);
  e->EndEditSequence();
  EXPECT_GT(a->updates, updates);
  updates = a->updates;
  e->InvalidateBitmapCache(1, 1, 5, 5);
  EXPECT_GT(a->updates, updates);
}

TEST_F(LayoutTest, TheAutowrapBitmapMarksSoftBreaksInsideTheSameWidth)
{
  nyMediaEdit *e = new nyMediaEdit;
  DisplayAdmin *a = new DisplayAdmin(e, 400, 300);
  e->Insert("alpha beta gamma delta epsilon zeta\nend");
  // Position 22 is the end of "delta". The mark will take 8 of the 12 extra pixels, and the 4 left
  // still let "delta" stay on the first line.
  float wrap = x_of(e, 22) + 12;
  e->SetMaxWidth(wrap);
  // Every bit is set, so a sample anywhere in the 8 by 8 mark is black.
  static const char bits[8] = {'\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff'};
  nyBitmap *mark = new nyBitmap(bits, 8, 8);
  ASSERT_TRUE(mark->Ok());
  int lines = e->LineCount();
  EXPECT_EQ(e->SetAutowrapBitmap(mark), nullptr);
  EXPECT_EQ(e->GetMaxWidth(), wrap);
  // The editor wraps at the given width less the mark's width, while GetMaxWidth goes on reporting
  // the width that was asked for.
  EXPECT_EQ(nyMediaEditChecker(e).MaxWidth(), wrap - 8);
  EXPECT_GE(e->LineCount(), lines);
  ASSERT_GE(e->LineCount(), 3);

  // Drawn bottom-aligned at the wrap edge of soft-broken lines only.
  nyMediaLine *first = e->FirstLine(), *last = first;
  while (last->next) last = last->next;
  // The mark starts at the reduced wrap width and is 8 wide, so 3 pixels further is inside it, and
  // text wrapped at that width does not reach there.
  float x = nyMediaEditChecker(e).MaxWidth() + 3;
  EXPECT_TRUE(a->Black(x, first->line_top() + first->baseline - 2));
  // The last line, "end", finishes with the text and not at a soft break, so the same spot stays
  // empty.
  EXPECT_FALSE(a->Black(x, last->line_top() + last->baseline - 2));

  // Taking it away gives the width back.
  EXPECT_EQ(e->SetAutowrapBitmap(nullptr), mark);
  EXPECT_EQ(nyMediaEditChecker(e).MaxWidth(), wrap);
  e->Refresh(0, 0, 400, 300, 0);
  EXPECT_TRUE(a->White(x, first->line_top() + first->baseline - 2));
}

}  // namespace

namespace {

/* Changes that wrap every line again at the same break positions. */
struct SameBreaks {
  const char *what;
  // A plain function pointer takes only lambdas without captures, so the wrap width is handed in
  // as an argument.
  void (*change)(nyMediaEdit *e, float wrap);
};

TEST_F(LayoutTest, RewrappingAtTheSameBreaksKeepsTheLinesWhole)
{
  const SameBreaks cases[] = {
      {"a wrap width a pixel wider", [](nyMediaEdit *e, float wrap) { e->SetMaxWidth(wrap + 3); }},
      {"line spacing", [](nyMediaEdit *e, float) { e->SetLineSpacing(3); }},
      {"a colour set through the style list",
       [](nyMediaEdit *e, float) {
         nyStyleDelta *d = new nyStyleDelta;
         d->SetDeltaForeground("RED");
         // Only the colour changes, so the measured widths and with them the breaks must come out
         // as before.
         e->GetStyleList()->FindNamedStyle("Standard")->SetDelta(d);
       }},
      {"every size invalidated", [](nyMediaEdit *e, float) { e->SizeCacheInvalid(); }},
  };
  std::string para = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi";
  std::string text = para + "\n" + para + "\n" + para;
  for (const SameBreaks &c : cases) {
    nyMediaEdit *e = new nyMediaEdit;
    new DisplayAdmin(e, 400, 300);
    e->Insert(text.c_str());
    float wrap = x_of(e, 16) + 0.5f * (x_of(e, 22) - x_of(e, 17));
    e->SetMaxWidth(wrap + 2);
    std::string problems;
    std::string before = lines_of(e, wrap, &problems);
    ASSERT_EQ(problems, "") << c.what;
    ASSERT_GE(e->LineCount(), 12) << c.what;
    c.change(e, wrap);
    // The first case widens the wrap by a pixel, so all cases are measured against wrap + 1. The
    // break positions are compared exactly.
    EXPECT_EQ(lines_of(e, wrap + 1, &problems), before) << c.what;
    EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "") << c.what;
    // Typing after the change lands where the caret is.
    int at = e->LineStartPosition(5) + 2;
    e->SetPosition(at);
    // Both insertions go in at the caret without a position. "Z" lands after "XY" only if the
    // first one moved the caret on with its text.
    e->Insert("XY");
    e->Insert("Z");
    std::string expect = text;
    expect.insert(at, "XYZ");
    EXPECT_EQ(text_of(e), expect) << c.what;
    EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "") << c.what;
  }
}

}  // namespace

namespace {

/* The editor's lines as "text|text|...". */
std::string line_texts(nyMediaEdit *e)
{
  // With a width of 1e9 no line counts as too wide, so the only problem that can be reported is an
  // empty line. That report takes the place of the lines and fails the caller's comparison.
  std::string problems, lines = lines_of(e, 1e9f, &problems);
  return problems.empty() ? lines : problems;
}

TEST_F(LayoutTest, LinesBreakWhereTheWordBreakRulesAllow)
{
  struct Case {
    const char *what;
    void (*setup)(nyMediaEdit *e);
    const char *lines;
  };
  const Case cases[] = {
      {"after the hyphen of a hyphenated word", [](nyMediaEdit *) {}, "xx well-|known"},
      {"a map that keeps the hyphen in the word",
       [](nyMediaEdit *e) {
         nyWordbreakMap *map = new nyWordbreakMap;
         // With the hyphen set this way it no longer ends a piece for line breaking. "well-known"
         // then has to move as a whole to the second line, leaving "xx " on the first.
         map->SetMap('-', nyWORDBREAK_LINE);
         e->SetWordbreakMap(map);
       },
       "xx |well-known"},
      {"a function that lets every character end a line",
       [](nyMediaEdit *e) {
         e->SetWordbreakFunc([](nyMediaEdit *, int *start, int *, int reason, void *) {
           // Stepping back a single position, and not to the start of a word, puts the break
           // inside "known". Calls for other reasons, or without a start, are left alone.
           if (start && reason == nyWORDBREAK_LINE) *start -= 1;
         }, nullptr);
       },
       "xx well-kno|wn"},
  };
  for (const Case &c : cases) {
    nyMediaEdit *e = new nyMediaEdit;
    new DisplayAdmin(e, 400, 300);
    e->Insert("xx well-known");
    c.setup(e);
    // Room for "xx well-kno", not for the "w" after it.
    e->SetMaxWidth(x_of(e, 11) + 0.5f * (x_of(e, 12) - x_of(e, 11)) + 2);
    EXPECT_EQ(line_texts(e), c.lines) << c.what;
    EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "") << c.what;
  }
}

TEST_F(LayoutTest, EachLineOfAParagraphWrapsAtItsOwnMargin)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 600, 300);
  std::string text;
  for (int i = 0; i < 24; i++) text += "word ";
  e->Insert(text.c_str());
  // Five characters, "word" and its blank, measured as one step; margins and wrap width are
  // multiples of it.
  float word = x_of(e, 5);
  // The first line starts at 0 and has room for six words; the others
  // start four words in and have room for two.
  e->SetParagraphMargins(0, 0, 4 * word, 0);
  // The first line has 6.5 words of room and takes six. The others lose the four-word margin, keep
  // 2.5 and take two, so the lengths are 6 * 5 = 30 and 2 * 5 = 10.
  e->SetMaxWidth(6.5f * word + 2);
  ASSERT_GE(e->LineCount(), 3);
  EXPECT_EQ(e->LineLength(0), 30) << line_texts(e);
  // The last line is left out, as it holds whatever remains.
  for (int i = 1; i + 1 < e->LineCount(); i++) EXPECT_EQ(e->LineLength(i), 10) << i << ": " << line_texts(e);
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  EXPECT_FLOAT_EQ(x_of(e, 30), 4 * word);
}

}  // namespace

namespace {

TEST_F(LayoutTest, TextTypedBeforeATabMovesTheTabsEnd)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 400, 300);
  // With no stops of its own the editor puts one every 40 pixels, so the two tabs of the text end
  // at 40 and 80.
  e->SetTabs(nullptr, 0, 40, true);
  e->Insert("ab\tcd\tef");
  EXPECT_FLOAT_EQ(x_of(e, 3), 40);
  EXPECT_FLOAT_EQ(x_of(e, 6), 80);
  // Typed until the text before the first tab passes its stop: both tabs
  // end one stop later.
  int tab = 2;
  while (x_of(e, tab) <= 40) e->Insert("m", 1), tab++;
  // tab has moved along with the first tab character. The text before it must end between 40 and
  // 80, or the tab would not end at 80.
  ASSERT_LT(x_of(e, tab), 80);
  EXPECT_FLOAT_EQ(x_of(e, tab + 1), 80);
  // After the first tab come "c", "d" and the second tab, so tab + 4 is "e", which moves from 80
  // to 120.
  EXPECT_FLOAT_EQ(x_of(e, tab + 4), 120);
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

}  // namespace

namespace {

void clear_list(nyStyleList *own)
{
  own->Clear();
  // Clearing leaves no "Standard" for the test to find, so one is made again on the basic style.
  own->NewNamedStyle("Standard", own->BasicStyle());
}

TEST_F(LayoutTest, AnEditorHearsItsOwnListAfterTheListIsClearedOrCopiedInto)
{
  struct Case {
    const char *what;
    void (*refill)(nyMediaEdit *e);
  } cases[] = {
      {"copied into", [](nyMediaEdit *e) { e->GetStyleList()->CopyFrom((new nyMediaEdit())->GetStyleList()); }},
      {"cleared", [](nyMediaEdit *e) { clear_list(e->GetStyleList()); }},
      // A list the editor took on later is as much its own.
      {"adopted, then cleared",
       [](nyMediaEdit *e) {
         e->SetStyleList(new nyStyleList());
         clear_list(e->GetStyleList());
       }},
      {"adopted, then a whole editor copied into the editor",
       [](nyMediaEdit *e) {
         e->SetStyleList(new nyStyleList());
         (new nyMediaEdit())->CopySelfTo(e);
       }},
  };
  for (const Case &c : cases) {
    nyMediaEdit *e = new nyMediaEdit;
    new DisplayAdmin(e, 400, 300);
    e->Insert("some words");
    c.refill(e);
    // Fetched after the refill, since two of the cases give the editor another list and a pointer
    // taken earlier would be to the old one.
    nyStyleList *own = e->GetStyleList();
    nyStyle *standard = own->FindNamedStyle("Standard");
    ASSERT_NE(standard, nullptr) << c.what;
    // The text is put on the "Standard" that is in the list now. Only then does the size change
    // below say whether the editor still hears this list.
    e->ChangeStyle(standard, 0, e->LastPosition());
    float w0 = 0;
    e->GetExtent(&w0, nullptr);
    standard->SetDelta(new nyStyleDelta(nyCHANGE_SIZE, 30));
    float w1 = 0;
    e->GetExtent(&w1, nullptr);
    EXPECT_GT(w1, w0 * 1.5f) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(LayoutTest, StyleChangesWrapTheirLinesAgain)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 600, 300);
  std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi";
  e->Insert(text.c_str());
  float wrap = x_of(e, 16) + 0.5f * (x_of(e, 22) - x_of(e, 17));
  e->SetMaxWidth(wrap + 2);
  int lines = e->LineCount();
  std::string problems;
  // Bigger text in the middle flows onto more lines, none too wide.
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_BIGGER, 8), 20, 60);
  // The text is not needed here; the call is made for the problems it reports.
  lines_of(e, wrap, &problems);
  EXPECT_EQ(problems, "");
  EXPECT_GT(e->LineCount(), lines);
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  // Smaller again, the words flow back.
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_SMALLER, 8), 20, 60);
  // The change starts at position 20, inside "delta", so the first line is back to its old words
  // only when "delta" and all after it are measured and wrapped again.
  EXPECT_EQ(lines_of(e, wrap, &problems).substr(0, 18), "alpha beta gamma |");
  EXPECT_EQ(e->LineCount(), lines);
  EXPECT_EQ(problems, "");
}

TEST_F(LayoutTest, MovingToAnotherStyleListMeasuresEverythingAgain)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 600, 300);
  e->Insert("some words");
  float w0 = 0, h0 = 0;
  e->GetExtent(&w0, &h0);
  nyStyleList *list = new nyStyleList();
  // The new list has its own "Standard", already at size 30. No style is applied to the text
  // afterwards, so the growth must come from SetStyleList matching it up and measuring again.
  list->NewNamedStyle("Standard", list->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_SIZE, 30)));
  e->SetStyleList(list);
  float w1 = 0, h1 = 0;
  e->GetExtent(&w1, &h1);
  EXPECT_GT(w1, w0 * 1.5f);
  EXPECT_GT(h1, h0 * 1.5f);
}

}  // namespace

namespace {

/* A wrapped editor holding text, laid out. */
nyMediaEdit *wrapped(const std::string &text, float width)
{
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 600, 300);
  e->Insert(text.c_str());
  // The width is set after the text is in, so the whole text is wrapped in one go and not by a
  // chain of small edits.
  e->SetMaxWidth(width);
  return e;
}

TEST_F(LayoutTest, EditsRewrapAsAFreshLayoutOfTheSameTextWould)
{
  std::string text;
  // A newline goes before words 16, 33 and 50, giving four paragraphs, and the numbers vary the
  // word lengths so that lines break at different places.
  for (int i = 0; i < 60; i++) text += (i % 17 == 16 ? "\n" : "") + std::string("w") + std::to_string(i * 7 % 100) + " ";
  nyMediaEdit *e = wrapped(text, 150);
  // The fixed seed gives the same edits on each run, so the step number printed by a failure can
  // be reached again.
  std::mt19937 random(7);
  for (int step = 0; step < 300; step++) {
    int len = e->LastPosition();
    // len + 1 makes the end of the text a possible place too, and keeps the remainder valid when
    // the text is empty.
    int at = static_cast<int>(random() % (len + 1));
    switch (random() % 4) {
      case 0: e->Insert("longerword ", at); break;
      case 1: e->Insert(random() % 2 ? " " : "\n", at); break;
      case 2: e->Insert("x", at); break;
      // Takes out 0 to 11 positions, cut off at the end of the text, so newlines can go as well
      // and paragraphs join.
      default: e->Delete(at, std::min(len, at + static_cast<int>(random() % 12))); break;
    }
    // Two blanks in a row may end a line after either, as rounding of the
    // measured pieces decides: they are kept single.
    std::string now = text_of(e);
    // Each pass drops one blank and searches the new text again, so a run of three blanks takes
    // two passes.
    for (size_t twice = now.find("  "); twice != std::string::npos; twice = now.find("  ")) {
      e->Delete(static_cast<int>(twice), static_cast<int>(twice) + 1);
      now = text_of(e);
    }
    // The records are checked before the lines are compared, so damage to them is reported as such
    // and not as a wrong break.
    ASSERT_EQ(nyMediaEditChecker(e).CheckInvariants(), "") << step;
    // The edited layout was built up step by step, the other from the same text at once. Any line
    // that an edit failed to wrap again shows as a difference.
    ASSERT_EQ(line_texts(e), line_texts(wrapped(now, 150))) << step;
  }
}

}  // namespace

