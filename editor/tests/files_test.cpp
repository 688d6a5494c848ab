/* Text editor files: editor-format round trips of styled text, a file
   written by hand, header blocks, plain text with CR and CR LF folding,
   the file-level messages, damaged files and a fuzz run over damaged
   copies of real files; names asked through the file dialogs, expanded
   through the editors' hook, and snips told when the name changes. */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/buffer_stream.h"
#include "editor/editor_stream.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/tests/editor_test_util.h"
#include "editor/tests/media_edit_checker.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/tests/wait_until.h"

namespace {

// Drives the editors' saving and loading through real files and compares text, style runs, raw
// bytes and the exact messages reported. The files lie in a temporary directory named after the
// process, which the tests share and which is not emptied between them, so a test writes or
// deletes the names it depends on. Messages pile up in stand_in::reported_errors(), so a test
// clears them before a step whose report it compares. Small subclasses of the editors and snips
// override hooks to fail, record or answer. The dialog tests run the load or save on the test's
// thread while a watcher thread presses the buttons.
std::string temp_dir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string dir = std::string(base) + "editor_files_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

/* One line per run of characters: its text, the style's name (or "-"),
   size, weight, slant and underline. */
std::string runs_of(nyMediaEdit *e) {
  // Goes through the snips in order and reads each one's resolved style, so two editors compare
  // equal only if their text is split into the same runs with the same look. Style indexes are
  // left out. A bold run of size 12 in a named style reads "strong|Emphasis|12|92|90|0".
  std::string r;
  for (nySnip *s = nyMediaEditChecker(e).FirstSnip(); s; s = s->next) {
    // Snips that hold no characters add nothing to the text, so they must not show up as a
    // difference between two editors.
    if (!s->count) continue;
    int n = 0;
    char *t = s->GetText(0, s->count, false, &n);
    nyStyle *st = s->style;
    r += std::string(t, n) + "|" + (st->name ? st->name : "-") + "|" + std::to_string(st->GetSize()) + "|" +
         std::to_string(st->GetWeight()) + "|" + std::to_string(st->GetStyle()) + "|" +
         std::to_string(st->GetUnderlined()) + "\n";
  }
  return r;
}

// Gives each test a ready library, an empty error report and the shared directory, along with the
// styled document that several tests save.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nyEditorLibraryInit();
    // The report outlives a single test, so what the previous one left would spoil the first
    // comparison here.
    stand_in::reported_errors().clear();
    dir = temp_dir();
  }
  std::string Path(const char *name) { return dir + "\\" + name; }

  /* Inserts text at the end in a style of e's list. */
  static void Add(nyMediaEdit *e, const char *text, nyStyle *style) {
    // The end is taken before the insertion, because that is where the new text will begin.
    int at = e->LastPosition();
    e->Insert(text, at);
    int n = static_cast<int>(strlen(text));
    // Tabs and newlines can split one insertion into several snips, so every snip that starts
    // inside the new text gets the style. After the eleven characters of "Title\there\n", "bold "
    // goes in at 11 and the loop stops at the first snip starting at 16 or later.
    for (nySnip *s = e->FindSnip(at, 1); s && e->SnipStartPosition(s) < at + n; s = s->next) s->style = style;
  }

  /* An editor with tabs, newlines, two named styles and deltas on deltas. */
  nyMediaEdit *Styled() {
    nyMediaEdit *e = new nyMediaEdit();
    nyStyleList *l = e->GetStyleList();
    nyStyle *standard = l->FindNamedStyle("Standard");
    // Each style from here on is based on the one before it: Standard, a bigger one, Heading,
    // bold, italic, underlined, Quote. A file keeps the look only if this whole chain of bases is
    // written and read back in a usable order.
    nyStyle *big = l->FindOrCreateStyle(standard, new nyStyleDelta(nyCHANGE_BIGGER, 3));
    nyStyle *heading = l->NewNamedStyle("Heading", big);
    nyStyle *bold = l->FindOrCreateStyle(heading, new nyStyleDelta(nyCHANGE_BOLD));
    nyStyle *italic = l->FindOrCreateStyle(bold, new nyStyleDelta(nyCHANGE_ITALIC));
    nyStyle *under = l->FindOrCreateStyle(italic, new nyStyleDelta(nyCHANGE_TOGGLE_UNDERLINE));
    nyStyle *quote = l->NewNamedStyle("Quote", under);
    Add(e, "Title\there\n", heading);
    Add(e, "bold ", bold);
    Add(e, "italic\t", italic);
    Add(e, "under", under);
    Add(e, " quoted\n", quote);
    Add(e, "plain\tend", standard);
    return e;
  }

  std::string dir;
};

