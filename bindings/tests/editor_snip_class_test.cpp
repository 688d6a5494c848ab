// editor-snip%: the box's construction, margins, insets and limits; a
// Scheme subclass measured by the engine; nested boxes saved to an editor
// file and loaded back with their contents.
#include <windows.h>

#include <string>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/wrapper.h"
#include "editor/editor_snip.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

// Builds a path in the temp directory from the name and the process id, so two test processes
// running at once do not write to the same file. Nothing is created here; the caller makes the
// file and deletes it.
std::string temp_path(const char *name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  // GetTempPathA answers a directory that ends in a backslash, so the name is appended without a
  // separator.
  std::string path = std::string(dir) + name + std::to_string(GetCurrentProcessId());
  // The path is pasted into a Scheme string literal, where a backslash would begin an escape.
  // Windows file calls take forward slashes too, so the same string still serves DeleteFileA.
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

// Each case pairs a Scheme expression with the exact text its result prints as; a raised error
// prints as <error: ...>. The cases therefore pin the wording of messages as well as values.
TEST(EditorSnipClass, BoxesTheirMarginsInsetsAndLimits) {
  // A device context marked not ok before it is wrapped, for the draw case below that must be
  // refused. It is made natively and reached from Scheme under the global name broken-dc.
  nyMemoryDC *broken = new nyMemoryDC();
  broken->ok = 0;
  scheme_add_global("broken-dc", bind_dc_wrap(broken), binding_test::env());
  // get-margin and get-inset answer through four boxes, hence the lists of boxes spread by apply.
  // A limit of 0 is a real limit and distinct from 'none. In the 14-argument constructor, argument
  // 11 comes back as the minimum width (10 as 10.0) and argument 13 as the minimum height (20.5).
  // Setting the inset to 2 3 4 5 leaves the margin at 5 on each side.
  const binding_test::TextCase cases[] = {
      {"(let* ((s (make-object editor-snip%)) (m (map box '(0 0 0 0))) (i (map box '(0 0 0 0))))"
       "  (apply (lambda (a b c d) (send s get-margin a b c d)) m)"
       "  (apply (lambda (a b c d) (send s get-inset a b c d)) i)"
       "  (list (is-a? (send s get-editor) text%) (send s border-visible?) (map unbox m) (map unbox i)"
       "        (send s get-max-width) (send s get-min-height)))",
       "(#t #t (5 5 5 5) (1 1 1 1) none none)"},
      {"(let ((s (make-object editor-snip%)) (i (map box '(0 0 0 0))) (m (map box '(0 0 0 0))))"
       "  (send s set-inset 2 3 4 5)"
       "  (apply (lambda (a b c d) (send s get-inset a b c d)) i)"
       "  (apply (lambda (a b c d) (send s get-margin a b c d)) m)"
       "  (list (map unbox i) (map unbox m)))",
       "((2 3 4 5) (5 5 5 5))"},
      {"(let ((s (make-object editor-snip%))) (send s set-max-width 0) (let ((zero (send s get-max-width)))"
       "  (send s set-max-width 'none) (list zero (send s get-max-width))))",
       "(0.0 none)"},
      {"(let* ((t (make-object text%)) (s (make-object editor-snip% t #f 1 2 3 4 0 0 0 0 10 'none 20.5 'none)))"
       "  (list (eq? (send s get-editor) t) (send s border-visible?) (send s get-min-width) (send s get-min-height)))",
       "(#t #f 10.0 20.5)"},
      {"(send (make-object editor-snip%) set-max-width -1)",
       "<error: set-max-width in editor-snip%: expects argument of type <non-negative number or 'none>; given -1>"},
      {"(send (make-object editor-snip%) set-min-height 'all)",
       "<error: set-min-height in editor-snip%: expects argument of type <non-negative number or 'none>; given "
       "all>"},
      {"(send (make-object editor-snip%) get-margin (box #f) (box 0) (box 0) (box 0))",
       "<error: get-margin in editor-snip%, extracting boxed argument: expects argument of type <non-negative exact "
       "integer>; given #f>"},
      {"(make-object editor-snip% #f #t 5 5 5 5 1 1 1 1 'none 'none 'none 'none 'more)",
       "<error: initialization in editor-snip%: expects 0 to 14 arguments, given 15>"},
      {"(make-object editor-snip% 'text)",
       "<error: initialization in editor-snip%: expects argument of type <editor% object or #f>; given text>"},
      {"(send (make-object editor-snip%) draw broken-dc 0 0 0 0 10 10 0 0 'no-caret)",
       "<error: draw in snip%: bad device context: #<object:bitmap-dc%>>"},
      {"(send (make-object editor-snip%) draw (make-object bitmap-dc%) 0 0 0 0 10 10 0 0 'caret)",
       "<error: draw in editor-snip%: expects argument of type <caret symbol>; given caret>"},
      {"(let ((s (make-object editor-snip%)) (t (make-object text%))) (send s set-editor t)"
       "  (list (eq? (send s get-editor) t) (is-a? s snip%) (send s get-count)))",
       "(#t #t 1)"},
  };
  binding_test::expect_cases(cases);
}

// A text% already shown in a canvas keeps that display: a box made around it ends up with another
// editor, still a text%, and no error is raised.
TEST(EditorSnipClass, AnEditorShownElsewhereIsNotTakenOver) {
  stand_in::reset_eventspace();
  // let* fixes the order: the canvas receives t first and the box is built on it last. Made the
  // other way round, t would not yet be on display when the box asks for it.
  EXPECT_EQ(binding_test::eval(
                "(let* ((f (make-object frame% #f \"Shown\" 0 0 200 100)) (p (make-object panel% f))"
                "       (t (make-object text%)) (c (make-object editor-canvas% p 0 0 100 50 \"\" '() 100 t))"
                "       (s (make-object editor-snip% t)))"
                "  (list (eq? (send s get-editor) t) (is-a? (send s get-editor) text%)))"),
            "(#f #t)");
}

// A box never comes to hold itself: neither put into its own editor or
// into one that its editor holds, nor given the editor that holds it.
TEST(EditorSnipClass, ABoxIsNotPutInsideItself) {
  // Held as a local, so the setting lasts until the last case has been compared.
  test_support::PrintWidth width(1000);
  // drawn prints the editor onto a 200 by 100 bitmap and answers #t; an editor that held itself
  // would send drawing round without end, so getting #t back is itself a check. box-text reads the
  // flattened text, which includes the text of nested boxes.
  binding_test::eval(
      "(define (drawn e) (let ((dc (make-object bitmap-dc%)))"
      "  (send dc set-bitmap (make-object bitmap% 200 100)) (send e print-to-dc dc) #t))"
      "(define (box-text e) (send e get-flattened-text))");
  // The forbidden nesting is tried by inserting into the box's own text%, into its own
  // pasteboard%, through a second editor, and by set-editor. A refusal raises nothing: the
  // expression goes on, is-owned? answers #f and the text is unchanged. In the last case the box
  // is already in t and its own editor holds "y", so t reads "xy" both before and after the
  // refused set-editor.
  const binding_test::TextCase cases[] = {
      {"(let* ((t (make-object text%)) (s (make-object editor-snip% t)))"
       "  (send t insert \"x\") (send t insert s) (list (box-text t) (send s is-owned?) (drawn t)))",
       "(\"x\" #f #t)"},
      {"(let* ((p (make-object pasteboard%)) (s (make-object editor-snip% p)))"
       "  (send p insert s 0 0) (list (send p find-first-snip) (send s is-owned?) (drawn p)))",
       "(#f #f #t)"},
      /* t2 holds t1's box: t1's box cannot go into t2's own box inside t1 */
      {"(let* ((t1 (make-object text%)) (t2 (make-object text%)) (s1 (make-object editor-snip% t1))"
       "       (s2 (make-object editor-snip% t2)))"
       "  (send t1 insert \"in\") (send t2 insert s1) (send (send s1 get-editor) insert s2)"
       "  (list (box-text t2) (send s2 is-owned?) (drawn t2)))",
       "(\"in\" #f #t)"},
      {"(let* ((t (make-object text%)) (s (make-object editor-snip%)))"
       "  (send t insert \"x\") (send t insert s) (send (send s get-editor) insert \"y\") (send s set-editor t)"
       "  (list (box-text t) (eq? (send s get-editor) t) (drawn t)))",
       "(\"xy\" #f #t)"},
  };
  binding_test::expect_cases(cases);
}

// Calls the box through its native pointer, the way the engine does, and expects the Scheme
// overrides to answer.
TEST(EditorSnipClass, ASubclassIsMeasuredThroughItsOverrides) {
  // The override runs the inherited measurement first and then replaces the height, so 77 wins.
  // The when guards a caller that wants no height, and the rest argument absorbs the remaining
  // outputs. The assertion stops the test if the class cannot be defined, since the pointer taken
  // next would have nothing behind it.
  ASSERT_EQ(binding_test::eval("(define tall-snip% (class*/names (this super-init) editor-snip% () args"
                               "  (rename (super-get-extent get-extent))"
                               "  (override (get-extent (lambda (dc x y w h . rest)"
                               "    (super-get-extent dc x y w h) (when h (set-box! h 77))))"
                               "    (get-text (lambda (offset num flat) \"box\")))"
                               "  (sequence (apply super-init args))))"
                               "(define tall (make-object tall-snip%))"),
            "#<void>");
  nyMediaSnip *s = bind_editor_snip_unwrap(test_support::global("tall"), "test", false);
  nyMemoryDC *dc = new nyMemoryDC();
  dc->SetBitmap(new nyBitmap(50, 50, 0));
  float w = 0, h = 0;
  // Width and height are asked for; the null outputs land in the override's rest argument and are
  // not passed on to the inherited method.
  s->GetExtent(dc, 0, 0, &w, &h, nullptr, nullptr, nullptr, nullptr);
  // The height can come only from the override. The width is the inherited one, so it is checked
  // just for not being negative.
  EXPECT_EQ(h, 77.0f);
  EXPECT_GE(w, 0.0f);
  int length = 0;
  // The override ignores the requested range: one position is asked for and three characters come
  // back. The string is built from the length written back, not from the count requested.
  char *text = s->GetText(0, 1, false, &length);
  EXPECT_EQ(std::string(text, length), "box");
}

// Two levels of boxes are written to one file and read into a fresh text%, so whatever is found
// there came from the file.
TEST(EditorSnipClass, NestedBoxesSaveAndLoadWithTheirContents) {
  std::string path = temp_path("nested_boxes");
  // A box takes one position after the text before it: "outer " has 6 characters, so the first box
  // is found after 6, and "middle " has 7, so the second is found after 7 in the first box's
  // editor. The middle box is made without a border and the inner one with the default, so the
  // differing answers #f and #t show the flag is kept for each box.
  std::string program =
      "(let* ((outer (make-object text%)) (middle (make-object text%)) (inner (make-object text%)))"
      "  (send inner insert \"deepest\")"
      "  (send middle insert \"middle \")"
      "  (send middle insert (make-object editor-snip% inner))"
      "  (send outer insert \"outer \")"
      "  (send outer insert (make-object editor-snip% middle #f))"
      "  (send outer save-file \"" +
      path +
      "\" 'standard)"
      "  (let ((back (make-object text%)))"
      "    (send back load-file \"" +
      path +
      "\" 'guess)"
      "    (let* ((box1 (send back find-snip 6 'after)) (text1 (send box1 get-editor))"
      "           (box2 (send text1 find-snip 7 'after)))"
      "      (list (send back get-text 0 6) box1 (send box1 border-visible?) (send text1 get-text 0 7)"
      "            box2 (send box2 border-visible?) (send (send box2 get-editor) get-text)))))";
  EXPECT_EQ(binding_test::eval(program.c_str()),
            "(\"outer \" #<object:editor-snip%> #f \"middle \" #<object:editor-snip%> #t \"deepest\")");
  // The expectation above does not end the test when it fails, so the file is deleted either way.
  DeleteFileA(path.c_str());
}

}  // namespace
