/* Start-up through WinMain, run as a child process: window classes with
   their class bits, extra bytes and cursors, the class name from the
   executable's name, the settings path from HOMEDRIVE and HOMEPATH, the
   arguments and the main loop; and the fatal exits, whose box a watchdog
   reads and closes. */
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "toolkit/tests/toolkit_fixture.h"

// Runs a separate program as a child process and compares its printed report, exit status and
// message boxes with what each test expects. Environment overrides choose what the child does.
// Until the child ends or the time limit passes, run_child empties its output pipe, waits briefly
// and looks through the top-level windows, where close_boxes records and answers each visible
// window of that process. The result comes back in a ChildResult, whose finished flag stays false
// when the limit passed; line_of then picks single lines out of the output.
struct ChildResult {
  bool finished = false;
  DWORD status = 0;
  std::string out;
  std::vector<std::string> boxes; /* "title|text" of each box the watchdog closed */
};

// The + 1 keeps the trailing backslash, so a file name can be appended directly. Without a
// backslash, npos + 1 wraps to 0 and the result is empty.
static std::string own_directory() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.rfind('\\') + 1);
}

static std::string upper(std::string s) {
  // The cast matters for bytes above 127: as a negative char they would be outside the range
  // toupper accepts.
  for (char &c : s) c = (char)toupper((unsigned char)c);
  return s;
}

/* The current environment with the overrides applied; a null value
   removes the variable. */
static std::string environment_block(const std::map<std::string, const char *> &overrides) {
  // Windows ignores case in variable names, so the upper-case key makes an override of HOMEDRIVE
  // replace an entry spelled HomeDrive. The map also keeps the block sorted by name. The value is
  // the whole "name=value" entry in its own spelling.
  std::map<std::string, std::string> vars; /* by upper-case name */
  char *env = GetEnvironmentStringsA();
  for (char *p = env; *p; p += strlen(p) + 1) {
    std::string entry = p;
    // The search starts at index 1 because Windows keeps entries such as "=C:=C:\dir", whose name
    // itself begins with an equals sign; that one is kept under the name "=C:".
    size_t eq = entry.find('=', 1);
    if (eq == std::string::npos) continue;
    vars[upper(entry.substr(0, eq))] = entry;
  }
  FreeEnvironmentStringsA(env);
  for (const auto &o : overrides) {
    if (o.second)
      vars[upper(o.first)] = o.first + "=" + o.second;
    else
      vars.erase(upper(o.first));
  }
  std::string block;
  // Every entry carries its own terminating null, and the null added on return ends the block: A=1
  // and B=2 give "A=1\0B=2\0\0".
  for (const auto &v : vars) block += v.second + '\0';
  return block + '\0';
}

// Handed to close_boxes through the LPARAM of EnumWindows. Both pointers refer to locals of
// run_child, which outlive the enumeration.
struct BoxSearch {
  DWORD pid;
  int button;
  std::vector<std::string> *boxes;
  std::set<HWND> *seen; /* a box still there at the next look is not counted again */
};

