// Leaving Sprucetop from outside: tolvin.exe is started in a folder of its
// own holding the pictures and sounds it opens, with a private
// preferences folder; once the transcript is up, File > Exit is chosen
// through the menu bar (or Ctrl+Q pressed), the framework's questions are
// answered with windriver, and the process must end with status 0 and
// leave no process behind. On the way: the about box, and starts without
// the icon's or the splash's picture.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

using namespace driving;

std::string tolvin_exe, windriver;

const char *const TRANSCRIPT = "Direct - SpruceTop LOGO";
const char *const GRAPHICS = "Graphics - Sprucetop LOGO";
const char *const EDITOR = "Untitled - SpruceTop LOGO";
const char *const EXIT_QUESTION = "Are you sure you want to exit?";

std::string folder_of(const std::string &path) { return path.substr(0, path.find_last_of("\\/")); }

// A fresh folder: work/ (the program's current folder, with the assets
// copied from beside tolvin.exe) and home/ (its preferences folder).
struct Place {
  std::string root, work, home;
  explicit Place(const char *stem) {
    root = temp_dir() + stem + "_" + std::to_string(GetCurrentProcessId());
    work = root + "\\work";
    home = root + "\\home";
    remove_tree(root);
    for (const std::string &d : {root, work, home, work + "\\sounds"}) CreateDirectoryA(d.c_str(), nullptr);
    std::string app = folder_of(tolvin_exe);
    for (const char *f : {"splash1.jpg", "icona.jpg", "sounds\\break.wav", "sounds\\error.wav"})
      CopyFileA((app + "\\" + f).c_str(), (work + "\\" + f).c_str(), FALSE);
  }
  ~Place() { remove_tree(root); }
  // the framework's question about the transcript, named by its file: Direct
  // of the current folder
  std::string direct_unsaved() const { return "The file \"" + work + "\\Direct\" is not saved."; }
  static void remove_tree(const std::string &dir) {
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string name = d.cFileName, path = dir + "\\" + name;
        if (name == "." || name == "..") continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          remove_tree(path);
        else
          DeleteFileA(path.c_str());
      } while (FindNextFileA(h, &d));
      FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
  }
};

// tolvin.exe started in WORK with HOME as its preferences folder, as from
// the desktop: no standard handles, but a standard output OUT when given.
struct Program {
  HANDLE process = nullptr;
  DWORD id = 0;
  explicit Program(const Place &place, HANDLE out = nullptr, const std::string &exe = tolvin_exe) {
    SetEnvironmentVariableA("HOMEDRIVE", place.home.substr(0, 2).c_str());
    SetEnvironmentVariableA("HOMEPATH", place.home.substr(2).c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdError = INVALID_HANDLE_VALUE;
    si.hStdOutput = out ? out : INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION pi;
    std::string line = quote(exe);
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, out != nullptr, 0, nullptr, place.work.c_str(), &si,
                       &pi)) {
      CloseHandle(pi.hThread);
      process = pi.hProcess;
      id = pi.dwProcessId;
    }
  }
  ~Program() {
    if (process && WaitForSingleObject(process, 0) != WAIT_OBJECT_0) TerminateProcess(process, 99);
    if (process) CloseHandle(process);
  }
  bool ended(DWORD ms) const { return WaitForSingleObject(process, ms) == WAIT_OBJECT_0; }
  DWORD status() const {
    DWORD s = 0xFFFFFFFF;
    GetExitCodeProcess(process, &s);
    return s;
  }
};

// The system's own processes that the first window program of a session
// may happen to start (the desktop and its services): not the program's.
bool session_process(const char *exe) {
  for (const char *name : {"explorer.exe", "services.exe", "winedevice.exe", "plugplay.exe", "rpcss.exe",
                           "svchost.exe", "conhost.exe"})
    if (!_stricmp(exe, name)) return true;
  return false;
}

// The processes of this id, or started by it, that still run: their names.
std::string processes_left(DWORD id) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 e = {};
  e.dwSize = sizeof e;
  std::string left;
  for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e))
    if (e.th32ProcessID == id || (e.th32ParentProcessID == id && !session_process(e.szExeFile)))
      left += std::string(e.szExeFile) + " (" + std::to_string(e.th32ProcessID) + ") ";
  CloseHandle(snap);
  return left;
}

// A visible top-level window TITLE of the process with a child whose text
// is TEXT (a line of a dialog's message).
struct Search {
  DWORD id;
  const char *title;
  const std::string *text;
  bool found;
};

BOOL CALLBACK child_says(HWND c, LPARAM arg) {
  auto *s = (Search *)arg;
  char buf[256];
  if (GetWindowTextA(c, buf, sizeof buf) && *s->text == buf) s->found = true;
  return !s->found;
}

