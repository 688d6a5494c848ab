// The console window over one GUI environment: output opens "Standard
// Output", output that comes while the window is being made, output of
// several threads, long output, closing and showing again, the editor
// engine's error report, console input, copying and exit mode.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "editor/media_canvas.h"
#include "editor/media_edit.h"
#include "runtime/console.h"
#include "runtime/runtime_state.h"
#include "runtime/startup.h"
#include "runtime/tests/runtime_fixture.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/menu.h"

namespace {

using runtime_fixture::eval;
using runtime_fixture::pump_until;

// The console cases own their process: the console hooks go in before the
// environment makes its ports, and the construction case needs a process
// with no console yet. The first suite to set up takes the process; in a
// process whose environment was made without the console, or that another
// suite took, the cases are skipped (ctest runs each suite on its own).
bool set_up(const char *suite) {
  static const char *owner;
  if (!owner) {
    if (runtime_state().runtime_set_up) return false;
    owner = suite;
    // the hooks and the port makers go in before the ports are made
    install_console();
    runtime_fixture::env();
    // as in tolvin.exe, a hidden frame stands for the application (the
    // clipboard is opened for it)
    static nyFrame *root;
    GC_add_root(root);
    root = new nyFrame(nullptr, "Tolvin", -1, -1, -1, -1, 0, "frame");
    nyTheApp->SetTopWindow(root);
  }
  return !strcmp(owner, suite);
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    if (!set_up(suite))
      GTEST_SKIP() << suite << " cases run in a process of their own (--gtest_filter=" << suite << ".*)";
  }
};
class ConsoleConstruction : public Console {};

std::string console_text() {
  ConsoleFrame *c = the_console();
  if (!c) return "<no console>";
  int n = 0;
  char *text = c->editor->GetText(0, -1, true, false, &n);
  return text ? std::string(text, n) : "";
}

HWND console_window() { return FindWindowA(nullptr, "Standard Output"); }

// The label of the native menu bar's item, by menu and item position.
std::string menu_label(int menu, int item) {
  char label[64] = "";
  HMENU bar = GetMenu(console_window());
  if (menu < 0)
    GetMenuStringA(bar, item, label, sizeof label, MF_BYPOSITION);
  else
    GetMenuStringA(GetSubMenu(bar, menu), item, label, sizeof label, MF_BYPOSITION);
  return label;
}

bool scheme_done() { return eval("done") == "#t"; }

// Its own process (the console must not exist yet): another thread writes
// while the window is being made; its output follows the output that made
// the window.
TEST_F(ConsoleConstruction, OutputWhileTheWindowIsMadeIsShownAfterwards) {
  ASSERT_EQ(the_console(), nullptr);
  eval("(define go (make-semaphore 0))"
       "(define writer (thread (lambda () (semaphore-wait go) (display \"during\") (newline))))");
  console_construction_hook = [] { eval("(semaphore-post go) (thread-wait writer)"); };
  EXPECT_EQ(eval("(display \"first \")"), "#<void>");
  console_construction_hook = nullptr;
  EXPECT_EQ(eval("(thread-running? writer)"), "#f");
  EXPECT_EQ(console_text(), "first during\n");
  ASSERT_NE(the_console(), nullptr);
  EXPECT_EQ(the_console()->output_end, 13);
  eval("(display \"after\")");
  EXPECT_EQ(console_text(), "first during\nafter");
}

TEST_F(Console, FirstOutputOpensTheWindowWithTheText) {
  ASSERT_EQ(the_console(), nullptr);
  ASSERT_EQ(console_window(), nullptr);
  EXPECT_EQ(eval("(display \"hello\") (newline) (write \"a\" (current-error-port))"), "#<void>");
  HWND w = console_window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(runtime_state().console_shown, 1);
  EXPECT_EQ(console_text(), "hello\n\"a\"");
  EXPECT_EQ(the_console()->output_end, 9);
  EXPECT_EQ(menu_label(-1, 0), "File");
  EXPECT_EQ(menu_label(-1, 1), "Edit");
  EXPECT_EQ(menu_label(0, 0), "Close");
  EXPECT_EQ(menu_label(1, 0), "&Copy\tCmd+C");
}