TEST_F(FileTest, StyledTextRoundTripsWithIdenticalBytes) {
  nyMediaEdit *e = Styled();
  std::string want_runs = runs_of(e);
  ASSERT_TRUE(e->SaveFile(Path("styled.nyme").c_str(), 1));
  EXPECT_EQ(stand_in::reported_errors(), "");
  std::string first = read_file(Path("styled.nyme"));
  EXPECT_EQ(first.substr(0, 8), "NYME0103");

  nyMediaEdit *back = new nyMediaEdit();
  // Format 0 leaves the choice to the loader, which has to recognise the editor format from the
  // file itself; the format check below expects 1.
  ASSERT_TRUE(back->LoadFile(Path("styled.nyme").c_str(), 0));
  EXPECT_EQ(stand_in::reported_errors(), "");
  EXPECT_EQ(back->GetFileFormat(), 1);
  EXPECT_EQ(text_of(back), "Title\there\nbold italic\tunder quoted\nplain\tend");
  EXPECT_EQ(runs_of(back), want_runs);
  for (const char *name : {"Standard", "Heading", "Quote"})
    EXPECT_NE(back->GetStyleList()->FindNamedStyle(name), nullptr) << name;
  // Equal counts show that loading neither dropped a style nor added a second copy of one that a
  // new editor already has.
  EXPECT_EQ(back->GetStyleList()->Number(), e->GetStyleList()->Number());
  EXPECT_FALSE(back->IsModified());

  // Format 4 saves in the format the editor already has, here the one found on loading. Identical
  // bytes mean that the order and numbering of styles and classes survive a load, which comparing
  // runs alone would not show.
  ASSERT_TRUE(back->SaveFile(Path("again.nyme").c_str(), 4));
  EXPECT_EQ(read_file(Path("again.nyme")), first);
}

TEST_F(FileTest, HandWrittenFileReads) {
  // "NYME" "01" "03", then the two class tables.
  std::string f = "NYME0103";
  // The lengths are passed explicitly because the literals contain zero bytes, at which a plain C
  // string would end. The first byte counts the entries, and each name's length includes its
  // closing zero: "nytext" has 6 letters and is stored as 7. The whole table is 1 + 10 + 9 = 20
  // bytes.
  f += std::string("\x02\x07nytext\0\x01\x01\x06nytab\0\x01\x01", 20);
  f += std::string("\x01\x06nyloc\0", 8);
  f += std::string(4, '\0');  // no header blocks
  // Style list 1 with the basic style and "Big": based on 0, a delta of
  // family 70, no face, size x1.0 + 4, bold on / normal off, the rest
  // neutral, colours unchanged, alignment 1 both.
  f += std::string(
      "\x01\x02\x00\x04"
      "Big\0\x00",
      9);
  f += std::string("\x46\x01\x00", 3);
  f += std::string("\x3F\xF0\0\0\0\0\0\0", 8);
  // The bytes after the size step of 4 are the weight and slant changes: 0x5C is 92, the weight
  // the test expects of "Big", and 0x5A is 90, the normal value.
  f += std::string("\x04\x5C\x5A\x5A\x5A\x00\x00\x00\x00", 9);
  // Six factors of 1.0, each stored as a double with its high byte first, followed by six zero
  // bytes, leave the colours as they were.
  for (int i = 0; i < 6; i++) f += std::string("\x3F\xF0\0\0\0\0\0\0", 8);
  f += std::string(6, '\0');
  f += "\x01\x01";
  f += std::string(4, '\0');  // no class headers
  // Two text snips: position 0, style index, flags 3, the text, no data.
  f += std::string("\x02\x00\x01\x03\x05Hello\x00", 11);
  f += std::string("\x00\x00\x03\x06 world\x00", 11);
  f += std::string(4, '\0');  // no footer blocks
  write_file(Path("hand.nyme"), f);

  nyMediaEdit *e = new nyMediaEdit();
  ASSERT_TRUE(e->LoadFile(Path("hand.nyme").c_str(), 1));
  EXPECT_EQ(stand_in::reported_errors(), "");
  EXPECT_EQ(text_of(e), "Hello world");
  nyStyle *big = e->GetStyleList()->FindNamedStyle("Big");
  ASSERT_NE(big, nullptr);
  nyStyle *basic = e->GetStyleList()->BasicStyle();
  EXPECT_EQ(big->GetSize(), basic->GetSize() + 4);
  EXPECT_EQ(big->GetWeight(), 92);
  EXPECT_EQ(e->FindSnip(0, 1)->style, big);
  EXPECT_EQ(e->FindSnip(6, 1)->style, basic);
}

