// text% from Scheme: editing, positions and undo; the hooks a Scheme
// subclass overrides, and what an escape out of one leaves behind.
#include <windows.h>

#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "editor/media_edit.h"

namespace {

// Messages from WM_APP upward are left to applications, so this number does not collide with the
// system messages the window also receives.
const UINT INSERT_MESSAGE = WM_APP + 2;

// The message carries two borrowed pointers, the characters in wparam and the editor in lparam,
// and nothing here frees them. Insert therefore runs with a system callback between it and the
// Scheme caller, and an error raised by a hook must not unwind through that frame.
LRESULT CALLBACK insert_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Every other message needs the default handling, those sent during CreateWindowA among them: a
  // zero answer to WM_NCCREATE would make the creation fail.
  if (message != INSERT_MESSAGE) return DefWindowProcA(hwnd, message, wparam, lparam);
  ((nyMediaEdit *)lparam)->Insert((const char *)wparam);
  return 1;
}

/* (insert-by-message text string): the insertion runs inside a window
   procedure that a plain primitive sent a message to. */
Scheme_Object *insert_by_message(int, Scheme_Object **argv) {
  // One window serves all calls. It is made on the first call and its handle is kept in this
  // static.
  static HWND hwnd;
  if (!hwnd) {
    // The class has to be registered before CreateWindowA can find it by name, so both calls use
    // the same string. With HWND_MESSAGE as parent the window is message-only: it is not shown and
    // exists just to receive what is sent to it.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = insert_window_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TextInsertWindow";
    RegisterClassA(&wc);
    hwnd = CreateWindowA("TextInsertWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  // The editor is unwrapped here, before the message is sent, so this step happens outside the
  // window procedure. The second argument is read below with SCHEME_STR_VAL, which does not check
  // the type, so callers must pass a string.
  nyMediaEdit *t = bind_text_unwrap(argv[0], "insert-by-message", false);
  // SendMessageA returns only after the window procedure has handled the message. That keeps the
  // uncopied string and the editor valid for the whole insertion; a posted message would be
  // handled after this primitive had returned.
  SendMessageA(hwnd, INSERT_MESSAGE, (WPARAM)SCHEME_STR_VAL(argv[1]), (LPARAM)t);
  // The answer is void whether or not a hook failed, so a case has to look at the text and its log
  // afterwards to learn what happened.
  return scheme_void;
}

// Taking the array by reference keeps its length N in the type, which expect_cases receives in
// turn; a pointer parameter would lose it.
template <size_t N>
void run_cases(const binding_test::TextCase (&cases)[N]) {
  // A static in a template exists once for each instantiation, so arrays of different lengths have
  // separate flags and the same primitive can be bound again under its name.
  static bool installed;
  if (!installed) {
    // The binding must exist before the cases are evaluated, since some of them call it by name.
    // Arity 2 to 2 guarantees that argv[0] and argv[1] are there when insert_by_message reads
    // them.
    scheme_add_global("insert-by-message",
                      scheme_make_primitive_with_arity(insert_by_message, "insert-by-message", 2, 2),
                      binding_test::env());
    installed = true;
  }
  binding_test::expect_cases(cases);
}

// Editing calls without a position work at the caret, which an insertion leaves behind the new
// text, so many results below depend on the calls before them. Refused operations come in two
// kinds: wrong arguments raise an error, while an insertion into a locked text is dropped silently
// and the text stays \"\".
TEST(TextClass, EditsPositionsAndUndo) {
  test_support::PrintWidth width(1000);
  // insert 2 \"xyz\" takes the first two characters, giving \"abcxy\", and a count of 5 for a
  // string of 3 is an error. In the delete case the caret starts at 3: two deletions backwards
  // take c and b, then delete 0 1 takes a, leaving \"def\" with the caret at 0. The stream case
  // reads header, text and footer in the order they were written. The print margin is shared by
  // all editors, so its case saves the old values and puts them back for later cases.
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object text%))) (send t insert \"hello\") (send t insert \" world\" 5)"
       "  (list (send t get-text) (send t last-position) (send t get-start-position) (send t get-character 4)))",
       "(\"hello world\" 11 11 #\\o)"},
      {"(let ((t (make-object text%))) (send t insert \"abc\" 0) (send t insert 2 \"xyz\")"
       "  (send t insert #\\! 0) (send t get-text))",
       "\"!abcxy\""},
      {"(send (make-object text%) insert 5 \"abc\")", "<error: insert in text%: bad string length: 5>"},
      {"(send (make-object text%) insert 'abc)",
       "<error: insert in text% (character without position case): expects argument of type <character>; given abc>"},
      {"(let ((t (make-object text%))) (send t insert \"abcdef\") (send t set-position 3)"
       "  (send t delete 'start) (send t delete) (send t delete 0 1)"
       "  (list (send t get-text) (send t get-text 1 'eof) (send t get-start-position)))",
       "(\"def\" \"ef\" 0)"},
      {"(let ((t (make-object text%))) (send t insert \"one\") (send t insert \" two\")"
       "  (send t undo) (let ((after-undo (send t get-text))) (send t redo) (list after-undo (send t get-text))))",
       "(\"one\" \"one two\")"},
      {"(let ((t (make-object text%)) (b (box 0)) (e (box 0))) (send t insert \"a\\nbc\")"
       "  (send t set-position 1 3) (send t get-position b e)"
       "  (list (unbox b) (unbox e)))",
       "(1 3)"},
      {"(let ((t (make-object text%)) (log '())) (send t add-undo (lambda () (set! log (cons 'undone log))))"
       "  (send t undo) log)",
       "(undone)"},
      {"(send (make-object text%) add-undo (lambda (x) x))",
       "<error: add-undo in editor<%>: expects argument of type <procedure (arity 0)>; given #<procedure>>"},
      {"(send (make-object text%) set-max-undo-history 100001)",
       "<error: set-max-undo-history in editor<%>: expects argument of type <exact integer in [0, 100000]>; given "
       "100001>"},
      {"(let ((t (make-object text%))) (send t lock #t) (send t insert \"x\") (list (send t is-locked?) (send t get-text)))",
       "(#t \"\")"},
      {"(make-object text% 1.0 '() 3)",
       "<error: initialization in text%: expects 0 to 2 arguments, given 3: 1.0 () 3>"},
      {"(make-object text% 1.0 '(1 . 2))",
       "<error: initialization in text%: expects argument of type <proper-list>; given (1 . 2)>"},
      /* a text through a string sink and back, between the global header and footer */
      {"(let* ((t (make-object text%)) (sink (make-object editor-stream-out-string-base%))"
       "       (out (make-object editor-stream-out% sink)))"
       "  (send t insert \"saved\ntext\")"
       "  (let ((wrote (list (write-editor-global-header out) (send t write-to-file out) (write-editor-global-footer out))))"
       "    (let ((in (make-object editor-stream-in% (make-object editor-stream-in-string-base% (send sink get-string))))"
       "          (u (make-object text%)))"
       "      (list wrote (read-editor-global-header in) (send u read-from-file in) (read-editor-global-footer in)"
       "            (send u get-text)))))",
       "((#t #t #t) #t #t #t \"saved\ntext\")"},
      {"(let ((in (make-object editor-stream-in% (make-object editor-stream-in-string-base% \"junk\"))))"
       "  (list (read-editor-global-header in) (send (make-object text%) read-from-file in)))",
       "(#f #f)"},
      {"(write-editor-global-header #f)",
       "<error: write-editor-global-header in editor%: expects argument of type <editor-stream-out% object>; given #f>"},
      {"(let ((h0 (box 0)) (v0 (box 0)) (h (box 7)) (v (box 7))) (get-editor-print-margin h0 v0)"
       "  (set-editor-print-margin 12 34) (get-editor-print-margin h v)"
       "  (set-editor-print-margin (unbox h0) (unbox v0))"
       "  (list (unbox h) (unbox v) (get-editor-print-margin #f #f)))",
       "(12 34 #<void>)"},
      {"(set-editor-print-margin -1 0)",
       "<error: set-editor-print-margin in editor%: expects argument of type <non-negative exact integer>; given -1>"},
      {"(get-editor-print-margin (box -1) #f)",
       "<error: get-editor-print-margin in editor%, extracting boxed argument: expects argument of type "
       "<non-negative exact integer>; given -1>"},
      {"(let ((t (make-object text%))) (list (is-a? t editor<%>) (is-a? t text%) (send t get-flattened-text)))",
       "(#t #t \"\")"},
  };
  run_cases(cases);
}

