/* Copying and pasting between editors through the system clipboard, the
   editor client's two formats, text-only pasting, plain text from other
   programs, and the copy ring with paste-next. */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/copy_buffer.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/wordbreak_map.h"
#include "toolkit/draw/bitmap.h"
#include "editor/tests/clipboard_owner.h"
#include "editor/tests/editor_test_util.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "gc.h"
#include "toolkit/draw/list.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/clipboard.h"
#include "toolkit/windows/frame.h"

namespace {

/* What the system clipboard holds in the format, read by the platform. */
std::string system_clipboard(UINT format)
{
  std::string r = "<none>";
  if (!OpenClipboard(nullptr)) return "<closed>";
  // The handle stays the clipboard's property: it is locked for reading and unlocked, but must not
  // be freed here.
  if (HANDLE h = GetClipboardData(format)) {
    const char *p = static_cast<const char *>(GlobalLock(h));
    r = format == CF_TEXT ? std::string(p) : std::string(p, GlobalSize(h));
    GlobalUnlock(h);
  }
  // Until it is closed, no other window can open the clipboard, and later copies would fail.
  CloseClipboard();
  return r;
}

/* The clipboard belongs to the application's top window. */
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nyEditorLibraryInit();
    // The error log is shared by the tests, and one of them expects it to be empty after a paste.
    stand_in::reported_errors().clear();
    owner.SetUp();
  }
  void TearDown() override { owner.TearDown(); }
  ClipboardOwner owner;
};

TEST_F(ClipboardTest, CopyAndPasteBetweenEditorsThroughTheSystemClipboard)
{
  nyMediaEdit *a = editor_with("plain bold\ttab\nnext");
  a->ChangeStyle(new nyStyleDelta(nyCHANGE_BOLD), 6, 10);
  // Takes positions 3 to 17, which is 14 characters: the end of "plain", the bold word, the tab
  // and the start of the second line. The range begins and ends inside differently styled text on
  // purpose.
  a->Copy(false, 0, 3, 17);

  // The platform's text format ends lines with a carriage return and a newline, while the editor
  // holds a bare newline.
  EXPECT_EQ(system_clipboard(CF_TEXT), "in bold\ttab\r\nne");
  UINT nyme = RegisterClipboardFormatA("NYME");
  EXPECT_TRUE(IsClipboardFormatAvailable(nyme));
  std::string stream = system_clipboard(nyme);
  EXPECT_NE(stream.find("nytext"), std::string::npos);

  nyMediaEdit *b = editor_with("<>");
  b->SetPosition(1, 1);
  b->Paste(0);
  EXPECT_EQ(text_of(b), "<in bold\ttab\nne>");
  // In the pasted text "in " is at 1 to 4, "bold" at 4 to 8 and the rest from 8 on. The three
  // positions looked at, 2, 5 and 9, therefore lie before, in and after the bold part.
  EXPECT_EQ(b->FindSnip(2, 1)->style->GetWeight(), 90);
  EXPECT_EQ(b->FindSnip(5, 1)->style->GetWeight(), 92);
  EXPECT_EQ(b->FindSnip(9, 1)->style->GetWeight(), 90);
  EXPECT_EQ(stand_in::reported_errors(), "");
  EXPECT_EQ(nyMediaEditChecker(b).LastPasteStart(), 1);
  // The paste went in at 1 and is 14 characters long, so it ends at 15.
  EXPECT_EQ(nyMediaEditChecker(b).LastPasteEnd(), 15);

  // Text only: the same copy arrives without its styles.
  nyMediaEdit *c = new nyMediaEdit();
  c->SetPasteTextOnly(true);
  c->Paste(0);
  EXPECT_EQ(text_of(c), "in bold\ttab\nne");
  EXPECT_EQ(c->FindSnip(5, 1)->style->GetWeight(), 90);

  // A paste over a selection replaces it; cutting takes the text away.
  nyMediaEdit *d = editor_with("xyz");
  // Selects the "y", which the paste replaces.
  d->SetPosition(1, 2);
  d->Paste(0);
  EXPECT_EQ(text_of(d), "xin bold\ttab\nnez");
  // The cut also puts "xin" on the clipboard, and the next paste uses it.
  d->Cut(false, 0, 0, 3);
  EXPECT_EQ(text_of(d), " bold\ttab\nnez");
  EXPECT_EQ(system_clipboard(CF_TEXT), "xin");
  // With -1 for both ends the paste goes after the selection, which stays.
  d->SetPosition(0, 1);
  d->Paste(0, -1, -1);
  // The selected blank at 0 stays, and "xin" goes in behind it at 1.
  EXPECT_EQ(text_of(d), " xinbold\ttab\nnez");
}