static BOOL CALLBACK collect_text(HWND child, LPARAM data) {
  char cls[64], text[4096];
  GetClassNameA(child, cls, sizeof cls);
  // Only static controls count, so button captions stay out of the recorded text. Several texts
  // are joined with a space.
  if (_stricmp(cls, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
    std::string *out = (std::string *)data;
    if (!out->empty()) *out += " ";
    *out += text;
  }
  return TRUE;
}

static BOOL CALLBACK close_boxes(HWND hwnd, LPARAM data) {
  BoxSearch *search = (BoxSearch *)data;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != search->pid || !IsWindowVisible(hwnd)) return TRUE;
  // insert() reports true only for a handle not met before, so a box is recorded once, yet the
  // messages below are posted again on each look while it stays open.
  if (search->seen->insert(hwnd).second) {
    char title[256];
    GetWindowTextA(hwnd, title, sizeof title);
    std::string text;
    EnumChildWindows(hwnd, collect_text, (LPARAM)&text);
    search->boxes->push_back(std::string(title) + "|" + text);
  }
  // Posting returns without waiting for the child's thread. The button command goes first so that
  // the box is answered with that button before the close request arrives.
  PostMessageA(hwnd, WM_COMMAND, search->button, 0);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

/* Runs the program with the arguments and environment overrides; boxes it
   shows are read and answered with the button, then closed; it is killed
   after the time limit. */
static ChildResult run_child(const std::string &exe, const std::string &args,
                             const std::map<std::string, const char *> &env, int button = IDOK,
                             DWORD limit_ms = 60000) {
  ChildResult result;
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE read_end, write_end;
  CreatePipe(&read_end, &write_end, &sa, 0);
  // Both pipe ends were created inheritable; the child needs just the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write_end;
  si.hStdError = write_end;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  // The quoted path becomes the child's argv[0]. The arguments follow unchanged, so callers do
  // their own quoting.
  std::string line = "\"" + exe + "\" " + args;
  std::string block = environment_block(env);
  if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, &block[0], nullptr, &si, &pi)) {
    CloseHandle(read_end);
    CloseHandle(write_end);
    result.out = "<could not start " + exe + ">";
    return result;
  }
  // The child now holds its own copy of the write end. If this one stayed open, the last read loop
  // would wait forever, since the pipe would still have a writer.
  CloseHandle(write_end);
  DWORD start = GetTickCount();
  std::set<HWND> seen;
  for (;;) {
    DWORD available = 0;
    // A child blocked on a full pipe could not exit, so the pipe is emptied on each round. Peeking
    // first avoids a ReadFile that would block on an empty pipe.
    while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available) {
      char buf[4096];
      DWORD got = 0;
      if (!ReadFile(read_end, buf, available < sizeof buf ? available : sizeof buf, &got, nullptr) || !got) break;
      result.out.append(buf, got);
    }
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
    BoxSearch search = {pi.dwProcessId, button, &result.boxes, &seen};
    EnumWindows(close_boxes, (LPARAM)&search);
    // The unsigned difference stays right even when the tick count wraps round to 0 during the
    // run.
    if (GetTickCount() - start > limit_ms) {
      TerminateProcess(pi.hProcess, 255);
      WaitForSingleObject(pi.hProcess, 5000);
      break;
    }
  }
  // Collects what the child wrote between the last peek and its end; ReadFile fails once the pipe
  // is empty and has no writer.
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(read_end, buf, sizeof buf, &got, nullptr) && got) result.out.append(buf, got);
  result.finished = GetTickCount() - start <= limit_ms;
  GetExitCodeProcess(pi.hProcess, &result.status);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read_end);
  return result;
}

/* The line of the report that starts with the prefix, without it. */
static std::string line_of(const std::string &out, const std::string &prefix) {
  // The first occurrence counts, so prefixes end in a space: "arg 1 " does not match "arg 10
  // [a10]". For "argc 4\r\n" the prefix "argc " gives "4". A missing prefix gives a marker text
  // that shows up in the failed comparison.
  size_t at = out.find(prefix);
  if (at == std::string::npos) return "<no line " + prefix + ">";
  size_t end = out.find_first_of("\r\n", at);
  return out.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
}

static const std::string kApp = own_directory() + STARTUP_APP_NAME;

class Startup : public ToolkitTest {};