/* Each hook that inserting text calls, overridden alone: an error in it
   reaches the caller of insert, so the insertion ran the hook under the
   native call that hands its escape back. */
TEST(TextClass, EachInsertionHookOverriddenAloneIsCalled) {
  // The inserted text is part of each case because a hook runs only for matching content:
  // on-new-tab-snip needs a tab. C++ turns \\t into a real tab, which then stands inside the
  // Scheme string literal.
  struct HookCase {
    const char *hook, *text;
  } const cases[] = {{"can-insert?", "ab"},  {"on-insert", "ab"},          {"after-insert", "ab"},
                     {"on-change", "ab"},    {"set-modified", "ab"},       {"on-new-string-snip", "ab"},
                     {"on-new-tab-snip", "a\tb"}};
  for (const HookCase &c : cases) {
    // All hooks share one expectation, so the trace tells which one a failure belongs to.
    SCOPED_TRACE(c.hook);
    std::string hook = c.hook;
    // The hook is replaced by a lambda that takes any number of arguments, since these hooks
    // differ in theirs: can-insert? gets a start and a length, on-new-string-snip nothing. No
    // other method is overridden, so a hook that was called only when some other one is overridden
    // too would be caught.
    std::string program = "(send (make-object (class text% () (override (" + hook + " (lambda args (error '" + hook +
                          " \"reached\")))) (sequence (super-init)))) insert \"" + c.text + "\")";
    // The quoted symbol becomes the prefix of the message, for example \"<error: on-insert:
    // reached>\". If the hook were skipped, the insertion would end normally and no such text
    // would appear.
    EXPECT_EQ(binding_test::eval(program.c_str()), "<error: " + hook + ": reached>");
  }
}

