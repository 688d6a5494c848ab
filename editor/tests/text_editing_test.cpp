/* The text editor's model and editing: the snip chain and lines against a
   plain model after every step, the hook order and refusals, nested edit
   sequences, selection rules, change records and GetText over every
   range. */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/text_snip.h"
#include "editor/undo_record.h"
#include "gc.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

// An end of -1 asks GetText for the text up to the end, and the string is built from the returned
// length, not from a terminator. If GetText left n at -1, the std::string constructor would throw
// instead of reading on.
std::string text_of(nyMediaEdit *e)
{
  int n = -1;
  char *t = e->GetText(0, -1, false, false, &n);
  return std::string(t, n);
}

/* Records every hook call; optional refusals and re-entrant edits. */
class HookedEdit : public nyMediaEdit {
 public:
  // The call is logged before the nested edit is tried, so the order in the log is the order in
  // which the editor reached the hooks. The nested Insert must be refused: if it were accepted it
  // would come back into this hook while edit_inside is still set.
  bool CanInsert(int s, int n) override
  {
    log += "can-insert " + std::to_string(s) + " " + std::to_string(n) + "; ";
    if (edit_inside) Insert("nested", 0);
    return allow_insert;
  }
  void OnInsert(int s, int n) override
  {
    log += "on-insert " + std::to_string(s) + " " + std::to_string(n) + "; ";
    // Aims at the whole current text, so a deletion wrongly let through here would show up in the
    // text at once.
    if (edit_inside) Delete(0, LastPosition());
  }
  void AfterInsert(int s, int n) override { log += "after-insert " + std::to_string(s) + " " + std::to_string(n) + "; "; }
  bool CanDelete(int s, int n) override
  {
    log += "can-delete " + std::to_string(s) + " " + std::to_string(n) + "; ";
    if (edit_inside) Insert("x", 0);
    return allow_delete;
  }
  void OnDelete(int s, int n) override { log += "on-delete " + std::to_string(s) + " " + std::to_string(n) + "; "; }
  void AfterDelete(int s, int n) override { log += "after-delete " + std::to_string(s) + " " + std::to_string(n) + "; "; }
  void OnEditSequence() override { log += "on-seq; "; }
  void AfterEditSequence() override { log += "after-seq; "; }
  void OnChange() override { log += "change; "; }
  void AfterSetPosition() override { log += "set-position; "; }
  std::string log;
  // The defaults let edits through and start none from inside a hook, so a test switches on just
  // the behaviour it needs.
  bool allow_insert = true, allow_delete = true, edit_inside = false;
};

/* Snip factories that hand out snips the editor must not take. */
class BadFactoryEdit : public nyMediaEdit {
 public:
  // The snip comes with four characters already in it. An editor that used it as it is would carry
  // "junk" into its text.
  nyTextSnip *OnNewStringSnip() override { return new nyTextSnip("junk", 4); }
  // Hands out the same tab on every call, one that already sits in the chain of other. Both other
  // and owned_tab have to be set before a tab is inserted.
  nyTabSnip *OnNewTabSnip() override { return other->OnNewTabSnip() ? owned_tab : nullptr; }
  nyMediaEdit *other = nullptr;
  nyTabSnip *owned_tab = nullptr;
};

class TextEditTest : public ::testing::Test {
 protected:
  // The list of reported errors is shared between tests, and the last test compares the whole of
  // it, so it is emptied before each test.
  void SetUp() override
  {
    nyEditorLibraryInit();
    stand_in::reported_errors().clear();
  }
};