TEST_F(FileTest, FormatAndVersionChecks) {
  // The eight bytes are a four-letter mark, two digits of format and two of version. A wrong
  // format or version ends the load, while a wrong mark is reported and the load still succeeds.
  struct Case {
    const char *head;
    bool ok;
    const char *report;
  } cases[] = {
      {"NYME0104", false, "Unknown version number.\nThere was an error loading the file.\n"},
      {"NYME0203", false, "Unknown format number.\nThere was an error loading the file.\n"},
      {"NYMF0103", true, "This is not a Tolvin file.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.head);
    stand_in::reported_errors().clear();
    write_file(Path("v.nyme"), c.head);
    nyMediaEdit *e = new nyMediaEdit();
    EXPECT_EQ(e->LoadFile(Path("v.nyme").c_str(), 1), c.ok);
    EXPECT_EQ(stand_in::reported_errors(), c.report);
  }
  // A file of another format loads as text and the format says so.
  nyMediaEdit *e = new nyMediaEdit();
  write_file(Path("t.txt"), "NYMF0103");
  // Format 1 was asked for, but the mark does not match, so the eight bytes become the text itself
  // and the editor's format turns into 2.
  ASSERT_TRUE(e->LoadFile(Path("t.txt").c_str(), 1, false));
  EXPECT_EQ(text_of(e), "NYMF0103");
  EXPECT_EQ(e->GetFileFormat(), 2);
  // Three bytes guess as text.
  write_file(Path("three"), "NYM");
  ASSERT_TRUE(e->LoadFile(Path("three").c_str(), 0));
  EXPECT_EQ(text_of(e), "NYM");

  // The loop above left its last message behind. The three failures that follow are compared as
  // one string, so their order matters.
  stand_in::reported_errors().clear();
  EXPECT_FALSE(e->LoadFile(dir.c_str(), 0));
  EXPECT_FALSE(e->LoadFile(Path("none-such").c_str(), 0));
  EXPECT_FALSE(e->SaveFile((dir + "\\no\\such\\dir\\x").c_str(), 2));
  EXPECT_EQ(stand_in::reported_errors(),
            "Can't load a directory.\nCouldn't open the file.\nCouldn't write the file.\n");
}

/* An editor that stores one header block and reads it back. */
class HeaderEdit : public nyMediaEdit {
 public:
  bool WriteHeadersToFile(nyEditorStreamOut *out) override {
    // Begin stores a position in `at` and End needs it back, so the two calls must enclose
    // everything the block holds.
    long at = 0;
    BeginWriteHeaderFooterToFile(out, "test-header", &at);
    out->Put(42L)->Put(43L);
    return EndWriteHeaderFooterToFile(out, at);
  }
  bool ReadHeaderFromFile(nyEditorStreamIn *in, const char *name) override {
    seen = name;
    long v = 0;
    // One number of the two is taken on purpose. The text after the block still has to load
    // correctly, so the loader must go to the block's end by itself and not rely on where this
    // method stopped.
    in->Get(&v);  // the second number is left unread and skipped
    value = static_cast<int>(v);
    return true;
  }
  std::string seen;
  int value = 0;
};

TEST_F(FileTest, HeaderBlocks) {
  HeaderEdit *e = new HeaderEdit();
  e->Insert("abc");
  ASSERT_TRUE(e->SaveFile(Path("h.nyme").c_str(), 1));
  HeaderEdit *back = new HeaderEdit();
  ASSERT_TRUE(back->LoadFile(Path("h.nyme").c_str(), 0));
  EXPECT_EQ(back->seen, "test-header");
  EXPECT_EQ(back->value, 42);
  EXPECT_EQ(text_of(back), "abc");
  EXPECT_EQ(stand_in::reported_errors(), "");

  // The base class does not know "test-header". It must report the block, skip it and still load
  // the text after it.
  nyMediaEdit *plain = new nyMediaEdit();
  ASSERT_TRUE(plain->LoadFile(Path("h.nyme").c_str(), 0));
  EXPECT_EQ(text_of(plain), "abc");
  EXPECT_EQ(stand_in::reported_errors(), "Unknown header data: \"test-header\". The file will be loaded anyway.\n");
}

TEST_F(FileTest, PlainTextFoldsCarriageReturns) {
  struct Case {
    std::string file, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\nb\n"},
      {"one\ntwo", "one\ntwo"},
      {std::string(999, 'x') + "\r\n" + "y", std::string(999, 'x') + "\ny"},
      {std::string(1999, 'x') + "\r\n" + "y\r", std::string(1999, 'x') + "\ny\n"},
      {"\r", "\n"},
  };
  // In the long rows the CR and LF fall on both sides of a multiple of 1000: with 999 letters the
  // CR is at offset 999 and the LF at 1000, and with 1999 letters they are at 1999 and 2000. A
  // reader taking blocks of that size would get the pair in two pieces and must still make one
  // newline of it. Two rows end in a lone CR with nothing after it to look at.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file.size());
    write_file(Path("crlf.txt"), c.file);
    nyMediaEdit *e = new nyMediaEdit();
    ASSERT_TRUE(e->LoadFile(Path("crlf.txt").c_str(), 2));
    EXPECT_EQ(text_of(e), c.text);
    EXPECT_EQ(e->GetFileFormat(), 2);
    EXPECT_FALSE(e->IsModified());
    // Loading is not an edit that can be undone; otherwise undo could take the user back to an
    // editor without the file's text.
    EXPECT_EQ(e->UndoCount(), 0);
  }
}

TEST_F(FileTest, EveryByteValueSurvivesPlainText) {
  std::string all;
  // CR is the one value left out, since loading as text folds it into a newline and the bytes
  // could not come back the same. Zero bytes are included, so lengths and not terminators must
  // decide where the text ends. The total is 5 * 255 = 1275 bytes.
  for (int rep = 0; rep < 5; rep++)
    for (int b = 0; b < 256; b++)
      if (b != '\r') all += static_cast<char>(b);
  write_file(Path("bytes.bin"), all);
  nyMediaEdit *e = new nyMediaEdit();
  ASSERT_TRUE(e->LoadFile(Path("bytes.bin").c_str(), 2));
  EXPECT_EQ(e->LastPosition(), static_cast<int>(all.size()));
  ASSERT_TRUE(e->SaveFile(Path("bytes.out").c_str(), 2));
  EXPECT_EQ(read_file(Path("bytes.out")), all);
  // The same bytes survive the editor format too.
  ASSERT_TRUE(e->SaveFile(Path("bytes.nyme").c_str(), 1));
  nyMediaEdit *back = new nyMediaEdit();
  ASSERT_TRUE(back->LoadFile(Path("bytes.nyme").c_str(), 0));
  EXPECT_EQ(text_of(back), text_of(e));
}