BOOL CALLBACK top_level_says(HWND w, LPARAM arg) {
  auto *s = (Search *)arg;
  DWORD owner;
  char buf[256];
  GetWindowThreadProcessId(w, &owner);
  if (owner == s->id && IsWindowVisible(w) && GetWindowTextA(w, buf, sizeof buf) && !strcmp(buf, s->title))
    EnumChildWindows(w, child_says, arg);
  return !s->found;
}

bool window_says(DWORD id, const char *title, const std::string &text) {
  Search s = {id, title, &text, false};
  EnumWindows(top_level_says, (LPARAM)&s);
  return s.found;
}

// The dialog "Warning" that says TEXT gets its button LABEL pressed.
bool answer(const Program &p, const std::string &text, const char *label) {
  if (!WaitUntil([&] { return window_says(p.id, "Warning", text); }, 30000)) return false;
  std::string press = "press Warning " + quote(label);
  return WaitUntil([&] { return drive(windriver, press).first == 0; }, 30000);
}

bool gone(const Program &p, const std::string &text) {
  return WaitUntil([&] { return !window_says(p.id, "Warning", text); }, 30000);
}

// File > Exit in the window TITLE: its File menu opened with Alt+F, and
// its last item chosen. Under load the window can miss being brought to
// the front, so that the keys go elsewhere and no menu opens: Alt+F is then
// pressed again.
void choose_exit(const char *title) {
  for (int tries = 0; tries < 3; tries++) {
    EXPECT_EQ(drive(windriver, "alt-key " + quote(title) + " f").first, 0u);
    if (drive(windriver, "menu ur").first == 0) return;
  }
  ADD_FAILURE() << "the File menu of \"" << title << "\" did not open";
}

void started(const Program &p) {
  ASSERT_NE(p.process, nullptr) << "cannot start " << tolvin_exe;
  ASSERT_EQ(drive(windriver, "wait " + quote(TRANSCRIPT) + " 120000").first, 0u);
  ASSERT_EQ(drive(windriver, "wait " + quote(GRAPHICS) + " 30000").first, 0u);
}

void ends_with_status_0(const Program &p) {
  ASSERT_TRUE(p.ended(60000)) << "tolvin.exe still runs";
  EXPECT_EQ(p.status(), 0u);
  std::string left;
  EXPECT_TRUE(WaitUntil([&] { return (left = processes_left(p.id)).empty(); }, 30000)) << "left: " << left;
}

struct ExitCase {
  const char *name;
  const char *window;      // where File > Exit is chosen
  const char *shortcut;    // Ctrl+letter pressed there instead, or ""
  const char *prefs;       // the preferences file's text, or ""
  bool question;           // the framework asks whether to exit
  const char *unsaved;     // the button pressed when asked about Direct
};

class SprucetopExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(SprucetopExit, EndsWithStatus0) {
  const ExitCase &c = GetParam();
  Place place(c.name);
  if (*c.prefs) std::ofstream(place.home + "\\tolvin.pre") << c.prefs;
  Program p(place);
  started(p);
  ASSERT_EQ(drive(windriver, "wait " + quote(c.window) + " 30000").first, 0u);
  if (*c.shortcut)
    EXPECT_EQ(drive(windriver, "ctrl-key " + quote(c.window) + " " + c.shortcut).first, 0u);
  else
    choose_exit(c.window);
  if (c.question) {
    ASSERT_TRUE(answer(p, EXIT_QUESTION, "Exit"));
  }
  ASSERT_TRUE(answer(p, place.direct_unsaved(), c.unsaved));
  ends_with_status_0(p);
  std::string saved = read_file(place.work + "\\Direct");
  if (std::string(c.unsaved) == "Save")
    EXPECT_NE(saved.find("SpruceTop v.1.0"), std::string::npos) << saved;
  else
    EXPECT_EQ(saved, "");
}

INSTANTIATE_TEST_SUITE_P(
    Sprucetop, SprucetopExit,
    ::testing::Values(ExitCase{"FromTheTranscript", TRANSCRIPT, "", "", true, "Close Anyway"},
                      ExitCase{"FromTheGraphicsWindow", GRAPHICS, "", "", true, "Close Anyway"},
                      ExitCase{"FromAProgramEditor", EDITOR, "", "", true, "Close Anyway"},
                      ExitCase{"QuitByItsShortcut", TRANSCRIPT, "q", "", true, "Close Anyway"},
                      // the transcript saved as the file Direct of the current folder
                      ExitCase{"SavingTheTranscript", TRANSCRIPT, "", "", true, "Save"},
                      ExitCase{"WithoutTheQuestion", GRAPHICS, "", "((framework:verify-exit #f))", false,
                               "Close Anyway"}),
    [](const ::testing::TestParamInfo<ExitCase> &i) { return std::string(i.param.name); });