TEST_F(TextEditTest, AFreshEditor)
{
  nyMediaEdit *e = new nyMediaEdit();
  EXPECT_EQ(e->LastPosition(), 0);
  EXPECT_EQ(e->LineCount(), 1);
  EXPECT_EQ(e->NumberOfSnips(), 1);
  // An empty editor still holds one snip with a count of 0, so the chain has a first snip even
  // without text. Erase has to come back to this same state.
  EXPECT_EQ(nyMediaEditChecker(e).FirstSnip()->GetCount(), 0);
  EXPECT_STREQ(nyMediaEditChecker(e).FirstSnip()->GetStyle()->GetName(), "Standard");
  EXPECT_EQ(e->GetStartPosition(), 0);
  EXPECT_EQ(e->GetEndPosition(), 0);
  EXPECT_EQ(e->GetMaxUndoHistory(), 100);
  EXPECT_TRUE(e->GetLoadOverwritesStyles());
  EXPECT_FALSE(e->GetPasteTextOnly());
  EXPECT_EQ(e->GetInactiveCaretThreshold(), 1);
  EXPECT_FALSE(e->CanDoEditOperation(nyEDIT_UNDO, false));
  EXPECT_FALSE(e->CanDoEditOperation(nyEDIT_SELECT_ALL, false));
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

// In "a\nb\tc" the newline is position 1 and the tab position 3; both cut the text around them,
// which gives five snips for five positions.
TEST_F(TextEditTest, NewlinesTabsAndReturnsBecomeTheirOwnSnips)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("a\nb\tc");
  EXPECT_EQ(e->LastPosition(), 5);
  EXPECT_EQ(e->NumberOfSnips(), 5);
  EXPECT_EQ(e->LineCount(), 2);
  EXPECT_EQ(e->PositionParagraph(4), 1);
  nySnip *nl = e->FindSnip(1, 1);
  // SNIP_CAN_APPEND is in the mask but not in the expected value, so this also checks that the
  // flag is clear: text must not be joined onto a newline snip.
  EXPECT_EQ(nl->GetFlags() & (SNIP_NEWLINE | SNIP_HARD_NEWLINE | SNIP_INVISIBLE | SNIP_CAN_APPEND),
            SNIP_NEWLINE | SNIP_HARD_NEWLINE | SNIP_INVISIBLE);
  EXPECT_EQ(e->FindSnip(3, 1)->GetSnipclass(), the_tab_snip_class);
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");

  nyMediaEdit *r = new nyMediaEdit();
  // Plain insertion turns the return and the newline into one newline each: 4 positions and 3
  // lines. Folding the pair into one is done by InsertPasteString instead.
  r->Insert("x\r\ny");
  EXPECT_EQ(r->LastPosition(), 4);
  EXPECT_EQ(text_of(r), "x\n\ny");
  EXPECT_EQ(r->LineCount(), 3);
  EXPECT_EQ(nyMediaEditChecker(r).CheckInvariants(), "");

  nyMediaEdit *big = new nyMediaEdit();
  std::string long_text(1200, 'q');
  big->Insert(long_text.c_str());
  std::vector<int> counts;
  for (nySnip *s = nyMediaEditChecker(big).FirstSnip(); s; s = s->Next()) counts.push_back(s->GetCount());
  // Text inserted as characters is cut into snips of at most 490 here: 490 + 490 + 220 = 1200.
  EXPECT_EQ(counts, (std::vector<int>{490, 490, 220}));
  EXPECT_EQ(nyMediaEditChecker(big).CheckInvariants(), "");
}