TEST_F(FileTest, SavingAsACopyKeepsNameFormatAndModifiedFlag) {
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("text");
  ASSERT_TRUE(e->SaveFile(Path("mine.txt").c_str(), 2));
  EXPECT_STREQ(e->GetFilename(), Path("mine.txt").c_str());
  EXPECT_FALSE(e->IsModified());
  e->Insert("!");
  // Format 5 writes a copy in the editor's current format, which is plain text here in spite of
  // the file's extension. The editor still belongs to mine.txt and still has an unsaved change.
  ASSERT_TRUE(e->SaveFile(Path("copy.nyme").c_str(), 5));
  EXPECT_STREQ(e->GetFilename(), Path("mine.txt").c_str());
  EXPECT_TRUE(e->IsModified());
  EXPECT_EQ(e->GetFileFormat(), 2);
  EXPECT_EQ(read_file(Path("copy.nyme")), "text!") << "a copy uses the current format";
  // A null name with format 4 saves to the editor's own name, which also shows that the copy did
  // not take that name over.
  ASSERT_TRUE(e->SaveFile(nullptr, 4));
  EXPECT_EQ(read_file(Path("mine.txt")), "text!");
}

/* An editor whose header block cannot be written, so that every save of it
   in the editor format fails half way. */
template <class Editor>
class FailingHeader : public Editor {
 public:
  // Something is written before the failure is returned, so the save breaks off after output has
  // begun and not before the file is opened.
  bool WriteHeadersToFile(nyEditorStreamOut *out) override {
    out->Put("half a header");
    return false;
  }
};

/* The files in dir that match pattern. */
int files_named(const std::string &dir, const char *pattern) {
  // FindFirstFileA already delivers the first match, so the count goes up before the next one is
  // asked for. With no match there is no handle to close and the answer is 0.
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do n++;
  while (FindNextFileA(h, &found));
  FindClose(h);
  return n;
}

TEST_F(FileTest, AFailedSaveLeavesTheOldFileAsItWas) {
  // The two editors are different instances of the template, so each row makes its own and hands
  // it back as the common base class for the checks.
  struct Case {
    const char *what;
    std::function<nyMediaBuffer *(const char *path, bool *saved)> save;
  } cases[] = {
      {"text editor",
       [](const char *path, bool *saved) {
         auto *e = new FailingHeader<nyMediaEdit>();
         *saved = e->SaveFile(path, 1);
         return e;
       }},
      {"pasteboard",
       [](const char *path, bool *saved) {
         auto *e = new FailingHeader<nyMediaPasteboard>();
         *saved = e->SaveFile(path, 1);
         return e;
       }},
  };
  const std::string old_bytes = "the user's own file\r\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Path("precious.nyme");
    write_file(path, old_bytes);
    stand_in::reported_errors().clear();
    bool saved = true;
    nyMediaBuffer *e = c.save(path.c_str(), &saved);
    EXPECT_FALSE(saved);
    // The old bytes must still be there although the save had already begun writing, so the new
    // content may only take the file's place once it is complete.
    EXPECT_EQ(read_file(path), old_bytes);
    EXPECT_EQ(stand_in::reported_errors(), "There was an error writing the file.\n");
    // A save that failed must not mark the editor as saved, or its content could be dropped
    // without a question.
    EXPECT_TRUE(e->IsModified());
    EXPECT_EQ(files_named(dir, "*.tmp"), 0) << "the new file is removed";
  }
  // A save that succeeds replaces the file and leaves nothing beside it.
  std::string path = Path("precious.nyme");
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("new text");
  ASSERT_TRUE(e->SaveFile(path.c_str(), 2));
  EXPECT_EQ(read_file(path), "new text");
  EXPECT_EQ(files_named(dir, "*.tmp"), 0);
  nyMediaPasteboard *p = new nyMediaPasteboard();
  ASSERT_TRUE(p->SaveFile(path.c_str(), 1));
  EXPECT_EQ(read_file(path).substr(0, 8), "NYME0103");
  EXPECT_EQ(files_named(dir, "*.tmp"), 0);
}

// A folder or a read-only file cannot be written: both editors say so and
// leave it as it was.
TEST_F(FileTest, AFolderOrAReadOnlyFileIsNotWritten) {
  std::string locked = Path("locked.nyme");
  write_file(locked, "kept");
  // The attribute makes Windows refuse to open the file for writing, while its folder stays
  // writable. An editor that replaces files by way of a new one beside them has to notice this by
  // itself.
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  for (const std::string &target : {dir, locked}) {
    SCOPED_TRACE(target);
    stand_in::reported_errors().clear();
    nyMediaEdit *e = new nyMediaEdit();
    e->Insert("text");
    EXPECT_FALSE(e->SaveFile(target.c_str(), 1));
    EXPECT_FALSE((new nyMediaPasteboard())->SaveFile(target.c_str(), 1));
    // The same line appears twice, once for the text editor and once for the pasteboard.
    EXPECT_EQ(stand_in::reported_errors(), "Couldn't write the file.\nCouldn't write the file.\n");
  }
  EXPECT_EQ(read_file(locked), "kept");
  EXPECT_EQ(files_named(dir, "*.tmp"), 0);
  // DeleteFileA refuses a read-only file, so the attribute has to go first. A file left locked
  // would also defeat write_file if a later run got the same process number.
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(locked.c_str());
}

TEST_F(FileTest, AVeryLongLineLoadsWhole) {
  std::string line;
  // Words are added until the line has at least 3,000,000 characters, with a tab after every
  // fiftieth word and a space after the others, so the line is made of many pieces and not one
  // long run.
  for (int i = 0; line.size() < 3000000; i++) line += "word" + std::to_string(i % 97) + (i % 50 ? " " : "\t");
  write_file(Path("long.txt"), line + "\r\nnext");
  nyMediaEdit *e = new nyMediaEdit();
  ASSERT_TRUE(e->LoadFile(Path("long.txt").c_str(), 2));
  EXPECT_EQ(text_of(e), line + "\nnext");
  EXPECT_EQ(e->LineCount(), 2);
  // A line's length includes the newline that ends it, hence the 1 added.
  EXPECT_EQ(e->LineLength(0), static_cast<int>(line.size()) + 1);
  EXPECT_EQ(nyMediaEditChecker(e).CheckInvariants(), "");
}

