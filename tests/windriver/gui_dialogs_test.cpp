// The global GUI functions in a whole program: the runtime image reads and
// writes its settings file (the one under HOMEDRIVE and HOMEPATH, and a
// file it names), then pops a menu up on a canvas whose item windriver
// chooses with the keyboard, and dismisses it once. The program writes
// what it got into a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

std::string scheme_text(std::string s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A folder of the test's own, with the program's log and files.
struct Folder {
  std::string path;
  Folder() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    path = std::string(dir) + "gui_dialogs_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
  }
  ~Folder() {
    for (const char *name : {"log.txt", "tolvin.ini", "named.ini"}) DeleteFileA(file(name).c_str());
    RemoveDirectoryA(path.c_str());
  }
  std::string file(const char *name) const { return path + "\\" + name; }
};

std::string program(const Folder &dir) {
  std::string log = scheme_text(dir.file("log.txt")), named = scheme_text(dir.file("named.ini"));
  return "(define (note x) (call-with-output-file " + log +
         " (lambda (p) (write x p) (newline p)) 'append))"
         // the settings file under HOMEDRIVE and HOMEPATH, and a named one
         "(write-resource \"Driven\" \"name\" \"Ada\")"
         "(write-resource \"Driven\" \"count\" 12 " + named + ")"
         "(let ((s (box \"\")) (n (box 0)) (none (box 5)))"
         "  (note (list 'resources (get-resource \"Driven\" \"name\" s) (unbox s)"
         "              (get-resource \"Driven\" \"count\" n " + named + ") (unbox n)"
         "              (get-resource \"Driven\" \"count\" none) (unbox none))))"
         "(define f (make-object frame% #f \"Popup Driver\" 40 40 300 200))"
         "(define m (make-object menu% #f (lambda (m e)"
         "  (note (list 'popup (send e get-menu-id) (is-a? e control-event%) (send e get-event-type))))))"
         "(send m append 7 \"First\") (send m append 8 \"Second\")"
         "(define popper% (class*/names (this super-init) canvas% () args"
         "  (override (on-event (lambda (e) (when (send e button-down?) (send this popup-menu m 20 20)))))"
         "  (sequence (apply super-init args))))"
         "(make-object popper% (make-object panel% f) 0 0 280 150)"
         "(send f show #t)"
         "(note 'ready)";
}

TEST(GuiDialogs, SettingsFileAndPopupMenuDrivenFromOutside) {
  Folder dir;
  SetEnvironmentVariableA("HOMEDRIVE", dir.path.substr(0, 2).c_str());
  SetEnvironmentVariableA("HOMEPATH", dir.path.substr(2).c_str());
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(program(dir)));
  ASSERT_NE(p, nullptr);
  std::string log = dir.file("log.txt"), text;
  auto logged = [&](const std::string &line) {
    WaitUntil([&] { return has_line(text = read_file(log), line); });
    return has_line(text, line);
  };

  EXPECT_TRUE(logged("(resources #t \"Ada\" #t 12 #f 5)")) << text;
  EXPECT_NE(read_file(dir.file("tolvin.ini")).find("name=Ada"), std::string::npos);

  ASSERT_TRUE(logged("ready")) << text;
  const std::string title = "\"Popup Driver\"";
  EXPECT_EQ(drive(windriver, "click-at " + title + " 100 60").first, 0u);
  EXPECT_EQ(drive(windriver, "menu ddn").first, 0u);
  EXPECT_TRUE(logged("(popup 8 #t menu)")) << text;
  EXPECT_EQ(drive(windriver, "click-at " + title + " 100 60").first, 0u);
  EXPECT_EQ(drive(windriver, "menu e").first, 0u);
  EXPECT_TRUE(logged("(popup 0 #t menu)")) << text;

  drive(windriver, "close " + title);
  finish(p, 5000);
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "gui_dialogs_test", &tolvin, &windriver); }