TEST_F(TextEditTest, RandomEditsAgreeWithAPlainModel)
{
  // Fixed seeds make a failing step repeatable. The lookups draw from a generator of their own, so
  // changing them leaves the sequence of edits as it was.
  std::mt19937 rng(777), probe(778);
  nyMediaEdit *e = new nyMediaEdit();
  std::string model;
  const char alphabet[] = "abcdefgh \n\n\t\r";
  for (int step = 0; step < 1500; step++) {
    int len = (int)model.size();
    int op = rng() % 10;
    if (op < 6 || len == 0) {
      // Position len, the end of the text, is a valid place to insert. One op in ten may insert up
      // to 700 characters, enough to pass the length at which text is cut into several snips.
      int at = rng() % (len + 1), n = 1 + rng() % (op == 0 ? 700 : 12);
      std::string piece;
      // The size of the array less one leaves out the terminating NUL, which must not get into the
      // text.
      for (int i = 0; i < n; i++) piece += alphabet[rng() % (sizeof alphabet - 1)];
      // Goes through the overload for terminated text or the one with an explicit length, since
      // both have to give the same result.
      if (rng() % 2)
        e->Insert(piece.c_str(), at);
      else
        e->Insert((int)piece.size(), piece.c_str(), at, -1, false);
      // The editor stores a return as a newline, so the model has to be changed in the same way
      // before the texts are compared.
      for (char &c : piece)
        if (c == '\r') c = '\n';
      model.insert(at, piece);
    } else if (op < 9) {
      // b may lie past the end on purpose. With 10 characters, a = 8 and b = 20, the editor clamps
      // the range, and string::erase also stops at the end, so both remove 2.
      int a = rng() % len, b = a + 1 + rng() % 30;
      e->Delete(a, b);
      model.erase(a, b - a);
    } else {
      int a = rng() % (len + 1);
      e->SetPosition(a, a + (int)(rng() % 5));  // merges snips at the old ends
    }
    // A snip that is reachable only through a pointer the collector cannot see would be lost here,
    // and the checks that follow would then have a chance to notice it.
    if (step % 150 == 0) GC_collect_now();  // everything lives in collected memory
    ASSERT_EQ(nyMediaEditChecker(e).CheckInvariants(), "") << "step " << step;
    ASSERT_EQ(text_of(e), model) << "step " << step;
    // Lookups just after a change, at a place and its neighbours: no line
    // found before the change may answer for the text after it.
    int p = model.empty() ? 0 : (int)(probe() % model.size());
    // Asks for p again after its neighbours, so an answer kept from one lookup is also tried
    // against the next ones. Neighbours outside the text are skipped.
    for (int q : {p, p + 1, p - 1, p}) {
      if (q < 0 || q >= (int)model.size()) continue;
      int line = (int)std::count(model.begin(), model.begin() + q, '\n');
      // When no newline comes before q, rfind gives npos, which becomes -1 as an int, and adding 1
      // makes the start 0. Position 0 is handled apart because q - 1 would turn into npos and
      // search the whole text.
      int start = q == 0 ? 0 : (int)model.rfind('\n', q - 1) + 1;
      ASSERT_EQ(e->PositionLine(q), line) << "step " << step << " position " << q;
      ASSERT_EQ(e->LineStartPosition(line), start) << "step " << step << " line " << line;
      int s = -1;
      nySnip *snip = e->FindSnip(q, 1, &s);
      ASSERT_EQ(s, e->SnipStartPosition(snip)) << "step " << step;
      // A snip covers the half-open range from s to s + count. With direction 1 a position on a
      // boundary belongs to the snip that starts there, not to the one that ends there.
      ASSERT_TRUE(s <= q && q < s + snip->count) << "step " << step;
    }
  }
  // Lookups by line and paragraph agree with the text.
  int line = 0, para = 0;
  // Lines and paragraphs advance together because these lines end only at hard newlines. A newline
  // at the very end is covered too: the line after it starts at the length of the text.
  for (int p = 0; p < (int)model.size(); p++) {
    ASSERT_EQ(e->PositionLine(p), line) << p;
    ASSERT_EQ(e->PositionParagraph(p), para) << p;
    if (model[p] == '\n') {
      line++, para++;
      ASSERT_EQ(e->LineStartPosition(line), p + 1);
      ASSERT_EQ(e->ParagraphStartPosition(para), p + 1);
    }
  }
  e->Erase();
  EXPECT_EQ(e->NumberOfSnips(), 1);
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

TEST_F(TextEditTest, LookupsFollowASnipThatChangesItsOwnCount)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("ab\ncd\nef\n");
  nyTextSnip *first = static_cast<nyTextSnip *>(e->FindSnip(0, 1));
  ASSERT_EQ(e->PositionLine(7), 2);
  ASSERT_EQ(e->LineStartPosition(2), 6);
  first->Insert("xyz", 3, 0);  // tells the editor through its admin
  EXPECT_EQ(e->PositionLine(7), 1);
  EXPECT_EQ(e->LineStartPosition(2), 9);
  EXPECT_EQ(e->PositionLine(9), 2);
  EXPECT_EQ(text_of(e), "xyzab\ncd\nef\n");
}

/* Every insertion and deletion is its own step: undoing k steps gives the
   text of k steps before, redoing them gives it back. */
TEST_F(TextEditTest, RandomUndoAndRedoRestoreEarlierTexts)
{
  std::mt19937 rng(4242);
  nyMediaEdit *e = new nyMediaEdit();
  // history[i] is the text after i steps, beginning with the empty text, so undoing k steps must
  // give the entry k before the last.
  std::vector<std::string> history{""};
  const char alphabet[] = "xyz\n\t ";
  for (int step = 0; step < 400; step++) {
    // The reference holds only until push_back, which may move the strings; the code after the
    // edit reads history.back() again.
    const std::string &now = history.back();
    int len = (int)now.size();
    if (rng() % 3 || len == 0) {
      int at = rng() % (len + 1), n = 1 + rng() % 8;
      std::string piece;
      for (int i = 0; i < n; i++) piece += alphabet[rng() % (sizeof alphabet - 1)];
      e->Insert(piece.c_str(), at);
      history.push_back(now.substr(0, at) + piece + now.substr(at));
    } else {
      int a = rng() % len, b = a + 1 + rng() % 6;
      // The end is clipped for the model's sake: substr throws when its start lies past the end of
      // the string.
      if (b > len) b = len;
      e->Delete(a, b);
      history.push_back(now.substr(0, a) + now.substr(b));
    }
    ASSERT_EQ(text_of(e), history.back());
    if (rng() % 25 == 0) {
      // k is at most 8 and at most the number of steps made, so the index below never falls before
      // history[0]. With 3 steps made, k is between 1 and 3.
      int k = 1 + rng() % std::min<int>(8, (int)history.size() - 1);
      for (int i = 0; i < k; i++) e->Undo();
      ASSERT_EQ(text_of(e), history[history.size() - 1 - k]) << "undo " << k << " at " << step;
      ASSERT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
      // Redoing the same k steps also puts the editor back level with history.back(), which the
      // next random edit starts from.
      for (int i = 0; i < k; i++) e->Redo();
      ASSERT_EQ(text_of(e), history.back()) << "redo " << k << " at " << step;
      ASSERT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
    }
  }
}