TEST_F(FileTest, ANamedStyleRedefinedFromALaterStyleStillReadsBack) {
  nyMediaEdit *e = new nyMediaEdit();
  nyStyleList *l = e->GetStyleList();
  nyStyle *named = l->NewNamedStyle("Emphasis", l->BasicStyle());
  nyStyle *big = l->NewNamedStyle("Big", l->FindOrCreateStyle(l->FindNamedStyle("Standard"),
                                                              new nyStyleDelta(nyCHANGE_BIGGER, 2)));
  nyStyle *like = l->FindOrCreateStyle(big, new nyStyleDelta(nyCHANGE_BOLD));
  ASSERT_LT(l->StyleToIndex(named), l->StyleToIndex(big));
  // Emphasis is made before Big and so has the lower index. Redefining it from a style based on
  // Big keeps the same object, so pointers to it stay valid, but moves it behind Big in the list.
  // Without the move the file would name a base that the reader has not met yet.
  EXPECT_EQ(l->ReplaceNamedStyle("Emphasis", like), named);
  EXPECT_LT(l->StyleToIndex(big), l->StyleToIndex(named));
  e->Insert("plain strong");
  e->ChangeStyle(named, 6, 12);
  ASSERT_TRUE(e->SaveFile(Path("redefined.nyme").c_str(), 1));
  nyMediaEdit *back = new nyMediaEdit();
  EXPECT_TRUE(back->LoadFile(Path("redefined.nyme").c_str(), 1));
  EXPECT_EQ(stand_in::reported_errors(), "");
  EXPECT_EQ(runs_of(back), runs_of(e));
  // The expected run follows from the chain: Standard's size 10 plus 2 from Big gives 12, and the
  // bold delta gives weight 92. "strong" is at positions 6 to 12.
  EXPECT_EQ(runs_of(back), "plain |Standard|10|90|90|0\nstrong|Emphasis|12|92|90|0\n");
}

/* The bytes of a real file of the editor format. */
std::string saved_bytes(nyMediaEdit *e, const std::string &path) {
  // EXPECT is needed here, as the ASSERT macros return without a value and this function has to
  // return a string.
  EXPECT_TRUE(e->SaveFile(path.c_str(), 1));
  return read_file(path);
}

/* A snip whose copy fails, as a Scheme snip's copy method can. */
struct UncopyableSnip : nySnip {
  // An editor that kept its content by copying it before a load would lose this snip, or stop at
  // the null.
  nySnip *Copy() override { return nullptr; }
};

// What the editor held comes back itself, not as copies: a snip that
// cannot be copied is not lost.
TEST_F(FileTest, DamagedFileLeavesTheEditorAsItWas) {
  std::string good = saved_bytes(Styled(), Path("good.nyme"));
  // Cut inside the snip section.
  write_file(Path("cut.nyme"), good.substr(0, good.size() - 20));
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("keep me");
  UncopyableSnip *own = new UncopyableSnip();
  // The snip takes one position, so "keep me" with its 7 characters becomes 8 positions long, with
  // the snip at 4.
  e->Insert(own, 4);
  nySnip *text = e->FindSnip(0, 1);
  nyStyleList *list = e->GetStyleList();
  EXPECT_FALSE(e->LoadFile(Path("cut.nyme").c_str(), 0));
  EXPECT_EQ(e->LastPosition(), 8);
  // Comparing pointers shows that the very same snips are back in place, not equal ones made anew.
  // The style list is checked in the same way further down.
  EXPECT_EQ(e->FindSnip(0, 1), text);
  EXPECT_EQ(e->SnipStartPosition(own), 4);
  EXPECT_NE(own->GetAdmin(), nullptr);
  // Deleting the snip again shows that the restored editor can still be edited and that the text
  // on both sides of it is whole.
  e->Delete(4, 5);
  EXPECT_EQ(text_of(e), "keep me");
  EXPECT_EQ(e->GetStyleList(), list);
  EXPECT_EQ(e->GetFilename(), nullptr);
  EXPECT_TRUE(e->IsModified());
  std::string r = stand_in::reported_errors();
  EXPECT_NE(r.find("There was an error loading the file.\n"), std::string::npos) << r;
}