// Cancelling either question keeps every window; the next Exit asks again
// and ends the program.
TEST(SprucetopExit, CancelledExitKeepsTheProgram) {
  Place place("CancelledExit");
  Program p(place);
  started(p);
  choose_exit(TRANSCRIPT);
  ASSERT_TRUE(answer(p, EXIT_QUESTION, "Cancel"));
  ASSERT_TRUE(gone(p, EXIT_QUESTION));
  choose_exit(GRAPHICS);
  ASSERT_TRUE(answer(p, EXIT_QUESTION, "Exit"));
  ASSERT_TRUE(answer(p, place.direct_unsaved(), "Cancel"));
  ASSERT_TRUE(gone(p, place.direct_unsaved()));
  EXPECT_FALSE(p.ended(0));
  EXPECT_EQ(drive(windriver, "wait " + quote(TRANSCRIPT)).first, 0u);
  choose_exit(TRANSCRIPT);
  ASSERT_TRUE(answer(p, EXIT_QUESTION, "Exit"));
  ASSERT_TRUE(answer(p, place.direct_unsaved(), "Close Anyway"));
  ends_with_status_0(p);
}

// Without one of its pictures Sprucetop starts as ever and nothing is
// reported: without icona.jpg the windows keep the window system's icon,
// without splash1.jpg the splash shows nothing for its time; the standard
// output stays empty; Exit works as ever.
TEST(SprucetopExit, WithoutAPictureNothingIsReported) {
  for (const char *picture : {"icona.jpg", "splash1.jpg"}) {
    SCOPED_TRACE(picture);
    Place place("WithoutPicture");
    DeleteFileA((place.work + "\\" + picture).c_str());
    std::string output = place.root + "\\output.txt";
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    Program p(place, out);
    CloseHandle(out);
    started(p);
    ASSERT_EQ(drive(windriver, "wait " + quote(EDITOR) + " 30000").first, 0u);
    choose_exit(TRANSCRIPT);
    ASSERT_TRUE(answer(p, EXIT_QUESTION, "Exit"));
    ASSERT_TRUE(answer(p, place.direct_unsaved(), "Close Anyway"));
    ends_with_status_0(p);
    EXPECT_EQ(read_file(output), "");
  }
}

// tolvin.exe copied alone into a folder, without the collects folder
// that comes with it: the console window shows why Sprucetop cannot start
// and what to do; closing it ends the process with status 1.
TEST(SprucetopExit, WithoutItsCollectsFolderTheConsoleSaysWhatToDo) {
  Place place("WithoutCollects");
  std::string alone = place.work + "\\tolvin.exe";
  ASSERT_TRUE(CopyFileA(tolvin_exe.c_str(), alone.c_str(), FALSE));
  Program p(place, nullptr, alone);
  ASSERT_NE(p.process, nullptr);
  ASSERT_EQ(drive(windriver, "wait " + CONSOLE + " 120000").first, 0u);
  std::string text = console_text_ending(windriver, "[Exited]");
  for (const char *line : {"collection-path: collection not found: \"kvlib\" in any of: ()\r\n",
                           "Sprucetop needs the folder collects that comes with tolvin.exe.\r\n"
                           "Keep it beside tolvin.exe, or set VKLHOME to the folder holding it\r\n"
                           "or VKLCOLLECTS to the collects folder itself.\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_FALSE(FindWindowA(nullptr, TRANSCRIPT));
  EXPECT_EQ(drive(windriver, "close " + CONSOLE).first, 0u);
  ASSERT_TRUE(p.ended(30000));
  EXPECT_EQ(p.status(), 1u);
}

// Help > About in the transcript: the message box "About Sprucetop..."
// shows the name, the version and the notice, each on a line of its own.
TEST(SprucetopExit, AboutBoxShowsEachLineOfItsText) {
  Place place("AboutBox");
  Program p(place);
  started(p);
  EXPECT_EQ(drive(windriver, "alt-key " + quote(TRANSCRIPT) + " h").first, 0u);
  EXPECT_EQ(drive(windriver, "menu r").first, 0u);
  const char *about = "About Sprucetop...";
  for (const char *line : {"SpruceTop LOGO", "Version 1.0, built December 2026", "A Logo with turtles, written in Scheme.",
                           "This program is free software; it comes with no warranty."})
    EXPECT_TRUE(WaitUntil([&] { return window_says(p.id, about, line); }, 30000)) << line;
  EXPECT_TRUE(WaitUntil([&] { return drive(windriver, "press " + quote(about) + " Ok").first == 0; }, 30000));
  EXPECT_TRUE(WaitUntil([&] { return !window_says(p.id, about, "SpruceTop LOGO"); }, 30000));
  choose_exit(TRANSCRIPT);
  ASSERT_TRUE(answer(p, EXIT_QUESTION, "Exit"));
  ASSERT_TRUE(answer(p, place.direct_unsaved(), "Close Anyway"));
  ends_with_status_0(p);
}

}  // namespace

int main(int argc, char **argv) {
  return driving::test_main(argc, argv, "sprucetop_exit_test", &tolvin_exe, &windriver);
}
