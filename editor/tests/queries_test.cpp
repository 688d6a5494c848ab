/* Text queries: string search in both directions, folded and across
   snips; style changes with their undo; line and paragraph queries after
   style changes; moving to another style list. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/media_edit.h"
#include "editor/media_print.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/editor_test_util.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/tests/media_edit_checker.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

// Checks string search, style changes with undo, line queries and view requests of the editor on
// short texts whose positions can be counted by hand. Searches run through tables, or through a
// helper that turns the returned array and its count into a vector, so that the order of the
// matches is compared too. The later tests attach a display admin with a small view; its origin
// and its update counter then show what the editor asked for. Tests that need no view work on an
// editor that was never given one.
std::vector<int> all(nyMediaEdit *e, const char *s, int dir, int start, int end, bool get_start,
                     bool cs = true)
{
  int n = -1;
  int *r = e->FindStringAll(s, &n, dir, start, end, get_start, cs);
  // A null result becomes {-99}, which no position equals, so a refused search stays distinct from
  // one that ran and found nothing; that one gives an empty vector.
  if (!r) return {-99};
  return std::vector<int>(r, r + n);
}

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nyEditorLibraryInit();
    stand_in::reported_errors().clear();
  }
};

TEST_F(QueryTest, FindString)
{
  struct Case {
    const char *text, *find;
    // An end of -1 leaves the span open in the direction of the search. Backward from 3 in
    // "ababab" therefore still reaches the match at [0, 2), while the one at [2, 4) sticks out
    // past the start.
    int dir, start, end;
    // get_start asks for the edge of the match that the search meets first: the left one going
    // forward, the right one going backward. For "ab" at [4, 6) searched backward from 6, true
    // gives 6 and false gives 4.
    bool get_start, cs;
    int want;
  } cases[] = {
      {"ababab", "ab", 1, 0, -1, true, true, 0},
      {"ababab", "ab", 1, 0, -1, false, true, 2},
      {"ababab", "ab", 1, 1, -1, true, true, 2},
      {"ababab", "ab", -1, 6, -1, true, true, 6},
      {"ababab", "ab", -1, 6, -1, false, true, 4},
      {"ababab", "ab", -1, 3, -1, false, true, 0},
      {"ababab", "ab", 0, 0, -1, true, true, 0},  // 0 searches forward
      {"the Quick", "QUICK", 1, 0, -1, true, false, 4},
      {"the quick", "Q", 1, 0, -1, true, false, 4},
      {"the quick", "Q", 1, 0, -1, true, true, -1},
      {"abc", "abcd", 1, 0, -1, true, true, -1},
      {"abcabc", "abc", 1, 5, 2, true, true, -1},  // negative span
      {"abcabc", "", 1, 0, -1, true, true, -1},
      {"aabaabaaab", "aaab", 1, 0, -1, true, true, 6},  // the failure table at work
      {"one\ntwo\tthree", "o\tt", 1, 0, -1, true, true, 6},
      {"xabcx", "abc", 1, 0, 3, true, true, -1},  // the match must lie inside the span
      {"xabcx", "abc", -1, 4, 1, true, true, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.find + " dir " + std::to_string(c.dir) + " from " +
                 std::to_string(c.start));
    nyMediaEdit *e = editor_with(c.text);
    EXPECT_EQ(e->FindString(c.find, c.dir, c.start, c.end, c.get_start, c.cs), c.want);
  }
}

TEST_F(QueryTest, FindStringAllAcrossStyledSnips)
{
  nyMediaEdit *e = editor_with("aaaa");
  // Matches do not overlap: after [0, 2) the search goes on at 2, so 1 is not reported.
  EXPECT_EQ(all(e, "aa", 1, 0, -1, true), (std::vector<int>{0, 2}));
  // Backward matches come in the order they are met, [2, 4) before [0, 2); the flag then picks
  // right or left edges.
  EXPECT_EQ(all(e, "aa", -1, 4, -1, true), (std::vector<int>{4, 2}));
  EXPECT_EQ(all(e, "aa", -1, 4, -1, false), (std::vector<int>{2, 0}));
  EXPECT_EQ(all(e, "b", 1, 0, -1, true), (std::vector<int>{}));
  // An empty search string gives no array at all, and so does a span that runs against the
  // direction, as 3 to 1 does going forward.
  EXPECT_EQ(all(e, "", 1, 0, -1, true), (std::vector<int>{-99}));
  EXPECT_EQ(all(e, "a", 1, 3, 1, true), (std::vector<int>{-99}));

  // Split the text into many snips by styles; matches cross them.
  nyMediaEdit *s = editor_with("Foo bar FOO baz foo");
  // Each even position turns bold, so two neighbouring letters differ in style and cannot share a
  // snip.
  for (int i = 0; i < 19; i += 2) s->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD), i, i + 1);
  EXPECT_GT(s->NumberOfSnips(), 10);
  EXPECT_EQ(all(s, "foo", 1, 0, -1, true, false), (std::vector<int>{0, 8, 16}));
  EXPECT_EQ(all(s, "foo", 1, 0, -1, true, true), (std::vector<int>{16}));
  // The search below gives -1 as its start and so begins at the selection; with the caret at the
  // end it sees the whole text. Folded, "o b" lies at [10, 13) and [2, 5).
  s->SetPosition(19, 19);
  EXPECT_EQ(all(s, "o b", -1, -1, -1, false, false), (std::vector<int>{10, 2}));

  // Many matches grow the result array.
  std::string many(100, 'z');
  nyMediaEdit *m = editor_with(many.c_str());
  EXPECT_EQ(all(m, "z", 1, 0, -1, true).size(), 100u);
}

TEST_F(QueryTest, ChangeStyleAndUndo)
{
  nyMediaEdit *e = editor_with("alpha beta\ngamma");
  nyStyle *standard = e->GetStyleList()->FindNamedStyle("Standard");
  // The range [6, 13) covers "beta", the newline at 10 and "ga", so one change crosses a line end
  // and splits snips at both of its ends.
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD), 6, 13);
  EXPECT_EQ(text_of(e), "alpha beta\ngamma");
  EXPECT_EQ(e->FindSnip(2, 1)->style, standard);
  nyStyle *bold = e->FindSnip(6, 1)->style;
  EXPECT_EQ(bold->GetWeight(), 92);
  EXPECT_EQ(e->FindSnip(12, 1)->style, bold);
  EXPECT_EQ(e->FindSnip(14, 1)->style, standard);
  EXPECT_TRUE(e->IsModified());

  // A second delta on part of the range nests on the first.
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_ITALIC), 7, 9);
  nyStyle *both = e->FindSnip(7, 1)->style;
  // The delta asked for italic alone, so the weight must still come from the bold style that was
  // there before.
  EXPECT_EQ(both->GetWeight(), 92);
  EXPECT_EQ(both->GetStyle(), 93);

  // Structure queries are unchanged by styles.
  EXPECT_EQ(e->LineCount(), 2);
  EXPECT_EQ(e->LineStartPosition(1, false), 11);
  // The flag leaves out the newline at 10: with false the line ends behind it at 11, with true in
  // front of it.
  EXPECT_EQ(e->LineEndPosition(0, false), 11);
  EXPECT_EQ(e->LineEndPosition(0, true), 10);
  EXPECT_EQ(e->LineLength(0), 11);
  EXPECT_EQ(e->PositionLine(12), 1);
  EXPECT_EQ(e->PositionParagraph(12), 1);
  EXPECT_EQ(e->ParagraphStartPosition(1, true), 11);
  EXPECT_EQ(e->ParagraphEndPosition(1), 16);
  EXPECT_EQ(e->LastLine(), 1);
  // The match at [9, 14) runs over the newline and over the style border at 13.
  EXPECT_EQ(e->FindString("a\ngam", 1, 0), 9);

  // Each undo takes back one style change, the latest first: the italic goes, then the bold. The
  // single redo further down brings back only the bold.
  e->Undo();
  EXPECT_EQ(e->FindSnip(7, 1)->style, bold);
  e->Undo();
  EXPECT_EQ(e->FindSnip(7, 1)->style, standard);
  EXPECT_EQ(e->FindSnip(12, 1)->style, standard);
  EXPECT_EQ(text_of(e), "alpha beta\ngamma");
  e->Redo();
  EXPECT_EQ(e->FindSnip(12, 1)->style, bold);

  // Neighbours that end up alike merge back.
  nyMediaEdit *m = editor_with("abcdef");
  int snips = m->NumberOfSnips();
  m->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD), 2, 4);
  // The change cuts "ab", "cd" and "ef" apart, hence two more snips.
  EXPECT_EQ(m->NumberOfSnips(), snips + 2);
  m->ChangeStyle(m->GetStyleList()->FindNamedStyle("Standard"), 2, 4);
  EXPECT_EQ(m->NumberOfSnips(), snips);
}

TEST_F(QueryTest, StyleChangesOnAnEmptySelection)
{
  nyMediaEdit *e = editor_with("abc");
  e->SetStylesSticky(false);
  e->SetPosition(1, 1);
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD));
  // With an empty selection there is no text to change. The new style can only wait at the caret
  // for the next insertion, and it does so only while styles are sticky.
  EXPECT_EQ(e->CaretStyle(), nullptr) << "styles are not sticky";
  EXPECT_FALSE(e->FindSnip(1, 1)->style->GetWeight() == 92);
  e->SetStylesSticky(true);
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD));
  ASSERT_NE(e->CaretStyle(), nullptr);
  EXPECT_EQ(e->CaretStyle()->GetWeight(), 92);
  e->Insert("X");
  EXPECT_EQ(text_of(e), "aXbc");
  EXPECT_EQ(e->FindSnip(1, 1)->style->GetWeight(), 92);

  // Styles of another list are refused; locked editors change nothing.
  nyMediaEdit *other = editor_with("q");
  nyStyle *foreign = other->GetStyleList()->FindNamedStyle("Standard");
  nyStyle *before = e->FindSnip(0, 1)->style;
  e->ChangeStyle(foreign, 0, 1);
  EXPECT_EQ(e->FindSnip(0, 1)->style, before);
  e->Lock(true);
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_ITALIC), 0, 1);
  EXPECT_EQ(e->FindSnip(0, 1)->style, before);
}

TEST_F(QueryTest, SetStyleListMapsStylesByNameAndContent)
{
  nyMediaEdit *e = editor_with("plain big");
  nyStyleList *l = e->GetStyleList();
  nyStyle *big = l->FindOrCreateStyle(l->FindNamedStyle("Standard"), new nyStyleDelta(nyCHANGE_BIGGER, 5));
  nyStyle *title = l->NewNamedStyle("Title", big);
  e->ChangeStyle(title, 6, 9);
  int size = title->GetSize();

  nyStyleList *fresh = new nyStyleList();
  // This "Title" has the basic size, not the enlarged one, so the size tells whether the name or
  // the content decided the mapping.
  nyStyle *their_title = fresh->NewNamedStyle("Title", fresh->BasicStyle());
  e->SetStyleList(fresh);
  EXPECT_EQ(e->GetStyleList(), fresh);
  EXPECT_EQ(e->FindSnip(7, 1)->style, their_title) << "by name";
  EXPECT_NE(their_title->GetSize(), size);
  EXPECT_EQ(e->FindSnip(1, 1)->style, fresh->FindNamedStyle("Standard"));
  EXPECT_EQ(text_of(e), "plain big");
}

}  // namespace

namespace {

/* A snip whose width the test sets. */
class WideSnip : public nySnip {
 public:
  void GetExtent(nyDC *, float, float, float *w, float *h, float *d, float *s, float *, float *) override
  {
    // A caller may pass null for a measure it does not want, so each pointer is tested before it
    // is written.
    if (w) *w = width;
    if (h) *h = 10;
    if (d) *d = 0;
    if (s) *s = 0;
  }
  // Writing this tells the editor nothing; it measures anew only after Resized.
  float width = 10;
};

