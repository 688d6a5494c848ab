// The graphical read-eval-print loop that tolvin.exe opens when started
// with no argument: windriver types expressions into it; an init file of
// the test's own writes the loop's text into a file whenever it changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

// The init file: (repl-frame) finds the loop's window, dropped-path names a
// file to drop on it, and a thread writes the loop's text to repl.txt
// whenever it changed.
std::string init_file(const Folder &dir) {
  return "(define startup-eventspace (current-eventspace))\n"
         "(define dropped-path " +
         scheme_text(dir.file("dropped.ss")) +
         ")\n"
         "(define (repl-frame)\n"
         "  (parameterize ([current-eventspace startup-eventspace])\n"
         "    (ormap (lambda (w) (and (equal? (send w get-label) \"Tolvin REPL\") w)) (get-top-level-windows))))\n"
         "(thread (lambda ()\n"
         "  (let loop ([last #f])\n"
         "    (sleep 0.05)\n"
         "    (let* ([f (repl-frame)] [t (and f (send (send (car (send f get-children)) get-editor) get-text))])\n"
         "      (when (and t (not (equal? t last)))\n"
         "        (call-with-output-file " +
         scheme_text(dir.file("repl.txt")) +
         " (lambda (p) (display t p)) 'truncate))\n"
         "      (loop (or t last))))))\n";
}

const std::string welcome =
    "Welcome to Tolvin version 103.\n"
    "a graphical Scheme runtime for Win32.\n"
    "This is a simple window for evaluating Tolvin Scheme expressions.\n"
    "Quit now and run Kintra to get a better window.\n"
    "The current input port always returns eof.\n"
    "> ";

class Repl : public ::testing::Test {
 protected:
  Folder dir{"repl", {"tolvinrc.ss", "repl.txt", "dropped.ss"}};
  HANDLE process = nullptr;
  std::string text;
  const std::string title = "\"Tolvin REPL\"";

  void SetUp() override {
    dir.write("tolvinrc.ss", init_file(dir));
    SetEnvironmentVariableA("HOMEDRIVE", dir.path.substr(0, 2).c_str());
    SetEnvironmentVariableA("HOMEPATH", dir.path.substr(2).c_str());
    process = start(quote(tolvin));
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(drive(windriver, "wait " + title + " 20000").first, 0u);
    ASSERT_TRUE(shows(welcome)) << text;
  }
  void TearDown() override {
    if (process) finish(process, 0);
  }

  // whether the loop's text comes to be WANT
  bool shows(const std::string &want) {
    return WaitUntil([&] { return (text = read_file(dir.file("repl.txt"))) == want; });
  }
  void keys(const std::string &s) { EXPECT_EQ(drive(windriver, "keys " + title + " " + quote(s)).first, 0u); }
};

TEST_F(Repl, EvaluatesWhatIsTypedAfterThePromptAndShowsTheFirstValue) {
  struct {
    const char *typed, *shown;
  } cases[] = {
      {"(+ 1 2)\n", "(+ 1 2)\n3\n> "},
      // only the first expression counts
      {"1 2\n", "1 2\n1\n> "},
      {"(values 'a \"b\")\n", "(values 'a \"b\")\na\n\"b\"\n> "},
  };
  std::string before = welcome;
  for (auto &c : cases) {
    keys(c.typed);
    EXPECT_TRUE(shows(before + c.shown)) << c.typed << text;
    before = text;
  }
}

TEST_F(Repl, AnIncompleteExpressionReportsAReadErrorAndANewPrompt) {
  keys("(+ 1\n");
  EXPECT_TRUE(WaitUntil([&] {
    text = read_file(dir.file("repl.txt"));
    return text.size() > welcome.size() + 6 && text.compare(text.size() - 2, 2, "> ") == 0;
  })) << text;
  EXPECT_EQ(text.substr(0, welcome.size() + 5), welcome + "(+ 1\n") << text;
  EXPECT_NE(text.find("read", welcome.size()), std::string::npos) << text;
  // the next expression starts afresh
  std::string before = text;
  keys("4\n");
  EXPECT_TRUE(shows(before + "4\n4\n> ")) << text;
}