/* Whether a text's hooks run is its class's answer: a subclass made after
   objects of its parent exist, one made by a mixin, and one whose
   override clause comes after super-init all have theirs called; the
   parent's objects go on without. */
TEST(TextClass, HooksOfLaterSubclassesMixinsAndLateClausesRun) {
  test_support::PrintWidth width(1000);
  // The mixin is defined once and can then be applied to any text class by the cases. Each object
  // has its own seen list, with the newest entry first.
  binding_test::eval(
      "(define (noting base) (class base () (public (seen '()))"
      "  (override (on-insert (lambda (s n) (set! seen (cons (list s n) seen)))))"
      "  (sequence (super-init))))");
  // The order of steps matters in the first case: early is created and used before the subclass
  // exists, and is used again between the two insertions into late. Late records (0 3) for \"abc\"
  // and (3 1) for \"e\"; the \"d\" put into early leaves no entry. In the second case after-insert
  // is installed when super-init has already run, and the lengths 3 and 2 still add up to 5.
  const binding_test::TextCase cases[] = {
      {"(let* ((plain% (class text% () (sequence (super-init)))) (early (make-object plain%)))"
       "  (send early insert \"ab\")"
       "  (let ((late (make-object (noting plain%))))"
       "    (send late insert \"abc\") (send early insert \"d\") (send late insert \"e\")"
       "    (list (send early get-text) (send late get-text) (ivar late seen))))",
       "(\"abd\" \"abce\" ((3 1) (0 3)))"},
      {"(let ((t (make-object (class text% () (public (added 0)) (sequence (super-init))"
       "                          (override (after-insert (lambda (s n) (set! added (+ added n)))))))))"
       "  (send t insert \"abc\") (send t insert \"de\") (ivar t added))",
       "5"},
  };
  run_cases(cases);
}

/* A text that logs its hooks, fails in the one it is told to, and
   refuses insertions once it holds a digit at its start. */
const char *const logging_text =
    "(define logging-text% (class text% () (public (log '()) (fail-on #f)"
    "    (fail! (lambda (what) (set! fail-on what) (set! log '())))"
    "    (note (lambda (hook . args) (set! log (cons (cons hook args) log))"
    "       (when (eq? fail-on hook) (error hook \"refused\")))))"
    "  (override"
    "    (can-insert? (lambda (s n) (note 'can s n)"
    "       (not (and (> (send this last-position) 0) (char-numeric? (send this get-character 0))))))"
    "    (on-insert (lambda (s n) (note 'on s n)))"
    "    (after-insert (lambda (s n) (note 'after s n)))"
    "    (on-edit-sequence (lambda () (note 'seq)))"
    "    (after-edit-sequence (lambda () (note 'end-seq))))"
    "  (sequence (super-init))))";

