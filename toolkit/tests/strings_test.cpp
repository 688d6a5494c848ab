/* String and path helpers, the command-line splitter, the settings-file
   path and the small file-system services. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/system.h"
#include "toolkit/windows/split_command_line.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/tests/toolkit_fixture.h"

// Runs the string, path, label and command-line helpers, mostly over tables of inputs and expected
// results, and then tries the file services on a real temporary directory. The text function turns
// a null pointer into "<null>", so a null result and an empty one compare as different, and a null
// can be printed. Command lines go through split, which builds an argument array the way start-up
// does and returns the words after the program name.
static std::string text(const char *s) { return s ? s : "<null>"; }

// The directory part leaves out its separator, so "\\name" gives an empty string, while a bare
// name gives null. "C:name.txt" gives "C:.", the current directory of that drive.
TEST(Paths, FileNameAndDirectoryParts) {
  const struct {
    const char *path, *name, *dir;
  } cases[] = {
      {"C:\\dir\\file.txt", "file.txt", "C:\\dir"},
      {"C:name.txt", "name.txt", "C:."},
      {"name.txt", "name.txt", nullptr},
      {"a/b\\c", "c", "a/b"},
      {"\\name", "name", ""},
      {"dir\\", "", "dir"},
      {"", "", nullptr},
      {"1:x", "1:x", nullptr}, /* not a drive letter */
  };
  for (const auto &c : cases) {
    EXPECT_EQ(text(nyFileNameFromPath(c.path)), c.name) << c.path;
    EXPECT_EQ(text(nyPathOnly(c.path)), text(c.dir)) << c.path;
  }
  EXPECT_EQ(nyFileNameFromPath((const char *)nullptr), nullptr);
  EXPECT_EQ(nyPathOnly(nullptr), nullptr);
}

// Both results are held at once: the first must still read "one" after the second call, which a
// shared buffer would not allow. The 3000 characters go well past MAX_PATH.
TEST(Paths, DirectoryPartsAreSeparateCopiesOfAnyLength) {
  std::string deep(3000, 'd');
  deep += "\\file";
  char *first = nyPathOnly("one\\x");
  char *second = nyPathOnly(deep.c_str());
  EXPECT_STREQ(first, "one");
  EXPECT_EQ(strlen(second), 3000u);
}

TEST(Paths, StripExtension) {
  const struct {
    const char *in, *out;
  } cases[] = {{"a.b.c", "a.b"}, {".profile", ".profile"}, {"plain", "plain"}, {"x.", "x"}};
  for (const auto &c : cases) {
    // The extension is cut in place, so each literal is copied to writable memory first. The cut
    // is at the last dot, unless that dot is the first character, as in ".profile".
    char *s = nyCopyString(c.in);
    nyStripExtension(s);
    EXPECT_STREQ(s, c.out) << c.in;
  }
}

TEST(Strings, CopiesAndTime) {
  EXPECT_STREQ(nyCopyString(nullptr), "");
  const char *s = "abc";
  char *c = nyCopyString(s);
  EXPECT_STREQ(c, "abc");
  EXPECT_NE(c, s);
  char *now = nyNow();
  EXPECT_EQ(strlen(now), 24u);
  EXPECT_EQ(strchr(now, '\n'), nullptr);
}

