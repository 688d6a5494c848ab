// A Scheme program's frame driven from outside: tolvin.exe opens a frame
// with a status line, a row with a button and a check box,
// and a canvas subclass below it; windriver clicks with the mouse; the program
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
         "(define f (make-object frame% \"Driven Frame\" #f 420 300 40 40))"
         "(send f create-status-line)"
         "(send f set-status-text \"Ready\")"
         "(define p (make-object horizontal-panel% f))"
         "(send p stretchable-height #f)"
         "(make-object button% \"Press me\" p (lambda (b e) (note (list 'button (send e get-event-type)))))"
         "(make-object check-box% \"Wrap\" p (lambda (c e) (note (list 'check (send c get-value)))))"
         "(define painter% (class*/names (this super-init) canvas% () args"
         "  (inherit get-width get-height)"
         "  (override (on-paint (lambda () (note 'paint)))"
         "    (on-event (lambda (e) (when (send e button-down?)"
         "      (note (list 'mouse (send e get-event-type) (< 0 (send e get-x) (get-width)) (< 0 (send e get-y) (get-height))"
         "                  (send e get-shift-down)))))))"
         "  (sequence (apply super-init args))))"
         "(make-object painter% f '(border))"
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
  // the canvas fills the client area below the row of controls
  EXPECT_EQ(drive(windriver, "click-at " + title + " 200 150").first, 0u);
  EXPECT_TRUE(log.logged("(mouse left-down #t #t #f)")) << log.text;
  EXPECT_TRUE(log.logged("(check #t)")) << log.text;
  EXPECT_TRUE(has_line(log.text, "paint")) << log.text;
  EXPECT_TRUE(has_line(log.text, "(button button)")) << log.text;
  drive(windriver, "close " + title);
  finish(p, 5000);
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "gui_classes_test", &tolvin, &windriver); }