// Loads and saves asked to show no errors keep the messages of the format
// to themselves as well; shown, the same files give them.
TEST_F(FileTest, FilesShowingNoErrorsKeepTheFormatsMessagesQuiet) {
  std::string good = saved_bytes(Styled(), Path("good.nyme"));
  struct Case {
    const char *what;
    std::string bytes;
    const char *shown;  // the first message when errors are shown
  } cases[] = {
      {"an unknown version", "NYME0104" + good.substr(8), "Unknown version number.\n"},
      {"an unknown format", "NYME0203" + good.substr(8), "Unknown format number.\n"},
      {"a cut file", good.substr(0, good.size() - 20), "Overread caused by file corruption or unknown internal error.\n"},
  };
  using Load = std::function<bool(const char *, bool)>;
  // Each call makes a new editor, so nothing from one load can affect the next.
  const std::pair<const char *, Load> editors[] = {
      {"text", [](const char *path, bool show) { return (new nyMediaEdit())->LoadFile(path, 1, show); }},
      {"pasteboard", [](const char *path, bool show) { return (new nyMediaPasteboard())->LoadFile(path, 1, show); }},
  };
  for (const Case &c : cases) {
    write_file(Path("damaged.nyme"), c.bytes);
    for (const auto &[name, load] : editors) {
      SCOPED_TRACE(std::string(c.what) + ", " + name);
      stand_in::reported_errors().clear();
      // The quiet load comes first and the same file is then loaded with messages shown, which
      // proves that the silence was not due to a file without faults.
      EXPECT_FALSE(load(Path("damaged.nyme").c_str(), false));
      EXPECT_EQ(stand_in::reported_errors(), "");
      EXPECT_FALSE(load(Path("damaged.nyme").c_str(), true));
      // Only the start is compared, because a general loading message can follow the format's own.
      EXPECT_EQ(stand_in::reported_errors().substr(0, strlen(c.shown)), c.shown);
    }
  }
  // A snip without a class, saved.
  for (bool show : {false, true}) {
    nyMediaEdit *e = new nyMediaEdit();
    e->Insert(new nySnip());
    stand_in::reported_errors().clear();
    e->SaveFile(Path("classless.nyme").c_str(), 1, show);
    EXPECT_EQ(stand_in::reported_errors(), show ? "There's a snip without a class. Data will be lost.\n" : "");
  }
}

TEST_F(FileTest, FuzzedFilesLoadOrFailWithAReport) {
  std::string seeds[] = {saved_bytes(Styled(), Path("s1.nyme")), saved_bytes(new HeaderEdit(), Path("s2.nyme"))};
  // The generator's seed is fixed, so the round number printed by a failing check is enough to get
  // the same damaged file again.
  std::mt19937 rng(20261226);
  int failed = 0, loaded = 0;
  for (int round = 0; round < 2500; round++) {
    std::string f = seeds[round % 2];
    int edits = 1 + rng() % 4;
    for (int k = 0; k < edits; k++) {
      // The first 8 bytes are left alone. Damage there would be turned down by the format and
      // version checks, and the code that reads the sections would hardly be exercised.
      size_t at = 8 + rng() % (f.size() - 8);
      switch (rng() % 5) {
        case 0: f[at] ^= static_cast<char>(1 << (rng() % 8)); break;
        case 1: f.resize(at); break;
        case 2: f.insert(at, 1, static_cast<char>(rng())); break;
        case 3: f.erase(at, 1 + rng() % 3); break;
        // The count is limited to what is left of the file, but all five bytes go in, so near the
        // end the file grows: at offset 98 of 100, two bytes are replaced by five.
        case 4: f.replace(at, std::min<size_t>(5, f.size() - at), "\xC0\x7F\xFF\xFF\xF0"); break;
      }
      // A cut can leave just the 8 bytes of the head, and the next offset would then be computed
      // modulo zero.
      if (f.size() <= 9) break;
    }
    write_file(Path("fuzz.nyme"), f);
    stand_in::reported_errors().clear();
    nyMediaEdit *e = new nyMediaEdit();
    e->Insert("before");
    // Either outcome is acceptable. A load that fails must leave the old text and give at least
    // one message.
    if (e->LoadFile(Path("fuzz.nyme").c_str(), 1)) {
      loaded++;
    } else {
      failed++;
      ASSERT_EQ(text_of(e), "before") << round;
      ASSERT_NE(stand_in::reported_errors(), "") << round;
    }
  }
  // Both counts must be above zero, or one of the two branches would have tested nothing.
  EXPECT_GT(failed, 0);
  EXPECT_GT(loaded, 0);
}

/* Records what it is asked and answers `answer` (null: cancelled). */
class AskingEdit : public nyMediaEdit {
 public:
  char *GetFile(const char *directory) override { return Ask("get", directory, nullptr); }
  char *PutFile(const char *directory, const char *name) override { return Ask("put", directory, name); }
  // The comma operator counts the call and then gives permission, so `hooks` shows whether a load
  // or save got as far as asking.
  bool CanLoadFile(const char *, int) override { return ++hooks, true; }
  bool CanSaveFile(const char *, int) override { return ++hooks, true; }
  char *Ask(const char *kind, const char *directory, const char *name) {
    asked += std::string(kind) + "(" + (directory ? directory : "null") + ", " + (name ? name : "null") + ")";
    // The answer is handed out as a fresh string from nyCopyString, so the caller never holds the
    // test's own buffer.
    return answer ? nyCopyString(answer) : nullptr;
  }
  std::string asked;
  const char *answer = nullptr;
  int hooks = 0;
};

