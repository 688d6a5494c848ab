// The clipboard and print-setup classes as programs see them: round trips
// through the system clipboard, clients written in Scheme, and the
// settings of PostScript output.
#include <gtest/gtest.h>

#include "runtime/tests/eval_cases.h"
#include "runtime/tests/runtime_fixture.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/frame.h"

using runtime_fixture::eval;

namespace {

// The clipboard is opened for the application's top window.
void give_the_clipboard_an_owner() {
  runtime_fixture::env();
  static nyFrame *root;
  if (root) return;
  GC_add_root(root);
  root = new nyFrame(nullptr, "Clipboard owner", -1, -1, -1, -1, 0, "frame");
  nyTheApp->SetTopWindow(root);
}

// A client offering "TEXT" and "tlvn" (with NUL bytes) and refusing any
// other format; one whose get-data raises; one that answers a number; one
// that counts its calls and answers what its super call answers.
const char *const kClients =
    "(define offer% (class*/names (this super-init) clipboard-client% () ()"
    "  (override (get-data (lambda (format) (cond ((string=? format \"TEXT\") \"offered\")"
    "    ((string=? format \"tlvn\") (list->string (list #\\a (integer->char 0) #\\b)))"
    "    (else #f)))))"
    "  (sequence (super-init))))"
    "(define failing% (class*/names (this super-init) clipboard-client% () ()"
    "  (override (get-data (lambda (format) (error 'get-data \"cannot render ~a\" format))))"
    "  (sequence (super-init))))"
    "(define numeric% (class*/names (this super-init) clipboard-client% () ()"
    "  (override (get-data (lambda (format) 12)))"
    "  (sequence (super-init))))"
    "(define relay% (class*/names (this super-init) clipboard-client% () ()"
    "  (rename (super-get-data get-data)) (public (asked 0))"
    "  (override (get-data (lambda (format) (set! asked (+ asked 1)) (super-get-data format))))"
    "  (sequence (super-init))))"
    "(define (client-of class . types) (let ((c (make-object class)))"
    "  (for-each (lambda (t) (send c add-type t)) types) c))";

}  // namespace

TEST(ClipboardClasses, StringsDataAndClientsRoundTrip) {
  give_the_clipboard_an_owner();
  ASSERT_EQ(eval(kClients), "#<void>");
  const EvalCase cases[] = {
      {"(send the-clipboard set-clipboard-string \"hello\" 0) (send the-clipboard get-clipboard-string 0)",
       "\"hello\""},
      {"(send the-clipboard set-clipboard-client (client-of offer% \"tlvn\" \"TEXT\") 0)"
       "(list (send the-clipboard get-clipboard-string 0)"
       "      (string-length (send the-clipboard get-clipboard-data \"tlvn\" 0)))",
       "(\"offered\" 3)"},
      {"(send the-clipboard set-clipboard-client (client-of offer% \"TEXT\" \"tvln2\") 0)"
       "(list (send the-clipboard get-clipboard-string 0) (send the-clipboard get-clipboard-data \"tvln2\" 0))",
       "(\"offered\" #f)"},
      {"(send (client-of offer% \"x\") get-data \"TEXT\")", "\"offered\""},
      {"(send (client-of offer% \"b\" \"a\") get-types)", "(\"b\" \"a\")"},
      // the native operation is abstract: a super call answers no data
      // without reaching the override again
      {"(let ((c (client-of relay% \"TEXT\"))) (list (send c get-data \"TEXT\") (ivar c asked)))", "(#f 1)"},
      {"(send (client-of clipboard-client% \"TEXT\") get-data \"TEXT\")", "#f"},
      {"(send the-clipboard set-clipboard-bitmap (make-object bitmap% 4 3) 0)"
       "(let ((back (send the-clipboard get-clipboard-bitmap 0))) (list (send back get-width) (send back get-height)"
       "  (send the-clipboard get-clipboard-data \"TEXT\" 0)))",
       "(4 3 #f)"},
      {"(send the-clipboard get-clipboard-client)", "#f"},
      {"(is-a? the-clipboard clipboard<%>)", "#t"},
      {"(send the-clipboard get-clipboard-string 4294967296)",
       "<error: get-clipboard-string in clipboard<%>: argument integer is out of platform-specific bounds"
       "4294967296>"},
  };
  expect_evals(cases);
}

TEST(ClipboardClasses, AFailingClientLeavesTheClipboardAsItWasAndClosed) {
  give_the_clipboard_an_owner();
  ASSERT_EQ(eval(kClients), "#<void>");
  const EvalCase cases[] = {
      {"(send the-clipboard set-clipboard-string \"before\" 0)"
       "(send the-clipboard set-clipboard-client (client-of failing% \"TEXT\") 0)",
       "<error: get-data: cannot render TEXT>"},
      {"(send the-clipboard get-clipboard-string 0)", "\"before\""},
      {"(send the-clipboard set-clipboard-client (client-of numeric% \"TEXT\") 0)",
       "<error: get-data in clipboard-client%, extracting return value: expects argument of type <string or #f>; "
       "given 12>"},
      {"(send the-clipboard get-clipboard-string 0)", "\"before\""},
      // not left open: a later transfer still reaches the system clipboard
      {"(send the-clipboard set-clipboard-string \"after\" 0) (send the-clipboard get-clipboard-string 0)",
       "\"after\""},
  };
  expect_evals(cases);
}

// After start-up the print setup lives in the parameter: the setup made at
// start is a ps-setup% object there, and one set by a program is what the
// toolkit then prints with.
TEST(PsSetupClass, TheCurrentSetupIsTheParametersValue) {
  const EvalCase cases[] = {
      {"(is-a? (current-ps-setup) ps-setup%)", "#t"},
      {"(send (current-ps-setup) get-mode)", "file"},
      {"(let ((s (make-object ps-setup%))) (parameterize ((current-ps-setup s)) (eq? s (current-ps-setup))))",
       "#t"},
  };
  expect_evals(cases);
}

TEST(PsSetupClass, DefaultsSettersAndTheFileOnlyMode) {
  const EvalCase cases[] = {
      {"(let ((s (make-object ps-setup%))) (list (send s get-orientation) (send s get-mode) (send s get-command)"
       "  (send s get-file) (send s get-level-2)))",
       "(portrait file \"print\" #f #t)"},
      {"(send (make-object ps-setup%) set-mode 'printer)",
       "<error: set-mode in ps-setup%: only file mode is allowed for this platform, given: printer>"},
      {"(send (make-object ps-setup%) set-mode 'fax)",
       "<error: set-mode in ps-setup%: expects argument of type <psMode symbol>; given fax>"},
      {"(let ((s (make-object ps-setup%)) (x (box 0)) (y (box 0))) (send s set-margin 1/3 2)"
       "  (send s get-margin x y) (list (unbox x) (unbox y)))",
       "(0.3333333432674408 2.0)"},
      {"(send (make-object ps-setup%) get-margin (box #f) (box 0))",
       "<error: get-margin in ps-setup%, extracting boxed argument: expects argument of type <non-negative "
       "number>; given #f>"},
      {"(let ((s (make-object ps-setup%)) (t (make-object ps-setup%))) (send s set-orientation 'landscape)"
       "  (send s set-margin 1 1) (send t copy-from s) (let ((x (box 0)) (y (box 0))) (send t get-margin x y)"
       "  (list (send t get-orientation) (unbox x))))",
       "(landscape 16.0)"},
  };
  expect_evals(cases);
}
