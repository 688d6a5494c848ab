// The runtime's primitives from Scheme, with their errors. Entries that
// tolvin^ keeps internal are reached through a test namespace that binds
// every entry of the install table.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "bindings/classes.h"
#include "bindings/install_table.h"
#include "bindings/overrides.h"
#include "bindings/wrapper.h"
#include "editor/editor_snip.h"
#include "editor/media_buffer.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/runtime_primitives.h"
#include "runtime/tests/dialog_presser.h"
#include "runtime/tests/runtime_fixture.h"
#include "runtime/tests/wave_file.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/frame.h"

using runtime_fixture::eval;

namespace {

// A namespace made with the option tolvin and every installed entry bound,
// with `make-editor-snip` and `make-text-editor`, which ask the editor
// engine for an editor snip and a text editor (both answer them).
Scheme_Env *internals() {
  static Scheme_Env *ns;
  // Made on the first call only. The fixture's environment has to come first, because the install
  // table and the editor engine are used below, and the static is registered as a root before the
  // namespace is stored in it.
  if (!ns) {
    runtime_fixture::env();
    GC_add_root(ns);
    Scheme_Object *option = scheme_intern_symbol("tolvin");
    ns = (Scheme_Env *)scheme_make_namespace(1, &option);
    InstallTable *table = gui_install_table();
    for (int i = 0; i < table->count; i++) scheme_add_global(table->names[i], table->values[i], ns);
    // The engine's arguments are distinct numbers on purpose: MakersResultsAreCheckedWhenUsed
    // compares them, in order, with what the Scheme maker receives, so changing one here means
    // changing the list expected there.
    scheme_add_global("make-editor-snip",
                      scheme_make_primitive_with_arity(
                          [](int, Scheme_Object **) -> Scheme_Object * {
                            return bind_editor_snip_wrap(bind_call_native([] {
                              return create_editor_snip(nullptr, true, 5, 6, 7, 8, 1, 2, 3, 4, 10.0f, -1, -1, 0);
                            }));
                          },
                          "make-editor-snip", 0, 0),
                      ns);
    scheme_add_global("make-text-editor",
                      scheme_make_primitive_with_arity(
                          [](int, Scheme_Object **) -> Scheme_Object * {
                            // A null answer becomes void instead of being wrapped.
                            nyMediaBuffer *made = bind_call_native([] { return create_text_editor(); });
                            return made ? bind_object_wrap(made) : scheme_void;
                          },
                          "make-text-editor", 0, 0),
                      ns);
  }
  return ns;
}

// All the tests here share this one namespace, so a definition such as made or boxed% outlives the
// run() that made it and can be used by a later one.
std::string run(const char *text) { return eval(text, internals()); }

// Compares by identity, as eq? does, so it finds a window only if the list holds the very same
// wrapper object.
bool listed(Scheme_Object *v, Scheme_Object *list) {
  for (; SCHEME_PAIRP(list); list = SCHEME_CDR(list))
    if (SCHEME_CAR(list) == v) return true;
  return false;
}

// The expected text is what eval answers: a string value carries its quotes, as in "\"a\"", and a
// raised error reads "<error: message>".
struct Case {
  const char *expr, *expected;
};

// Runs the cases in order and goes on after a mismatch, so a case may depend on the definitions of
// those before it; the expression is printed with a failure.
void check_all(const Case *cases, size_t n) {
  for (size_t i = 0; i < n; i++) EXPECT_EQ(run(cases[i].expr), cases[i].expected) << cases[i].expr;
}

// Only makes up a name and creates no file. The process id at the end keeps two test processes
// running at once from using the same file.
std::string temp_file(const char *name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + name + std::to_string(GetCurrentProcessId());
}

}  // namespace

