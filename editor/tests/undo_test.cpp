/* The undo and redo history of a text editor: steps made of Scheme
   procedures, nesting, undo inside an edit sequence and after refused
   changes. */
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