TEST_F(Startup, RegistersTheWindowClassesAndRunsTheMainLoop) {
  ChildResult r = run_child(kApp, "one \"two three\" \"\" four", {{"HOMEDRIVE", "C:"}, {"HOMEPATH", "\\"}});
  ASSERT_TRUE(r.finished) << r.out;
  // The child returns 7 only after nyApplicationEntry has come back, so this also shows that it
  // left by the normal way.
  EXPECT_EQ(r.status, 7u) << r.out;
  EXPECT_TRUE(r.boxes.empty());

  const std::string f = "style=0x3 extra=4 class_extra=0 cursor=0 icon=1 background=";
  EXPECT_EQ(line_of(r.out, "class nyFrameClass "), f + "16 proc=1");    /* COLOR_BTNFACE + 1 */
  EXPECT_EQ(line_of(r.out, "class nyMDIFrameClass "), f + "13 proc=1"); /* COLOR_APPWORKSPACE + 1 */
  EXPECT_EQ(line_of(r.out, "class nyMDIChildFrameClass "), f + "16 proc=1");
  EXPECT_EQ(line_of(r.out, "class nyPanelClass "),
            "style=0x3 extra=4 class_extra=0 cursor=0 icon=0 background=light-grey proc=1");
  // 0x2b is the common 0x3 plus 0x8 for double clicks and 0x20 for an own context; background 6 is
  // COLOR_WINDOW + 1.
  EXPECT_EQ(line_of(r.out, "class nyCanvasClass "),
            "style=0x2b extra=4 class_extra=0 cursor=0 icon=0 background=6 proc=1"); /* +DBLCLKS, OWNDC */
  // A class that is not registered is reported as "missing", which has no cursor field and so
  // fails here too.
  for (const char *c : {"nyBUTTON", "nyCOMBOBOX", "nyLISTBOX", "nyEDIT", "nySTATIC"})
    EXPECT_NE(line_of(r.out, std::string("class ") + c + " ").find(" cursor=0 "), std::string::npos) << c;
  EXPECT_EQ(line_of(r.out, "tables "), "1 1");

  EXPECT_EQ(line_of(r.out, "app "), "tolvin class toolkit_win_main_app");
  EXPECT_EQ(line_of(r.out, "settings "), "C:\\tolvin.ini");
  // The program name and three arguments: the empty quoted one is expected to be dropped, which
  // makes "four" number 3.
  EXPECT_EQ(line_of(r.out, "argc "), "4");
  EXPECT_EQ(line_of(r.out, "arg 1 "), "[one]");
  EXPECT_EQ(line_of(r.out, "arg 2 "), "[two three]");
  EXPECT_EQ(line_of(r.out, "arg 3 "), "[four]");
  EXPECT_EQ(line_of(r.out, "argv end "), "null");
  EXPECT_EQ(line_of(r.out, "main loop ended "), "1 after 3 ticks");
}

TEST_F(Startup, SettingsPathAndClassNameFollowHomeAndTheExecutable) {
  /* A copy of the program whose name has two dots. */
  std::string dir = TempDir();
  // Only the last extension may go: my.app.exe has to give the class name my.app.
  std::string copy = dir + "\\my.app.exe";
  ASSERT_TRUE(CopyFileA(kApp.c_str(), copy.c_str(), FALSE));

  ChildResult r = run_child(copy, "", {{"HOMEDRIVE", "D:"}, {"HOMEPATH", "\\home\\me"}});
  EXPECT_EQ(line_of(r.out, "app "), "tolvin class my.app");
  EXPECT_EQ(line_of(r.out, "settings "), "D:\\home\\me\\tolvin.ini");

  // HOMEPATH alone is not enough: without HOMEDRIVE the settings are expected beside the
  // executable.
  r = run_child(copy, "", {{"HOMEDRIVE", nullptr}, {"HOMEPATH", "\\home\\me"}});
  EXPECT_EQ(line_of(r.out, "settings "), dir + "\\tolvin.ini");
  DeleteFileA(copy.c_str());
}

TEST_F(Startup, ManyArgumentsAllArrive) {
  std::string args;
  for (int i = 1; i <= 60; i++) args += "a" + std::to_string(i) + " ";
  ChildResult r = run_child(kApp, args, {});
  EXPECT_EQ(line_of(r.out, "argc "), "61");
  EXPECT_EQ(line_of(r.out, "arg 49 "), "[a49]");
  EXPECT_EQ(line_of(r.out, "arg 60 "), "[a60]");
  EXPECT_EQ(line_of(r.out, "argv end "), "null");
}