TEST_F(ClipboardTest, CopySelfToLeavesTheClipboardAlone)
{
  nyMediaEdit *a = editor_with("on the clipboard");
  // Puts a known text on the clipboard first, so that any use of the clipboard by CopySelfTo would
  // show at the end.
  a->Copy(false, 0, 0, 6);
  nyMediaEdit *src = editor_with("styled\ncopy");
  src->ChangeStyle(new nyStyleDelta(nyCHANGE_ITALIC), 0, 6);
  // A history limit set by hand shows that settings travel with the content.
  src->SetMaxUndoHistory(7);
  nyMediaEdit *dest = new nyMediaEdit();
  src->CopySelfTo(dest);
  EXPECT_EQ(text_of(dest), "styled\ncopy");
  EXPECT_EQ(dest->FindSnip(2, 1)->style->GetStyle(), 93);
  EXPECT_EQ(dest->FindSnip(9, 1)->style->GetStyle(), 90);
  EXPECT_EQ(dest->GetMaxUndoHistory(), 7);
  EXPECT_EQ(text_of(src), "styled\ncopy");

  EXPECT_EQ(system_clipboard(CF_TEXT), "on the");
  // The system clipboard and the editor's own paste are checked separately, since the copied snips
  // are also kept in the copy state.
  nyMediaEdit *p = new nyMediaEdit();
  p->Paste(0);
  EXPECT_EQ(text_of(p), "on the");
}

// Does nothing; the test needs its address, to see that the copy has the same function.
void no_words(nyMediaEdit *, int *, int *, int, void *) {}

TEST_F(ClipboardTest, ACopyOfAWholeEditorTakesEverySetting)
{
  // The array lives on this function's stack, so a copy that shared the pointer would depend on
  // it. Both the pointer and the contents are compared below.
  float stops[] = {30, 70};
  nyMediaEdit *src = new nyMediaEdit(1.0f, stops, 2);
  src->Insert("several words that wrap onto more than one line when narrow");
  src->SetTabs(stops, 2, 12, false);
  src->SetFileFormat(2);
  nyWordbreakMap *map = new nyWordbreakMap();
  src->SetWordbreakMap(map);
  src->SetWordbreakFunc(no_words, nullptr);
  src->SetBetweenThreshold(5);
  src->HideCaret(true);
  src->SetOverwriteMode(true);
  src->SetStylesSticky(false);
  nyBitmap *wrap_mark = new nyBitmap(6, 6, 1);
  src->SetMaxWidth(80);
  src->SetAutowrapBitmap(wrap_mark);
  src->SetMinHeight(33);
  src->SetInactiveCaretThreshold(2);

  // CopySelf is cast back to a text editor so that its text settings can be read.
  nyMediaEdit *copy = static_cast<nyMediaEdit *>(src->CopySelf());
  int count = 0;
  float width = 0;
  bool in_units = true;
  float *tabs = copy->GetTabs(&count, &width, &in_units);
  ASSERT_EQ(count, 2);
  EXPECT_NE(tabs, stops) << "its own array";
  EXPECT_EQ(tabs[1], 70);
  EXPECT_EQ(width, 12);
  EXPECT_FALSE(in_units);
  EXPECT_EQ(copy->GetFileFormat(), 2);
  EXPECT_EQ(copy->GetWordbreakMap(), map);
  EXPECT_EQ(nyMediaEditChecker(copy).WordbreakFunc(), &no_words);
  EXPECT_EQ(copy->GetBetweenThreshold(), 5);
  EXPECT_TRUE(copy->IsCaretHidden());
  EXPECT_TRUE(copy->GetOverwriteMode());
  EXPECT_FALSE(copy->GetStylesSticky());
  EXPECT_EQ(copy->GetAutowrapBitmap(), wrap_mark);
  // Compared with the source's width and not with 80, so the check holds whatever the source made
  // of the value it was given.
  EXPECT_EQ(copy->GetMaxWidth(), src->GetMaxWidth());
  EXPECT_EQ(copy->GetMinHeight(), 33);
  EXPECT_EQ(copy->GetInactiveCaretThreshold(), 2);

  // Shown, the copy wraps as the original does.
  new DisplayAdmin(src, 300, 200);
  // Each admin attaches itself to its editor in its constructor, so nothing else has to keep it
  // here.
  new DisplayAdmin(copy, 300, 200);
  // The text has no newline, so a last line above 0 can only come from wrapping. Without this
  // check the next one could pass with both editors on a single line.
  EXPECT_GT(src->PositionLine(src->LastPosition(), false), 0);
  EXPECT_EQ(copy->PositionLine(copy->LastPosition(), false), src->PositionLine(src->LastPosition(), false));

  // Only text editors take a text editor's copy.
  nyMediaPasteboard *board = new nyMediaPasteboard();
  src->CopySelfTo(board);
  EXPECT_EQ(board->FindFirstSnip(), nullptr);
}