class ShownQueryTest : public QueryTest {
 protected:
  /* Forty numbered lines in a view 300 by 100. */
  nyMediaEdit *shown()
  {
    std::string text;
    for (int i = 0; i < 40; i++) text += (i ? "\nline " : "line ") + std::to_string(i);
    nyMediaEdit *e = editor_with(text.c_str());
    admin = new DisplayAdmin(e, 300, 100);
    // Back to the start, so that a test begins with the view at the top of the text.
    e->SetPosition(0);
    return e;
  }
  // Null until shown() has run, so a test must call that first.
  DisplayAdmin *admin = nullptr;
};

TEST_F(ShownQueryTest, ScrollingOutsideAnEditSequenceHappensAtOnce)
{
  nyMediaEdit *e = shown();
  float y = e->LineLocation(30, true);
  EXPECT_TRUE(e->ScrollTo(nullptr, 0, y, 10, 10, true, 0));
  // The view moves no further than needed: the lower edge of the rectangle, y + 10, lands on the
  // lower edge of the view, which is 100 high.
  EXPECT_EQ(admin->origin_y, y + 10 - 100);
  EXPECT_FALSE(e->ScrollTo(nullptr, 0, y, 10, 10, true, 0)) << "already in view";

  // Inside a sequence the request waits for its end.
  e->BeginEditSequence();
  EXPECT_FALSE(e->ScrollTo(nullptr, 0, 0, 10, 10, true, 0));
  EXPECT_EQ(admin->origin_y, y + 10 - 100);
  e->EndEditSequence();
  EXPECT_EQ(admin->origin_y, 0);

  // Setting an unchanged selection still brings it into view.
  e->SetPosition(e->LastPosition());
  EXPECT_GT(admin->origin_y, 0);
  // Moves the view away without the editor's doing, so that repeating the same selection has
  // something to bring back.
  admin->origin_y = 0;
  e->SetPosition(e->LastPosition());
  EXPECT_GT(admin->origin_y, 0);
  e->ScrollToPosition(0);
  EXPECT_EQ(admin->origin_y, 0);
}