TEST_F(Console, CharactersAccumulateInOneEditSequenceUntilTheNewline) {
  ConsoleFrame *c = the_console();
  ASSERT_NE(c, nullptr);
  std::string before = console_text();
  for (const char *ch : {"x", "y", "z"}) {
    console_write(ch, 1);
    EXPECT_EQ(c->edit_sequence_open, 1);
  }
  console_write("\n", 1);
  // the window is redrawn shortly after, once for all the output since
  EXPECT_EQ(c->edit_sequence_open, 1);
  EXPECT_TRUE(pump_until([] { return the_console()->edit_sequence_open == 0; }));
  console_write("q", 1);
  EXPECT_EQ(c->edit_sequence_open, 1);
  // a click or key in the window closes the sequence
  EXPECT_EQ(c->PreOnChar(c, nullptr), 0);
  EXPECT_EQ(c->edit_sequence_open, 0);
  EXPECT_EQ(console_text(), before + "xyz\nq");
  console_write("\n", 1);
}

TEST_F(Console, PrintfFormIsCutAt4095Characters) {
  std::string before = console_text();
  std::string big(100000, 'b');
  scheme_console_print("%s|", big.c_str());
  EXPECT_EQ(console_text(), before + std::string(4095, 'b'));
  // the counted form has no limit
  console_write(big.c_str(), (long)big.size());
  EXPECT_EQ(console_text(), before + std::string(4095 + 100000, 'b'));
  console_write("\n", 1);
}

TEST_F(Console, ErrorReportsOfTheEditorGoToTheConsole) {
  std::string before = console_text();
  report_error_message("can't open x.jpg");
  EXPECT_EQ(console_text(), before + "can't open x.jpg\n");
}

TEST_F(Console, OutputOfSeveralThreadsArrivesWholeAndInOrder) {
  eval("(define done #f)"
       "(define left 3)"
       "(define (writer tag)"
       "  (thread (lambda ()"
       "    (let loop ((i 0))"
       "      (when (< i 200)"
       "        (display (string-append tag (number->string i) (string #\\newline)))"
       "        (when (= 0 (remainder i 7)) (sleep 0))"
       "        (loop (+ i 1))))"
       "    (set! left (- left 1))"
       "    (when (= left 0) (set! done #t)))))"
       "(writer \"a\") (writer \"b\") (writer \"c\")");
  size_t start = console_text().size();
  ASSERT_TRUE(pump_until(scheme_done, 20000));
  std::string text = console_text().substr(start);
  int next[3] = {0, 0, 0};
  size_t pos = 0;
  int lines = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    ASSERT_NE(nl, std::string::npos) << text.substr(pos);
    std::string line = text.substr(pos, nl - pos);
    ASSERT_GE(line.size(), 2u) << line;
    int k = line[0] - 'a';
    ASSERT_TRUE(k >= 0 && k < 3) << line;
    EXPECT_EQ(line.substr(1), std::to_string(next[k])) << "thread " << line[0];
    next[k]++;
    lines++;
    pos = nl + 1;
  }
  EXPECT_EQ(lines, 600);
  for (int n : next) EXPECT_EQ(n, 200);
}

