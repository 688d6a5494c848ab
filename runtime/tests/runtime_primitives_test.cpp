// The runtime's primitives from Scheme, with their errors. Entries that
// tolvin^ keeps internal are reached through a test namespace that binds
// every entry of the install table.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "bindings/install_table.h"
#include "bindings/wrapper.h"
#include "editor/editor_snip.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/runtime_primitives.h"
#include "runtime/tests/runtime_fixture.h"
#include "toolkit/windows/frame.h"

using runtime_fixture::eval;

namespace {

// A namespace made with the option tolvin and every installed entry bound,
// with `make-editor-snip` and `make-text-editor`, which ask the editor
// engine for an editor snip and a text editor.
Scheme_Env *internals() {
  static Scheme_Env *ns;
  if (!ns) {
    runtime_fixture::env();
    REGISTER_SO(ns);
    Scheme_Object *option = scheme_intern_symbol("tolvin");
    ns = (Scheme_Env *)scheme_make_namespace(1, &option);
    InstallTable *table = gui_install_table();
    for (int i = 0; i < table->count; i++) scheme_add_global(table->names[i], table->values[i], ns);
    scheme_add_global("make-editor-snip",
                      scheme_make_primitive_with_arity(
                          [](int, Scheme_Object **) -> Scheme_Object * {
                            create_editor_snip(nullptr, true, 5, 6, 7, 8, 1, 2, 3, 4, 10.0f, -1, -1, 0);
                            return scheme_void;
                          },
                          "make-editor-snip", 0, 0),
                      ns);
    scheme_add_global("make-text-editor",
                      scheme_make_primitive_with_arity(
                          [](int, Scheme_Object **) -> Scheme_Object * {
                            create_text_editor();
                            return scheme_void;
                          },
                          "make-text-editor", 0, 0),
                      ns);
  }
  return ns;
}

std::string run(const char *text) { return eval(text, internals()); }

bool listed(Scheme_Object *v, Scheme_Object *list) {
  for (; SCHEME_PAIRP(list); list = SCHEME_CDR(list))
    if (SCHEME_CAR(list) == v) return true;
  return false;
}

struct Case {
  const char *expr, *expected;
};

void check_all(const Case *cases, size_t n) {
  for (size_t i = 0; i < n; i++) EXPECT_EQ(run(cases[i].expr), cases[i].expected) << cases[i].expr;
}

std::string temp_file(const char *name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + name + std::to_string(GetCurrentProcessId());
}

// A tenth of a second of 8-bit mono silence.
void write_wav(const std::string &path) {
  const unsigned rate = 8000, samples = 800;
  FILE *f = fopen(path.c_str(), "wb");
  auto u32 = [&](unsigned v) { fwrite(&v, 4, 1, f); };
  auto u16 = [&](unsigned short v) { fwrite(&v, 2, 1, f); };
  fwrite("RIFF", 1, 4, f);
  u32(36 + samples);
  fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  fwrite("data", 1, 4, f);
  u32(samples);
  for (unsigned i = 0; i < samples; i++) fputc(128, f);
  fclose(f);
}

}  // namespace

TEST(RuntimePrimitives, SmallEntries) {
  const Case cases[] = {
      {"(special-control-key 'anything)", "#<void>"},
      {"(list (shortcut-visible-in-label?) (shortcut-visible-in-label? 'x))", "(#t #t)"},
      {"(eq? middle-queue-key middle-queue-key)", "#t"},
      {"middle-queue-key", "(#f . #f)"},
      {"(eq? middle-queue-key (cons #f #f))", "#f"},
      {"(eventspace-shutdown? (make-eventspace))", "#f"},
      {"(eventspace-shutdown? 5)",
       "<error: eventspace-shutdown?: expects argument of type <eventspace>; given 5>"},
      {"(list (eventspace? (current-eventspace)) (eventspace? 5))", "(#t #f)"},
      {"(let ([l (get-face-list)]) (and (pair? l) (andmap string? l)))", "#t"},
      {"(current-ps-setup 5)",
       "<error: current-ps-setup: expects argument of type <ps-setup% instance>; given 5>"},
  };
  check_all(cases, sizeof cases / sizeof cases[0]);
}

TEST(RuntimePrimitives, ApplicationHandlers) {
  const Case cases[] = {
      {"(application-file-handler)", "#<primitive:default-application-file-handler>"},
      {"(application-quit-handler)", "#<primitive:default-application-quit-handler>"},
      {"((application-file-handler) \"x.txt\")", "#<void>"},
      {"((application-file-handler) 5)",
       "<error: default-application-file-handler: expects argument of type <string>; given 5>"},
      {"(begin (application-file-handler (lambda (path) path)) ((application-file-handler) \"a\"))", "\"a\""},
      {"(application-file-handler (lambda () 1))",
       "<error: application-file-handler: expects argument of type <procedure (arity 1)>; given #<procedure>>"},
      {"(application-quit-handler (lambda (x) 1))",
       "<error: application-quit-handler: expects argument of type <procedure (arity 0)>; given #<procedure>>"},
      {"(begin (application-quit-handler (lambda () 'quit)) ((application-quit-handler)))", "quit"},
  };
  check_all(cases, sizeof cases / sizeof cases[0]);
}

