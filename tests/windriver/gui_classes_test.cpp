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

TEST(GuiClasses, ClicksReachTheCallbacksAndTheCanvasPaints) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string log = std::string(dir) + "gui_classes_" + std::to_string(GetCurrentProcessId()) + ".txt";
  DeleteFileA(log.c_str());
  std::string scheme_log = log;
  for (char &ch : scheme_log)
    if (ch == '\\') ch = '/';
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(program(scheme_log)));
  ASSERT_NE(p, nullptr);
  const std::string title = "\"Driven Frame\"";
  ASSERT_EQ(drive(windriver, "wait " + title + " 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "click " + title + " \"Press me\"").first, 0u);
  EXPECT_EQ(drive(windriver, "click " + title + " Wrap").first, 0u);
  // the canvas's middle: the panel fills the client area, the canvas is at 10, 50
  EXPECT_EQ(drive(windriver, "click-at " + title + " 200 125").first, 0u);
  std::string text;
  WaitUntil([&] {
    text = read_file(log);
    return has_line(text, "(check #t)") && has_line(text, "(mouse left-down #t #t #f)");
  });
  EXPECT_TRUE(has_line(text, "(mouse left-down #t #t #f)")) << text;
  EXPECT_TRUE(has_line(text, "paint")) << text;
  EXPECT_TRUE(has_line(text, "(button button)")) << text;
  EXPECT_TRUE(has_line(text, "(check #t)")) << text;
  drive(windriver, "close " + title);
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "gui_classes_test", &tolvin, &windriver); }