TEST_F(ShownQueryTest, TheVisibleRanges)
{
  nyMediaEdit *e = shown();
  int first = -1, last = -1, start = -1, end = -1;
  e->GetVisibleLineRange(&first, &last);
  e->GetVisiblePositionRange(&start, &end);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(start, 0);
  // The last visible line may be cut off: its top is within the 100 of the view, its bottom below
  // it.
  EXPECT_LE(e->LineLocation(last, true), 100);
  EXPECT_GT(e->LineLocation(last, false), 100);
  EXPECT_EQ(e->PositionLine(end, false), last);

  e->ScrollToPosition(e->LastPosition());
  e->GetVisibleLineRange(&first, nullptr);
  e->GetVisiblePositionRange(nullptr, &end);
  EXPECT_GT(first, 0);
  EXPECT_EQ(end, e->LastPosition());

  nyMediaEdit *hidden = editor_with("abc");
  hidden->GetVisibleLineRange(&first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
}

TEST_F(QueryTest, FindSnipInEachDirection)
{
  nyMediaEdit *e = editor_with("ab\tcd");  // "ab" [0, 2), a tab [2, 3), "cd" [3, 5)
  // Direction 0 wants a snip that ends exactly at the position, so 1, inside "ab", has none.
  // Negative directions look left and positive ones right. At an edge of the text, 1 and -1 settle
  // for the nearest snip where 2 and -2 give none: at 5, direction 1 finds "cd" and 2 nothing.
  struct Case { int pos, direction, start; };  // start -1: no snip
  const Case cases[] = {
      {0, -2, -1}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}, {0, 2, 0},
      {1, 0, -1},  {2, 0, 0},  {2, -1, 0}, {2, 1, 2}, {3, 0, 2},
      {5, -2, 3},  {5, 0, 3},  {5, 1, 3},  {5, 2, -1},
  };
  for (const Case &c : cases) {
    int start = -1;
    nySnip *s = e->FindSnip(c.pos, c.direction, &start);
    EXPECT_EQ(s ? start : -1, c.start) << c.pos << " " << c.direction;
  }
  EXPECT_EQ(e->GetSnipPosition(e->FindSnip(2, 1)), 2);
  EXPECT_EQ(e->GetSnipPosition(new nySnip()), -1);
  // The snip stands at 0 in its own editor, but this one does not hold it and must not report that
  // place.
  EXPECT_EQ(e->GetSnipPosition(editor_with("x")->FindSnip(0, 1)), -1);
}