// The log gives both the set and the order of hook calls. A plain insertion runs can, on and
// after; one that replaces a range is also wrapped in an edit sequence, which closes before
// after-insert is called.
TEST(TextClass, SchemeSubclassSeesAndRefusesEdits) {
  test_support::PrintWidth width(1000);
  // In the class defined here, note writes its entry before it raises, so a failing hook is still
  // logged. fail! empties the log as well as choosing the hook, so a later (fail! #f) makes the
  // log start with the next edit. can-insert? tests last-position first, which keeps it from
  // asking an empty text for its character 0.
  binding_test::eval(logging_text);
  // Refusal: \"1\" logs three hooks and \"2\" only can, hence length 4. Failing on-insert:
  // replacing 0 to 1 of \"ab\" by \"XY\" still gives \"XYb\" although the caller gets the error,
  // and \"Z\" then replaces the X. The later log has both seq and end-seq, which shows that the
  // failed edit left no sequence open. Window procedure: the error does not come back to the
  // caller, \"ab\" stays in the text, and \"c\" is logged at position 2.
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object logging-text%))) (send t insert \"ab\") (reverse (ivar t log)))",
       "((can 0 2) (on 0 2) (after 0 2))"},
      /* can-insert? sees the text before the change: refusing keeps it out */
      {"(let ((t (make-object logging-text%))) (send t insert \"1\") (send t insert \"2\")"
       "  (list (send t get-text) (length (ivar t log))))",
       "(\"1\" 4)"},
      /* an error in a hook reaches the caller; the editor is left editable and the hook runs again */
      /* an error in a hook reaches the caller once the editor has finished the
         change: its inner edit sequence is closed, and the hooks run again */
      {"(let ((t (make-object logging-text%))) (send t insert \"ab\")"
       "  (send t fail! 'on)"
       "  (let ((message (with-handlers ((exn? exn-message)) (send t insert \"XY\" 0 1))))"
       "    (let ((text (send t get-text))) (send t fail! #f) (send t insert \"Z\" 0 1)"
       "      (list message text (send t is-locked?) (send t get-text) (reverse (ivar t log))))))",
       "(\"on: refused\" \"XYb\" #f \"ZYb\" ((seq) (can 0 1) (on 0 1) (end-seq) (after 0 1)))"},
      {"(let ((t (make-object logging-text%))) (send t insert \"ab\")"
       "  (send t fail! 'seq)"
       "  (let ((message (with-handlers ((exn? exn-message)) (send t insert \"X\" 0 1))))"
       "    (send t fail! #f) (send t insert \"Z\" 0 1)"
       "    (list message (send t get-text) (reverse (ivar t log)))))",
       "(\"seq: refused\" \"Zb\" ((seq) (can 0 1) (on 0 1) (end-seq) (after 0 1)))"},
      /* a begin-edit-sequence that raises the error of on-edit-sequence leaves no sequence open */
      {"(let ((t (make-object logging-text%))) (send t insert \"ab\") (send t fail! 'seq)"
       "  (let ((message (with-handlers ((exn? exn-message)) (send t begin-edit-sequence))))"
       "    (send t fail! #f) (send t insert \"Z\" 0 1)"
       "    (list message (send t get-text) (reverse (ivar t log)))))",
       "(\"seq: refused\" \"Zb\" ((seq) (can 0 1) (on 0 1) (end-seq) (after 0 1)))"},
      /* reached from a window procedure, an error in a hook ends at the procedure's edge */
      {"(let ((t (make-object logging-text%))) (send t fail! 'on)"
       "  (insert-by-message t \"ab\") (send t fail! #f) (send t insert \"c\")"
       "  (list (send t get-text) (reverse (ivar t log))))",
       "(\"abc\" ((can 2 1) (on 2 1) (after 2 1)))"},
  };
  run_cases(cases);
}

