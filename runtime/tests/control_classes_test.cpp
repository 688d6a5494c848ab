// The primitive controls as a program sees them: a frame with one of each
// control and a button that opens a modal dialog, driven from outside by
// windriver with the mouse and the keyboard while this process handles
// the events; the program writes what its callbacks received into a file.
// And the dialog's refusal of a shut-down eventspace.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "bindings/install_table.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/tests/runtime_fixture.h"
#include "tests/windriver/driving.h"
#include "tests/windriver/window_search.h"

using runtime_fixture::eval;

namespace {

/* The library replaces these classes; the program takes the primitive
   ones under "primitive-" names. */
void bind_primitive_classes() {
  Scheme_Env *env = runtime_fixture::env();
  InstallTable *table = gui_install_table();
  const char *const replaced[] = {"frame%",   "panel%",  "check-box%", "button%", "message%", "dialog%",
                                  "radio-box%", "slider%", "gauge%",     "choice%", "list-box%"};
  for (int i = 0; i < table->count; i++)
    for (const char *name : replaced)
      if (!strcmp(table->names[i], name))
        scheme_add_global((std::string("primitive-") + name).c_str(), table->values[i], env);
}

const char *const controls_program =
    "(define f (make-object primitive-frame% #f \"Controls\" 40 40 480 340))"
    "(define p (make-object primitive-panel% f))"
    // Space never presses a control by itself: the check box and the radio
    // box answer keys in their pre-on-char
    "(define (keyed% base key act) (class*/names (this super-init) base () args"
    "  (override (pre-on-char (lambda (w e) (and (eqv? (send e get-key-code) key) (begin (act this) #t)))))"
    "  (sequence (apply super-init args))))"
    "(define (check-noted c) (note (list 'check (send c get-value))))"
    "(make-object (keyed% primitive-check-box% #\\space"
    "               (lambda (c) (send c set-value (not (send c get-value))) (check-noted c)))"
    "  p (lambda (c e) (check-noted c)) \"Wrap\" 10 10)"
    "(make-object primitive-slider% p (lambda (s e) (note (list 'slider (send s get-value)))) \"Level\" 5 0 10 150 10 40)"
    "(make-object primitive-choice% p (lambda (c e) (note (list 'choice (send c get-selection)))) \"Size\" 10 80 -1 -1"
    "  '(\"small\" \"medium\" \"large\"))"
    "(make-object primitive-list-box% p (lambda (l e) (note (list 'list (send l get-selection)))) \"Items\" 'single"
    "  10 120 140 100 '(\"apple\" \"banana\" \"cherry\" \"date\"))"
    "(define (radio-noted r) (note (list 'radio (send r get-selection))))"
    "(make-object (keyed% primitive-radio-box% 'down"
    "               (lambda (r) (send r set-selection (modulo (add1 (send r get-selection)) (send r number)))"
    "                 (radio-noted r)))"
    "  p (lambda (r e) (radio-noted r)) \"Mode\" 250 10 -1 -1"
    "  '(\"one\" \"two\" \"three\"))"
    "(define g (make-object primitive-gauge% p \"Progress\" 10 250 130 150 -1)) (send g set-value 6)"
    "(make-object primitive-message% p \"Choose, then press Options.\" 250 170)"
    "(define d (make-object primitive-dialog% f \"Options\" #t 120 120 260 120))"
    "(define dp (make-object primitive-panel% d))"
    "(make-object primitive-message% dp \"Nothing to set.\" 10 10)"
    "(make-object primitive-button% dp (lambda (b e) (send d show #f) (note 'dialog-closed)) \"Close\" 10 40)"
    "(make-object primitive-button% p (lambda (b e) (send d show #t) (note 'dialog-returned)) \"Options\" 250 200)"
    // another eventspace's timer goes on while the dialog is shown
    "(define es (make-eventspace))"
    "(define ticker% (class*/names (this super-init) timer% () ()"
    "  (override (notify (lambda () (when (send d is-shown?) (note 'tick-while-shown) (send this stop)))))"
    "  (sequence (super-init))))"
    "(parameterize ((current-eventspace es)) (send (make-object ticker%) start 100))"
    "(send f show #t)";

using driving::has_line;
using driving::read_file;

HWND child_of_class(const char *name) {
  return window_search::find_of_class(FindWindowA(nullptr, "Controls"), name, 0);
}

/* How far below the top of the list box the middle of its second entry
   lies, and below the top of the drop-down list control its open list's
   third entry. */
int second_entry_middle() {
  HWND list = child_of_class("nyLISTBOX");
  int entry = list ? (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0) : 16;
  return entry + entry / 2 + 2;
}
int third_entry_offset() {
  HWND combo = child_of_class("nyCOMBOBOX");
  RECT r = {};
  GetWindowRect(combo, &r);
  int entry = combo ? (int)SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0) : 16;
  return r.bottom - r.top + 2 * entry + entry / 2 + 2;
}