// The queue key is recognised by identity and not by content: it prints as (#f . #f), yet a fresh
// pair with the same content is not eq? to it. An eventspace counts as shut down once the
// custodian it was made under is shut down.
TEST(RuntimePrimitives, SmallEntries) {
  const Case cases[] = {
      {"(special-control-key 'anything)", "#<void>"},
      {"(list (shortcut-visible-in-label?) (shortcut-visible-in-label? 'x))", "(#t #t)"},
      {"(eq? middle-queue-key middle-queue-key)", "#t"},
      {"middle-queue-key", "(#f . #f)"},
      {"(eq? middle-queue-key (cons #f #f))", "#f"},
      {"(eventspace-shutdown? (make-eventspace))", "#f"},
      {"(let* ([c (make-custodian)] [es (parameterize ([current-custodian c]) (make-eventspace))])"
       "  (custodian-shutdown-all c)"
       "  (eventspace-shutdown? es))",
       "#t"},
      {"(eventspace-shutdown? 5)", "<error: eventspace-shutdown?: expects argument of type <eventspace>; given 5>"},
      {"(list (eventspace? (current-eventspace)) (eventspace? 5))", "(#t #f)"},
      {"(let ([l (get-face-list)]) (and (pair? l) (andmap string? l)))", "#t"},
      {"(current-ps-setup 5)", "<error: current-ps-setup: expects argument of type <ps-setup% instance>; given 5>"},
  };
  check_all(cases, sizeof cases / sizeof cases[0]);
}

// Called without an argument each entry answers its handler, and with one it installs it after
// checking the arity: one argument for the file handler, none for the quit handler. The order of
// the cases matters, since the last one uses library-handlers from the first.
TEST(RuntimePrimitives, ApplicationHandlers) {
  const Case cases[] = {
      // the class library's handlers, which replaced the defaults (kept, and
      // put back at the end)
      {"(begin (define library-handlers (list (application-file-handler) (application-quit-handler)))"
       "       (map arity library-handlers))",
       "(1 0)"},
      {"((application-file-handler) \"x.txt\")", "#<void>"},
      {"(begin (application-file-handler (lambda (path) path)) ((application-file-handler) \"a\"))", "\"a\""},
      {"(application-file-handler (lambda () 1))",
       "<error: application-file-handler: expects argument of type <procedure (arity 1)>; given #<procedure>>"},
      {"(application-quit-handler (lambda (x) 1))",
       "<error: application-quit-handler: expects argument of type <procedure (arity 0)>; given #<procedure>>"},
      {"(begin (application-quit-handler (lambda () 'quit)) ((application-quit-handler)))", "quit"},
      {"(begin (application-file-handler (car library-handlers)) (application-quit-handler (cadr library-handlers)))",
       "#<void>"},
  };
  check_all(cases, sizeof cases / sizeof cases[0]);
}

// In the first half t posts started before it asks for the region, so the main thread knows that t
// has begun, and (sleep 0) lets it get as far as s. At that moment the log is empty and t still
// runs, hence (() #t); posting s lets it in.
TEST(RuntimePrimitives, AtomicRegionWaitsForItsSemaphoreAndSwitchesNoThreads) {
  // the thread runs until it blocks on the semaphore, and enters once it
  // is posted
  EXPECT_EQ(run("(define s (make-semaphore 0))"
                "(define started (make-semaphore 0))"
                "(define log '())"
                "(define t (thread (lambda ()"
                "  (semaphore-post started)"
                "  (in-atomic-region s)"
                "  (set! log (cons 'entered log))"
                "  (in-atomic-region #f))))"
                "(semaphore-wait started)"
                "(sleep 0)"
                "(define before (list log (thread-running? t)))"
                "(semaphore-post s)"
                "(thread-wait t)"
                "(list before log)"),
            "((() #t) (entered))");
  // inside a region another thread does not run until it is left
  EXPECT_EQ(run("(define flag #f)"
                "(in-atomic-region (make-semaphore 1))"
                "(define other (thread (lambda () (set! flag #t))))"
                "(sleep 0)"
                "(define inside flag)"
                "(in-atomic-region #f)"
                "(thread-wait other)"
                "(list inside flag)"),
            "(#f #t)");
}

// A point with no window of the program under it answers #f and is no error, while 1.5 is refused
// and not rounded.
TEST(RuntimePrimitives, LocationToWindowTakesExactIntegers) {
  const Case cases[] = {
      {"(location->window -30000 -30000)", "#f"},
      {"(location->window 1.5 0)", "<error: location->window: expects argument of type <exact integer>; given 1.5>"},
      {"(location->window 0 'top)", "<error: location->window: expects argument of type <exact integer>; given top>"},
  };
  check_all(cases, sizeof cases / sizeof cases[0]);
}

