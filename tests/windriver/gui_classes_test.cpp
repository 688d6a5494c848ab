// A Scheme program's frame driven from outside: tolvin.exe opens a frame
// with a menu bar, a status line, a panel with a button and a check box,
// and a canvas subclass; windriver clicks with the mouse; the program
// writes what its callbacks, on-paint and on-event received into a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

std::string program(const std::string &log) {
  return "(define (note x) (call-with-output-file \"" + log +
         "\" (lambda (p) (write x p) (newline p)) 'append))"
         "(define f (make-object frame% #f \"Driven Frame\" 40 40 420 300))"
         "(define bar (make-object menu-bar%))"
         "(define m (make-object menu%))"
         "(send m append 101 \"&Open\")"
         "(send bar append m \"&File\")"
         "(send f set-menu-bar bar)"
         "(send f create-status-line)"
         "(send f set-status-text \"Ready\")"
         "(define p (make-object panel% f))"
         "(make-object button% p (lambda (b e) (note (list 'button (send e get-event-type)))) \"Press me\" 10 10)"
         "(make-object check-box% p (lambda (c e) (note (list 'check (send c get-value)))) \"Wrap\" 120 14)"
         "(define painter% (class*/names (this super-init) canvas% () args"
         "  (override (on-paint (lambda () (note 'paint)))"
         "    (on-event (lambda (e) (when (send e button-down?)"
         "      (note (list 'mouse (send e get-event-type) (< 150 (send e get-x) 230) (< 40 (send e get-y) 110)"
         "                  (send e get-shift-down)))))))"
         "  (sequence (apply super-init args))))"
         "(make-object painter% p 10 50 380 150 '(border))"
         "(send f show #t)";
}

// A log file of the test's own, gone before and after; scheme is its name
// as the program writes it.
struct Log {
  std::string path, scheme;
  explicit Log(const char *stem) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    path = std::string(dir) + stem + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(path.c_str());
    scheme = path;
    for (char &ch : scheme)
      if (ch == '\\') ch = '/';
  }
  ~Log() { DeleteFileA(path.c_str()); }
  // Waits for the line; true once the log has it.
  bool logged(const std::string &line) {
    WaitUntil([&] { return has_line(text = read_file(path), line); });
    return has_line(text, line);
  }
  std::string text;
};

TEST(GuiClasses, ClicksReachTheCallbacksAndTheCanvasPaints) {
  Log log("gui_classes_");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(program(log.scheme)));
  ASSERT_NE(p, nullptr);
  const std::string title = "\"Driven Frame\"";
  ASSERT_EQ(drive(windriver, "wait " + title + " 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "click " + title + " \"Press me\"").first, 0u);
  EXPECT_EQ(drive(windriver, "click " + title + " Wrap").first, 0u);
  // the canvas's middle: the panel fills the client area, the canvas is at 10, 50
  EXPECT_EQ(drive(windriver, "click-at " + title + " 200 125").first, 0u);
  EXPECT_TRUE(log.logged("(mouse left-down #t #t #f)")) << log.text;
  EXPECT_TRUE(log.logged("(check #t)")) << log.text;
  EXPECT_TRUE(has_line(log.text, "paint")) << log.text;
  EXPECT_TRUE(has_line(log.text, "(button button)")) << log.text;
  drive(windriver, "close " + title);
  finish(p, 5000);
}

// The arrow keys move a slider that has the keyboard focus, one step a
// key, and each step reaches its callback.
TEST(GuiClasses, TheArrowKeysMoveTheSlider) {
  Log log("gui_keys_");
  std::string code = "(define (note x) (call-with-output-file \"" + log.scheme +
                     "\" (lambda (p) (write x p) (newline p)) 'append))"
                     "(define f (make-object frame% #f \"Keyed Frame\" 40 40 420 200))"
                     "(define p (make-object panel% f))"
                     "(make-object slider% p (lambda (s e) (note (list 'slider (send s get-value) (send e get-event-type))))"
                     "  \"Level\" 5 0 10 150 10 10)"
                     "(send f show #t)";
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(code));
  ASSERT_NE(p, nullptr);
  const std::string title = "\"Keyed Frame\"";
  ASSERT_EQ(drive(windriver, "wait " + title + " 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "focus " + title + " #ScrollBar").first, 0u);
  const struct {
    const char *keys, *line;
  } steps[] = {{"r", "(slider 6 slider)"}, {"ll", "(slider 4 slider)"}, {"d", "(slider 5 slider)"}};
  for (const auto &step : steps) {
    EXPECT_EQ(drive(windriver, "keys " + title + " " + step.keys).first, 0u);
    EXPECT_TRUE(log.logged(step.line)) << step.line << "\n" << log.text;
  }
  drive(windriver, "close " + title);
  finish(p, 5000);
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "gui_classes_test", &tolvin, &windriver); }
