// The framework's frames, menus and file dialogs in programs run by the
// runtime image from the payload's registrations, each in a fresh work
// folder (a private preferences folder through HOMEDRIVE and HOMEPATH, the
// collection folders with the framework's icons): the file dialogs driven
// from outside by windriver while the program notes what its calls
// answered and the message boxes it showed.
//   framework_frames_test TOLVIN WINDRIVER PAYLOAD-SOURCE-DIR PAYLOAD ICONS
// (run in the folder that holds check.ss)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver, source_dir, payload, icons;

using namespace driving;


// The forms that make a fresh work folder (the private preferences folder
// through HOMEDRIVE and HOMEPATH, the collection folders, the icons), load
// the payload, request the framework and define note.
std::string framework_prelude(const std::string &log) {
  std::string work = scheme_path(temp_dir() + "framework_frames_work_" + std::to_string(GetCurrentProcessId()));
  return note_definition(log) + "(load " + scheme_path(windows_path(source_dir + "/tests/framework-support.ss")) +
         ")(define work " + work + ")(fresh-folders work)(copy-icons " + scheme_path(windows_path(icons)) +
         " work)(parameterize ([read-accept-compiled #t]) (load " + scheme_path(windows_path(payload)) +
         "))(current-library-collection-paths (list (build-path work \"collects\")))"
         // the framework takes message-box when it is invoked: each box it shows is noted
         "(let ([shown message-box]) (set! message-box (lambda (title text . rest)"
         " (note (list 'box title text)) (apply shown title text rest))))"
         "(require-library \"framework.ss\" \"framework\")";
}

// Runs BODY after the prelude; once the window TITLE is up, the windriver
// commands act in turn; answers every line noted as (answer ...) or
// (box ...), in order, waiting until COUNT answers are there.
std::vector<std::string> answers_after(const std::string &body, const std::string &title,
                                       const std::vector<std::string> &commands, size_t count) {
  std::string log = temp_log("framework_frames");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(framework_prelude(log) + body));
  EXPECT_NE(p, nullptr);
  std::vector<std::string> found;
  if (!p) return found;
  EXPECT_EQ(drive(windriver, "wait " + quote(title) + " 60000").first, 0u) << read_file(log);
  for (const std::string &c : commands) EXPECT_EQ(drive(windriver, c).first, 0u) << c << "\n" << read_file(log);
  auto collect = [&] {
    found.clear();
    size_t answers = 0;
    std::string text = read_file(log);
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      std::string line = text.substr(at, text.find('\n', at) - at);
      if (line.rfind("(answer", 0) == 0) answers++;
      if (line.rfind("(answer", 0) == 0 || line.rfind("(box", 0) == 0) found.push_back(line);
      if (text.find('\n', at) == std::string::npos) break;
    }
    return answers >= count;
  };
  WaitUntil(collect);
  finish(p, 5000);
  DeleteFileA(log.c_str());
  return found;
}

TEST(FrameworkFrames, GetFileAnswersTheNormalisedPathOrFalse) {
  std::string path = temp_dir() + "framework_frames_chosen.txt";
  CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  std::string body = "(note (list 'answer (finder:get-file " + scheme_path(temp_dir()) + " \"Pick one\")))";
  std::vector<std::string> chosen =
      answers_after(body, "Pick one", {"fill \"Pick one\" framework_frames_chosen.txt", "press \"Pick one\" Open"}, 1);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_NE(chosen[0].find("framework_frames_chosen.txt\")"), std::string::npos) << chosen[0];
  EXPECT_EQ(answers_after(body, "Pick one", {"press \"Pick one\" Cancel"}, 1), std::vector<std::string>{"(answer #f)"});
  DeleteFileA(path.c_str());
}

TEST(FrameworkFrames, GetFileRefusesANameOutsideItsFilter) {
  std::string path = temp_dir() + "framework_frames_filtered.txt";
  CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  std::string body =
      "(note (list 'answer (finder:get-file " + scheme_path(temp_dir()) + " \"Pick a program\" \".*\\\\.ss\")))";
  std::vector<std::string> got = answers_after(body, "Pick a program",
                                               {"fill \"Pick a program\" framework_frames_filtered.txt",
                                                "press \"Pick a program\" Open", "wait Error", "press Error Ok"},
                                               1);
  EXPECT_EQ(got, (std::vector<std::string>{"(box \"Error\" \"That filename does not have the right form.\")",
                                           "(answer #f)"}));
  DeleteFileA(path.c_str());
}

