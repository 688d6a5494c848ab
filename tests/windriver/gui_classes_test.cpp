// Scheme programs' frames driven from outside: tolvin.exe opens a frame
// with a menu bar, a status line, a panel with a button and a check box,
// and a canvas subclass; another with one of each control and a button
// that opens a modal dialog; windriver clicks and types; the programs
// write what their callbacks, on-paint and on-event received into a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

std::string note_definition(const std::string &log) {
  std::string scheme_log = log;
  for (char &ch : scheme_log)
    if (ch == '\\') ch = '/';
  return "(define (note x) (call-with-output-file \"" + scheme_log +
         "\" (lambda (p) (write x p) (newline p)) 'append))";
}

/* A fresh file in the temporary folder for a program's notes. */
std::string temp_log(const char *stem) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string log = std::string(dir) + stem + "_" + std::to_string(GetCurrentProcessId()) + ".txt";
  DeleteFileA(log.c_str());
  return log;
}

std::string program(const std::string &log) {
  return note_definition(log) +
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

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool has(const std::string &text, const std::string &line) { return text.find(line + "\n") != std::string::npos; }

HWND child_of_class(const char *title, const char *name) {
  return driving::child_of_class(FindWindowA(nullptr, title), name);
}

/* How far below the top of the window's list box the middle of its
   second entry lies. */
int second_entry_middle(const char *title) {
  HWND list = child_of_class(title, "nyLISTBOX");
  int entry = list ? (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0) : 16;
  return entry + entry / 2 + 2;
}

/* How far below the top of the window's drop-down list control its
   third entry lies when the list is open. */
int third_entry_offset(const char *title) {
  HWND combo = child_of_class(title, "nyCOMBOBOX");
  RECT r = {};
  GetWindowRect(combo, &r);
  int entry = combo ? (int)SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0) : 16;
  return r.bottom - r.top + 2 * entry + entry / 2 + 2;
}

TEST(GuiClasses, ClicksReachTheCallbacksAndTheCanvasPaints) {
  std::string log = temp_log("gui_classes");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(program(log)));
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
    return has(text, "(check #t)") && has(text, "(mouse left-down #t #t #f)");
  });
  EXPECT_TRUE(has(text, "(mouse left-down #t #t #f)")) << text;
  EXPECT_TRUE(has(text, "paint")) << text;
  EXPECT_TRUE(has(text, "(button button)")) << text;
  EXPECT_TRUE(has(text, "(check #t)")) << text;
  drive(windriver, "close " + title);
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

const char *controls_program =
    "(define f (make-object frame% #f \"Controls\" 40 40 480 340))"
    "(define p (make-object panel% f))"
    // Space never presses a control by itself: the check box and the radio
    // box answer keys in their pre-on-char
    "(define (keyed% base key act) (class*/names (this super-init) base () args"
    "  (override (pre-on-char (lambda (w e) (and (eqv? (send e get-key-code) key) (begin (act this) #t)))))"
    "  (sequence (apply super-init args))))"
    "(define (check-noted c) (note (list 'check (send c get-value))))"
    "(make-object (keyed% check-box% #\\space"
    "               (lambda (c) (send c set-value (not (send c get-value))) (check-noted c)))"
    "  p (lambda (c e) (check-noted c)) \"Wrap\" 10 10)"
    "(make-object slider% p (lambda (s e) (note (list 'slider (send s get-value)))) \"Level\" 5 0 10 150 10 40)"
    "(make-object choice% p (lambda (c e) (note (list 'choice (send c get-selection)))) \"Size\" 10 80 -1 -1"
    "  '(\"small\" \"medium\" \"large\"))"
    "(make-object list-box% p (lambda (l e) (note (list 'list (send l get-selection)))) \"Items\" 'single"
    "  10 120 140 100 '(\"apple\" \"banana\" \"cherry\" \"date\"))"
    "(define (radio-noted r) (note (list 'radio (send r get-selection))))"
    "(make-object (keyed% radio-box% 'down"
    "               (lambda (r) (send r set-selection (modulo (add1 (send r get-selection)) (send r number)))"
    "                 (radio-noted r)))"
    "  p (lambda (r e) (radio-noted r)) \"Mode\" 250 10 -1 -1"
    "  '(\"one\" \"two\" \"three\"))"
    "(define g (make-object gauge% p \"Progress\" 10 250 130 150 -1)) (send g set-value 6)"
    "(make-object message% p \"Choose, then press Options.\" 250 170)"
    "(define d (make-object dialog% f \"Options\" #t 120 120 260 120))"
    "(define dp (make-object panel% d))"
    "(make-object message% dp \"Nothing to set.\" 10 10)"
    "(make-object button% dp (lambda (b e) (send d show #f) (note 'dialog-closed)) \"Close\" 10 40)"
    "(make-object button% p (lambda (b e) (send d show #t) (note 'dialog-returned)) \"Options\" 250 200)"
    // another eventspace's timer goes on while the dialog is shown
    "(define es (make-eventspace))"
    "(define ticker% (class*/names (this super-init) timer% () ()"
    "  (override (notify (lambda () (when (send d is-shown?) (note 'tick-while-shown) (send this stop)))))"
    "  (sequence (super-init))))"
    "(parameterize ((current-eventspace es)) (send (make-object ticker%) start 100))"
    "(send f show #t)";

