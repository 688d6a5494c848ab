// A Scheme program's frame driven from outside: tolvin.exe opens a frame
// with a status line, a row with a button and a check box,
// and a canvas subclass below it; windriver clicks with the mouse; the program
// writes what its callbacks, on-paint and on-event received into a file.
// A text in an editor canvas is typed into from outside: keys insert and
// Ctrl-Z undoes, and the program writes the text after each change. A
// button opens a modal dialog, whose own button closes it. Keys pressed into
// a focused canvas reach its on-char, or navigation when it takes tab focus.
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

std::string editor_program(const std::string &log) {
  return note_definition(log) +
         "(define f (make-object frame% \"Typed Editor\" #f 420 300 40 40))"
         "(define noting-text% (class*/names (this super-init) text% () args"
         "  (inherit get-text)"
         "  (override (after-insert (lambda (start len) (note (get-text))))"
         "            (after-delete (lambda (start len) (note (get-text)))))"
         "  (sequence (apply super-init args))))"
         "(define t (make-object noting-text%))"
         "(define km (make-object keymap%))"
         "(add-editor-keymap-functions km)"
         "(send km map-function \"c:z\" \"undo\")"
         "(send t set-keymap km)"
         "(define bold (make-object style-delta% 'change-bold))"
         "(send t insert \"Styled \")"
         "(send t change-style bold 0 6)"
         "(define inner (make-object text%))"
         "(send inner insert \"boxed\")"
         "(send t insert (make-object editor-snip% inner))"
         "(send t insert \" \")"
         "(send t clear-undos)"
         "(define c (make-object editor-canvas% f t))"
         "(send f show #t)"
         "(send c focus)"
         "(note 'ready)";
}

TEST(GuiClasses, KeysTypedIntoAnEditorCanvasInsertAndCtrlZUndoes) {
  std::string log = temp_log("typed_editor");
  const std::string title = "\"Typed Editor\"";
  std::string text;
  HANDLE p = start_ready(tolvin, windriver, editor_program(log), title, log, "ready", &text);
  ASSERT_NE(p, nullptr) << text;
  EXPECT_EQ(drive(windriver, "keys " + title + " hi").first, 0u);
  const std::string typed = "\"Styled . hi\"";
  EXPECT_TRUE(WaitUntil([&] { return has_line(text = read_file(log), typed); })) << text;
  EXPECT_EQ(drive(windriver, "ctrl-key " + title + " z").first, 0u);
  // the undo takes back the whole typing, one character at a time
  const std::string undone = typed + "\n\"Styled . h\"\n\"Styled . \"\n";
  EXPECT_TRUE(WaitUntil([&] { return (text = read_file(log)).find(undone) != std::string::npos; })) << text;
  drive(windriver, "close " + title);
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

// A library canvas subclass beside a button with a mnemonic, focused
// from the program; every key press its on-char sees is noted.
std::string canvas_keys_program(const std::string &log, bool tab_focus) {
  return note_definition(log) +
         "(define f (make-object frame% \"Keyed Canvas\" #f 360 240 40 40))"
         "(make-object button% \"&Go\" f (lambda (b e) (note 'button) (send c focus)))"
         "(define keyed% (class*/names (this super-init) canvas% () args"
         "  (override (on-char (lambda (e) (unless (eq? (send e get-key-code) 'release)"
         "    (note (send e get-key-code))))))"
         "  (sequence (apply super-init args))))"
         "(define c (make-object keyed% f))" +
         (tab_focus ? "(send c accept-tab-focus #t)" : "") +
         "(send f show #t)"
         "(send c focus)"
         "(note (list 'ready (send c has-focus?)))";
}

struct CanvasKeysCase {
  bool tab_focus;
  const char *strokes;
  const char *seen;  // the notes after "ready", in order
};

void PrintTo(const CanvasKeysCase &c, std::ostream *os) { *os << (c.tab_focus ? "tab focus: " : "") << c.strokes; }

class CanvasKeys : public ::testing::TestWithParam<CanvasKeysCase> {};

TEST_P(CanvasKeys, KeysPressedIntoAFocusedCanvasReachItsOnChar) {
  const CanvasKeysCase &c = GetParam();
  std::string log = temp_log("canvas_keys");
  const std::string title = "\"Keyed Canvas\"";
  std::string text;
  HANDLE p = start_ready(tolvin, windriver, canvas_keys_program(log, c.tab_focus), title, log, "(ready #t)", &text);
  ASSERT_NE(p, nullptr) << text;
  EXPECT_EQ(drive(windriver, "strokes " + title + " " + c.strokes + " z").first, 0u);
  // z comes last and reaches on-char either way: everything before it has been handled
  const std::string expected = std::string("(ready #t)\n") + c.seen + "#\\z\n";
  EXPECT_TRUE(WaitUntil([&] { return has_line(text = read_file(log), "#\\z"); })) << text;
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  drive(windriver, "close " + title);
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    GuiClasses, CanvasKeys,
    ::testing::Values(
        // without tab focus the canvas takes every key itself, the button's
        // mnemonic and the navigation keys too
        CanvasKeysCase{false, "h i g tab left return space", "#\\h\n#\\i\n#\\g\n#\\tab\nleft\n#\\return\n#\\space\n"},
        // with it the mnemonic presses the button (which gives the focus back)
        CanvasKeysCase{true, "h g", "#\\h\nbutton\n"}));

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
  EXPECT_TRUE(WaitUntil([&] { return has_line(text = read_file(log), "tick-while-shown"); })) << text;
  EXPECT_FALSE(has_line(text, "dialog-returned")) << text;
  EXPECT_EQ(drive(windriver, "click Options Close").first, 0u);
  EXPECT_TRUE(WaitUntil([&] { return has_line(text = read_file(log), "dialog-returned"); })) << text;
  EXPECT_NE(text.find("dialog-closed\ndialog-returned\n"), std::string::npos) << text;
  drive(windriver, "close Owner");
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "gui_classes_test", &tolvin, &windriver); }