TEST_F(FileTest, MissingNamesAreAskedFor) {
  write_file(Path("picked.txt"), "picked");
  std::string dir_file = Path("a.txt");
  struct Case {
    const char *what;
    bool saving;
    const char *own;  // the editor's name before
    bool temporary;
    const char *name;  // the name given
    const char *want_asked;
  } cases[] = {
      {"load, no name at all", false, nullptr, false, nullptr, "get(null, null)"},
      {"load, an empty name", false, "D", false, "", "get(DIR, null)"},
      {"load, a temporary name", false, "D", true, nullptr, "get(DIR, null)"},
      {"load, the editor's own name", false, "P", false, nullptr, ""},
      {"save, no name at all", true, nullptr, false, nullptr, "put(null, null)"},
      {"save, an empty name", true, "D", false, "", "put(DIR, a.txt)"},
      {"save, a temporary name", true, "D", true, nullptr, "put(DIR, a.txt)"},
  };
  for (const Case &c : cases) {
    for (bool cancel : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (cancel ? ", cancelled" : ""));
      AskingEdit *e = new AskingEdit();
      e->Insert("before");
      // "D" gives the editor a name in the test directory that differs from the target, and "P"
      // gives it the name of the file to be loaded. The real paths contain the process number and
      // cannot stand in the table, which is also why DIR is replaced below.
      if (c.own) e->SetFilename(*c.own == 'D' ? dir_file.c_str() : Path("picked.txt").c_str(), c.temporary);
      std::string target = Path(c.saving ? "saved.txt" : "picked.txt");
      e->answer = cancel ? nullptr : target.c_str();
      // The round before may have saved this file, and the cancelled round expects it to be
      // missing.
      remove(Path("saved.txt").c_str());
      bool ok = c.saving ? e->SaveFile(c.name, 2) : e->LoadFile(c.name, 2);
      std::string want = c.want_asked;
      if (want.find("DIR") != std::string::npos) want.replace(want.find("DIR"), 3, dir);
      EXPECT_EQ(e->asked, want);
      // The row that loads the editor's own name asks nothing, so there is no dialog to cancel and
      // the load must succeed in both rounds.
      if (cancel && !want.empty()) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(e->hooks, 0) << "a cancelled dialog ends the operation";
        EXPECT_EQ(text_of(e), "before");
        EXPECT_EQ(read_file(Path("saved.txt")), "<missing>");
        continue;
      }
      EXPECT_TRUE(ok);
      EXPECT_STREQ(e->GetFilename(), target.c_str());
      EXPECT_EQ(c.saving ? read_file(target) : text_of(e), c.saving ? "before" : "picked");
    }
  }
}

// Passed through EnumWindows: `thread` is the searching thread, whose own windows are ignored, and
// `found` receives the match.
struct DialogSearch {
  DWORD thread;
  HWND found;
};

BOOL CALLBACK match_dialog(HWND h, LPARAM p) {
  DialogSearch *s = reinterpret_cast<DialogSearch *>(p);
  char name[16] = "";
  GetClassNameA(h, name, sizeof name);
  DWORD process = 0, thread = GetWindowThreadProcessId(h, &process);
  // "#32770" is the window class Windows gives to its dialogs. TRUE goes on to the next window and
  // FALSE ends the search at the first match.
  if (process != GetCurrentProcessId() || thread == s->thread || !IsWindowVisible(h) || strcmp(name, "#32770"))
    return TRUE;
  s->found = h;
  return FALSE;
}