TEST_F(Console, LongOutputLosesNothingAndTheWindowStaysResponsive) {
  eval("(set! done #f)"
       "(thread (lambda ()"
       "  (let loop ((i 0))"
       "    (when (< i 100000) (display i) (newline) (loop (+ i 1))))"
       "  (set! done #t)))");
  size_t start = console_text().size();
  // while the output runs, the window answers another thread's messages
  struct Probe {
    static DWORD WINAPI run(void *arg) {
      DWORD_PTR result;
      int *answered = (int *)arg;
      for (int i = 0; i < 20; i++) {
        if (SendMessageTimeoutA(console_window(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) (*answered)++;
        Sleep(20);
      }
      return 0;
    }
  };
  int answered = 0;
  HANDLE probe = CreateThread(nullptr, 0, Probe::run, &answered, 0, nullptr);
  ASSERT_TRUE(pump_until(scheme_done, 240000));
  pump_until([] { return false; }, 50);
  while (WaitForSingleObject(probe, 10) == WAIT_TIMEOUT) pump_until([] { return false; }, 10);
  CloseHandle(probe);
  EXPECT_EQ(answered, 20);
  std::string text = console_text().substr(start);
  std::string expected;
  for (int i = 0; i < 100000; i++) expected += std::to_string(i) + "\n";
  ASSERT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected);
}

TEST_F(Console, ClosingHidesAndTheNextOutputShowsItAgain) {
  HWND w = console_window();
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(runtime_state().console_shown, 0);
  EXPECT_EQ(the_console()->closed, 1);
  std::string before = console_text();
  eval("(display \"again\")");
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(runtime_state().console_shown, 1);
  EXPECT_EQ(console_text(), before + "again");
  // the File menu's Close does the same
  the_console()->OnMenuCommand(77);
  EXPECT_FALSE(IsWindowVisible(w));
  eval("(newline)");
  EXPECT_TRUE(IsWindowVisible(w));
}

void send_to_canvas(WPARAM ch) {
  HWND canvas = FindWindowExA(console_window(), nullptr, nullptr, nullptr);
  SendMessageA(canvas, WM_CHAR, ch, 1);
}

void type_into_console(const char *text) {
  HWND canvas = FindWindowExA(console_window(), nullptr, nullptr, nullptr);
  ASSERT_NE(canvas, nullptr);
  for (const char *p = text; *p; p++) SendMessageA(canvas, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
}

TEST_F(Console, ReadLineTakesTheLineTypedAfterThePrompt) {
  eval("(set! done #f)"
       "(define got #f)"
       "(display \"name? \")"
       "(thread (lambda () (set! got (list (read-line) (read-line))) (set! done #t)))");
  pump_until([] { return false; }, 100);
  EXPECT_EQ(eval("got"), "#f");
  type_into_console("ab");
  type_into_console("c\r");
  type_into_console("second\r");
  ASSERT_TRUE(pump_until(scheme_done, 100000));
  EXPECT_EQ(eval("got"), "(\"abc\" \"second\")");
  std::string text = console_text();
  EXPECT_EQ(text.substr(text.size() - 17), "name? abc\nsecond\n");
  EXPECT_EQ(the_console()->output_end, (long)text.size());
  // output after the input goes after it
  eval("(display \"out\")");
  EXPECT_EQ(console_text(), text + "out");
}

void click_canvas(int x, int y) {
  HWND canvas = FindWindowExA(console_window(), nullptr, nullptr, nullptr);
  SendMessageA(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(canvas, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void press_end() {
  HWND canvas = FindWindowExA(console_window(), nullptr, nullptr, nullptr);
  SendMessageA(canvas, WM_KEYDOWN, VK_END, 1);
  SendMessageA(canvas, WM_KEYUP, VK_END, 0xC0000001);
}

// What the user types while read-line waits after the prompt "name? ":
// the prompt and earlier output cannot be deleted or typed into, so the
// line read is what was typed after the prompt. "\b" is Backspace, "<" a
// click into the output (the top left corner of the view), ">" the End key.
TEST_F(Console, TheOutputIsReadOnlyAndInputIsTakenAfterIt) {
  const struct {
    const char *typed;
    const char *line;
  } cases[] = {
      {"cd\b\b\bcd\r", "cd"},  // Backspace stops at the prompt
      {"x\b\b\b\r", ""},       // an empty line, still delivered
      {"ab<zz>c\r", "abc"},    // typing into the output changes nothing
      {"ab<\b\b\r", "ab"},     // nor does Backspace there; Return ends the input line
  };
  for (auto &c : cases) {
    eval("(define done #f) (define got #f) (display \"name? \")"
         "(thread (lambda () (set! got (read-line)) (set! done #t)))");
    pump_until([] { return false; }, 50);
    ConsoleFrame *console = the_console();
    std::string before = console_text();
    for (const char *p = c.typed; *p; p++) {
      if (*p == '<')
        click_canvas(3, 3);
      else if (*p == '>')
        press_end();
      else
        send_to_canvas((WPARAM)(unsigned char)*p);
      if (*p == '<') EXPECT_LT(console->editor->GetStartPosition(), console->output_end) << c.typed;
    }
    ASSERT_TRUE(pump_until(scheme_done, 10000)) << c.typed;
    EXPECT_EQ(eval("got"), std::string("\"") + c.line + "\"") << c.typed;
    EXPECT_EQ(console_text(), before + c.line + "\n") << c.typed;
    EXPECT_EQ(console->output_end, (long)console_text().size());
  }
}

// Closing the console while read-line waits: the read answers end of
// file; a later read shows the console again and reads what is typed; a
// line typed before the close and not yet read is kept.
TEST_F(Console, ClosingTheConsoleEndsAWaitingRead) {
  eval("(define done #f) (define got #f) (display \"name? \")"
       "(define (read-in-thread) (set! done #f) (thread (lambda () (set! got (read-line)) (set! done #t))))"
       "(read-in-thread)");
  pump_until([] { return false; }, 50);
  EXPECT_EQ(eval("done"), "#f");
  SendMessageA(console_window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(pump_until(scheme_done, 10000));
  EXPECT_EQ(eval("(eof-object? got)"), "#t");
  EXPECT_FALSE(IsWindowVisible(console_window()));

  eval("(read-in-thread)");
  ASSERT_TRUE(pump_until([] { return IsWindowVisible(console_window()) != 0; }, 10000));
  type_into_console("again\r");
  ASSERT_TRUE(pump_until(scheme_done, 10000));
  EXPECT_EQ(eval("got"), "\"again\"");

  type_into_console("kept\r");
  SendMessageA(console_window(), WM_CLOSE, 0, 0);
  eval("(read-in-thread)");
  ASSERT_TRUE(pump_until(scheme_done, 10000));
  EXPECT_EQ(eval("got"), "\"kept\"");
}

std::string clipboard_text() {
  std::string text = "<no text>";
  if (!OpenClipboard(nullptr)) return "<not open>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char *p = (const char *)GlobalLock(h)) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

void put_on_clipboard(const char *text) {
  ASSERT_TRUE(OpenClipboard(console_window()));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  strcpy((char *)GlobalLock(block), text);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// The Edit menu's Copy as the user chooses it: the native item's command.
void choose_copy() {
  HMENU edit = GetSubMenu(GetMenu(console_window()), 1);
  SendMessageA(console_window(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(edit, 0), 0), 0);
}

// Edit > Copy and the keys c:c and c:x put the selection on the system
// clipboard through the editor's copy; c:x does not cut.
TEST_F(Console, CopyPutsTheSelectionOnTheSystemClipboard) {
  eval("(display \"one two\") (newline) (display \"three\") (newline)");
  ConsoleFrame *c = the_console();
  std::string text = console_text();
  int end = (int)text.size() - 1;
  int start = end - (int)strlen("two\nthree");
  const struct {
    const char *how;
    void (*act)();
  } cases[] = {
      {"Edit > Copy", choose_copy},
      {"c:c", [] { send_to_canvas(3); }},
      {"c:x", [] { send_to_canvas(24); }},
  };
  for (auto &k : cases) {
    put_on_clipboard("before");
    ASSERT_EQ(clipboard_text(), "before");
    c->editor->SetPosition(start, end);
    k.act();
    pump_until([] { return clipboard_text() != "before"; });
    EXPECT_EQ(clipboard_text(), "two\r\nthree") << k.how;
    EXPECT_EQ(console_text(), text) << k.how;
  }
  // nothing selected: the clipboard keeps what it had
  put_on_clipboard("kept");
  c->editor->SetPosition(end, end);
  choose_copy();
  pump_until([] { return false; }, 100);
  EXPECT_EQ(clipboard_text(), "kept");
}

// Last: exit mode stays for the rest of the process.
TEST_F(Console, ExitWithTheConsoleShownEntersExitMode) {
  eval("(newline)");
  std::string before = console_text();
  gui_exit(7);
  EXPECT_EQ(runtime_state().console_exit_mode, 1);
  EXPECT_STREQ(the_console()->file_menu->GetLabel(77), "E&xit");
  EXPECT_EQ(menu_label(0, 0), "E&xit");
  EXPECT_EQ(console_text(), before + "\n[Exited]");
  EXPECT_TRUE(the_console()->editor->IsLocked());
  // a later exit (the start-up thread's own) changes nothing
  gui_exit(0);
  EXPECT_EQ(console_text(), before + "\n[Exited]");
}

}  // namespace