TEST_F(TextEditTest, GetTextOverEveryRange)
{
  nyMediaEdit *e = new nyMediaEdit();
  const std::string model = "ab\ncd\tef\n\ngh";
  e->Insert(model.c_str());
  // Splits "ab" into two snips, so some ranges begin or end at a snip boundary that no newline or
  // tab accounts for.
  e->SplitSnip(1);
  int n = (int)model.size();
  for (int s = -2; s <= n + 2; s++)
    for (int t = -2; t <= n + 2; t++) {
      // The expected rules: a negative start means 0, a negative end means the end of the text,
      // larger values are clamped, and a reversed range is empty. With 12 characters, (5, -2)
      // reads 5 to 12 and (9, 4) reads nothing.
      int a = s < 0 ? 0 : s > n ? n : s;
      int b = t < 0 ? n : t > n ? n : t;
      if (b < a) b = a;
      int got = -1;
      char *raw = e->GetText(s, t, false, false, &got);
      ASSERT_EQ(std::string(raw, got), model.substr(a, b - a)) << s << " " << t;
      char *flat = e->GetText(s, t, true, true, &got);
      ASSERT_EQ(std::string(flat, got), model.substr(a, b - a)) << s << " " << t;
    }
  // One place before the text and one at its end are included; both must give 0 rather than a
  // character.
  for (int p = -1; p <= n; p++) EXPECT_EQ(e->GetCharacter(p), p >= 0 && p < n ? model[p] : 0);
  int got = 0;
  EXPECT_STREQ(e->GetFlattenedText(&got), model.c_str());
}

