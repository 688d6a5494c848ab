// The GUI bootstrap: the install table and its order, the names tolvin^
// passes through to the start-up namespace and to namespaces made with the
// option tolvin, and the table's bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bindings/install_table.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/tests/runtime_fixture.h"

using runtime_fixture::eval;

namespace {

class GuiBootstrap : public ::testing::Test {
 protected:
  void SetUp() override { runtime_fixture::env(); }
};

// The names of tolvin^ as a list, read from the signature where the
// expression is expanded.
const char *const signature_names =
    "(define-macro tolvin-names"
    "  (lambda () (list 'quote (vector->list (vector-ref (local-expansion-time-value 'tolvin^) 2)))))";

}  // namespace

TEST_F(GuiBootstrap, TheRuntimeEntriesComeFirstInTheirOrder) {
  const char *const entries[] = {
      "special-control-key",         "application-file-handler",  "application-quit-handler",
      "get-color-from-user",         "get-font-from-user",        "get-face-list",
      "get-panel-background",        "play-sound",                "make-eventspace",
      "current-eventspace",          "event-dispatch-handler",    "eventspace?",
      "current-ps-setup",            "queue-callback",            "middle-queue-key",
      "check-for-break",             "find-graphical-system-path", "get-top-level-windows",
      "register-collecting-blit",    "unregister-collecting-blit", "shortcut-visible-in-label?",
      "eventspace-shutdown?",        "in-atomic-region",          "set-editor-snip-maker",
      "set-text-editor-maker",       "set-pasteboard-editor-maker", "set-menu-tester",
      "location->window"};
  InstallTable *table = gui_install_table();
  ASSERT_GT(table->count, 28);
  for (int i = 0; i < 28; i++) EXPECT_STREQ(table->names[i], entries[i]) << i;
  EXPECT_STREQ(table->names[28], "object%");
}

TEST_F(GuiBootstrap, TheSignatureHasEveryNameOnce) {
  eval(signature_names);
  EXPECT_EQ(eval("(length (tolvin-names))"), "161");
  EXPECT_EQ(eval("(let loop ([l (tolvin-names)])"
                 "  (cond [(null? l) #t] [(memq (car l) (cdr l)) (car l)] [else (loop (cdr l))]))"),
            "#t");
  EXPECT_EQ(eval("(map (lambda (n) (and (memq n (tolvin-names)) #t))"
                 "     '(tolvin@ frame% yield the-clipboard window% item% object% in-atomic-region))"),
            "(#t #t #t #t #f #f #f #f)");
  // programs link against it
  EXPECT_EQ(eval("(unit/sig? (unit/sig () (import tolvin^) 0))"), "#t");
}

// Every name of tolvin^ that the library does not define itself is bound
// exactly when the primitive unit has an entry of that name, to that entry;
// internal entries stay unbound.
TEST_F(GuiBootstrap, PassedThroughNamesAreTheTablesEntries) {
  InstallTable *table = gui_install_table();
  eval(signature_names);
  std::string names = eval("(tolvin-names)");
  Scheme_Env *env = runtime_fixture::env();
  int passed = 0;
  for (int i = 0; i < table->count; i++) {
    std::string name = table->names[i];
    bool listed = (" " + names.substr(1, names.size() - 2) + " ").find(" " + name + " ") != std::string::npos;
    Scheme_Object *bound = scheme_lookup_global(scheme_intern_symbol(table->names[i]), env);
    static const char *const own[] = {"frame%", "dialog%", "panel%", "button%", "canvas%", "check-box%", "message%",
                                      "radio-box%", "slider%", "gauge%", "choice%", "list-box%",
                                      "get-top-level-windows", "get-color-from-user", "get-font-from-user",
                                      "play-sound", "menu%", "menu-bar%", "menu-item%", "editor-canvas%", "text%",
                                      "pasteboard%", "editor-snip%", "editor<%>", "bitmap-dc%", "post-script-dc%",
                                      "printer-dc%", "register-collecting-blit", "unregister-collecting-blit"};
    bool replaced = std::find(std::begin(own), std::end(own), name) != std::end(own);
    if (replaced) {
      EXPECT_TRUE(bound && bound != table->values[i]) << name;
    } else if (listed) {
      EXPECT_EQ(bound, table->values[i]) << name;
      passed++;
    } else {
      EXPECT_NE(bound, table->values[i]) << name;  // (object% is also the class system's root)
    }
  }
  EXPECT_GE(passed, 19);  // the runtime's own: 18 entries and yield
  EXPECT_EQ(eval("(map defined? '(in-atomic-region location->window middle-queue-key window% pane%))"),
            "(#f #f #f #f #t)");
}

