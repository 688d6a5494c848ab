// Scheme programs' frames driven from outside: tolvin.exe opens a frame
// with a status line, a row with a button and a check box, and a canvas
// subclass below it; another with a button that opens a modal dialog;
// windriver clicks; the programs write what their callbacks, on-paint and
// on-event received into a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

std::string program(const std::string &log) {
  return note_definition(log) +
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

TEST(GuiClasses, ClicksReachTheCallbacksAndTheCanvasPaints) {
  std::string log = temp_log("gui_classes");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(program(log)));
  ASSERT_NE(p, nullptr);
  const std::string title = "\"Driven Frame\"";
  ASSERT_EQ(drive(windriver, "wait " + title + " 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "click " + title + " \"Press me\"").first, 0u);
  EXPECT_EQ(drive(windriver, "click " + title + " Wrap").first, 0u);
  // the canvas fills the client area below the row of controls
  EXPECT_EQ(drive(windriver, "click-at " + title + " 200 150").first, 0u);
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

const char *dialog_program =
    "(define f (make-object frame% \"Owner\" #f 300 160 40 40))"
    "(define d (make-object dialog% \"Options\" f 260 120 120 120))"
    "(make-object message% \"Nothing to set.\" d)"
    "(make-object button% \"Close\" d (lambda (b e) (send d show #f) (note 'dialog-closed)))"
    "(make-object button% \"Options\" f (lambda (b e) (send d show #t) (note 'dialog-returned)))"
    // another eventspace's timer goes on while the dialog is shown
    "(define es (make-eventspace))"
    "(define ticker% (class*/names (this super-init) timer% () ()"
    "  (override (notify (lambda () (when (send d is-shown?) (note 'tick-while-shown) (send this stop)))))"
    "  (sequence (super-init))))"
    "(parameterize ((current-eventspace es)) (send (make-object ticker%) start 100))"
    "(send f show #t)";

TEST(GuiClasses, AModalDialogOpenedFromAButtonReturnsWhenItsButtonClosesIt) {
  std::string log = temp_log("gui_dialog");
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(note_definition(log) + dialog_program));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(drive(windriver, "wait Owner 20000").first, 0u);
  EXPECT_EQ(drive(windriver, "click Owner Options").first, 0u);
  ASSERT_EQ(drive(windriver, "wait Options 20000").first, 0u);
  std::string text;
  EXPECT_TRUE(WaitUntil([&] { return has(text = read_file(log), "tick-while-shown"); })) << text;
  EXPECT_FALSE(has(text, "dialog-returned")) << text;
  EXPECT_EQ(drive(windriver, "click Options Close").first, 0u);
  EXPECT_TRUE(WaitUntil([&] { return has(text = read_file(log), "dialog-returned"); })) << text;
  EXPECT_NE(text.find("dialog-closed\ndialog-returned\n"), std::string::npos) << text;
  drive(windriver, "close Owner");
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