TEST(FrameworkFrames, PutFileAnswersThePathInNormalCase) {
  std::string body = "(note (list 'answer (finder:put-file \"Draft.txt\" " + scheme_path(temp_dir()) + ")))";
  std::vector<std::string> got =
      answers_after(body, "Select file",
                    {"fill \"Select file\" Framework_Frames_New.TXT", "press \"Select file\" Save"}, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("framework_frames_new.txt\")"), std::string::npos) << got[0];
}

// With framework:file-dialogs common, the framework's own prompt asks
// for the path; its answer goes through the same checks.
struct CommonDialogCase {
  const char *name;
  const char *call;               // after the preference is set
  const char *title;              // of the prompt
  const char *typed;              // under the temporary folder
  std::vector<std::string> then;  // windriver commands after Ok
  const char *box;                // the message of the "Error" box, or none
  const char *expected;           // in the noted answer
};

class CommonDialogs : public ::testing::TestWithParam<CommonDialogCase> {};

TEST_P(CommonDialogs, AnswerTheCheckedPathOrFalse) {
  const CommonDialogCase &c = GetParam();
  std::string path = temp_dir() + "framework_frames_common.txt";
  CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  std::string body =
      "(preferences:set 'framework:file-dialogs 'common)(note (list 'answer " + std::string(c.call) + "))";
  // the prompt's initial text is selected: the keys replace it
  std::vector<std::string> commands = {"keys " + quote(c.title) + " " + quote(temp_dir() + c.typed),
                                       "press " + quote(c.title) + " Ok"};
  commands.insert(commands.end(), c.then.begin(), c.then.end());
  std::vector<std::string> got = answers_after(body, c.title, commands, 1);
  ASSERT_EQ(got.size(), c.box ? 2u : 1u);
  if (c.box) {
    EXPECT_EQ(got[0], std::string("(box \"Error\" \"") + c.box + "\")");
  }
  EXPECT_NE(got.back().find(c.expected), std::string::npos) << got.back();
  DeleteFileA(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(FrameworkFrames, CommonDialogs,
                         ::testing::Values(CommonDialogCase{"GetExisting",
                                                            "(finder:get-file)",
                                                            "Get file",
                                                            "framework_frames_common.txt",
                                                            {},
                                                            nullptr,
                                                            "framework_frames_common.txt\")"},
                                           CommonDialogCase{"GetMissing",
                                                            "(finder:get-file)",
                                                            "Get file",
                                                            "framework_frames_absent.txt",
                                                            {"wait Error", "press Error Ok"},
                                                            "File does not exist.",
                                                            "(answer #f)"},
                                           CommonDialogCase{"GetDirectory",
                                                            "(finder:get-file)",
                                                            "Get file",
                                                            ".",
                                                            {"wait Error", "press Error Ok"},
                                                            "That is a directory name.",
                                                            "(answer #f)"},
                                           CommonDialogCase{"PutInMissingDirectory",
                                                            "(finder:put-file)",
                                                            "Put file",
                                                            "no_such_dir\\new.txt",
                                                            {"wait Error", "press Error Ok"},
                                                            "That directory does not exist.",
                                                            "(answer #f)"},
                                           CommonDialogCase{"PutNew",
                                                            "(finder:put-file)",
                                                            "Put file",
                                                            "Framework_Frames_Put.TXT",
                                                            {},
                                                            nullptr,
                                                            "framework_frames_put.txt\")"}),
                         [](const ::testing::TestParamInfo<CommonDialogCase> &i) { return std::string(i.param.name); });

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 6) {
    fprintf(stderr, "usage: %s TOLVIN WINDRIVER PAYLOAD-SOURCE-DIR PAYLOAD ICONS\n", argv[0]);
    return 2;
  }
  tolvin = windows_path(argv[1]);
  windriver = windows_path(argv[2]);
  source_dir = argv[3];
  payload = argv[4];
  icons = argv[5];
  return RUN_ALL_TESTS();
}