TEST_F(GuiBootstrap, NamespacesMadeWithTheOptionShareTheValues) {
  eval(signature_names);
  eval("(define fresh (make-namespace 'tolvin))");
  EXPECT_EQ(eval("(let loop ([l (tolvin-names)] [bound 0])"
                 "  (if (null? l)"
                 "      (> bound 18)"
                 "      (let ([here (defined? (car l))]"
                 "            [there (parameterize ([current-namespace fresh]) (defined? (car l)))])"
                 "        (cond [(not (eq? here there)) (car l)]"
                 "              [(not here) (loop (cdr l) bound)]"
                 "              [(eq? (global-defined-value (car l))"
                 "                    (parameterize ([current-namespace fresh]) (global-defined-value (car l))))"
                 "               (loop (cdr l) (+ bound 1))]"
                 "              [else (list 'differs (car l))]))))"),
            "#t");
  // the signature too, and only the signature's names
  EXPECT_EQ(eval("(parameterize ([current-namespace fresh])"
                 "  (eval '(list (unit/sig? (unit/sig () (import tolvin^) 0))"
                 "               (defined? 'in-atomic-region) (defined? 'window%))))"),
            "(#t #f #f)");
  // a namespace without the option gets none of it
  EXPECT_EQ(eval("(parameterize ([current-namespace (make-namespace)]) (defined? 'make-eventspace))"), "#f");
}

TEST_F(GuiBootstrap, ErrorTextsRaiseAsMiscErrors) {
  Scheme_Object *raise = scheme_make_primitive_with_arity(
      [](int, Scheme_Object **argv) -> Scheme_Object * { raise_error_text(SCHEME_STR_VAL(argv[0])); }, "raise-text",
      1, 1);
  scheme_add_global("raise-text", raise, runtime_fixture::env());
  EXPECT_EQ(eval("(with-handlers ([exn:misc? exn-message]) (raise-text \"bad keystring: ~n 100%\"))"),
            "\"bad keystring: ~n 100%\"");
}

namespace {

// A second set-up keeps one link of the collector hooks: a collection runs
// each hook once, and ends.
int outer_start_hook_runs;
void outer_start_hook() { outer_start_hook_runs++; }

}  // namespace

TEST_F(GuiBootstrap, CollectorHooksInstalledTwiceRunOnce) {
  GC_hook_proc start = GC_collect_start_hook, end = GC_collect_end_hook;
  install_collector_hooks();
  EXPECT_EQ(GC_collect_start_hook, start);
  EXPECT_EQ(GC_collect_end_hook, end);
  GC_collect_start_hook = outer_start_hook;  // a hook installed after the runtime's
  install_collector_hooks();
  install_collector_hooks();
  outer_start_hook_runs = 0;
  GC_collect_now();
  EXPECT_EQ(outer_start_hook_runs, 1);
  GC_collect_start_hook = start;
}

TEST(InstallTableBound, TheEntryAfterTheLastEndsTheProcess) {
  EXPECT_EXIT(
      {
        runtime_fixture::env();
        InstallTable *table = make_install_table();
        for (int i = 0; i < INSTALL_TABLE_SIZE; i++) install_global("x", scheme_true, table);
        fprintf(stderr, "full ");
        install_global("one too many", scheme_true, table);
      },
      ::testing::ExitedWithCode(-1), "^full ny install overflow~n$");
}