TEST_F(TextEditTest, HooksRunInOrderAndCanRefuse)
{
  HookedEdit *e = new HookedEdit();
  e->Insert("abc", 0);
  // The hooks get the start and the length, not the start and the end. The change is reported
  // before the after- hook runs.
  EXPECT_EQ(e->log, "can-insert 0 3; on-insert 0 3; change; after-insert 0 3; ");
  e->log.clear();
  e->Delete(1, 2);
  EXPECT_EQ(e->log, "can-delete 1 1; on-delete 1 1; change; after-delete 1 1; ");
  e->log.clear();
  // The text is "ac" here. The deletion runs first and the insertion second, and the change is
  // held back until the sequence closes, so after-insert comes after after-seq.
  e->Insert("XY", 0, 2);  // a replacement: one sequence around both
  EXPECT_EQ(e->log,
            "on-seq; can-delete 0 2; on-delete 0 2; after-delete 0 2; can-insert 0 2; on-insert 0 2; "
            "change; after-seq; after-insert 0 2; ");
  EXPECT_EQ(text_of(e), "XY");

  e->allow_insert = false;
  e->allow_delete = false;
  // A refused edit must leave no undo step behind, not just leave the text alone.
  int undos = e->UndoCount();
  e->Insert("zzz", 1);
  e->Delete(0, 2);
  EXPECT_EQ(text_of(e), "XY");
  EXPECT_EQ(e->UndoCount(), undos);

  // Edits from inside the can- and on- hooks are refused; nothing breaks.
  e->allow_insert = e->allow_delete = true;
  e->edit_inside = true;
  // The outer edits still go through: "XY" becomes "XY!" and then "Y!". An accepted nested edit
  // would have left "nested" or "x" in the text, or emptied it.
  e->Insert("!", 2);
  e->Delete(0, 1);
  e->edit_inside = false;
  EXPECT_EQ(text_of(e), "Y!");
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

TEST_F(TextEditTest, NestedEditSequencesReportOnce)
{
  HookedEdit *e = new HookedEdit();
  EXPECT_EQ(e->BeginEditSequence(), 1);
  // The inner sequence is opened as not undoable, and that lasts until its own end, not until the
  // outer one closes.
  EXPECT_EQ(e->BeginEditSequence(false), 2);
  EXPECT_TRUE(e->IsRefreshDelayed());
  e->Insert("abc", 0);
  e->Delete(0, 1);
  e->EndEditSequence();
  EXPECT_EQ(e->UndoCount(), 0);  // inside a non-undoable sequence
  e->Insert("d", 2);
  e->EndEditSequence();
  e->EndEditSequence();  // one too many: harmless
  // The can-, on- and after- hooks still run for every edit within the sequence, while the change
  // is reported once, just before after-seq. The surplus end adds nothing to the log.
  EXPECT_EQ(e->log,
            "on-seq; can-insert 0 3; on-insert 0 3; after-insert 0 3; can-delete 0 1; on-delete 0 1; "
            "after-delete 0 1; can-insert 2 1; on-insert 2 1; after-insert 2 1; change; after-seq; ");
  EXPECT_EQ(nyMediaEditChecker(e).SequenceDepth(), 0);
  EXPECT_EQ(e->no_undo_depth, 0);
  // The insertion of "d", made after the inner sequence had closed, can be undone again; the outer
  // sequence leaves a single step.
  EXPECT_EQ(e->UndoCount(), 1);
}

TEST_F(TextEditTest, SelectionRules)
{
  HookedEdit *e = new HookedEdit();
  e->Insert("abc", 0);
  e->SetPosition(1, 2);
  e->log.clear();
  // A start after the end, or a negative start, is ignored: the selection stays as it was and the
  // hook is not called.
  e->SetPosition(5, 2);
  EXPECT_EQ(e->GetStartPosition(), 1);
  e->SetPosition(-1, 2);
  EXPECT_EQ(e->GetEndPosition(), 2);
  EXPECT_EQ(e->log, "");
  // An end of -1 means the same place as the start, and 7 is clamped to the length, so the caret
  // lands at 3.
  e->SetPosition(7, -1);
  EXPECT_EQ(e->GetStartPosition(), 3);
  EXPECT_EQ(e->GetEndPosition(), 3);
  EXPECT_EQ(e->log, "set-position; ");

  // Insertion at the caret moves it; a selection end at or after the
  // insertion point moves too.
  e->SetPosition(1, 1);
  e->Insert("XY");
  EXPECT_EQ(e->GetStartPosition(), 3);
  // The text is "aXYbc". Inserting two characters exactly at the end of the selection moves that
  // end from 4 to 6; two more at 0 then move the selection from 1..6 to 3..8.
  e->SetPosition(1, 4);
  e->Insert("--", 4);
  EXPECT_EQ(e->GetEndPosition(), 6);
  e->Insert("..", 0);
  EXPECT_EQ(e->GetStartPosition(), 3);
  EXPECT_EQ(e->GetEndPosition(), 8);
  // Deletion: ends after the range move back, ends inside go to its start.
  e->Delete(2, 5);
  EXPECT_EQ(e->GetStartPosition(), 2);
  EXPECT_EQ(e->GetEndPosition(), 5);
  e->SelectAll();
  EXPECT_EQ(e->GetEndPosition(), e->LastPosition());
  e->SetAnchor(true);
  EXPECT_TRUE(e->GetAnchor());
  e->SetPosition(0, 0);  // a selection change ends the anchor
  EXPECT_FALSE(e->GetAnchor());
}

TEST_F(TextEditTest, AtEndOfLineHoldsOnlyAtASoftLineEnd)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("ab\ncd");
  e->SetPosition(3, 3, true);
  EXPECT_FALSE(e->PositionAtEol());  // after a hard newline
  e->SetPosition(1, 1, true);
  EXPECT_FALSE(e->PositionAtEol());  // mid-line
  nySnip *cd = e->FindSnip(4, 1);
  // The flag is set without SNIP_HARD_NEWLINE, which makes it a soft end. It has to be there
  // before SetPosition, because the end-of-line request is judged against the snip that ends at
  // the position.
  cd->flags |= SNIP_NEWLINE;  // as the line breaker marks a soft end
  e->SetPosition(5, 5, true);
  EXPECT_TRUE(e->PositionAtEol());
}