// Searches that find nothing return #f, or () when all matches are asked for, whereas an unknown
// symbol for a direction, a move or an alignment is an argument error.
TEST(TextClass, SearchParagraphsTabsAndSettings) {
  test_support::PrintWidth width(1000);
  // The helper returns a fresh text with the caret at its end, so the searches name their start
  // position explicitly.
  binding_test::eval("(define (text-of str) (let ((t (make-object text%))) (send t insert str) t))");
  // In \"abcabc\" the string \"bc\" starts at 1 and 4, so a search from 2 finds 4. Numbers come
  // back as reals, the tab 10 as 10.0, and a between-threshold of 500 is cut to 99.0. cut takes
  // the h of \"hello\", then kill from 1 to 2 takes one l of \"ello\". The clickback is called
  // with its own range, 0 and 2, although the click was at 1 to 2; the collection before that call
  // shows that the text itself keeps the lambda alive.
  const binding_test::TextCase cases[] = {
      {"(let ((t (text-of \"abcabc\")))"
       "  (list (send t find-string \"bc\" 'forward 0) (send t find-string \"x\" 'forward 0)"
       "        (send t find-string-all \"bc\" 'forward 0) (send t find-string-all \"x\" 'forward 0)"
       "        (send t find-string \"BC\" 'forward 0 'eof #t #f) (send t find-string \"bc\" 'forward 2)))",
       "(1 #f (1 4) () 1 4)"},
      {"(send (text-of \"abc\") find-string \"b\" 'sideways)",
       "<error: find-string in text%: expects argument of type <direction symbol>; given sideways>"},
      {"(let ((t (make-object text%)) (n (box 0)) (w (box 0)) (u (box #f)))"
       "  (send t set-tabs '(10 20.5) 8 #f)"
       "  (let ((stops (send t get-tabs n w u))) (list stops (unbox n) (unbox w) (unbox u))))",
       "((10.0 20.5) 2 8.0 #f)"},
      {"(send (make-object text%) set-tabs '(1 x))",
       "<error: set-tabs in text%: expects argument of type <real number>; given x>"},
      {"(let ((t (make-object text%))) (send t set-overwrite-mode #t) (send t set-file-format 'text)"
       "  (send t set-styles-sticky #f) (send t set-line-spacing 2) (send t set-between-threshold 500)"
       "  (list (send t get-overwrite-mode) (send t get-file-format) (send t get-styles-sticky)"
       "        (send t get-line-spacing) (send t get-between-threshold)))",
       "(#t text #f 2.0 99.0)"},
      {"(let ((t (text-of \"ab\"))) (list (send t get-snip-position (send t find-first-snip))"
       "  (send t get-snip-position (make-object snip%))))",
       "(0 #f)"},
      {"(let ((t (text-of \"hello\"))) (send t cut #f 0 0 1)"
       "  (list (send t get-text) (begin (send t kill 0 1 2) (send t get-text)) (begin (send t copy #f 0 'start) #t)))",
       "(\"ello\" \"elo\" #t)"},
      {"(let ((t (text-of \"hello\"))) (send t move-position 'home) (send t move-position 'right #t 'word)"
       "  (list (send t get-start-position) (send t get-end-position)))",
       "(0 5)"},
      {"(send (text-of \"x\") move-position 'sideways)",
       "<error: move-position in text%: expects argument of type <moveCode symbol>; given sideways>"},
      {"(send (text-of \"x\") set-paragraph-alignment 0 'middle)",
       "<error: set-paragraph-alignment in text%: expects argument of type <horizontalAlignment symbol>; given middle>"},
      {"(let ((t (text-of \"abc\")) (log '()))"
       "  (send t set-clickback 0 2 (lambda (e s n) (set! log (list (eq? e t) s n))))"
       "  (collect-garbage) (send t call-clickback 1 2) (let ((first log)) (set! log #f)"
       "  (send t remove-clickback 0 2) (send t call-clickback 1 2) (list first log)))",
       "((#t 0 2) #f)"},
  };
  run_cases(cases);
}

// Gives Scheme the number of procedures the text currently holds on to, so a case can check for
// leftovers directly without relying on what a collection frees.
Scheme_Object *kept_procedures(int, Scheme_Object **argv) {
  return scheme_make_integer(bind_text_kept_procedures(bind_text_unwrap(argv[0], "kept-procedures", false)));
}

/* A text keeps the procedures the engine can still call, and no others:
   replaced word-break functions and removed or deleted clickbacks go,
   and the current ones still work after collections. */