// A file that does not exist gives #f, and only an argument of the wrong type raises an error. The
// missing name differs from the written one, and nothing creates it.
TEST(RuntimePrimitives, PlaySoundAnswersWhetherItPlayed) {
  std::string wav = temp_file("runtime_sound_") + ".wav";
  write_wav(wav);
  std::string missing = temp_file("runtime_no_sound_") + ".wav";
  std::string play = "(play-sound \"" + wav + "\" #f)";
  std::string play_async = "(play-sound \"" + wav + "\" #t)";
  std::string play_missing = "(play-sound \"" + missing + "\" #f)";
  // The path is put inside a Scheme string literal, where a backslash starts an escape, so
  // C:\tmp\a.wav is passed as C:/tmp/a.wav.
  for (char &c : play) c = c == '\\' ? '/' : c;
  for (char &c : play_async) c = c == '\\' ? '/' : c;
  for (char &c : play_missing) c = c == '\\' ? '/' : c;
  EXPECT_EQ(run(play.c_str()), "#t");
  EXPECT_EQ(run(play_async.c_str()), "#t");
  EXPECT_EQ(run(play_missing.c_str()), "#f");
  EXPECT_EQ(run("(play-sound 'beep #f)"),
            "<error: play-sound: expects type <string> as 1st argument, given: beep; other arguments were: #f>");
  DeleteFileA(wav.c_str());
}

// Each call has to fail on its arguments before it does anything else: no DialogPresser is at work
// here, so a dialog that opened would stay open and block the test. Note that #f is accepted as a
// parent window but not as a canvas.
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

// Setting a maker checks nothing about its result; the check comes when the engine calls it. That
// is why (lambda () 5) is accepted and the error appears only at make-text-editor.
TEST(RuntimePrimitives, MakersResultsAreCheckedWhenUsed) {
  EXPECT_EQ(run("(define made-text (make-object text%))"
                "(set-text-editor-maker (lambda () made-text))"
                "(eq? (make-text-editor) made-text)"),
            "#t");
  EXPECT_EQ(run("(set-text-editor-maker (lambda () 5))"), "#<void>");
  EXPECT_EQ(run("(make-text-editor)"),
            "<error: text-editor maker, extracting return value: expects argument of type <text% object>; given 5>");
  // Takes the maker out again, since it would go on answering 5 for text editors made later in
  // this process.
  nySetTextEditorMaker(nullptr);
  EXPECT_EQ(run("(define given #f)"
                "(set-editor-snip-maker (lambda args (set! given args) 'snip))"
                "(make-editor-snip)"),
            "<error: editor-snip maker, extracting return value: expects argument of type <editor-snip% object>; "
            "given snip>");
  // These are the fourteen arguments of the create_editor_snip call in internals(): the null
  // editor arrives as #f, true as #t, and the final -1, -1 and 0 each as none.
  EXPECT_EQ(run("given"), "(#f #t 5 6 7 8 1 2 3 4 10.0 none none none)");
  // This maker uses only the editor and the border flag, and stores each box in made. The eq? then
  // shows that the engine hands back the maker's own object and not a copy or a new wrapper.
  EXPECT_EQ(
      run("(define boxed% (class*/names (this super-init) editor-snip% () args (sequence (apply super-init args))))"
          "(define made #f)"
          "(set-editor-snip-maker (lambda (e border . rest)"
          "  (set! made (make-object boxed% e border 2 2 2 2)) made))"
          "(let ((s (make-editor-snip))) (list (eq? s made) (is-a? s boxed%)))"),
      "(#t #t)");
  // boxes read from an editor file are the maker's
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string path = std::string(dir) + "maker_boxes_" + std::to_string(GetCurrentProcessId());
  for (char &c : path) c = c == '\\' ? '/' : c;
  // The box saved is a plain editor-snip%, so finding a boxed% after loading shows that the reader
  // called the maker, which also set made to the new box. The text "inside" shows that the content
  // was read into the box's editor.
  std::string load =
      "(let ((t (make-object text%)) (inner (make-object text%)) (back (make-object text%)))"
      "  (send inner insert \"inside\") (send t insert (make-object editor-snip% inner))"
      "  (send t save-file \"" +
      path + "\" 'standard) (send back load-file \"" + path +
      "\")"
      "  (let ((s (send back find-snip 0 'after))) (list (eq? s made) (is-a? s boxed%)"
      "    (send (send s get-editor) get-text))))";
  EXPECT_EQ(run(load.c_str()), "(#t #t \"inside\")");
  DeleteFileA(path.c_str());
  // The maker is process-wide state, so it is removed before other tests make or load boxes.
  nySetEditorSnipMaker(nullptr);
}

