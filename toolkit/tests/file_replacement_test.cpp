/* Whole-file replacement: the target holds the old content or all of the
   new, and no other file is left behind or overwritten. */
#include <windows.h>

#include <set>
#include <string>

#include "toolkit/draw/file_replacement.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace {

class FileReplacementTest : public ToolkitTest {
 protected:
  /* The names of the files in the test's folder. */
  std::set<std::string> Files() {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((TempDir() + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }
};

TEST_F(FileReplacementTest, TheTargetChangesOnlyWhenEverythingWasWritten) {
  const std::string target = TempPath("picture.dat");
  struct Case {
    const char *what;
    bool commit;
    const char *content; /* of the target afterwards; null: a folder */
  } cases[] = {
      {"committed", true, "new"},
      {"dropped before the commit", false, "old"},
      {"the target is a folder with a file in it", true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.content)
      WriteFileBytes(target, "old");
    else if (DeleteFileA(target.c_str()) && CreateDirectoryA(target.c_str(), nullptr))
      WriteFileBytes(target + "\\inside", "x");
    int answer = -1;
    {
      nyFileReplacement out(target.c_str(), false);
      ASSERT_NE(nullptr, out.Stream());
      fputs("new", out.Stream());
      /* Until the commit, the target is untouched. */
      if (c.content) EXPECT_EQ("old", ReadFileBytes(target));
      if (c.commit) answer = out.Commit();
    }
    if (c.commit) EXPECT_EQ(c.content && c.content == std::string("new"), answer == 1);
    if (c.content)
      EXPECT_EQ(c.content, ReadFileBytes(target));
    else
      EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(std::set<std::string>{"picture.dat"}, Files());
  }
  DeleteFileA((target + "\\inside").c_str());
  RemoveDirectoryA(target.c_str());
}

TEST_F(FileReplacementTest, TemporaryFilesAreFreshAndTextStreamsEndLinesWithCrLf) {
  const std::string target = TempPath("two.txt");
  /* Two at once get temporary files of their own; the last commit wins. */
  nyFileReplacement first(target.c_str(), true), second(target.c_str(), true);
  ASSERT_NE(nullptr, first.Stream());
  ASSERT_NE(nullptr, second.Stream());
  EXPECT_EQ(2u, Files().size());
  fputs("first\n", first.Stream());
  fputs("second\n", second.Stream());
  EXPECT_EQ(1, first.Commit());
  EXPECT_EQ(1, second.Commit());
  EXPECT_EQ("second\r\n", ReadFileBytes(target));
  EXPECT_EQ(std::set<std::string>{"two.txt"}, Files());
  /* Nothing to commit twice. */
  EXPECT_EQ(0, second.Commit());

  nyFileReplacement nowhere(TempPath("missing\\folder.txt").c_str(), false);
  EXPECT_EQ(nullptr, nowhere.Stream());
  EXPECT_EQ(0, nowhere.Commit());
}

}  // namespace