TEST(TextClass, KeepsOnlyTheProceduresTheEngineCanCall) {
  // Only the cases of this test use the primitive, so it is bound here and not in run_cases, and
  // it must be bound before they run.
  scheme_add_global("kept-procedures", scheme_make_primitive_with_arity(kept_procedures, "kept-procedures", 1, 1),
                    binding_test::env());
  // Each turn of a loop has its own i, so a call shows which lambda ran: last is 999, and the kept
  // count is exactly 1 after 1000 replacements. In the clickback cases the one on 4 to 6 must
  // survive while the 1000 on 0 to 2 go; a number in the log would mean a dropped one was called.
  // The log is built backwards, so (standing last) means last ran first. In the delete case \"ab\"
  // is put back each time, which keeps the standing range at 4 to 6.
  const binding_test::TextCase cases[] = {
      {"(let ((t (let ((t (make-object text%))) (send t insert \"abcdef\") t)) (last #f) (s (box 2)) (e (box 2)))"
       "  (let loop ((i 0)) (when (< i 1000)"
       "    (send t set-wordbreak-func (lambda (t s e r) (set! last i) (set-box! s 1) (set-box! e 4)))"
       "    (loop (+ i 1))))"
       "  (collect-garbage)"
       "  (send t find-wordbreak s e 'caret)"
       "  (list (kept-procedures t) last (unbox s) (unbox e)))",
       "(1 999 1 4)"},
      {"(let ((t (let ((t (make-object text%))) (send t insert \"abcdef\") t)) (log '()))"
       "  (send t set-clickback 4 6 (lambda (e s n) (set! log (cons 'standing log))))"
       "  (let loop ((i 0)) (when (< i 1000)"
       "    (send t set-clickback 0 2 (lambda (e s n) (set! log (cons i log))))"
       "    (send t remove-clickback 0 2)"
       "    (loop (+ i 1))))"
       "  (collect-garbage) (collect-garbage)"
       "  (send t set-clickback 0 2 (lambda (e s n) (set! log (cons 'last log))))"
       "  (send t call-clickback 1 1) (send t call-clickback 5 5)"
       "  (list (< (kept-procedures t) 10) log))",
       "(#t (standing last))"},
      // Deleted with its text and no undo history to bring it back.
      {"(let ((t (let ((t (make-object text%))) (send t insert \"abcdef\") t)) (log '()))"
       "  (send t set-max-undo-history 0)"
       "  (send t set-clickback 4 6 (lambda (e s n) (set! log (cons 'standing log))))"
       "  (let loop ((i 0)) (when (< i 1000)"
       "    (send t set-clickback 0 2 (lambda (e s n) (set! log (cons i log))))"
       "    (send t delete 0 2) (send t insert \"ab\" 0)"
       "    (loop (+ i 1))))"
       "  (collect-garbage) (collect-garbage)"
       "  (send t call-clickback 1 1) (send t call-clickback 5 5)"
       "  (list (< (kept-procedures t) 10) log (send t get-text)))",
       "(#t (standing) \"abcdef\")"},
  };
  run_cases(cases);
}

/* A text whose new string snips are its own kind, which logs the
   modified flag and answers badly when told to. */
const char *const own_snips_text =
    "(define own-snip% (class string-snip% () (sequence (super-init))))"
    "(define own-snips-text% (class text% () (public (log '()) (bad #f) (bad! (lambda () (set! bad #t))))"
    "  (rename (super-set-modified set-modified))"
    "  (override"
    "    (on-new-string-snip (lambda () (if bad 5 (make-object own-snip%))))"
    "    (set-modified (lambda (on) (set! log (cons on log)) (super-set-modified on))))"
    "  (sequence (super-init))))";

// Here the engine uses what a Scheme override returns, so the returned value is checked on its way
// back: 5 instead of a string-snip% object is reported to the caller of insert as a bad return
// value of on-new-string-snip.
TEST(TextClass, FactoryAndViewHooksOfASchemeSubclass) {
  test_support::PrintWidth width(1000);
  // own-snip% and own-snips-text% are both defined by this one program. The override of
  // set-modified passes its flag on to the renamed parent method; without that call the log would
  // fill but is-modified? would not follow.
  binding_test::eval(own_snips_text);
  // A single #t in the log means that one insertion set the modified flag once. In the bad case
  // the switch is thrown before the first insertion, as the hook is consulted when a new snip is
  // needed. The copy-self case clears the flag first, so the final #f shows that copying did not
  // mark the original as modified.
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object own-snips-text%))) (send t insert \"ab\")"
       "  (list (is-a? (send t find-snip 0 'after) own-snip%) (send t get-text) (send t is-modified?) (ivar t log)))",
       "(#t \"ab\" #t (#t))"},
      {"(let ((t (make-object own-snips-text%))) (send t bad!) (send t insert \"ab\"))",
       "<error: on-new-string-snip in text%, extracting return value: expects argument of type <string-snip% "
       "object>; given 5>"},
      {"(let ((t (make-object text%))) (send t insert \"abc\") (send t set-modified #f)"
       "  (let ((c (send t copy-self))) (list (is-a? c text%) (send c get-text) (send t is-modified?))))",
       "(#t \"abc\" #f)"},
      {"(send (make-object text%) on-paint #t 5 0 0 1 1 0 0 'no-caret)",
       "<error: on-paint in text%: expects argument of type <dc% object>; given 5>"},
  };
  run_cases(cases);
}

}  // namespace