// A tab ends the label, a lone "&" is dropped and "&&" leaves one. In "&&&x" the first two give
// "&" and the third is the mark before "x", hence "&x".
TEST(Labels, MnemonicsAndAcceleratorsAreRemoved) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"&Save\tCtrl+S", "Save"}, {"Fish && &Chips", "Fish & Chips"}, {"End&", "End"},
      {"plain", "plain"},        {"\tonly accelerator", ""},         {"&&&x", "&x"},
  };
  for (const auto &c : cases) {
    EXPECT_STREQ(nyLabelToPlainLabel(c.in), c.out) << c.in;
    char buffer[64];
    EXPECT_EQ(nyLabelToPlainLabel(c.in, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
  EXPECT_EQ(nyLabelToPlainLabel(nullptr), nullptr);
}

// The size counts the terminator: 4 leaves room for "Lon" and the null. The fifth byte is a guard
// that must keep its '#'.
TEST(Labels, ABufferIsNeverOverrun) {
  char buffer[8];
  memset(buffer, '#', sizeof buffer);
  char small[5];
  memset(small, '#', sizeof small);
  nyLabelToPlainLabel("&Long label text", small, 4);
  EXPECT_STREQ(small, "Lon");
  EXPECT_EQ(small[4], '#');
}

/* Splits a command line from index 1 as WinMain does. */
static std::vector<std::string> split(const char *line, int *argc_out = nullptr) {
  int capacity = kInitialArguments;
  char **argv = (char **)GC_alloc(sizeof(char *) * capacity);
  argv[0] = nyCopyString("prog");
  char *copy = nyCopyString(line);
  // The array and its capacity go by address so that the splitter can put a larger array in their
  // place; argv must therefore be read again after the call.
  int argc = nySplitCommandLine(1, &argv, &capacity, copy);
  if (argc_out) *argc_out = argc;
  std::vector<std::string> out;
  for (int i = 1; i < argc; i++) out.push_back(argv[i]);
  // The returned count includes the program name, and the slot after the last argument must hold
  // null, so the array needs room for one more than argc.
  EXPECT_EQ(argv[argc], nullptr);
  return out;
}

// Quotes only switch the treatment of spaces and may open in the middle of a word. Before a quote
// each pair of backslashes becomes one, and an odd one left over makes the quote literal. An empty
// pair of quotes adds no argument.
TEST(CommandLine, AwkwardLines) {
  using V = std::vector<std::string>;
  const struct {
    const char *line;
    V words;
  } cases[] = {
      {"a \"b c\" d", V{"a", "b c", "d"}},
      {"a\\\\\\\"b", V{"a\\\"b"}},          /* three backslashes and a quote */
      {"a\\\\\"b c\"", V{"a\\b c"}},        /* two: one backslash, quoting toggles */
      {"a\\b c\\\\d", V{"a\\b", "c\\\\d"}}, /* not before a quote: kept */
      {"\"\"", V{}},
      {"x \"\" y", V{"x", "y"}},
      {"   ", V{}},
      {"", V{}},
      {"\t lead  trail\t ", V{"lead", "trail"}},
      {"ab\"cd ef\"gh", V{"abcd efgh"}},
      {"\"unterminated quote", V{"unterminated quote"}},
      {"end\\", V{"end\\"}},
      {"-e \"(display \\\"hi\\\")\"", V{"-e", "(display \"hi\")"}},
  };
  for (const auto &c : cases) EXPECT_EQ(split(c.line), c.words) << c.line;
}

TEST(CommandLine, EveryArgumentArrives) {
  std::string line;
  for (int i = 0; i < 300; i++) line += "w" + std::to_string(i) + " ";
  int argc = 0;
  std::vector<std::string> words = split(line.c_str(), &argc);
  EXPECT_EQ(argc, 301);
  ASSERT_EQ(words.size(), 300u);
  EXPECT_EQ(words[48], "w48");
  EXPECT_EQ(words[299], "w299");
}

// Drive and path are used only if neither is null; empty strings count as given and leave the bare
// file name. Otherwise the executable's directory is taken. A separator is added only where the
// path does not already end in one.
TEST(SettingsPath, FromHomeOrTheExecutable) {
  const struct {
    const char *drive, *path, *exe, *expected;
  } cases[] = {
      {"C:", "\\", "Z:\\bin\\app.exe", "C:\\tolvin.ini"},
      {"C:", "\\Users\\me", "Z:\\bin\\app.exe", "C:\\Users\\me\\tolvin.ini"},
      {"C:", "\\Users\\me\\", "Z:\\bin\\app.exe", "C:\\Users\\me\\tolvin.ini"},
      {"", "", "Z:\\bin\\app.exe", "tolvin.ini"},
      {nullptr, "\\Users", "Z:\\bin\\app.exe", "Z:\\bin\\tolvin.ini"},
      {"C:", nullptr, "Z:\\bin\\app.exe", "Z:\\bin\\tolvin.ini"},
      {nullptr, nullptr, "app.exe", "tolvin.ini"},
      {nullptr, nullptr, "\\app.exe", "tolvin.ini"}, /* only a separator at the start */
  };
  for (const auto &c : cases)
    EXPECT_STREQ(nySettingsFilePath(c.drive, c.path, c.exe), c.expected)
        << text(c.drive) << " " << text(c.path) << " " << c.exe;
}

class Files : public ToolkitTest {};

TEST_F(Files, ExistenceMakingAndRemoving) {
  std::string dir = TempPath("sub");
  std::string file = TempPath("f.txt");
  EXPECT_EQ(nyDirectoryExists(dir.c_str()), 0);
  EXPECT_EQ(nyMakeDirectory(dir.c_str()), 1);
  EXPECT_NE(nyDirectoryExists(dir.c_str()), 0);
  EXPECT_EQ(nyMakeDirectory(dir.c_str()), 0);
  WriteFileBytes(file, "x");
  EXPECT_EQ(nyFileExists(file.c_str()), 1);
  EXPECT_EQ(nyDirectoryExists(file.c_str()), 0);
  EXPECT_EQ(nyFileExists(nullptr), 0);
  EXPECT_EQ(nyRemoveFile(file.c_str()), 1);
  EXPECT_EQ(nyFileExists(file.c_str()), 0);
  EXPECT_EQ(nyRemoveFile(file.c_str()), 0);
  EXPECT_EQ(nyRemoveDirectory(dir.c_str()), 1);
  EXPECT_EQ(nyDirectoryExists(dir.c_str()), 0);
}

TEST_F(Files, TemporaryFilesAreMadeUnique) {
  char buffer[MAX_PATH + 1];
  char *a = nyGetTempFileName("img", buffer);
  char *b = nyGetTempFileName("img", nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a, buffer);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(strncmp(nyFileNameFromPath(b), "img", 3), 0);
  EXPECT_EQ(nyFileExists(a), 1);
  // Neither call is told of TempDir(), so TearDown cannot be relied on to delete these files.
  nyRemoveFile(a);
  nyRemoveFile(b);
}

TEST(System, VersionAndScratch) {
  int major = -1, minor = -1;
  EXPECT_EQ(nyGetOsVersion(&major, &minor), 10);
  EXPECT_GE(major, 4);
  EXPECT_GE(minor, 0);
  EXPECT_EQ(nyGetOsVersion(nullptr, nullptr), 10);
  EXPECT_NE(nyScratchBuffer(), nullptr);
}
