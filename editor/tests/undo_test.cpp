/* The undo and redo history of a text editor: steps made of Scheme
   procedures, nesting, undo inside an edit sequence and after refused
   changes. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/media_edit.h"
#include "toolkit/draw/list.h"
#include "editor/tests/edit_text.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/tests/scheme_env.h"

namespace {

class RefusingEdit : public nyMediaEdit {
 public:
  bool CanInsert(int, int) override { return allow; }
  bool CanDelete(int, int) override { return allow; }
  bool allow = true;
};

std::string undone() { return SCHEME_STR_VAL(editor_test_eval("undone")); }

class UndoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { editor_test_env(); }
  void SetUp() override { editor_test_eval("(define undone \"\")"); }
  /* A procedure that notes its name in `undone` and answers the value. */
  static Scheme_Object *Step(const char *name, const char *answer)
  {
    std::string text = std::string("(lambda () (set! undone (string-append undone \"") + name + "\")) " + answer + ")";
    return editor_test_eval(text.c_str());
  }
};

TEST_F(UndoTest, ProcedureStepsGoOnUntilOneAnswersFalse)
{
  nyMediaEdit *e = new nyMediaEdit;
  const char *answers[][2] = {{"o", "#f"}, {"a", "#f"}, {"b", "'yes"}, {"c", "#t"}};
  for (auto &a : answers) e->AddUndo(Step(a[0], a[1]));
  e->Undo();
  EXPECT_EQ(undone(), "cba");
  EXPECT_EQ(e->UndoCount(), 1);
  e->Undo();
  EXPECT_EQ(undone(), "cbao");
  EXPECT_EQ(e->UndoCount(), 0);
}

TEST_F(UndoTest, UndoFromInsideAStepDoesNothing)
{
  nyMediaEdit *e = new nyMediaEdit;
  e->AddUndo(Step("old", "#f"));
  e->AddUndo(editor_test_eval("(lambda () (run-native) #f)"));
  int nested_count = -1;
  set_native_body([&] {
    e->Undo();
    e->Redo();
    nested_count = e->UndoCount();
  });
  e->Undo();
  EXPECT_EQ(nested_count, 1);
  EXPECT_EQ(undone(), "");
  e->Undo();
  EXPECT_EQ(undone(), "old");
}

TEST_F(UndoTest, AnErrorInsideAStepEndsItAndTheHistoryGoesOn)
{
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("abc");
  e->AddUndo(editor_test_eval("(lambda () (error \"undo failed\"))"));
  e->Undo();
  EXPECT_EQ(nyMediaEditChecker(e).SequenceDepth(), 0);
  EXPECT_EQ(e->UndoCount(), 2);  // the unmodify record and the insertion
  e->Undo();
  EXPECT_EQ(text_of(e), "");
  e->Redo();
  EXPECT_EQ(text_of(e), "abc");
}

TEST_F(UndoTest, UndoInsideAnOpenEditSequence)
{
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("x");
  e->BeginEditSequence();
  e->Insert("abc", 1);
  e->Insert("def", 4);
  e->Undo();
  EXPECT_EQ(text_of(e), "x");
  e->Insert("!", 1);
  e->EndEditSequence();
  EXPECT_EQ(text_of(e), "x!");
  EXPECT_EQ(nyMediaEditChecker(e).SequenceDepth(), 0);
  // What the sequence left joins the step it continued: "x" and "!" go
  // and come back together.
  e->Undo();
  EXPECT_EQ(text_of(e), "");
  e->Redo();
  EXPECT_EQ(text_of(e), "x!");
  EXPECT_EQ(e->redo_start, e->redo_end);
}