TEST_F(QueryTest, LinesAndParagraphsWithoutAView)
{
  struct Case { const char *text; int pos, line, paragraph; };
  const Case cases[] = {
      {"a\nb\nc", 2, 1, 1}, {"a\nb\nc", 5, 2, 2}, {"a\nb\n", 4, 2, 2},
      {"a\nb\n", 3, 1, 1},  {"a\nb\n", -1, 0, 0}, {"a\n", 2, 1, 1},
  };
  for (const Case &c : cases) {
    nyMediaEdit *e = editor_with(c.text);
    EXPECT_EQ(e->PositionLine(c.pos, false), c.line) << c.text << " " << c.pos;
    EXPECT_EQ(e->PositionParagraph(c.pos), c.paragraph) << c.text << " " << c.pos;
  }
}

TEST_F(ShownQueryTest, AResizedSnipIsMeasuredAndDrawnAgain)
{
  nyMediaEdit *e = shown();
  WideSnip *snip = new WideSnip();
  e->Insert(snip, 0);
  float w0 = 0;
  e->GetExtent(&w0, nullptr);
  // Wider than the whole text was, so this snip alone must make the extent grow.
  snip->width = w0 + 100;
  int updates = admin->updates;
  e->Resized(snip, true);
  float w1 = 0;
  e->GetExtent(&w1, nullptr);
  EXPECT_GE(w1, w0 + 100);
  EXPECT_GT(admin->updates, updates);

  // Not redrawn now: only noted; a snip of another editor: ignored.
  updates = admin->updates;
  e->Resized(snip, false);
  EXPECT_EQ(admin->updates, updates);
  WideSnip *stranger = new WideSnip();
  editor_with("x")->Insert(stranger, 0);
  e->Resized(stranger, true);
  EXPECT_EQ(admin->updates, updates);
}

TEST_F(QueryTest, ANewAdminShowsWhatWaited)
{
  nyMediaEdit *e = editor_with("hello");
  DisplayAdmin *admin = new DisplayAdmin(e, 100, 40);
  EXPECT_GT(admin->updates, 0);
  e->BlinkCaret();
  EXPECT_GE(nyMediaEditChecker(e).CaretX(), 0);
  e->SetAdmin(nullptr);
  EXPECT_EQ(nyMediaEditChecker(e).CaretX(), -1) << "a new admin forgets the caret's place";
}

TEST_F(QueryTest, ThePrintMarginOfTheCurrentSetup)
{
  // The setup is shared by the whole program, so it is put back at the end. The checks in between
  // are EXPECTs, which do not leave the test early and skip that.
  nyPsSetup *saved = get_current_ps_setup();
  set_current_ps_setup(new nyPsSetup());
  int h = -1, v = -1;
  nyGetEditorPrintMargin(&h, &v);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(v, 20);
  nySetEditorPrintMargin(7, 9);
  nyGetEditorPrintMargin(&h, &v);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(v, 9);
  set_current_ps_setup(saved);
}

}  // namespace