TEST_F(TextEditTest, UndoingAStyleChangeGivesTheOldStylesBackAndSelectsTheRange)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("plain words here");
  nyStyle *plain = e->FindSnip(0, 1)->style;
  e->SetPosition(0, 0);
  e->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD), 6, 11);
  EXPECT_NE(e->FindSnip(6, 1)->style, plain);
  // The caret is moved away first, so that the selection 6..11 found after the undo can only come
  // from the undo itself.
  e->SetPosition(16, 16);
  e->Undo();
  EXPECT_EQ(e->FindSnip(6, 1)->style, plain);
  int start = -1, end = -1;
  e->GetPosition(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 11);
}

TEST_F(TextEditTest, ChangeRecordsGroupTypingAndDeleting)
{
  nyMediaEdit *e = new nyMediaEdit();
  for (char c : std::string("abc")) e->Insert(c);
  ASSERT_EQ(e->UndoCount(), 4);  // unmodify, then three insertions
  // Starts at 1 because the record at 0 is the unmodify one. The cont marks tie the insertions
  // together, so that one Undo takes back the whole of "abc".
  for (int i = 1; i < 4; i++)
    EXPECT_TRUE(static_cast<nyUndoTextInsertRecord *>(e->UndoAt(i))->cont) << i;
  e->Undo();
  EXPECT_EQ(text_of(e), "");
  EXPECT_FALSE(e->IsModified());
  e->Redo();
  EXPECT_EQ(text_of(e), "abc");

  e->SetModified(false);
  e->ClearUndos();
  // The editor is already marked modified before typing starts again, so the steps counted below
  // are the typed ones.
  e->SetModified(true);
  e->Insert('x');
  // Moving the caret ends the run of typing: "x" is one step and "yz" another, although no other
  // edit comes between them.
  e->SetPosition(0, 0);
  e->Insert('y');
  e->Insert('z');
  e->Undo();
  EXPECT_EQ(text_of(e), "abcx");
  e->Undo();
  EXPECT_EQ(text_of(e), "abc");

  // Two backspaces are one step; a selection deletion then a backspace two.
  e->SetPosition(3, 3);
  e->Delete();
  e->Delete();
  EXPECT_EQ(text_of(e), "a");
  e->Undo();
  EXPECT_EQ(text_of(e), "abc");
  // Deleting the selection takes "bc" and the backspace takes "a". They are not grouped, so the
  // first Undo gives "a" and the second "abc".
  e->SetPosition(1, 3);
  e->Delete();
  e->Delete();
  EXPECT_EQ(text_of(e), "");
  e->Undo();
  EXPECT_EQ(text_of(e), "a");
  e->Undo();
  EXPECT_EQ(text_of(e), "abc");
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

TEST_F(TextEditTest, PasteSlotsInsertAtTheRunningPosition)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("[]");
  // The read position is set between the brackets. It moves on by what was really inserted: five
  // characters after folding take it from 1 to 6, and the two of "ab" to 8.
  nyMediaEditChecker(e).SetReadPosition(1);
  char pasted[] = "x\r\ny\rz";
  e->InsertPasteString(pasted);
  EXPECT_EQ(text_of(e), "[x\ny\nz]");  // CR LF folds to one newline, a lone CR still counts
  EXPECT_EQ(e->ReadPosition(), 6);
  EXPECT_TRUE(e->ReadInsert(new nyTextSnip("ab", 2)));
  EXPECT_EQ(e->ReadPosition(), 8);
  EXPECT_FALSE(e->ReadInsert(nyMediaEditChecker(e).FirstSnip()));  // already owned
  e->InsertPasteSnip(new nyTextSnip("!", 1), nullptr);
  EXPECT_EQ(text_of(e), "[x\ny\nzab!]");
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

TEST_F(TextEditTest, FactorySnipsThatAreNotFreshAndEmptyAreReplaced)
{
  BadFactoryEdit *e = new BadFactoryEdit();
  nyMediaEdit *owner = new nyMediaEdit();
  owner->Insert("\t");
  e->other = owner;
  // This tab is owned by owner. Taking it into e would put one snip into two chains, so e has to
  // make a tab of its own, and owner has to keep its text.
  e->owned_tab = static_cast<nyTabSnip *>(nyMediaEditChecker(owner).FirstSnip());
  e->Insert("a\tb");
  EXPECT_EQ(text_of(e), "a\tb");
  EXPECT_EQ(e->FindSnip(1, 1)->GetSnipclass(), the_tab_snip_class);
  EXPECT_NE(e->FindSnip(1, 1), e->owned_tab);
  EXPECT_EQ(text_of(owner), "\t");
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
  EXPECT_EQ(nyMediaEditChecker(owner).CheckInvariants(), "");
}

TEST_F(TextEditTest, HistoryRingsKeepTheirBounds)
{
  nyMediaEdit *e = new nyMediaEdit();
  for (int i = 0; i < 100; i++) e->Insert("x", i);  // each its own step
  // A history of size 100 holds 99 steps, one fewer than its size. The same rule gives 4 steps for
  // size 5 and none for size 1.
  EXPECT_EQ(e->UndoCount(), 99);
  int undone = 0;
  while (e->CanDoEditOperation(nyEDIT_UNDO, false)) e->Undo(), undone++;
  EXPECT_EQ(undone, 99);
  EXPECT_EQ(text_of(e), "x");  // the oldest step fell off the ring

  // An ordinary change after an undo empties the redo ring.
  EXPECT_TRUE(e->CanDoEditOperation(nyEDIT_REDO, false));
  e->Insert("y", 0);
  EXPECT_FALSE(e->CanDoEditOperation(nyEDIT_REDO, false));

  // Shrinking keeps the oldest steps.
  e->ClearUndos();
  for (int i = 0; i < 10; i++) e->Insert((std::string(1, 'A' + i)).c_str(), e->LastPosition());
  ASSERT_EQ(e->UndoCount(), 10);
  // Kept by address, so the check after shrinking shows that the very same record stays at the
  // front and the newer ones are dropped.
  nyUndoRecord *oldest = e->UndoAt(0);
  e->SetMaxUndoHistory(5);
  EXPECT_EQ(e->UndoCount(), 4);
  EXPECT_EQ(e->UndoAt(0), oldest);
  // Enlarging the history does not bring back steps that were dropped when it shrank.
  e->SetMaxUndoHistory(50);
  EXPECT_EQ(e->UndoCount(), 4);

  e->SetMaxUndoHistory(1);
  e->Insert("z", 0);
  EXPECT_EQ(e->UndoCount(), 0);
  // With no step stored, Undo has to leave the text alone, so the "z" is still there.
  e->Undo();
  EXPECT_EQ(e->GetCharacter(0), 'z');
  e->SetMaxUndoHistory(0);
  e->Insert("w", 0);
  EXPECT_EQ(e->UndoCount(), 0);
  EXPECT_FALSE(e->CanDoEditOperation(nyEDIT_UNDO, false));
}

TEST_F(TextEditTest, SavedStateMakesOlderUnmodifyRecordsInert)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("a");
  EXPECT_TRUE(e->IsModified());
  // From here the saved text is "a", so the unmodify record made by the first insertion no longer
  // describes an unmodified state and must lose its effect.
  e->SetModified(false);  // as after saving
  e->Insert("b");
  e->Undo();
  EXPECT_FALSE(e->IsModified());  // back to the saved state
  e->Undo();
  EXPECT_EQ(text_of(e), "");
  EXPECT_TRUE(e->IsModified());  // the first record no longer marks it unmodified
}

