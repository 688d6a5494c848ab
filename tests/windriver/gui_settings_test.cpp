// The global GUI functions in a whole program: the runtime image reads and
// writes its settings file, the one under HOMEDRIVE and HOMEPATH and a file
// it names, and writes what it read into a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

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
         "(exit 0)";
}

TEST(GuiSettings, SettingsFilesReadWhatWasWritten) {
  Folder dir{"gui_settings", {"log.txt", "tolvin.ini", "named.ini"}};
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
  EXPECT_NE(read_file(dir.file("named.ini")).find("count=12"), std::string::npos);
  EXPECT_EQ(finish(p, 20000), 0u);
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "gui_settings_test", &tolvin, &windriver); }
