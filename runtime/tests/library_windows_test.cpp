// The class library's application handlers: the quit handler asks every
// shown top-level window whether it may exit and runs on-exit for those
// that may; the file handler gives a dropped file to the most recently
// activated window when that window accepts files.
#include <gtest/gtest.h>

#include <string>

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
  eval("(define hooks '())"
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
  eval("(define dropped #f)"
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

}  // namespace
