// The class library's standard dialogs driven from outside: a program run
// by tolvin.exe shows a message box, a text prompt or a file chooser,
// windriver presses its buttons, types into it or closes it, and the
// program writes the answer into a file. The argument checks' wordings
// are written by a program of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

// Runs the program, which notes (answer X) once its dialog TITLE is gone;
// the windriver commands act on the dialog in turn. The noted line, or
// what the log held when it never came.
std::string answer_after(const std::string &body, const std::string &title, const std::vector<std::string> &commands) {
  std::string log = temp_log("gui_dialogs");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(note_definition(log) + body));
  EXPECT_NE(p, nullptr);
  if (!p) return "";
  EXPECT_EQ(drive(windriver, "wait " + quote(title) + " 20000").first, 0u);
  for (const std::string &c : commands) EXPECT_EQ(drive(windriver, c).first, 0u) << c;
  std::string text;
  WaitUntil([&] { return (text = read_file(log)).find("(answer") != std::string::npos; });
  finish(p, 5000);
  DeleteFileA(log.c_str());
  size_t at = text.find("(answer");
  return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
}

struct MessageBoxCase {
  const char *style;
  const char *command;  // what windriver does to the box "Question"
  const char *answer;
};

class MessageBoxAnswers : public ::testing::TestWithParam<MessageBoxCase> {};

TEST_P(MessageBoxAnswers, ByTheButtonPressedOrTheClosingAnswer) {
  const MessageBoxCase &c = GetParam();
  std::string body = std::string("(note (list 'answer (message-box \"Question\" \"Save the changes?\" #f '(") +
                     c.style + "))))";
  EXPECT_EQ(answer_after(body, "Question", {c.command}), std::string("(answer ") + c.answer + ")");
}

INSTANTIATE_TEST_SUITE_P(
    GuiDialogs, MessageBoxAnswers,
    ::testing::Values(MessageBoxCase{"ok", "press Question Ok", "ok"},
                      MessageBoxCase{"ok", "close Question", "ok"},
                      MessageBoxCase{"ok-cancel", "press Question Ok", "ok"},
                      MessageBoxCase{"ok-cancel", "press Question Cancel", "cancel"},
                      MessageBoxCase{"ok-cancel", "close Question", "cancel"},
                      // Return presses the default button
                      MessageBoxCase{"ok-cancel", "strokes Question return", "ok"},
                      MessageBoxCase{"yes-no", "press Question Yes", "yes"},
                      MessageBoxCase{"yes-no", "press Question No", "no"},
                      MessageBoxCase{"yes-no", "close Question", "no"}));

struct TextPromptCase {
  const char *name;
  std::vector<std::string> commands;  // on the prompt "Name"
  const char *answer;
};

class TextPromptAnswers : public ::testing::TestWithParam<TextPromptCase> {};

TEST_P(TextPromptAnswers, TheTypedTextOrFalse) {
  const TextPromptCase &c = GetParam();
  std::string body = "(note (list 'answer (get-text-from-user \"Name\" \"Your name:\" #f \"old\")))";
  EXPECT_EQ(answer_after(body, "Name", c.commands), std::string("(answer ") + c.answer + ")");
}

INSTANTIATE_TEST_SUITE_P(
    GuiDialogs, TextPromptAnswers,
    ::testing::Values(
        // the initial text is selected and the field has the focus, so typing replaces it
        TextPromptCase{"TypedThenOk", {"keys Name ann", "press Name Ok"}, "\"ann\""},
        TextPromptCase{"ReturnIsOk", {"keys Name bo", "strokes Name return"}, "\"bo\""},
        TextPromptCase{"InitialValueKept", {"press Name Ok"}, "\"old\""},
        TextPromptCase{"Cancel", {"keys Name ann", "press Name Cancel"}, "#f"},
        TextPromptCase{"Closed", {"close Name"}, "#f"}),
    [](const ::testing::TestParamInfo<TextPromptCase> &i) { return std::string(i.param.name); });


TEST(GuiDialogs, GetFileAnswersTheChosenPathOrFalse) {
  std::string path = temp_dir() + "gui_dialogs_chosen.txt";
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(f);
  std::string body = "(note (list 'answer (get-file \"Pick a file\" #f " + scheme_path(temp_dir()) + ")))";
  std::string chosen = answer_after(body, "Pick a file", {"fill \"Pick a file\" gui_dialogs_chosen.txt",
                                                         "press \"Pick a file\" Open"});
  EXPECT_NE(chosen.find("gui_dialogs_chosen.txt\")"), std::string::npos) << chosen;
  EXPECT_EQ(answer_after(body, "Pick a file", {"press \"Pick a file\" Cancel"}), "(answer #f)");
  DeleteFileA(path.c_str());
}

TEST(GuiDialogs, PutFileOverItsParentAnswersTheNamedPath) {
  std::string body = "(define f (make-object frame% \"Owner\" #f 200 100 40 40)) (send f show #t)"
                     "(note (list 'answer (put-file \"Save as\" f " + scheme_path(temp_dir()) + " \"draft.txt\")))";
  std::string chosen = answer_after(body, "Save as", {"fill \"Save as\" gui_dialogs_new.txt", "press \"Save as\" Save"});
  EXPECT_NE(chosen.find("gui_dialogs_new.txt\")"), std::string::npos) << chosen;
}

// Each check raises before a dialog is made; the program writes the
// messages in order and ends.
TEST(GuiDialogs, ArgumentChecksUseTheFunctionsNames) {
  const char *cases[][2] = {
      {"(message-box 5 \"m\")", "message-box: expects argument of type <string>; given 5"},
      {"(message-box \"t\" 'm)", "message-box: expects argument of type <string or #f>; given m"},
      {"(message-box \"t\" \"m\" 3)", "message-box: expects argument of type <frame% or dialog% object or #f>; given 3"},
      {"(message-box \"t\" \"m\" #f '())",
       "message-box: expects argument of type <style list including ok, ok-cancel, or yes-no>; given ()"},
      {"(message-box \"t\" \"m\" #f '(ok stop))",
       "message-box: expects argument of type <style list, stop not allowed>; given (ok stop)"},
      {"(get-text-from-user \"t\" \"m\" #f 7)", "get-text-from-user: expects argument of type <string>; given 7"},
      {"(get-text-from-user \"t\" \"m\" #f \"\" '(password))",
       "get-text-from-user: expects argument of type <empty style list>; given (password)"},
      {"(get-file 9)", "get-file: expects argument of type <string or #f>; given 9"},
      {"(put-file #f 'frame)", "put-file: expects argument of type <frame% or dialog% object or #f>; given frame"},
      {"(put-file #f #f #f #f #f '(multi))", "put-file: expects argument of type <empty style list>; given (multi)"},
  };
  std::string log = temp_log("gui_dialog_checks");
  std::string body = note_definition(log);
  for (auto &c : cases) body += std::string("(note (with-handlers ((exn? exn-message)) ") + c[0] + "))";
  body += "(note 'done)";
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(body + "(exit 0)"));
  ASSERT_NE(p, nullptr);
  std::string text;
  WaitUntil([&] { return has_line(text = read_file(log), "done"); });
  finish(p, 5000);
  DeleteFileA(log.c_str());
  std::string expected;
  for (auto &c : cases) expected += quote(c[1]) + "\n";
  EXPECT_EQ(text, expected + "done\n");
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "gui_dialogs_test", &tolvin, &windriver); }
