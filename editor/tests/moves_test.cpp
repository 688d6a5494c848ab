/* Keyboard moves that need the layout: up and down keeping the x of the
   first vertical move, page moves that scroll the view, word moves with
   the anchor rules, and every move in a wrapping editor. The editor is
   shown in a memory context; expectations come from the editor's own
   line and position queries, never from glyph pixels. */
#include <gtest/gtest.h>

#include <string>

#include "editor/keymap.h"
#include "editor/media_edit.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/editor_test_util.h"
#include "toolkit/windows/event.h"

namespace {

class MovesTest : public ::testing::Test {
 protected:
  void SetUp() override { nyEditorLibraryInit(); }

  /* An editor showing text in a view of w by h. */
  nyMediaEdit *shown(const std::string &text, int w = 300, int h = 200) {
    nyMediaEdit *e = editor_with(text.c_str());
    admin = new DisplayAdmin(e, w, h);
    e->SetPosition(0);
    return e;
  }

  /* "line 0\nline 1\n..." up to n - 1. */
  static std::string numbered_lines(int n) {
    std::string t;
    for (int i = 0; i < n; i++) t += (i ? "\nline " : "line ") + std::to_string(i);
    return t;
  }

  DisplayAdmin *admin = nullptr;
};

TEST_F(MovesTest, UpAndDownKeepTheXOfTheFirstVerticalMove) {
  // Line 1 is short: going down through it and on lands below the start.
  nyMediaEdit *e = shown("abcdefgh\nab\nabcdefgh\nabcdefgh");
  e->SetPosition(6);
  struct Step {
    int code;
    bool extend;
    int start, end;
  };
  const Step steps[] = {
      {nyKEY_DOWN, false, 11, 11},                                                     // the end of "ab"
      {nyKEY_DOWN, false, 18, 18},                                                     // back at column 6
      {nyKEY_DOWN, true, 18, 27},  {nyKEY_UP, true, 18, 18},                           // the extension shrinks back
      {nyKEY_UP, false, 11, 11},   {nyKEY_UP, false, 6, 6},  {nyKEY_UP, false, 0, 0},  // above the first line
      {nyKEY_DOWN, false, 11, 11},                                                     // still column 6
  };
  for (const Step &s : steps) {
    e->MovePosition(s.code, s.extend);
    EXPECT_EQ(e->GetStartPosition(), s.start) << s.code << " " << s.extend;
    EXPECT_EQ(e->GetEndPosition(), s.end) << s.code << " " << s.extend;
  }

  e->SetPosition(23);
  e->MovePosition(nyKEY_DOWN);  // below the last line
  EXPECT_EQ(e->GetStartPosition(), 29);

  // A left move in between starts a new column.
  e->SetPosition(6);
  e->MovePosition(nyKEY_DOWN);
  e->MovePosition(nyKEY_LEFT);
  e->MovePosition(nyKEY_DOWN);
  EXPECT_EQ(e->GetStartPosition(), 13);
}

TEST_F(MovesTest, PageMovesScrollTheView) {
  nyMediaEdit *e = shown(numbered_lines(40), 300, 100);
  float line_height = e->LineLocation(1, true);
  ASSERT_GT(line_height, 0);
  int per_page = (int)(100 / line_height);
  ASSERT_GE(per_page, 3);

  e->MovePosition(nyKEY_PAGE_DOWN);
  int line = e->PositionLine(e->GetStartPosition(), false);
  EXPECT_GE(line, per_page - 1);
  EXPECT_LE(line, per_page + 2);
  EXPECT_GT(admin->origin_y, 0);
  // The caret's line is in view.
  EXPECT_GE(e->LineLocation(line, true), admin->origin_y);
  EXPECT_LE(e->LineLocation(line, false), admin->origin_y + 100);

  float top = admin->origin_y;
  e->MovePosition(nyKEY_PAGE_DOWN);
  EXPECT_GT(admin->origin_y, top);
  e->MovePosition(nyKEY_PAGE_UP);
  e->MovePosition(nyKEY_PAGE_UP);
  EXPECT_EQ(admin->origin_y, 0);
  EXPECT_LT(e->PositionLine(e->GetStartPosition(), false), per_page);

  // The page functions of the keymap, with and without extending.
  nyKeymap *k = e->GetKeymap();
  nyMediaEdit::AddTextKeymapFunctions(k);
  e->SetPosition(0);
  k->CallFunction("select-page-down", e, nullptr, false);
  EXPECT_EQ(e->GetStartPosition(), 0);
  EXPECT_GT(e->GetEndPosition(), 0);
  int end = e->GetEndPosition();
  k->CallFunction("next-page", e, nullptr, false);
  EXPECT_GT(e->GetStartPosition(), end);
  k->CallFunction("beginning-of-file", e, nullptr, false);
  EXPECT_EQ(e->GetStartPosition(), 0);
  EXPECT_EQ(admin->origin_y, 0);
}

TEST_F(MovesTest, WordMovesFollowTheAnchorRules) {
  nyMediaEdit *e = shown("hello world foo");
  nyKeymap *k = e->GetKeymap();
  nyMediaEdit::AddTextKeymapFunctions(k);
  struct Step {
    const char *function;
    int start, end;
  };
  const Step steps[] = {
      {"forward-word", 5, 5},         {"forward-word", 11, 11},
      {"backward-word", 6, 6},        {"forward-select-word", 6, 11},
      {"forward-select-word", 6, 15}, {"backward-select-word", 6, 12},  // the extended end moves back
      {"backward-select-word", 6, 6},                                   // and stops at the anchor
      {"backward-select-word", 0, 6},                                   // then the start extends
      {"forward-word", 11, 11},
  };
  e->SetPosition(0);
  for (const Step &s : steps) {
    ASSERT_TRUE(k->CallFunction(s.function, e, nullptr, false));
    EXPECT_EQ(e->GetStartPosition(), s.start) << s.function;
    EXPECT_EQ(e->GetEndPosition(), s.end) << s.function;
  }
}

TEST_F(MovesTest, EveryMoveWorksInAWrappingEditor) {
  // Ten words wrapped a few to a line.
  std::string text;
  for (int i = 0; i < 10; i++) text += "word" + std::to_string(i) + " ";
  nyMediaEdit *e = shown(text, 300, 200);
  float word_width = 0, unused = 0;
  e->PositionLocation(6, &word_width, &unused);
  ASSERT_GT(word_width, 0);
  e->SetMaxWidth(word_width * 3.5f);
  ASSERT_GT(e->PositionLine(e->LastPosition(), false), 1);

  e->SetPosition(0);
  e->MovePosition(nyKEY_RIGHT);
  EXPECT_EQ(e->GetStartPosition(), 1);
  e->MovePosition(nyKEY_DOWN);
  EXPECT_EQ(e->PositionLine(e->GetStartPosition(), e->PositionAtEol()), 1);
  int below = e->GetStartPosition();
  e->MovePosition(nyKEY_UP);
  EXPECT_EQ(e->GetStartPosition(), 1);

  // End of line stops at the soft break, at its end.
  e->MovePosition(nyKEY_RIGHT, false, nyMOVE_LINE);
  EXPECT_EQ(e->GetStartPosition(), e->LineEndPosition(0));
  EXPECT_TRUE(e->PositionAtEol());
  EXPECT_EQ(e->PositionLine(e->GetStartPosition(), true), 0);
  e->MovePosition(nyKEY_LEFT, false, nyMOVE_LINE);
  EXPECT_EQ(e->GetStartPosition(), 0);
  e->MovePosition(nyKEY_END);
  EXPECT_EQ(e->GetStartPosition(), e->LastPosition());
  e->MovePosition(nyKEY_HOME);
  EXPECT_EQ(e->GetStartPosition(), 0);
  EXPECT_GT(below, e->LineEndPosition(0));
}

TEST_F(MovesTest, VerticalMovesNeedAView) {
  nyMediaEdit *e = editor_with("ab\ncd");
  e->SetPosition(1);
  e->MovePosition(nyKEY_DOWN);
  EXPECT_EQ(e->GetStartPosition(), 1);
  // The structure alone serves line moves while nothing wraps.
  e->MovePosition(nyKEY_RIGHT, false, nyMOVE_LINE);
  EXPECT_EQ(e->GetStartPosition(), 2);
}

}  // namespace