/* A visible dialog of this process made by another thread, or null. */
HWND find_dialog() {
  DialogSearch search = {GetCurrentThreadId(), nullptr};
  EnumWindows(match_dialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string window_text(HWND h) {
  char text[MAX_PATH] = "";
  GetWindowTextA(h, text, sizeof text);
  return text;
}

/* Runs `operation` while `drive` acts on the dialog it opens from a
   watcher thread; the dialog is left by a pressed button. A dialog that
   is still up a while after being driven (a busy machine can drop the
   first press) is driven again, and after a minute cancelled, so that a
   failing test ends. */
bool with_dialog(const std::function<bool()> &operation, const std::function<void(HWND)> &drive) {
  // Both flags are written by one thread and read by the other, so they are atomic.
  std::atomic<bool> found{false}, done{false};
  std::thread watcher([&] {
    HWND driven = nullptr;
    DWORD start = GetTickCount(), last = 0;
    while (!done) {
      HWND d = find_dialog();
      DWORD now = GetTickCount();
      // Once a minute has passed, Cancel is posted on every turn until the dialog is gone, because
      // the operation would otherwise never return and the join below would wait for good.
      if (d && now - start > 60000) {
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      } else if (d && (d != driven || now - last > 3000)) {
        found = true;
        driven = d;
        drive(d);
        // The time is read again after driving, since `drive` may itself wait for a while. The
        // three seconds before another try thus count from the end of the last one.
        last = GetTickCount();
      }
      Sleep(20);
    }
  });
  // The operation stays on the calling thread, where the dialog runs its message loop and so can
  // answer what the watcher sends.
  bool ok = operation();
  // Must be set before the join, as the watcher's loop ends on nothing else.
  done = true;
  watcher.join();
  EXPECT_TRUE(found) << "no dialog appeared";
  return ok;
}

HWND name_box(HWND dialog) {
  const int combo = 0x47c, edit = 0x480;  // the file name field of either dialog layout
  // The combo box is tried first and the plain edit field only when the dialog has none; the
  // result is null if it has neither.
  HWND box = GetDlgItem(dialog, combo);
  return box ? box : GetDlgItem(dialog, edit);
}

void choose(HWND dialog, const std::string &path, int button = IDOK) {
  // Sending waits until the dialog has taken the text, so the path needs to live no longer than
  // this call and the name is in place before the button. The press is posted instead, so the
  // watcher does not wait while the dialog acts on it.
  SendMessageA(name_box(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

TEST_F(FileTest, TheStandardDialogsChooseTheName) {
  // Process numbers come back across runs: a written.txt left by one would
  // make the save dialog ask before replacing it.
  DeleteFileA(Path("written.txt").c_str());
  write_file(Path("chosen.txt"), "chosen text");
  nyMediaEdit *e = new nyMediaEdit();
  std::string title;
  // The watcher fills in `title`, which is read only after with_dialog has joined that thread, so
  // no lock is needed.
  EXPECT_TRUE(with_dialog([&] { return e->LoadFile(nullptr, 0); },
                          [&](HWND d) {
                            title = window_text(d);
                            choose(d, Path("chosen.txt"));
                          }));
  EXPECT_EQ(title, "Choose a file");
  EXPECT_EQ(text_of(e), "chosen text");
  EXPECT_STREQ(e->GetFilename(), Path("chosen.txt").c_str());

  std::string offered;
  EXPECT_TRUE(with_dialog([&] { return e->SaveFile("", 2); },
                          [&](HWND d) {
                            title = window_text(d);
                            // The dialog can be visible before its name field is filled. Reading
                            // `offered` at once could give an empty string, and typing the new
                            // name would then destroy what is to be checked.
                            WaitUntil([&] { return !(offered = window_text(name_box(d))).empty(); });
                            choose(d, Path("written.txt"));
                          }));
  EXPECT_EQ(title, "Save file as");
  EXPECT_EQ(offered, "chosen.txt") << "the current name's last part is offered";
  EXPECT_EQ(read_file(Path("written.txt")), "chosen text");
  EXPECT_STREQ(e->GetFilename(), Path("written.txt").c_str());

  // The edit makes the text differ from both files, so the last check would notice if the
  // cancelled load had replaced it.
  e->Insert("more ");
  EXPECT_FALSE(
      with_dialog([&] { return e->LoadFile("", 0); }, [&](HWND d) { choose(d, Path("chosen.txt"), IDCANCEL); }));
  EXPECT_EQ(text_of(e), "more chosen text");
}

// The hook is a plain function that receives nothing but the name, so the directory reaches it
// through this variable, which must be set before the hook is used.
std::string alias_target;
const char *alias_expansion(const char *name) {
  // Skips the 6 characters of "alias:" and puts the directory in front, so "alias:real.txt"
  // becomes real.txt in the test directory. The result is copied because the temporary string ends
  // with the return; other names go back unchanged.
  return strncmp(name, "alias:", 6) ? name : nyCopyString((alias_target + (name + 6)).c_str());
}

TEST_F(FileTest, EveryOpenedNameGoesThroughTheExpansionHook) {
  alias_target = dir + "\\";
  // The hook is global, so the old one is kept and put back at the end for the tests that follow.
  // The checks in between are EXPECTs, which go on after a failure, so the restoring line is still
  // reached.
  nyExpandFileNameFunc was = nyExpandFileNameHook;
  nyExpandFileNameHook = alias_expansion;
  write_file(Path("real.txt"), "real");
  nyMediaEdit *e = new nyMediaEdit();
  EXPECT_TRUE(e->LoadFile("alias:real.txt", 2));
  EXPECT_EQ(text_of(e), "real");
  EXPECT_STREQ(e->GetFilename(), "alias:real.txt") << "the name is kept as given";
  EXPECT_TRUE(e->InsertFile("alias:real.txt", 2));
  EXPECT_EQ(text_of(e), "realreal");
  EXPECT_TRUE(e->SaveFile("alias:out.txt", 2));
  EXPECT_EQ(read_file(Path("out.txt")), "realreal");
  EXPECT_FALSE(e->LoadFile("alias:missing.txt", 2));
  EXPECT_NE(stand_in::reported_errors().find("Couldn't open the file.\n"), std::string::npos);
  nyExpandFileNameHook = was;
}

/* A snip that resolves names against its editor's: notes the editor's
   file name whenever it is given an admin, and tries to edit it then. */
class PathSnip : public nySnip {
 public:
  PathSnip() {
    count = 1;
    flags |= SNIP_USES_BUFFER_PATH;
  }
  void SetAdmin(nySnipAdmin *a) override {
    // The base class comes first, so the snip has its admin before it looks at the editor. A null
    // admin means there is no editor to ask.
    nySnip::SetAdmin(a);
    if (!a) return;
    nyMediaEdit *e = static_cast<nyMediaEdit *>(a->GetEditor());
    const char *name = e->GetFilename();
    int before = e->LastPosition();
    // Tries to edit in the middle of the notification. The length tells whether it got through:
    // unchanged adds ";" to the record, changed adds "(edited)".
    e->Insert("x", 0);
    seen += std::string(name ? name : "null") + (e->LastPosition() == before ? ";" : " (edited);");
  }
  std::string seen;
};

TEST_F(FileTest, RenamingTellsSnipsThatUseTheEditorsPath) {
  nyMediaEdit *e = editor_with("ab");
  PathSnip *uses = new PathSnip(), *other = new PathSnip();
  other->flags &= ~SNIP_USES_BUFFER_PATH;
  e->Insert(uses, 1);
  e->Insert(other, 2);
  // Inserting the snips already gave them an admin and so made entries, which are dropped to leave
  // only what renaming causes.
  uses->seen = other->seen = "";
  e->SetFilename("docs\\one.txt", false);
  EXPECT_EQ(uses->seen, "docs\\one.txt;");
  EXPECT_EQ(other->seen, "");
  e->SetFilename(nullptr, true);
  EXPECT_EQ(uses->seen, "docs\\one.txt;null;");
  // Saving under a new name renames.
  ASSERT_TRUE(e->SaveFile(Path("renamed.txt").c_str(), 2));
  EXPECT_EQ(uses->seen, "docs\\one.txt;null;" + Path("renamed.txt") + ";");
  EXPECT_EQ(uses->admin, other->admin);
  // Two letters and two snips make 4, so none of the attempted insertions of "x" got in.
  EXPECT_EQ(e->LastPosition(), 4) << "the editor is locked while its snips look";
}

}  // namespace