// Each step's windriver command and the line the program writes for it.
struct Step {
  const char *command, *line;
};

TEST(GuiClasses, ControlsReportWhatWasChosenWithTheMouseAndTheKeyboard) {
  std::string log = temp_log("gui_controls");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(note_definition(log) + controls_program));
  ASSERT_NE(p, nullptr);
  const std::string t = "Controls";
  ASSERT_EQ(drive(windriver, "wait " + t + " 20000").first, 0u);
  const Step steps[] = {
      {"click Controls Wrap", "(check #t)"},
      {"keys Controls space", "(check #f)"},
      {"click-class Controls ScrollBar 0 6 6", "(slider 4)"},
      {"focus Controls ScrollBar 0", nullptr},
      {"keys Controls right right", "(slider 6)"},
      {"click-class Controls nyLISTBOX 0 20 [banana]", "(list 1)"},
      {"keys Controls down", "(list 2)"},
      {"click Controls two", "(radio 1)"},
      {"keys Controls down", "(radio 2)"},
      {"click-class Controls nyCOMBOBOX 0 10 10", nullptr},
      {"click-class Controls nyCOMBOBOX 0 10 [large]", "(choice 2)"},
      {"keys Controls up", "(choice 1)"},
  };
  for (const Step &step : steps) {
    std::string command = step.command;
    size_t mark = command.find("[large]");
    if (mark != std::string::npos) command.replace(mark, 7, std::to_string(third_entry_offset("Controls")));
    mark = command.find("[banana]");
    if (mark != std::string::npos) command.replace(mark, 8, std::to_string(second_entry_middle("Controls")));
    EXPECT_EQ(drive(windriver, command).first, 0u) << command;
    if (!step.line) continue;
    std::string text;
    EXPECT_TRUE(WaitUntil([&] { return has(text = read_file(log), step.line); })) << command << "\n" << text;
  }
  drive(windriver, "close " + t);
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

TEST(GuiClasses, AModalDialogOpenedFromAButtonReturnsWhenItsButtonClosesIt) {
  std::string log = temp_log("gui_dialog");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(note_definition(log) + controls_program));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(drive(windriver, "wait Controls 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "click Controls Options").first, 0u);
  ASSERT_EQ(drive(windriver, "wait Options 20000").first, 0u);
  std::string text;
  EXPECT_TRUE(WaitUntil([&] { return has(text = read_file(log), "tick-while-shown"); })) << text;
  EXPECT_FALSE(has(text, "dialog-returned")) << text;
  EXPECT_EQ(drive(windriver, "click Options Close").first, 0u);
  EXPECT_TRUE(WaitUntil([&] { return has(text = read_file(log), "dialog-returned"); })) << text;
  EXPECT_NE(text.find("dialog-closed\ndialog-returned\n"), std::string::npos) << text;
  drive(windriver, "close Controls");
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    fprintf(stderr, "usage: gui_classes_test TOLVIN WINDRIVER\n");
    return 2;
  }
  tolvin = windows_path(argv[1]);
  windriver = windows_path(argv[2]);
  return RUN_ALL_TESTS();
}