// Each step's windriver command and the line the program writes for it.
struct Step {
  const char *command, *line;
};

const Step steps[] = {
    {"wait Controls 20000", nullptr},
    {"click Controls Wrap", "(check #t)"},
    {"strokes Controls space", "(check #f)"},
    {"click-class Controls ScrollBar 0 6 6", "(slider 4)"},
    {"focus Controls ScrollBar 0", nullptr},
    {"strokes Controls right right", "(slider 6)"},
    {"click-class Controls nyLISTBOX 0 20 [banana]", "(list 1)"},
    {"strokes Controls down", "(list 2)"},
    {"click Controls two", "(radio 1)"},
    {"strokes Controls down", "(radio 2)"},
    {"click-class Controls nyCOMBOBOX 0 10 10", nullptr},
    {"click-class Controls nyCOMBOBOX 0 10 [large]", "(choice 2)"},
    {"strokes Controls up", "(choice 1)"},
    // the modal dialog: shown from a callback, another eventspace's timer
    // runs meanwhile, its own button hides it and the show returns
    {"click Controls Options", "tick-while-shown"},
    {"click Options Close", "dialog-returned"},
};

/* Shared by the driving thread and the test, which reads them once the
   thread has ended. */
struct Drive {
  std::string windriver, log;
  std::string failures;
  volatile LONG done;
} drive_state;

DWORD WINAPI run_steps(void *) {
  Drive &d = drive_state;
  for (const Step &step : steps) {
    std::string command = step.command;
    size_t mark = command.find("[large]");
    if (mark != std::string::npos) command.replace(mark, 7, std::to_string(third_entry_offset()));
    mark = command.find("[banana]");
    if (mark != std::string::npos) command.replace(mark, 8, std::to_string(second_entry_middle()));
    if (driving::drive(d.windriver, command).first != 0) d.failures += "windriver failed: " + command + "\n";
    std::string text;
    if (step.line && !WaitUntil([&] { return has_line(text = read_file(d.log), step.line); }))
      d.failures += command + ": no " + step.line + " in\n" + text;
  }
  InterlockedExchange(&d.done, 1);
  return 0;
}

}  // namespace

TEST(ControlClasses, ChoicesByTheMouseAndTheKeyboardReachTheCallbacks) {
  bind_primitive_classes();
  drive_state.log = driving::temp_log("driven_controls");
  drive_state.windriver = driving::windows_path(WINDRIVER_EXE);
  std::string program = driving::note_definition(drive_state.log) + controls_program;
  ASSERT_EQ(eval(program.c_str()), "#<void>");
  HANDLE helper = CreateThread(nullptr, 0, run_steps, nullptr, 0, nullptr);
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(runtime_fixture::pump_until([] { return drive_state.done != 0; }, 240000));
  WaitForSingleObject(helper, INFINITE);
  CloseHandle(helper);
  EXPECT_EQ(drive_state.failures, "");
  std::string text = read_file(drive_state.log);
  EXPECT_NE(text.find("dialog-closed\ndialog-returned\n"), std::string::npos) << text;
  eval("(send f show #f)");
  DeleteFileA(drive_state.log.c_str());
}

TEST(ControlClasses, ADialogNeedsALiveEventspace) {
  bind_primitive_classes();
  EXPECT_EQ(eval("(define dc (make-custodian))"
                 "(define dead (parameterize ([current-custodian dc]) (make-eventspace)))"
                 "(custodian-shutdown-all dc)"
                 "(parameterize ([current-eventspace dead]) (make-object primitive-dialog% #f \"Late\"))"),
            "<error: initialization in dialog%: the current eventspace has been shutdown>");
}
