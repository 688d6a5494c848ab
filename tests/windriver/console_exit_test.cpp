// tolvin.exe without standard handles: its output goes to the console
// window, which windriver types into, selects in, copies from and closes;
// closing it in exit mode ends the process with the status given to exit,
// or with 1 after a start-up error.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

std::pair<DWORD, std::string> drive(const std::string &args) { return driving::drive(windriver, args); }

TEST(ConsoleExit, ClosingTheConsoleEndsWithTheStatusGivenToExit) {
  struct {
    const char *program;
    const char *typed;
    DWORD status;
  } cases[] = {
      {"(display \"hi\") (mark) (exit 7)", nullptr, 7},
      // the start-up thread's own status (here 0) does not replace it
      {"(display \"name? \") (let ((n (string-length (read-line)))) (mark) (exit n))", "hello\n", 5},
  };
  for (auto &c : cases) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string marker = std::string(dir) + "console_exit_" + std::to_string(GetCurrentProcessId());
    DeleteFileA(marker.c_str());
    std::string scheme_path = marker;
    for (char &ch : scheme_path)
      if (ch == '\\') ch = '/';
    // (mark) writes the marker file just before exit
    std::string mark = "(define (mark) (call-with-output-file \"" + scheme_path +
                       "\" (lambda (p) (display 1 p))))";
    HANDLE p = start(quote(tolvin) + " -mv -e " + quote(mark) + " -e " + quote(c.program));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(drive("wait " + CONSOLE + " 20000").first, 0u) << c.program;
    if (c.typed) EXPECT_EQ(drive("type " + CONSOLE + " " + quote(c.typed)).first, 0u);
    // after exit the program stays while the console is shown
    WaitUntil([&] { return GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES; });
    EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << c.program;
    EXPECT_EQ(WaitForSingleObject(p, 1000), (DWORD)WAIT_TIMEOUT) << c.program;
    DeleteFileA(marker.c_str());
    EXPECT_EQ(drive("close " + CONSOLE).first, 0u);
    EXPECT_EQ(finish(p, 20000), c.status) << c.program;
  }
}

// A command-line error, or an -e expression that raises with no
// read-eval-print loop after it: the console shows the message and enters
// exit mode; closing the window ends the process with status 1. With a
// standard output but no error handle, the output goes to the standard
// output and the messages still reach the console.
TEST(ConsoleExit, AfterAStartUpErrorTheConsoleShowsItAndEndsWithStatus1) {
  const std::string EXITED = "\r\n[Exited]";
  struct {
    const char *args;
    const char *shown;
    const char *output; /* on the standard output; null: the program has none */
  } cases[] = {
      {"-z", "Bad switch -z.\r\nUse the --help or -h flag for help.\r\n", nullptr},
      {"-v -e \"(display 'before)\" -e \"(car 1)\" -e \"(display 'never)\"",
       "before" "car: expects argument of type <pair>; given 1\r\n", nullptr},
      {"-z", "Bad switch -z.\r\nUse the --help or -h flag for help.\r\n", ""},
      {"-v -e \"(display 'before)\" -e \"(car 1)\" -e \"(display 'never)\"",
       "car: expects argument of type <pair>; given 1\r\n", "before"},
  };
  for (auto &c : cases) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE r = INVALID_HANDLE_VALUE, w = INVALID_HANDLE_VALUE;
    if (c.output) {
      CreatePipe(&r, &w, &sa, 0);
      SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
    }
    HANDLE p = start(quote(tolvin) + " " + c.args, w);
    if (c.output) CloseHandle(w);
    ASSERT_NE(p, nullptr);
    if (drive("wait " + CONSOLE + " 20000").first != 0) {
      ADD_FAILURE() << "no console: " << c.args;
      finish(p, 0);
      if (c.output) CloseHandle(r);
      continue;
    }
    std::string text = console_text_ending(windriver, EXITED);
    EXPECT_TRUE(ends_with(text, EXITED)) << c.args << ": " << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.args << ": " << text;
    EXPECT_EQ(text.find("never"), std::string::npos) << text;
    EXPECT_EQ(WaitForSingleObject(p, 500), (DWORD)WAIT_TIMEOUT) << c.args;
    EXPECT_EQ(drive("close " + CONSOLE).first, 0u);
    EXPECT_EQ(finish(p, 20000), 1u) << c.args;
    if (c.output) {
      std::string out;
      char buf[256];
      DWORD got;
      while (ReadFile(r, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
      CloseHandle(r);
      EXPECT_EQ(out, c.output) << c.args;
    }
  }
}

// Closing the console while the program waits in read-line: the read
// answers end of file, the program finishes and the process ends (the
// console is not shown, so there is no exit mode to wait in).
TEST(ConsoleExit, ClosingTheConsoleWhileReadLineWaitsLetsTheProgramEnd) {
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote("(display \"name? \") (exit (if (eof-object? (read-line)) 3 4))"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(drive("wait " + CONSOLE + " 20000").first, 0u);
  EXPECT_EQ(drive("close " + CONSOLE).first, 0u);
  EXPECT_EQ(finish(p, 20000), 3u);
}

TEST(ConsoleExit, WindriverReportsAMissingWindow) {
  auto r = drive("wait \"No Such Window\" 100");
  EXPECT_EQ(r.first, 1u);
  EXPECT_EQ(drive("frobnicate x").first, 1u);  // no window comes before the command
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "console_exit_test", &tolvin, &windriver); }
