// The class library's application handlers: the quit handler asks every
// shown top-level window whether it may exit and runs on-exit for those
// that may; the file handler gives a dropped file to the most recently
// activated window when that window accepts files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <shlobj.h>

#include "bindings/install_table.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/tests/runtime_fixture.h"

namespace {

using runtime_fixture::eval;

// The runtime's handler primitive of that name, bound under another name.
void expose(const char *entry, const char *as) {
  scheme_add_global(as, find_installed_global(entry, gui_install_table()), runtime_fixture::env());
}

bool exited() { return eval("(and (member '(exit \"leaving\") hooks) #t)") == "#t"; }
bool dropped() { return eval("dropped") != "#f"; }

TEST(LibraryHandlers, QuitRunsOnExitOfTheWindowsThatMayExit) {
  expose("application-quit-handler", "quit-handler");
  eval(
      "(define hooks '())"
      "(define hooked% (class frame% (label ok?)"
      "  (rename [super-on-exit on-exit])"
      "  (override [can-exit? (lambda () ok?)]"
      "            [on-exit (lambda () (set! hooks (cons (list 'exit label) hooks)) (super-on-exit))])"
      "  (sequence (super-init label #f 200 100 400 300))))"
      "(define leaving (make-object hooked% \"leaving\" #t))"
      "(define staying (make-object hooked% \"staying\" #f))"
      "(define hidden (make-object hooked% \"hidden\" #t))"
      "(send leaving show #t) (send staying show #t)");
  eval("((quit-handler))");
  ASSERT_TRUE(runtime_fixture::pump_until(exited));
  EXPECT_EQ(eval("(list (send leaving is-shown?) (send staying is-shown?) hooks)"), "(#f #t ((exit \"leaving\")))");
  eval("(send staying show #f)");
}

TEST(LibraryHandlers, ADroppedFileGoesToTheLastActivatedWindowThatAcceptsFiles) {
  expose("application-file-handler", "file-handler");
  eval(
      "(define dropped #f)"
      "(define target (make-object (class frame% args"
      "  (override [on-drop-file (lambda (p) (set! dropped p))])"
      "  (sequence (apply super-init args))) \"target\" #f 200 100 300 300))"
      "(send target accept-drop-files #t)"
      "(send target show #t)"
      "(send target focus)");
  ASSERT_TRUE(runtime_fixture::pump_until([] { return eval("(eq? (get-top-level-focus-window) target)") == "#t"; }));
  eval("((file-handler) \"c:\\\\x.txt\")");
  ASSERT_TRUE(runtime_fixture::pump_until(dropped));
  EXPECT_EQ(eval("dropped"), "\"c:\\\\x.txt\"");
  eval("(send target show #f)");
}


// A drop block as the shell makes it: the header, then the names, each
// ended by a zero, and a final zero.
HGLOBAL make_drop(const std::vector<std::string> &names) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string &n : names) size += n.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  DROPFILES *header = (DROPFILES *)GlobalLock(block);
  header->pFiles = sizeof(DROPFILES);
  char *p = (char *)(header + 1);
  for (const std::string &n : names) {
    memcpy(p, n.c_str(), n.size() + 1);
    p += n.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

// Files dropped on the native window reach the window's on-drop-file, one
// call per file, in order.
TEST(LibraryHandlers, NativeDropsReachOnDropFile) {
  eval(
      "(define drops '())"
      "(define drop-target (make-object (class frame% args"
      "  (override [on-drop-file (lambda (p) (set! drops (cons p drops)))])"
      "  (sequence (apply super-init args))) \"native drop\" #f 200 100 300 300))"
      "(send drop-target accept-drop-files #t)"
      "(send drop-target show #t)");
  HWND h = FindWindowA(nullptr, "native drop");
  ASSERT_NE(h, nullptr);
  SendMessageA(h, WM_DROPFILES, (WPARAM)make_drop({"C:\\a.txt", "D:\\dir\\b c.ss"}), 0);
  ASSERT_TRUE(runtime_fixture::pump_until([] { return eval("(length drops)") == "2"; }));
  EXPECT_EQ(eval("(reverse drops)"), "(\"C:\\\\a.txt\" \"D:\\\\dir\\\\b c.ss\")");
  eval("(send drop-target show #f)");
}
}  // namespace

namespace {

bool focus_on(const char *name) {
  return eval((std::string("(eq? (send keys get-focus-window) ") + name + ")").c_str()) == "#t";
}

// A Tab pressed in a button reaches the frame's navigation through the
// toolkit's pre-key hook; every key is offered to the frame once.
TEST(LibraryKeys, TabFromTheKeyboardMovesTheFocus) {
  eval(
      "(define offered 0)"
      "(define keys (make-object (class frame% args"
      "                            (rename [super-on-subwindow-char on-subwindow-char])"
      "                            (override [on-subwindow-char (lambda (w e) (set! offered (+ offered 1))"
      "                                                           (super-on-subwindow-char w e))])"
      "                            (sequence (apply super-init args)))"
      "                          \"keys\" #f #f #f 300 300))"
      "(define k1 (make-object button% \"one\" keys void))"
      "(define k2 (make-object button% \"two\" keys void))"
      "(send keys show #t)"
      "(send k1 focus)");
  ASSERT_TRUE(runtime_fixture::pump_until([] { return focus_on("k1"); }));
  HWND focused = GetFocus();
  ASSERT_NE(focused, nullptr);
  // the pump translates the key into its character
  PostMessageA(focused, WM_KEYDOWN, VK_TAB, 1);
  PostMessageA(focused, WM_KEYUP, VK_TAB, 0xC0000001);
  EXPECT_TRUE(runtime_fixture::pump_until([] { return focus_on("k2"); }));
  // a key nobody takes is offered to the frame once, not again for its
  // top panel
  eval("(set! offered 0)");
  PostMessageA(GetFocus(), WM_KEYDOWN, VK_F1, 1);
  PostMessageA(GetFocus(), WM_KEYUP, VK_F1, 0xC0000001);
  // both offers would come in the one dispatch of the key
  runtime_fixture::pump_until([] { return eval("offered") != "0"; });
  EXPECT_EQ(eval("offered"), "1");
  eval("(send keys show #f)");
}

}  // namespace