TEST_F(UndoTest, RefusedChangesLeaveTheHistoryAlone)
{
  RefusingEdit *e = new RefusingEdit;
  e->Insert("ab", 0);
  e->Insert("cd", 2);
  int before = e->UndoCount();
  e->allow = false;
  e->Insert("zz", 0);
  e->Delete(0, 2);
  EXPECT_EQ(e->UndoCount(), before);
  EXPECT_EQ(text_of(e), "abcd");
  // Undo itself edits through the hooks: refused, it changes nothing and
  // the step is spent.
  e->Undo();
  EXPECT_EQ(text_of(e), "abcd");
  e->allow = true;
  e->Undo();
  EXPECT_EQ(text_of(e), "cd");
  e->Redo();
  EXPECT_EQ(text_of(e), "abcd");
}

}  // namespace

namespace {

TEST_F(UndoTest, CollectedChangesStayOutOfTheHistoryAndReplayFirstFirst)
{
  nyMediaEdit *e = new nyMediaEdit;
  e->Insert("base");
  int history = e->UndoCount();
  e->CollectChanges();
  e->AddUndo(Step("a", "#t"));
  e->AddUndo(Step("b", "#f"));
  e->Insert("XY", 4);
  nyList *changes = e->StopCollectingChanges();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(changes->Number(), 3);
  EXPECT_EQ(e->UndoCount(), history);
  EXPECT_EQ(text_of(e), "baseXY");

  // "a" continues, so the replay stops after "b" and keeps the insert.
  e->PerformUndoList(changes);
  EXPECT_EQ(undone(), "ab");
  EXPECT_EQ(changes->Number(), 1);
  EXPECT_EQ(text_of(e), "baseXY");

  // Replayed outside the history, the reversal leaves no record either.
  e->no_undo_depth++;
  e->PerformUndoList(changes);
  e->no_undo_depth--;
  EXPECT_EQ(text_of(e), "base");
  EXPECT_EQ(changes->Number(), 0);
  EXPECT_EQ(e->UndoCount(), history);

  e->Insert("!", 4);
  EXPECT_GT(e->UndoCount(), history);
}

/* Without a history the editor keeps no record of an insertion, but a
   change list that collects still receives them. */
TEST_F(UndoTest, WithoutAHistoryOnlyACollectingListReceivesChanges)
{
  nyMediaEdit *e = new nyMediaEdit;
  e->SetMaxUndoHistory(0);
  e->Insert("base", 0);
  e->CollectChanges();
  e->Insert("XY", 4);
  nyList *changes = e->StopCollectingChanges();
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(changes->Number(), 1);
  e->Insert("!", 6);
  e->Undo();
  EXPECT_EQ(text_of(e), "baseXY!");
  e->PerformUndoList(changes);
  EXPECT_EQ(text_of(e), "base!");
}

/* A full history destroys its oldest record with every change, and later
   records take the memory of destroyed ones: the steps it keeps must
   still undo and redo to exactly the texts they came from. */
TEST_F(UndoTest, AFullHistoryKeepsItsStepsWhileItsRecordsAreReused)
{
  nyMediaEdit *e = new nyMediaEdit;
  e->SetMaxUndoHistory(10);  // holds 9 steps
  e->Insert("0123456789\nabcdefghij\n", 0);
  std::vector<std::string> texts;
  unsigned seed = 12345;
  for (int i = 0; i < 300; i++) {
    seed = seed * 1103515245 + 12345;
    int len = e->LastPosition(), at = (int)((seed >> 8) % (unsigned)(len + 1));
    if (i % 3 == 2 && len > 1)
      e->Delete(at > 0 ? at - 1 : 0, at > 0 ? at : 1);  // records of their own text
    else
      e->Insert(i % 5 == 0 ? "\n" : "xy", at);
    texts.push_back(text_of(e));
  }
  for (int k = 2; k <= 10; k++) {
    e->Undo();
    EXPECT_EQ(text_of(e), texts[texts.size() - k]) << "undo " << k - 1;
  }
  e->Undo();  // nothing older is kept
  EXPECT_EQ(text_of(e), texts[texts.size() - 10]);
  for (int k = 0; k < 9; k++) e->Redo();
  EXPECT_EQ(text_of(e), texts.back());
}

}  // namespace
