/* Clickbacks as the text changes, their calls and highlights; flashes
   ended by their timer and by the selection; word breaks with the
   default map, a custom map and a custom function. */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/keymap.h"
#include "editor/media_edit.h"
#include "editor/tests/editor_test_util.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/tests/window_test_util.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/wordbreak_map.h"
#include "toolkit/draw/list.h"

namespace {

// Lists the clickbacks in the order of the editor's own list, not sorted by position, so the
// expected strings below also pin that order. An editor with no list and one with an empty list
// both give "".
std::string ranges(nyMediaEdit *e)
{
  std::string r;
  if (!nyMediaEditChecker(e).Clickbacks()) return r;
  for (nyNode *n = nyMediaEditChecker(e).Clickbacks()->First(); n; n = n->Next()) {
    nyClickback *c = static_cast<nyClickback *>(n->Data());
    r += "[" + std::to_string(c->start) + "," + std::to_string(c->end) + ")";
  }
  return r;
}

// Shared log of the calls made through record_call. It is global because the callback is a plain
// function, so SetUp has to clear it before each test.
std::string calls;
// Appends one entry with a trailing space, such as "5-7:link ". The data must be null or a
// zero-terminated string, since it is read as text.
void record_call(nyMediaEdit *, int start, int end, void *data)
{
  calls += std::to_string(start) + "-" + std::to_string(end) + ":" +
           (data ? static_cast<const char *>(data) : "null") + " ";
}

class ClickbackTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nyEditorLibraryInit();
    calls.clear();
  }
};

TEST_F(ClickbackTest, RangesFollowDeletionsAndInsertions)
{
  // For a deletion a and b bound the removed text; for an insertion only a is used. Deleting 4 to
  // 8 from [6,10) takes positions 6 and 7, and the remaining two slide back to 4, giving [4,6). A
  // range wholly inside the deletion disappears, and one behind it, like [9,11), moves back by
  // four.
  struct Case {
    int cb_start, cb_end;
    bool insert;
    int a, b;
    const char *want;
  } cases[] = {
      {2, 6, false, 4, 8, "[2,4)"},
      {5, 7, false, 4, 8, ""},
      {6, 10, false, 4, 8, "[4,6)"},
      {9, 11, false, 4, 8, "[5,7)"},
      {2, 10, false, 4, 8, "[2,6)"},
      {4, 8, false, 4, 8, ""},
      {2, 6, true, 6, 6, "[2,6)"},   // at its end: not extended
      {2, 6, true, 4, 4, "[2,9)"},   // inside: extended
      {2, 6, true, 2, 2, "[5,9)"},   // at its start: moved
      {2, 6, true, 0, 0, "[5,9)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.cb_start) + "," + std::to_string(c.cb_end) +
                 (c.insert ? " insert at " : " delete from ") + std::to_string(c.a));
    // A new editor for each case keeps one case's clickback out of the next case's list.
    nyMediaEdit *e = editor_with("0123456789abc");
    e->SetClickback(c.cb_start, c.cb_end, record_call, nullptr);
    if (c.insert)
      e->Insert("xyz", c.a);
    else
      e->Delete(c.a, c.b);
    EXPECT_EQ(ranges(e), c.want);
  }
}

TEST_F(ClickbackTest, UndoingADeletionRestoresTheClickbacksItRemoved)
{
  static char link[] = "link";
  nyMediaEdit *e = editor_with("0123456789abc");
  e->SetClickback(5, 7, record_call, link);
  // This range overlaps the deletion without lying inside it, so it is cut to [2,4) and stays in
  // the list, while [5,7) is removed altogether.
  e->SetClickback(2, 6, record_call, nullptr);
  e->SetClickback(9, 11, record_call, nullptr);
  e->Delete(4, 8);
  EXPECT_EQ(ranges(e), "[2,4)[5,7)");
  e->Undo();
  EXPECT_EQ(text_of(e), "0123456789abc");
  // Only the removed clickback is restored, and it goes to the end of the list. The shortened one
  // stays [2,4): undo puts the text back at 4, which is its end, and an insertion there does not
  // extend it. The last one moves from [5,7) back to [9,11).
  EXPECT_EQ(ranges(e), "[2,4)[9,11)[5,7)") << "the removed one comes back as it was";
  // Position 6 lies in the restored range alone, so the logged entry shows that its function and
  // data came back with it.
  e->CallClickback(6, 6);
  EXPECT_EQ(calls, "5-7:link ");
  e->Redo();
  EXPECT_EQ(ranges(e), "[2,4)[5,7)");
  e->Undo();
  EXPECT_EQ(ranges(e), "[2,4)[9,11)[5,7)");
  // Without a change record (history off) a removed clickback is gone.
  e->SetMaxUndoHistory(0);
  e->Delete(4, 8);
  e->Undo();
  // The [5,7) here is the old [9,11) moved back by the deletion. It has not moved forward again,
  // so the undo brought no text back either.
  EXPECT_EQ(ranges(e), "[2,4)[5,7)");
}