TEST_F(Startup, AClassThatCannotBeRegisteredEndsTheProcess) {
  const struct {
    const char *taken, *message;
  } cases[] = {
      {"nyFrameClass", "Nyvel Fatal Error: Can't register Frame Window class"},
      {"nyMDIFrameClass", "Nyvel Fatal Error: Can't register MDI Frame window class"},
      {"nyMDIChildFrameClass", "Nyvel Fatal Error: Can't register MDI child frame window class"},
      {"nyPanelClass", "Nyvel Fatal Error: Can't register Panel Window class"},
      {"nyCanvasClass", "Nyvel Fatal Error: Can't register Canvas class"},
      {"nyEDIT", "Nyvel Fatal Error: Can't register cursorless class"},
  };
  for (const auto &c : cases) {
    ChildResult r = run_child(kApp, "", {{"STARTUP_APP_TAKE_CLASS", c.taken}});
    EXPECT_TRUE(r.finished) << c.taken;
    // The child prints this line in Initialize, after the classes are registered, so its absence
    // shows that start-up stopped earlier.
    EXPECT_EQ(r.out.find("app "), std::string::npos) << c.taken << ": start-up went on";
    ASSERT_EQ(r.boxes.size(), 1u) << c.taken;
    EXPECT_NE(r.boxes[0].find(c.message), std::string::npos) << r.boxes[0];
  }
}

TEST_F(Startup, AStringSearchOverNodesWithoutStringKeysIsFatal) {
  ChildResult r = run_child(kApp, "", {{"STARTUP_APP_BAD_FIND", "1"}});
  EXPECT_TRUE(r.finished);
  // Printed right after the search, so its absence shows that Find did not return.
  EXPECT_EQ(r.out.find("searched"), std::string::npos);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_NE(r.boxes[0].find("Nyvel Fatal Error: nyList: string key not present, probably did not Append correctly!"),
            std::string::npos)
      << r.boxes[0];
}

TEST_F(Startup, TheContinueQuestion) {
  ChildResult yes = run_child(kApp, "", {{"STARTUP_APP_ASK", "20"}}, IDYES);
  ASSERT_EQ(yes.boxes.size(), 1u);
  EXPECT_EQ(yes.boxes[0], "Question|" + std::string(20, 'q') + "\nContinue?");
  EXPECT_NE(yes.out.find("continued"), std::string::npos);
  EXPECT_NE(yes.out.find("main loop ended"), std::string::npos);

  ChildResult no = run_child(kApp, "", {{"STARTUP_APP_ASK", "20"}}, IDNO);
  EXPECT_TRUE(no.finished);
  EXPECT_EQ(no.out.find("continued"), std::string::npos);
  EXPECT_NE(no.out.find("on exit"), std::string::npos); /* the application's OnExit ran */
  // The question and then the exit notice; run_child answers both with the same button.
  ASSERT_EQ(no.boxes.size(), 2u);
  EXPECT_NE(no.boxes[1].find("Exiting"), std::string::npos) << no.boxes[1];
}

TEST_F(Startup, LongMessagesAreCutToTheScratchBuffer) {
  ChildResult ask = run_child(kApp, "", {{"STARTUP_APP_ASK", "5000"}}, IDYES);
  ASSERT_EQ(ask.boxes.size(), 1u);
  EXPECT_NE(ask.out.find("continued"), std::string::npos);
  std::string text = ask.boxes[0].substr(ask.boxes[0].find('|') + 1);
  EXPECT_EQ(text.size(), 1499u);
  // The suffix "\nContinue?" has 10 characters, which leaves 1489 of the 5000 q's. Comparing
  // inside EXPECT_TRUE keeps a failure from printing both long strings.
  EXPECT_TRUE(text == std::string(1499 - 10, 'q') + "\nContinue?"); /* the question stays */

  ChildResult fatal = run_child(kApp, "", {{"STARTUP_APP_FATAL", "5000"}});
  EXPECT_TRUE(fatal.finished);
  EXPECT_EQ(fatal.out.find("main loop"), std::string::npos);
  ASSERT_EQ(fatal.boxes.size(), 1u);
  text = fatal.boxes[0].substr(fatal.boxes[0].find('|') + 1);
  EXPECT_EQ(text.size(), 1499u);
  // "Title: " takes 7 characters, which leaves 1492 of the message.
  EXPECT_TRUE(text == "Title: " + std::string(1499 - 7, 'm'));

  // Here the message itself lies in the scratch buffer, so putting the title before it must not
  // overwrite it.
  ChildResult shared = run_child(kApp, "", {{"STARTUP_APP_FATAL_FROM_SCRATCH", "read into the scratch buffer"}});
  ASSERT_EQ(shared.boxes.size(), 1u);
  EXPECT_NE(shared.boxes[0].find("|Title: read into the scratch buffer"), std::string::npos) << shared.boxes[0];
}
