// The standard editor keymap from the keyboard: tolvin.exe shows the class
// library's text% in an editor canvas, its keymap given to the current
// text keymap initializer; windriver presses the keys and the program
// writes the text and the selection after every change into a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

std::string program(const std::string &log) {
  return note_definition(log) +
         "(define f (make-object frame% \"Editor Keys\" #f 400 200 40 40))"
         "(define noting-text% (class text% args"
         "  (inherit get-text get-start-position get-end-position)"
         "  (private (state (lambda () (note (list (get-text) (get-start-position) (get-end-position))))))"
         "  (override (after-insert (lambda (s l) (state))) (after-delete (lambda (s l) (state)))"
         "            (after-set-position (lambda () (state))))"
         "  (sequence (apply super-init args))))"
         "(define t (make-object noting-text%))"
         "((current-text-keymap-initializer) (send t get-keymap))"
         "(define c (make-object editor-canvas% f t))"
         "(send f show #t)"
         "(send c focus)"
         "(note 'ready)";
}

struct Step {
  std::vector<std::string> commands;  // windriver's, each after the window's title
  const char *state;                  // the text, the start and the end of the selection
};

TEST(EditorKeys, CutCopyPasteUndoAndSelectAllFromTheKeyboard) {
  std::string log = temp_log("editor_keys");
  const std::string title = "\"Editor Keys\"";
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(program(log)));
  ASSERT_NE(p, nullptr);
  std::string text;
  ASSERT_EQ(drive(windriver, "wait " + title + " 20000").first, 0u);
  ASSERT_TRUE(WaitUntil([&] { return has_line(text = read_file(log), "ready"); })) << text;
  const Step steps[] = {
      {{"keys hello"}, "(\"hello\" 5 5)"},
      {{"ctrl-key a"}, "(\"hello\" 0 5)"},
      {{"ctrl-key c", "strokes end", "ctrl-key v"}, "(\"hellohello\" 10 10)"},
      {{"ctrl-key z"}, "(\"hello\" 5 5)"},
      {{"ctrl-key a", "ctrl-key x"}, "(\"\" 0 0)"},
      {{"ctrl-key v"}, "(\"hello\" 5 5)"},
      {{"strokes left left", "keys X"}, "(\"helXlo\" 4 4)"},
      {{"strokes home", "ctrl-key k"}, "(\"\" 0 0)"},
  };
  for (const Step &s : steps) {
    size_t seen = text.size();
    for (const std::string &command : s.commands) {
      size_t blank = command.find(' ');
      EXPECT_EQ(drive(windriver, command.substr(0, blank) + " " + title + command.substr(blank)).first, 0u) << command;
    }
    EXPECT_TRUE(WaitUntil([&] {
      text = read_file(log);
      return text.find(std::string(s.state) + "\n", seen) != std::string::npos;
    })) << s.commands[0]
        << "\n"
        << text.substr(seen);
  }
  drive(windriver, "close " + title);
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "editor_keys_test", &tolvin, &windriver); }