TEST(RuntimePrimitives, AtomicRegionWaitsForItsSemaphoreAndSwitchesNoThreads) {
  EXPECT_EQ(run("(define s (make-semaphore 0))"
                "(define log '())"
                "(define t (thread (lambda ()"
                "  (in-atomic-region s)"
                "  (set! log (cons 'entered log))"
                "  (in-atomic-region #f))))"
                "(sleep 0.05)"
                "(define before log)"
                "(semaphore-post s)"
                "(thread-wait t)"
                "(list before log)"),
            "(() (entered))");
  // inside a region another thread does not run until it is left
  EXPECT_EQ(run("(define flag #f)"
                "(in-atomic-region (make-semaphore 1))"
                "(thread (lambda () (set! flag #t)))"
                "(sleep 0)"
                "(define inside flag)"
                "(in-atomic-region #f)"
                "(sleep 0.05)"
                "(list inside flag)"),
            "(#f #t)");
}

TEST(RuntimePrimitives, LocationToWindowTakesExactIntegers) {
  const Case cases[] = {
      {"(location->window -30000 -30000)", "#f"},
      {"(location->window 1.5 0)", "<error: location->window: expects argument of type <exact integer>; given 1.5>"},
      {"(location->window 0 'top)", "<error: location->window: expects argument of type <exact integer>; given top>"},
  };
  check_all(cases, sizeof cases / sizeof cases[0]);
}

TEST(RuntimePrimitives, PlaySoundAnswersWhetherItPlayed) {
  std::string wav = temp_file("runtime_sound_") + ".wav";
  write_wav(wav);
  std::string missing = temp_file("runtime_no_sound_") + ".wav";
  std::string play = "(play-sound \"" + wav + "\" #f)";
  std::string play_async = "(play-sound \"" + wav + "\" #t)";
  std::string play_missing = "(play-sound \"" + missing + "\" #f)";
  for (char &c : play) c = c == '\\' ? '/' : c;
  for (char &c : play_async) c = c == '\\' ? '/' : c;
  for (char &c : play_missing) c = c == '\\' ? '/' : c;
  EXPECT_EQ(run(play.c_str()), "#t");
  EXPECT_EQ(run(play_async.c_str()), "#t");
  EXPECT_EQ(run(play_missing.c_str()), "#f");
  EXPECT_EQ(run("(play-sound 'beep #f)"), "<error: play-sound: expects type <string> as 1st argument, given: beep; other arguments were: #f>");
  DeleteFileA(wav.c_str());
}

TEST(RuntimePrimitives, ClassArgumentsAreChecked) {
  const Case cases[] = {
      {"(get-color-from-user 5)", "<error: get-color-from-user: expects argument of type <string or #f>; given 5>"},
      {"(get-color-from-user #f 5)",
       "<error: get-color-from-user: expects argument of type <window% object or #f>; given 5>"},
      {"(get-font-from-user \"Font\" #f 'big)",
       "<error: get-font-from-user: expects argument of type <font% object or #f>; given big>"},
      {"(register-collecting-blit 5 0 0 10 10 #f #f)",
       "<error: register-collecting-blit: expects argument of type <canvas% object>; given 5>"},
      {"(unregister-collecting-blit #f)",
       "<error: unregister-collecting-blit: expects argument of type <canvas% object>; given #f>"},
  };
  check_all(cases, sizeof cases / sizeof cases[0]);
}

TEST(RuntimePrimitives, MakersResultsAreCheckedWhenUsed) {
  EXPECT_EQ(run("(set-text-editor-maker (lambda () 5))"), "#<void>");
  EXPECT_EQ(run("(make-text-editor)"),
            "<error: text-editor maker, extracting return value: expects argument of type <text% object>; given 5>");
  nySetTextEditorMaker(nullptr);
  EXPECT_EQ(run("(define given #f)"
                "(set-editor-snip-maker (lambda args (set! given args) 'snip))"
                "(make-editor-snip)"),
            "<error: editor-snip maker, extracting return value: expects argument of type <editor-snip% object>; "
            "given snip>");
  EXPECT_EQ(run("given"), "(#f #t 5 6 7 8 1 2 3 4 10.0 none none none)");
  nySetEditorSnipMaker(nullptr);
}

TEST(RuntimePrimitives, MenuTesterRefusesOnlyForFalse) {
  EXPECT_EQ(apply_menu_tester(scheme_true), 1);  // no tester yet
  run("(set-menu-tester (lambda (m) (if (eq? m 'no) #f 'yes)))");
  EXPECT_EQ(apply_menu_tester(scheme_intern_symbol("no")), 0);
  EXPECT_EQ(apply_menu_tester(scheme_intern_symbol("menu")), 1);
}

TEST(RuntimePrimitives, FramesAreFoundUnderAPointAndListedWhenShown) {
  internals();
  nyFrame *frame = new nyFrame(nullptr, "Located", 100, 120, 300, 200, 0, "frame");
  frame->Show(true);
  InstallTable *table = gui_install_table();
  Scheme_Object *locate = find_installed_global("location->window", table);
  Scheme_Object *xy[2] = {scheme_make_integer(250), scheme_make_integer(220)};
  Scheme_Object *found = scheme_apply(locate, 2, xy);
  ASSERT_TRUE(SCHEME_OBJP(found));
  EXPECT_EQ(bind_native_of(found), frame);
  EXPECT_EQ(scheme_apply(locate, 2, xy), found);  // one wrapper per window
  Scheme_Object *windows = scheme_apply(find_installed_global("get-top-level-windows", table), 0, nullptr);
  EXPECT_TRUE(listed(found, windows));
  frame->Show(false);
  windows = scheme_apply(find_installed_global("get-top-level-windows", table), 0, nullptr);
  EXPECT_FALSE(listed(found, windows));
  delete frame;
}