// The first check has to come before the new tester is set, because it asks the class library's
// own. With the new one any value but #f lets the menu through: the symbol yes gives 1, and #f
// gives 0.
TEST(RuntimePrimitives, MenuTesterRefusesOnlyForFalse) {
  EXPECT_EQ(apply_menu_tester(scheme_true), 0);  // the class library's: its popup menus only
  run("(set-menu-tester (lambda (m) (if (eq? m 'no) #f 'yes)))");
  EXPECT_EQ(apply_menu_tester(scheme_intern_symbol("no")), 0);
  EXPECT_EQ(apply_menu_tester(scheme_intern_symbol("menu")), 1);
}

TEST(RuntimePrimitives, FramesAreFoundUnderAPointAndListedWhenShown) {
  internals();
  // The frame covers x from 100 to 400 and y from 120 to 320, so the point asked for below, (250,
  // 220), is its centre and keeps clear of the borders.
  nyFrame *frame = new nyFrame(nullptr, "Located", 100, 120, 300, 200, 0, "frame");
  frame->Show(true);
  InstallTable *table = gui_install_table();
  Scheme_Object *locate = find_installed_global("location->window", table);
  Scheme_Object *xy[2] = {scheme_make_integer(250), scheme_make_integer(220)};
  Scheme_Object *found = scheme_apply(locate, 2, xy);
  // Asserted, because bind_native_of below needs an object, and the answer is #f when no window is
  // found.
  ASSERT_TRUE(SCHEME_OBJP(found));
  EXPECT_EQ(bind_native_of(found), frame);
  EXPECT_EQ(scheme_apply(locate, 2, xy), found);  // one wrapper per window
  Scheme_Object *windows = scheme_apply(find_installed_global("get-top-level-windows", table), 0, nullptr);
  EXPECT_TRUE(listed(found, windows));
  // Hiding alone takes the frame out of the list; it still exists here and is deleted only after
  // the last check.
  frame->Show(false);
  windows = scheme_apply(find_installed_global("get-top-level-windows", table), 0, nullptr);
  EXPECT_FALSE(listed(found, windows));
  delete frame;
}

namespace {

// The bitmap is taken out of the DC again before the DC is deleted, since GDI lets a bitmap be
// selected into only one DC at a time and the blit needs it later. The brush was never selected,
// so it can go straight after the fill.
nyBitmap *filled_bitmap(COLORREF colour) {
  nyBitmap *b = new nyBitmap(20, 20, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b->GetHBITMAP());
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r = {0, 0, 20, 20};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return b;
}

// The coordinates are relative to the window's client area. GetPixel answers CLR_INVALID for a
// point that is clipped away, so the window has to be visible at that point.
COLORREF pixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// Reads a pixel of the canvas before the runtime's end-of-collection hook
// runs, so after only the start hook has drawn.
HWND spied_window;
COLORREF mid_collection;
GC_hook_proc runtime_end_hook;
// Has to pass on to the runtime's hook, which draws the second bitmap; without that call the
// checks after the collection would still find the first.
void spy_end_hook() {
  mid_collection = pixel(spied_window, 12, 22);
  runtime_end_hook();
}

}  // namespace