TEST_F(ClickbackTest, OnlyTheFirstCoveringClickbackIsCalled)
{
  static char first[] = "first", second[] = "second";
  nyMediaEdit *e = editor_with("click here please");
  // Both ranges cover 6 to 8; the one set first wins, although the second fits more closely.
  e->SetClickback(0, 10, record_call, first);
  e->SetClickback(6, 10, record_call, second);
  e->CallClickback(6, 8);
  EXPECT_EQ(calls, "0-10:first ");
  // A reversed range and one that runs past the clickback's end at 10 call nothing, so the log
  // stays as it was.
  e->CallClickback(8, 6);
  e->CallClickback(9, 12);
  EXPECT_EQ(calls, "0-10:first ");
  // With the first range removed, the second, which was hidden behind it, answers for position 7.
  e->RemoveClickback(0, 10);
  e->CallClickback(7, 7);
  EXPECT_EQ(calls, "0-10:first 6-10:second ");
  EXPECT_EQ(e->clickback_at(7, 0), e->clickback_at(6, 0));
  // The comparison above would also hold for two nulls, so this check is needed to give it
  // meaning.
  EXPECT_NE(e->clickback_at(7, 0), nullptr);
  // The end is exclusive: position 10 is outside [6,10).
  EXPECT_EQ(e->clickback_at(10, 0), nullptr);
}

TEST_F(ClickbackTest, HighlightComesAndGoesWithoutEditing)
{
  nyMediaEdit *e = editor_with("see the link here");
  // Starts from an unmodified editor with an empty history, so that the checks below see only what
  // the highlight does.
  e->SetModified(false);
  e->ClearUndos();
  // The style object itself is kept: after the highlight goes, the snip must have this very
  // pointer again, not just a style that looks the same.
  nyStyle *plain = e->FindSnip(9, 1)->style;
  e->SetClickback(8, 12, record_call, nullptr, new nyStyleDelta(nyCHANGE_BOLD));
  nyClickback *c = e->clickback_at(9, 0);
  ASSERT_NE(c, nullptr);
  e->set_highlight(c, true);
  EXPECT_EQ(e->FindSnip(9, 1)->style->GetWeight(), 92);
  EXPECT_TRUE(e->IsFlashing());
  EXPECT_EQ(e->UndoCount(), 0) << "highlights stay out of the history";
  EXPECT_FALSE(e->IsModified());
  e->set_highlight(c, false);
  EXPECT_EQ(e->FindSnip(9, 1)->style, plain);
  EXPECT_FALSE(e->IsFlashing());
  EXPECT_EQ(e->UndoCount(), 0);
  EXPECT_FALSE(e->IsModified());
}