TEST_F(ClipboardTest, TextFromOtherPrograms)
{
  // Sets plain text alone, with the line ends other programs use; the paste must turn each pair
  // into one newline.
  nyTheClipboard->SetClipboardString(const_cast<char *>("one\r\ntwo"));
  nyMediaEdit *e = new nyMediaEdit();
  e->Paste(0);
  EXPECT_EQ(text_of(e), "one\ntwo");
}

TEST_F(ClipboardTest, TheClientsTextOfTwoSnips)
{
  nyCopyRingNext();
  nyCopyState *s = nyTheCopyState();
  // The copy state is global, so its lists are put aside here and put back at the end, or the
  // snips below would leak into later tests. The checks in between are all EXPECT, which goes on
  // after a failure and so lets the restoring line run.
  nyList *saved_snips = s->snips, *saved_data = s->data;
  nyStyleList *saved_styles = s->style_list;
  s->snips = new nyList();
  s->data = new nyList();
  nyAddToCopy(new nyTextSnip("ab", 2), nullptr);
  nyAddToCopy(new nyTextSnip("cd", 2), nullptr);
  long n = -1;
  char *t = nyTheEditorClient()->GetData(const_cast<char *>("TEXT"), &n);
  // Two snips of two characters are joined with nothing between them.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(t, n), "abcd");
  // For a format the client does not offer it gives an empty string and sets the length to 0; n
  // still held 4 from the call before.
  EXPECT_EQ(nyTheEditorClient()->GetData(const_cast<char *>("BMP"), &n)[0], 0);
  EXPECT_EQ(n, 0);
  s->snips = saved_snips, s->data = saved_data, s->style_list = saved_styles;
}

TEST_F(ClipboardTest, TheCopyRingKeepsThirtyEarlierCopies)
{
  nyMediaEdit *src = new nyMediaEdit();
  // Builds "w0 w1 ... w31 ". The last word is not copied below.
  for (int i = 0; i < 32; i++) {
    std::string word = "w" + std::to_string(i) + " ";
    src->Insert(word.c_str(), src->LastPosition());
  }
  // 31 copies: w0 .. w30; the last is the current one.
  for (int i = 0; i <= 30; i++) {
    // The blank after the number is part of the search, so that "w1 " does not match the start of
    // "w10".
    int at = src->FindString(("w" + std::to_string(i) + " ").c_str(), 1, 0);
    // The length is the digits plus one for the "w", which leaves the blank out: for i = 10 it
    // takes three characters.
    src->Copy(false, 0, at, at + static_cast<int>(std::to_string(i).size()) + 1);
  }
  EXPECT_EQ(nyTheCopyState()->ring_count, 30);

  nyMediaEdit *e = new nyMediaEdit();
  e->Paste(0);
  EXPECT_EQ(text_of(e), "w30");
  std::string seen;
  for (int i = 0; i < 31; i++) {
    // Each call replaces the text pasted before, so the editor holds one word at a time: w29
    // first, down to w0 at the thirtieth call, and w30 again at the thirty-first.
    e->PasteNext();
    seen += text_of(e) + " ";
  }
  std::string want;
  for (int i = 29; i >= 0; i--) want += "w" + std::to_string(i) + " ";
  want += "w30 ";
  EXPECT_EQ(seen, want) << "back through the ring, then round to the newest";

  // An extended copy adds to the current entry.
  nyMediaEdit *k = editor_with("abcdef");
  k->Copy(false, 0, 0, 2);
  k->Copy(true, 0, 4, 6);
  nyMediaEdit *p = new nyMediaEdit();
  p->Paste(0);
  EXPECT_EQ(text_of(p), "abef");
}