TEST_F(TextEditTest, DeletingEverythingAndStickyStyles)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("ab");
  nyStyle *bold = e->GetStyleList()->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_BOLD));
  nyTextSnip *s = new nyTextSnip("Z", 1);
  s->SetStyle(bold);
  e->Insert(s, 2, -1, true);
  e->SetPosition(3, 3);
  e->Delete();  // backspace over the bold character
  // The style of the deleted character stays with the caret although no snip is left that carries
  // it, and the next typed character takes it up.
  EXPECT_EQ(e->CaretStyle(), bold);
  e->Insert('q');
  EXPECT_EQ(e->FindSnip(3, -1)->GetStyle(), bold);
  e->Erase();
  EXPECT_EQ(e->NumberOfSnips(), 1);
  EXPECT_EQ(e->LastPosition(), 0);
  EXPECT_EQ(e->LineCount(), 1);
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

TEST_F(TextEditTest, BadPositionsAreClampedOrRefused)
{
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("hello");
  // The two bad positions are treated differently: a negative one refuses the insertion, while one
  // past the end is clamped to it.
  e->Insert("X", -1);
  e->Insert("!", 99);
  EXPECT_EQ(text_of(e), "hello!");
  // A reversed range, a negative start, a range wholly past the end and a negative end must each
  // delete nothing.
  e->Delete(4, 2);
  e->Delete(-3, 2);
  e->Delete(10, 12);
  e->Delete(0, -1);
  EXPECT_EQ(text_of(e), "hello!");
  e->Delete(5, 99);
  EXPECT_EQ(text_of(e), "hello");
  e->Delete(5);  // the one position before 5
  EXPECT_EQ(text_of(e), "hell");
  // A negative length and a null text are refused without touching the text.
  e->Insert(-4, "abc", 0);
  e->Insert((const char *)nullptr);
  EXPECT_EQ(text_of(e), "hell");
  e->SplitSnip(-1);
  e->SplitSnip(99);
  e->SplitSnip(2);
  EXPECT_EQ(e->NumberOfSnips(), 2);
  e->Lock(true);
  e->Insert("no");
  e->Delete(0, 1);
  EXPECT_EQ(text_of(e), "hell");
  EXPECT_FALSE(e->CanDoEditOperation(nyEDIT_SELECT_ALL, false));
  e->SetPosition(0, 2);
  // A lock stops changes to the text, but copying a selection remains possible.
  EXPECT_TRUE(e->CanDoEditOperation(nyEDIT_COPY, false));
  e->Lock(false);
  e->SetPosition(4, 4);
  EXPECT_FALSE(e->CheckEditOperation(nyEDIT_KILL));
  EXPECT_FALSE(e->CheckEditOperation(nyEDIT_CLEAR));
  e->DoEditOperation(0);
  e->DoEditOperation(12);
  EXPECT_EQ(text_of(e), "hell");
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

/* A range inside one long text snip (inserted whole, so longer than typing
   makes them) leaves one snip when the two ends would merge (together under
   500 positions) and two when they would not; undoing gives the text back. */
TEST_F(TextEditTest, DeletingInsideALongTextSnip)
{
  std::string long_run;
  for (int i = 0; i < 600; i++) long_run += (char)('a' + i % 26);
  struct Case {
    int start, end, snips_after;
  } cases[] = {{100, 101, 2}, {100, 200, 2}, {100, 201, 1}, {1, 599, 1}};
  for (const Case &c : cases) {
    nyMediaEdit *e = new nyMediaEdit();
    // Inserted as a ready snip, because the same text inserted as characters would be cut at 490
    // and the range would no longer lie inside one snip.
    e->Insert(new nyTextSnip(long_run.data(), (int)long_run.size()), 0);
    ASSERT_EQ(e->NumberOfSnips(), 1);
    e->Delete(c.start, c.end);
    std::string expected = long_run.substr(0, c.start) + long_run.substr(c.end);
    EXPECT_EQ(text_of(e), expected) << c.start << ".." << c.end;
    EXPECT_EQ(e->NumberOfSnips(), c.snips_after) << c.start << ".." << c.end;
    EXPECT_EQ(e->PositionLine(c.start), 0);
    e->Undo();
    EXPECT_EQ(text_of(e), long_run) << c.start << ".." << c.end;
    EXPECT_EQ(e->LastPosition(), 600);
    e->Redo();
    EXPECT_EQ(text_of(e), expected) << c.start << ".." << c.end;
    // The second Undo works on the step that Redo put back, so it also checks that redoing stores
    // a step that can be undone.
    e->Undo();
    EXPECT_EQ(text_of(e), long_run) << c.start << ".." << c.end;
  }
}

TEST_F(TextEditTest, SnipsOfOtherOwnersAndSnipsWithoutClass)
{
  nyMediaEdit *a = new nyMediaEdit(), *b = new nyMediaEdit();
  a->Insert("one");
  nySnip *owned = nyMediaEditChecker(a).FirstSnip();
  b->Insert(owned, 0);  // owned by a: refused
  EXPECT_EQ(b->LastPosition(), 0);
  EXPECT_FALSE(b->ReleaseSnip(owned));
  // Releasing takes the snip and its text out of a and leaves it without an owner, which is what
  // lets b accept the same snip afterwards.
  EXPECT_TRUE(a->ReleaseSnip(owned));
  EXPECT_FALSE(owned->IsOwned());
  EXPECT_EQ(a->LastPosition(), 0);
  b->Insert(owned, 0);
  EXPECT_EQ(text_of(b), "one");

  nySnip *plain = new nySnip();
  // The snip takes up two positions but has no text of its own; GetText gives a dot for each of
  // them, hence "one..".
  plain->count = 2;
  b->Insert(plain, 3);
  // The missing class is reported, yet the snip is still inserted. The comparison covers the whole
  // error list, so a second report would fail it as well.
  EXPECT_EQ(stand_in::reported_errors(),
            "Inserting a snip without a class. Data will be lost if you try to save the file.\n");
  EXPECT_EQ(text_of(b), "one..");
  EXPECT_EQ(nyMediaEditChecker(b).CheckInvariants(), "");
}

}  // namespace