TEST_F(ClickbackTest, FlashesEndByTimerOrBySelection)
{
  nyMediaEdit *e = editor_with("flash me now");
  // The caret is put away from the flashed range, so a flash that moved the real selection would
  // show.
  e->SetPosition(2, 2);
  e->FlashOn(6, 8, false, false, 50);
  EXPECT_TRUE(e->IsFlashing());
  EXPECT_EQ(nyMediaEditChecker(e).Redraw().flash_start, 6);
  EXPECT_EQ(nyMediaEditChecker(e).Redraw().flash_end, 8);
  EXPECT_EQ(e->GetStartPosition(), 2) << "the real selection stays";
  // The timer can only fire while messages are dispatched, so the test waits in a message loop.
  // The assertion stops the test here if the flash never ends, as the following checks rely on it.
  ASSERT_TRUE(pump_until([&] { return !e->IsFlashing(); }));
  EXPECT_EQ(nyMediaEditChecker(e).Redraw().flash_timer, nullptr);
  EXPECT_EQ(e->GetStartPosition(), 2);

  // Setting the selection ends a timed flash at once.
  e->FlashOn(0, 5, false, false, 10000);
  // The ten-second timeout is far off, so it must be this call that ends the flash and drops the
  // timer.
  e->SetPosition(3, 4);
  EXPECT_FALSE(e->IsFlashing());
  EXPECT_EQ(nyMediaEditChecker(e).Redraw().flash_timer, nullptr);

  // A flash without timeout stays until turned off.
  e->FlashOn(0, 5);
  e->SetPosition(1, 1);
  // Dispatches whatever is already queued. PeekMessageA returns zero on an empty queue, so the
  // loop does not wait.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_TRUE(e->IsFlashing());
  e->FlashOff();
  EXPECT_FALSE(e->IsFlashing());
  EXPECT_EQ(e->GetStartPosition(), 1);
}

// FindWordbreak moves the position in place, and null stands for the end that is not wanted.
int word_start(nyMediaEdit *e, int pos, int reason)
{
  int s = pos;
  e->FindWordbreak(&s, nullptr, reason);
  return s;
}

int word_end(nyMediaEdit *e, int pos, int reason)
{
  int s = pos;
  e->FindWordbreak(nullptr, &s, reason);
  return s;
}

TEST_F(ClickbackTest, WordBreaksWithTheDefaultMap)
{
  nyMediaEdit *e = editor_with("hello world");
  // The words are [0,5) and [6,11). For the caret, a start at 6 crosses the blank back to 0 and an
  // end at 5 crosses it on to 11. For a selection, a start at 5 stays put, while 3 widens to 0 and
  // 5.
  struct Case {
    bool start;
    int pos, reason, want;
  } cases[] = {
      {true, 6, nyWORDBREAK_CARET, 0},   {true, 8, nyWORDBREAK_CARET, 6},
      {true, 11, nyWORDBREAK_CARET, 6},  {true, 0, nyWORDBREAK_CARET, 0},
      {false, 5, nyWORDBREAK_CARET, 11}, {false, 0, nyWORDBREAK_CARET, 5},
      {false, 11, nyWORDBREAK_CARET, 11}, {true, 5, nyWORDBREAK_SELECTION, 5},
      {true, 3, nyWORDBREAK_SELECTION, 0}, {false, 3, nyWORDBREAK_SELECTION, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((c.start ? "start " : "end ") + std::to_string(c.pos));
    EXPECT_EQ(c.start ? word_start(e, c.pos, c.reason) : word_end(e, c.pos, c.reason), c.want);
  }

  // A hyphen ends a word for line breaking; other punctuation does not.
  nyMediaEdit *h = editor_with("well-known x,y");
  // The hyphen is at 4 and "known" begins at 5. In "x,y", which starts at 11, the line reason runs
  // over the comma to 14, while the caret reason stops before it at 12.
  EXPECT_EQ(word_end(h, 0, nyWORDBREAK_LINE), 4);
  EXPECT_EQ(word_start(h, 8, nyWORDBREAK_LINE), 5);
  EXPECT_EQ(word_end(h, 11, nyWORDBREAK_LINE), 14);
  EXPECT_EQ(word_end(h, 11, nyWORDBREAK_CARET), 12);

  // The caret reason crosses into the paragraph before; the selection
  // reason stays in its own.
  nyMediaEdit *p = editor_with("one\ntwo");
  // Position 4 is the start of "two", just behind the newline.
  EXPECT_EQ(word_start(p, 4, nyWORDBREAK_CARET), 0);
  EXPECT_EQ(word_start(p, 4, nyWORDBREAK_SELECTION), 4);

  nyWordbreakMap *m = the_editor_wordbreak_map();
  EXPECT_EQ(m->GetMap('a'), 7);
  EXPECT_EQ(m->GetMap('-'), 0);
  EXPECT_EQ(m->GetMap(200), 2);
  EXPECT_EQ(m->GetMap(300), 0);
}

// A word break function that takes the whole text as one word. Either pointer may be null when
// only one end is asked for, so each is checked.
void whole_text(nyMediaEdit *e, int *start, int *end, int, void *)
{
  if (start) *start = 0;
  if (end) *end = e->LastPosition();
}

TEST_F(ClickbackTest, CustomMapsAndFunctions)
{
  nyMediaEdit *e = editor_with("a_b c-d");
  EXPECT_EQ(word_end(e, 0, nyWORDBREAK_CARET), 1);
  // Only the underscore and the hyphen are set here, yet "a_b" then counts as one word, so a new
  // map already treats letters as parts of words.
  nyWordbreakMap *m = new nyWordbreakMap();
  m->SetMap('_', 7);
  m->SetMap('-', 7);
  m->SetMap(999, 7);  // ignored
  e->SetWordbreakMap(m);
  EXPECT_EQ(word_end(e, 0, nyWORDBREAK_CARET), 3);
  EXPECT_EQ(word_start(e, 7, nyWORDBREAK_CARET), 4);
  // Null brings the default map back: the hyphen splits "c-d" again, and the start from 7 is 6
  // instead of 4.
  e->SetWordbreakMap(nullptr);
  EXPECT_EQ(word_start(e, 7, nyWORDBREAK_CARET), 6);

  e->SetWordbreakFunc(whole_text, nullptr);
  int s = 3, t = 3;
  e->FindWordbreak(&s, &t, nyWORDBREAK_SELECTION);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 7);
  // Whatever the function answers, a start never moves on nor an end back.
  e->SetWordbreakFunc([](nyMediaEdit *, int *start, int *end, int, void *) {
    if (start) *start = 5;
    if (end) *end = 1;
  }, nullptr);
  s = 3, t = 3;
  e->FindWordbreak(&s, &t, nyWORDBREAK_CARET);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(t, 3);
}