TEST(RuntimePrimitives, CollectingBlitsDrawDuringCollections) {
  internals();
  nyFrame *frame = new nyFrame(nullptr, "Blits", 50, 50, 200, 200, 0, "frame");
  nyCanvas *canvas = new nyCanvas(frame, 0, 0, 150, 150, 0, "canvas");
  frame->Show(true);
  HWND h = canvas->GetHWND();
  // Paints the canvas now, so that a pending paint message does not change the background between
  // the reading of before and the last comparison.
  UpdateWindow(h);
  nyBitmap *red = filled_bitmap(RGB(255, 0, 0)), *blue = filled_bitmap(RGB(0, 0, 255));
  const float none[4] = {};
  add_collecting_blit(canvas, 10, 20, 15, 15, none, red, blue);
  COLORREF before = pixel(h, 12, 22);
  // The background must not already be blue, or the checks for the second bitmap would prove
  // nothing.
  EXPECT_NE(before, RGB(0, 0, 255));
  spied_window = h;
  runtime_end_hook = GC_collect_end_hook;
  // The spy is in place for this one collection only; the runtime's hook is put back straight
  // after, before any check.
  GC_collect_end_hook = spy_end_hook;
  GC_collect_now();
  GC_collect_end_hook = runtime_end_hook;
  EXPECT_EQ(mid_collection, RGB(255, 0, 0));  // the first bitmap, from the start
  // the second bitmap is drawn at the end of the collection, at (x, y)
  EXPECT_EQ(pixel(h, 12, 22), RGB(0, 0, 255));
  // The blit starts at (10, 20) and is 15 by 15, so its last pixel is (24, 34). The bitmaps are 20
  // by 20 and would reach (29, 39) if drawn whole, which is why (26, 36) shows whether the size
  // given is respected.
  EXPECT_EQ(pixel(h, 24, 34), RGB(0, 0, 255));
  EXPECT_EQ(pixel(h, 26, 36), before);  // outside the blit's width and height
  // With null the canvas's blit is dropped although no canvas was named, and the answer is the
  // number dropped, so the second call finds none left. This comes before the frame is deleted, so
  // that no later collection draws on a canvas that is gone.
  EXPECT_EQ(drop_collecting_blits(nullptr), 1);
  EXPECT_EQ(drop_collecting_blits(canvas), 0);
  frame->Show(false);
  delete frame;
}

// The expected text is built from the system's current setting, because the button colour depends
// on the user's theme; a face of RGB(240, 240, 240) gives "(240 240 240)".
TEST(RuntimePrimitives, PanelBackgroundIsTheButtonFaceColour) {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  std::string expected = "(" + std::to_string(GetRValue(face)) + " " + std::to_string(GetGValue(face)) + " " +
                         std::to_string(GetBValue(face)) + ")";
  EXPECT_EQ(run("(let ([c (get-panel-background)]) (list (send c red) (send c green) (send c blue)))"), expected);
}

TEST(RuntimePrimitives, ColourFromTheUserOrFalse) {
  {
    // The presser has to exist before the call, which does not return until the dialog is closed.
    // The inner block ends its life before the one for OK is made, so the two never look for a
    // dialog at the same time.
    DialogPresser cancel(IDCANCEL);
    EXPECT_EQ(run("(get-color-from-user \"Colour\" #f (make-object color% 10 20 30))"), "#f");
    // Without this check a dialog that never opened could pass for a cancelled one, as both may
    // answer #f.
    EXPECT_TRUE(cancel.Pressed());
  }
  DialogPresser ok(IDOK);
  // OK is pressed without touching anything, so the starting colour has to come back unchanged;
  // this shows that it was handed to the dialog.
  EXPECT_EQ(run("(let ([c (get-color-from-user #f #f (make-object color% 10 20 30))])"
                "  (list (is-a? c color%) (send c red) (send c green) (send c blue)))"),
            "(#t 10 20 30)");
  EXPECT_TRUE(ok.Pressed());
}

// The dialog starts from the font's face (a font of the default family
// has one) and answers a font of the family of the face chosen; fonts of
// the other families answer no face.
TEST(RuntimePrimitives, FontFromTheUserOrFalse) {
  // The (and f ...) lets one text serve both answers: #f after Cancel, the list of properties
  // after OK. The font asked for has the family default, so modern in the result comes from the
  // fixed-width face chosen in the dialog and not from the argument.
  const char *ask =
      "(let ([f (get-font-from-user \"Font\" #f (make-object font% 12 \"DejaVu Sans Mono\" 'default 'italic 'bold))])"
      "  (and f (list (is-a? f font%) (send f get-face) (send f get-family) (send f get-style)"
      "               (send f get-weight) (send f get-point-size))))";
  {
    DialogPresser cancel(IDCANCEL);
    EXPECT_EQ(run(ask), "#f");
    EXPECT_TRUE(cancel.Pressed());
  }
  DialogPresser ok(IDOK);
  EXPECT_EQ(run(ask), "(#t #f modern italic bold 12)");
  EXPECT_TRUE(ok.Pressed());
}