TEST_F(ClipboardTest, EditOperationsCutCopyPasteAndKill)
{
  nyMediaEdit *e = editor_with("one two");
  // The steps share one editor, and each starts from the text and clipboard the one before left.
  // The cut takes " two", which the next paste puts at the front; the kill then takes the whole
  // line, and the last paste brings it back.
  struct Step { int op; int start, end; const char *text; };
  const Step steps[] = {
      {nyEDIT_COPY, 0, 3, "one two"},
      {nyEDIT_PASTE, 7, 7, "one twoone"},
      {nyEDIT_CUT, 3, 7, "oneone"},
      {nyEDIT_PASTE, 0, 0, " twooneone"},
      {nyEDIT_KILL, 0, 0, ""},
      {nyEDIT_PASTE, 0, 0, " twooneone"},
  };
  for (const Step &s : steps) {
    e->SetPosition(s.start, s.end);
    e->DoEditOperation(s.op, true, 0);
    EXPECT_EQ(text_of(e), s.text) << s.op;
  }
}

TEST_F(ClipboardTest, SuccessiveKillsMakeOneCopy)
{
  // An empty pasted field means that nothing was cut, and the clipboard must then still hold the
  // "x" copied before the kills.
  struct Case { const char *text; int caret, kills; const char *left, *pasted; };
  const Case cases[] = {
      {"ab\ncd\nef", 0, 1, "\ncd\nef", "ab"},
      {"ab\ncd\nef", 0, 2, "cd\nef", "ab\n"},    // the second takes the newline
      {"ab\ncd\nef", 0, 3, "\nef", "ab\ncd"},
      {"ab  \ncd", 2, 1, "abcd", "  \n"},          // only blanks: the newline too
      {"ab", 2, 1, "ab", ""},                       // nothing at the end
  };
  for (const Case &c : cases) {
    nyMediaEdit *e = editor_with(c.text);
    nyMediaEdit *other = editor_with("x");
    other->Copy(false, 0, 0, 1);
    e->SetPosition(c.caret);
    // Nothing moves the caret between the kills, so they join into one copy: three of them take
    // "ab", the newline and "cd" in turn.
    for (int i = 0; i < c.kills; i++) e->Kill(0);
    EXPECT_EQ(text_of(e), c.left) << c.text << " " << c.kills;
    nyMediaEdit *p = new nyMediaEdit();
    p->Paste(0);
    EXPECT_EQ(text_of(p), *c.pasted ? c.pasted : "x") << c.text << " " << c.kills;
  }
  // A move in between starts a new copy.
  nyMediaEdit *e = editor_with("ab\ncd");
  e->SetPosition(0);
  e->Kill(0);
  // After the first kill the text is "\ncd"; the move steps over the newline, and the next kill
  // takes "cd" alone.
  e->MovePosition(nyKEY_RIGHT);
  e->Kill(0);
  nyMediaEdit *p = new nyMediaEdit();
  p->Paste(0);
  EXPECT_EQ(text_of(p), "cd");
  // A kill that cut nothing starts no streak: the next kill is a copy of
  // its own, not added to what was copied before.
  nyMediaEdit *k = editor_with("ab");
  editor_with("x")->Copy(false, 0, 0, 1);
  // The range from 1 to 1 is empty, so nothing is cut. If this started a streak, the next kill
  // would be added to the "x" and the paste would give "xa".
  k->Kill(0, 1, 1);
  k->Kill(0, 0, 1);
  nyMediaEdit *q = new nyMediaEdit();
  q->Paste(0);
  EXPECT_EQ(text_of(q), "a");
}

}  // namespace