TEST_F(Repl, TextBeforeThePromptCannotBeEdited) {
  keys("(+ 1 2)\n");
  ASSERT_TRUE(shows(welcome + "(+ 1 2)\n3\n> ")) << text;
  std::string before = text;
  // all selected: neither the deletion nor the insertion is allowed
  EXPECT_EQ(drive(windriver, "ctrl-key " + title + " a").first, 0u);
  keys("x");
  EXPECT_EQ(drive(windriver, "strokes " + title + " home").first, 0u);
  keys("y");
  EXPECT_EQ(drive(windriver, "strokes " + title + " end").first, 0u);
  keys("5\n");
  EXPECT_TRUE(shows(before + "5\n5\n> ")) << text;
}

TEST_F(Repl, ADroppedFileIsLoaded) {
  dir.write("dropped.ss", "(define dropped 'loaded)\n");
  // what a file dropped on the window calls
  keys("(send (repl-frame) on-drop-file dropped-path)\n");
  keys("dropped\n");
  EXPECT_TRUE(WaitUntil([&] {
    return (text = read_file(dir.file("repl.txt"))).find("dropped\nloaded\n> ") != std::string::npos;
  })) << text;
  keys("(send (repl-frame) accept-drop-files)\n");
  EXPECT_TRUE(WaitUntil([&] {
    return (text = read_file(dir.file("repl.txt"))).find("files)\n#t\n> ") != std::string::npos;
  })) << text;
}

TEST_F(Repl, ClosingItEndsTheProcessWithStatusZero) {
  keys("(+ 1 2)\n");
  ASSERT_TRUE(shows(welcome + "(+ 1 2)\n3\n> ")) << text;
  EXPECT_EQ(drive(windriver, "close " + title).first, 0u);
  EXPECT_EQ(finish(process, 20000), 0u);
  process = nullptr;
}

// Delete and Select All of the Edit menu, brought up to date: with nothing
// selected the loop's editor cannot clear
TEST_F(Repl, TheEditMenuActsOnTheLoopsEditor) {
  keys(
      "(let ([items (send (cadr (send (send (repl-frame) get-menu-bar) get-items)) get-items)])"
      " (map (lambda (i) (send i on-demand) (list (send i get-label) (send i is-enabled?)))"
      " (list (list-ref items 6) (list-ref items 7))))\n");
  EXPECT_TRUE(WaitUntil([&] {
    return (text = read_file(dir.file("repl.txt"))).find("\n((\"Delete\" #f) (\"Select &All\" #t))\n> ") !=
           std::string::npos;
  })) << text;
}

TEST_F(Repl, ExitOfTheFileMenuEndsTheProcessWithStatusZero) {
  EXPECT_EQ(drive(windriver, "ctrl-key " + title + " q").first, 0u);
  EXPECT_EQ(finish(process, 20000), 0u);
  process = nullptr;
}

// A failed start-up entry: its error shows in the console window, the loop
// still opens and resets the status, and the process ends with it once the
// console is closed too.
TEST(ReplAfterAFailedEntry, ResetsTheStatus) {
  Folder dir{"repl_failed", {}};
  SetEnvironmentVariableA("HOMEDRIVE", dir.path.substr(0, 2).c_str());
  SetEnvironmentVariableA("HOMEPATH", dir.path.substr(2).c_str());
  HANDLE process = start(quote(tolvin) + " -e " + quote("(car 1)"));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(drive(windriver, "wait \"Tolvin REPL\" 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "wait \"Standard Output\" 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "close \"Tolvin REPL\"").first, 0u);
  EXPECT_EQ(drive(windriver, "close \"Standard Output\"").first, 0u);
  EXPECT_EQ(finish(process, 20000), 0u);
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "repl_test", &tolvin, &windriver); }