TEST_F(ClickbackTest, TextKeymapFunctions)
{
  nyKeymap *k = new nyKeymap();
  nyMediaEdit::AddTextKeymapFunctions(k);
  nyMediaEdit *e = editor_with("one two\nthree");
  // The receiver is an untyped pointer, so the functions themselves must find out whether it is an
  // editor. The call must report success in either case.
  auto call = [&](const char *name, void *receiver) {
    EXPECT_TRUE(k->CallFunction(name, receiver, nullptr, false)) << name;
  };
  auto at = [&] { return std::to_string(e->GetStartPosition()) + "-" + std::to_string(e->GetEndPosition()); };
  call("beginning-of-file", e);
  EXPECT_EQ(at(), "0-0");
  call("forward-word", e);
  EXPECT_EQ(at(), "3-3");
  call("forward-select-word", e);
  EXPECT_EQ(at(), "3-7");
  // With 3 to 7 selected, the deletion takes the selection and not a single character.
  call("delete-previous-character", e);
  EXPECT_EQ(text_of(e), "one\nthree");
  call("end-of-file", e);
  call("delete-next-character", e);
  EXPECT_EQ(text_of(e), "one\nthree") << "nothing after the end";
  call("backward-word", e);
  EXPECT_EQ(at(), "4-4");
  // From 4 the previous word reaches back over the newline to 0, so "one" goes together with its
  // line break.
  call("delete-previous-word", e);
  EXPECT_EQ(text_of(e), "three");
  call("forward-character", e);
  call("delete-next-character", e);
  EXPECT_EQ(text_of(e), "tree");
  call("delete-line", e);
  EXPECT_EQ(text_of(e), "");
  e->Insert("again");
  call("clear-buffer", e);
  EXPECT_EQ(text_of(e), "");
  // Another receiver is left alone.
  nyStyleDelta *other = new nyStyleDelta();
  // The call still counts as handled, but the style delta must keep its multiplier of 1.
  call("clear-buffer", other);
  EXPECT_EQ(other->size_mult, 1.0f);
}

}  // namespace
