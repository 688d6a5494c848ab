// Override sites: the non-virtual base call for peers, the virtual call for
// natives made by native code, and where an escape out of an override goes.
#include <windows.h>

#include "bindings/overrides.h"
#include "bindings/tests/binding_fixture.h"

namespace {

using binding_test::TextCase;

const char *const classes =
    "(define plus-one% (class*/names (this super-init) thing% () ()"
    "  (rename (super-poke poke))"
    "  (override (poke (lambda (n) (+ 1 (super-poke n)))))"
    "  (sequence (super-init))))"
    "(define bad-poke% (class*/names (this super-init) thing% () ()"
    "  (override (poke (lambda (n) (error 'poke \"bad poke ~a\" n))))"
    "  (sequence (super-init))))"
    "(define wrong-result% (class*/names (this super-init) thing% () ()"
    "  (override (poke (lambda (n) \"x\")))"
    "  (sequence (super-init))))"
    "(define measurer% (class*/names (this super-init) thing% () ()"
    "  (override (measure (lambda (w h) (set-box! w (* 10 (unbox w))) (when h (set-box! h 20)))))"
    "  (sequence (super-init))))"
    "(define bad-measurer% (class*/names (this super-init) thing% () ()"
    "  (override (measure (lambda (w h) (set-box! w 'wide))))"
    "  (sequence (super-init))))"
    "(define probing% (class*/names (this super-init) thing% () ()"
    "  (override (probe (lambda (n) (* 2 n))))"
    "  (sequence (super-init))))"
    "(define bad-ping% (class*/names (this super-init) thing% () ()"
    "  (override (on-ping (lambda (n) (error 'on-ping \"bad ping\"))))"
    "  (sequence (super-init))))";

void check_table(const TextCase *cases, size_t n) {
  test_support::PrintWidth width(1000);
  static bool defined;
  if (!defined) {
    ASSERT_EQ(binding_test::eval(classes), "#<void>");
    defined = true;
  }
  for (size_t i = 0; i < n; i++) EXPECT_EQ(binding_test::eval(cases[i].text), cases[i].expected) << cases[i].text;
}

TEST(Overrides, SuperCallOfAPeerIsNonVirtualAndNativesStayVirtual) {
  const TextCase cases[] = {
      /* native Poke -> Scheme poke -> base Poke, once */
      {"(send (make-object plus-one%) poke-via 2)", "21"},
      {"(send (make-object plus-one%) poke 2)", "21"},
      {"(send (make-object thing%) poke-via 2)", "20"},
      {"(send (make-object thing%) poke 2)", "20"},
      /* made by native code: its own Poke, from Scheme and natively */
      {"(send (make-loud-thing) poke 2)", "200"},
      {"(send (make-loud-thing) poke-via 2)", "200"},
      /* a peer without a wrapper reaches no Scheme */
      {"(unwrapped-peer-poke 3)", "30"},
  };
  check_table(cases, sizeof cases / sizeof *cases);
}

// An unguarded override's escape reaches the Scheme caller of the native
// operation after the native code has returned, also through a window
// procedure; a bad result names the "extracting return value" place.
/* A site remembers a class it found without an override: the classes
   checked after it, with and without one, still get their own answers. */
TEST(Overrides, ASiteTellsClassesWithAndWithoutAnOverrideApart) {
  const TextCase cases[] = {
      {"(define plain% (class*/names (this super-init) thing% () () (sequence (super-init))))"
       "(define plain-plus% (class*/names (this super-init) plain% () ()"
       "  (rename (super-poke poke))"
       "  (override (poke (lambda (n) (+ 2 (super-poke n)))))"
       "  (sequence (super-init))))",
       "#<void>"},
      {"(map (lambda (c) (send (make-object c) poke-via 2)) (list plain% plus-one% plain% plain-plus% plain% thing%))",
       "(20 21 20 22 20 20)"},
  };
  check_table(cases, sizeof cases / sizeof *cases);
}

TEST(Overrides, UnguardedEscapeReachesTheSchemeCallerAfterNativeCodeReturned) {
  const TextCase cases[] = {
      {"(send (make-object bad-poke%) poke-via 1)", "<error: poke: bad poke 1>"},
      {"(send (make-object bad-poke%) poke-by-message 2)", "<error: poke: bad poke 2>"},
      {"(let ((t (make-object bad-poke%)))"
       "  (with-handlers ((void void)) (send t poke-via 1))"
       "  (with-handlers ((void void)) (send t poke-by-message 1))"
       "  (send t busy?))",
       "#f"},
      {"(let/ec k (with-handlers ((void (lambda (e) (k 'caught)))) (send (make-object bad-poke%) poke-via 1)))",
       "caught"},
      /* an argument that cannot be handed over: an escape of the override too */
      {"(send (make-object probing%) probe-via 4)", "8"},
      {"(let ((t (make-object probing%))) (list (with-handlers ((void exn-message)) (send t probe-via -1)) (send t busy?)))",
       "(\"probe: cannot hand over -1\" #f)"},
      {"(send (make-object wrong-result%) poke-via 1)",
       "<error: poke in thing%, extracting return value: expects argument of type <exact integer>; given \"x\">"},
      {"(send (make-object wrong-result%) poke-by-message 1)",
       "<error: poke in thing%, extracting return value: expects argument of type <exact integer>; given \"x\">"},
  };
  check_table(cases, sizeof cases / sizeof *cases);
}

// Out-parameters: boxes from Scheme callers, and boxes handed to Scheme
// overrides whose new contents go back to the native caller.
TEST(Overrides, OutParametersThroughBoxes) {
  const TextCase cases[] = {
      {"(let ((w (box 0)) (h (box 0))) (send (make-object thing%) measure w h) (list (unbox w) (unbox h)))", "(1 2)"},
      {"(let ((w (box 0))) (send (make-object thing%) measure w #f) (unbox w))", "1"},
      {"(send (make-object thing%) measure (box 'x) #f)",
       "<error: measure in thing%, extracting boxed argument: expects argument of type <exact integer>; given x>"},
      {"(send (make-object thing%) measure 5 #f)", "<error: measure in thing%: expects argument of type <box>; given 5>"},
      {"(send (make-object thing%) measure-via)", "1002"},
      {"(send (make-object measurer%) measure-via)", "20"},
      {"(send (make-object bad-measurer%) measure-via)",
       "<error: measure in thing%, extracting return value via box, extracting boxed argument: "
       "expects argument of type <exact integer>; given wide>"},
  };
  check_table(cases, sizeof cases / sizeof *cases);
}

// Reached from a window procedure that no binding method called, the
// escape is caught at the window procedure's edge: reported, and the
// override answers its escape default.
TEST(Overrides, EscapeBelowAWindowProcedureIsCaughtAtItsEdge) {
  check_table(nullptr, 0);
  EXPECT_EQ(binding_test::eval("(let ((t (make-object bad-poke%))) (list (native-poke-by-message t 4) (send t busy?)))"),
            "(-1 #f)");
  EXPECT_EQ(test_support::last_error, "poke: bad poke 4");
}

// A guarded override (an event handler) absorbs its escape wherever it is
// reached from, after the handler reported it.
TEST(Overrides, GuardedOverrideAbsorbsItsEscape) {
  check_table(nullptr, 0);
  EXPECT_EQ(binding_test::eval("(let ((t (make-object bad-ping%))) (send t ping-via 3) (send t pings))"), "0");
  EXPECT_EQ(test_support::last_error, "on-ping: bad ping");
  EXPECT_EQ(binding_test::eval("(let ((t (make-object thing%))) (send t ping-via 3) (send t pings))"), "3");
}

// Only errors end in a guarded override: a jump to an escape continuation
// and the kill of a nested thread go on once the native call returned, a
// break comes once the override's Scheme code is done; with no native call
// to hand it to, a jump is reported as the boundary it cannot cross.
TEST(Overrides, GuardedOverridesAbsorbErrorsOnly) {
  check_table(nullptr, 0);
  test_support::PrintWidth width(1000);
  ASSERT_EQ(binding_test::eval(
                "(define escape #f)"
                "(define ping-action void)"
                "(define acting% (class*/names (this super-init) thing% () ()"
                "  (override (on-ping (lambda (n) (ping-action n))))"
                "  (sequence (super-init))))"
                "(define poking% (class*/names (this super-init) thing% () ()"
                "  (override (poke (lambda (n) (escape n))))"
                "  (sequence (super-init))))"),
            "#<void>");
  const TextCase cases[] = {
      {"(let ((t (make-object acting%)))"
       "  (set! ping-action (lambda (n) (escape (list 'jumped n))))"
       "  (list (let/ec k (set! escape k) (send t ping-via 4) 'absorbed) (send t busy?) (send t pings)))",
       "((jumped 4) #f 0)"},
      {"(let ((t (make-object acting%)) (after #f))"
       "  (set! ping-action (lambda (n) (kill-thread (current-thread))))"
       "  (list (with-handlers ((void exn-message))"
       "          (call-in-nested-thread (lambda () (send t ping-via 1) (set! after #t))))"
       "        after))",
       "(\"call-in-nested-thread: the thread was killed, or it exited via the default error escape handler\" #f)"},
      {"(let ((t (make-object acting%)) (seen #f))"
       "  (set! ping-action (lambda (n) (break-thread (current-thread)) (set! seen n)))"
       "  (parameterize ((break-enabled #t))"
       "    (with-handlers ((exn:misc:user-break? (lambda (e) (list 'broken seen (send t pings)))))"
       "      (send t ping-via 5)"
       "      (let loop ((i 0)) (when (< i 100000) (loop (+ i 1))))"
       "      'not-broken)))",
       "(broken 5 0)"},
  };
  check_table(cases, sizeof cases / sizeof *cases);
  EXPECT_EQ(binding_test::eval("(let/ec k (set! escape k) (native-poke-by-message (make-object poking%) 6))"), "-1");
  EXPECT_EQ(test_support::last_error, "continuation application: attempted to cross an escape continuation boundary");
}

// A nested thread's error, whose handler only jumps, is reported by the
// thread's initial exception handler where an override absorbs it: in a
// guarded override below a binding method and in an unguarded one below a
// window procedure.
TEST(Overrides, NestedThreadErrorsAbsorbedByAnOverrideAreReported) {
  check_table(nullptr, 0);
  const TextCase cases[] = {
      {"(let ((t (make-object bad-ping%)) (shown #f))"
       "  (list (call-in-nested-thread (lambda ()"
       "          (parameterize ((error-display-handler (lambda (m) (set! shown m))))"
       "            (send t ping-via 2) 'went-on)))"
       "        shown (send t pings)))",
       "(went-on \"on-ping: bad ping\" 0)"},
      {"(let ((t (make-object bad-poke%)) (shown #f))"
       "  (list (call-in-nested-thread (lambda ()"
       "          (parameterize ((error-display-handler (lambda (m) (set! shown m))))"
       "            (native-poke-by-message t 4))))"
       "        shown))",
       "(-1 \"poke: bad poke 4\")"},
  };
  check_table(cases, sizeof cases / sizeof *cases);
}

// Two Scheme threads inside overrides at once: each escape reaches its own
// thread's caller, and each native call returned.
TEST(Overrides, EscapesOfTwoThreadsReachTheirOwnCallers) {
  check_table(nullptr, 0);
  test_support::PrintWidth width(1000);
  EXPECT_EQ(binding_test::eval(
                "(let* ((go (make-semaphore 0)) (back (make-semaphore 0)) (done (make-semaphore 0))"
                "       (slow% (class*/names (this super-init) thing% () ()"
                "                (override (poke (lambda (n) (semaphore-post go) (semaphore-wait back)"
                "                                  (error 'poke \"slow ~a\" n))))"
                "                (sequence (super-init))))"
                "       (slow (make-object slow%)) (bad (make-object bad-poke%)) (in-thread #f))"
                "  (thread (lambda ()"
                "            (set! in-thread (with-handlers ((void exn-message)) (send slow poke-via 1)))"
                "            (semaphore-post done)))"
                "  (semaphore-wait go)"
                "  (let ((here (with-handlers ((void exn-message)) (send bad poke-via 2))))"
                "    (semaphore-post back)"
                "    (semaphore-wait done)"
                "    (list here in-thread (send slow busy?) (send bad busy?))))"),
            "(\"poke: bad poke 2\" \"poke: slow 1\" #f #f)");
}

// Two threads whose native calls end in the order they began (not the
// reverse): each thread's chain of native calls is its own, so none is
// left behind once both have returned.
TEST(Overrides, NativeCallsOfTwoThreadsEndingInTheirOwnOrder) {
  check_table(nullptr, 0);
  EXPECT_EQ(binding_test::eval(
                "(let* ((go (make-semaphore 0)) (back (make-semaphore 0)) (go2 (make-semaphore 0))"
                "       (done (make-semaphore 0))"
                "       (waiter (lambda (post wait) (class*/names (this super-init) thing% () ()"
                "                 (override (poke (lambda (n) (semaphore-post post) (semaphore-wait wait) n)))"
                "                 (sequence (super-init)))))"
                "       (first (make-object (waiter go back))) (second (make-object (waiter back go2)))"
                "       (in-thread #f))"
                "  (thread (lambda () (semaphore-wait go) (set! in-thread (send second poke-via 2))"
                "            (semaphore-post done)))"
                "  (let ((here (send first poke-via 1)))"
                "    (semaphore-post go2)"
                "    (semaphore-wait done)"
                "    (list here in-thread)))"),
            "(1 2)");
  EXPECT_EQ(bind_native_call_head(), nullptr);
  EXPECT_EQ(binding_test::eval("(native-poke-by-message (make-object plus-one%) 2)"), "21");
}

// Callbacks: applied to the wrapper and the event, their errors (also one
// while wrapping the event) reported and absorbed; '() for none.
TEST(Overrides, CallbacksRunGuarded) {
  test_support::PrintWidth width(1000);
  const TextCase cases[] = {
      {"(let* ((t (make-object thing%)) (seen #f))"
       "  (send t set-callback (lambda (o e) (set! seen (list (eq? o t) e))))"
       "  (send t fire 7)"
       "  seen)",
       "(#t 7)"},
      {"(let ((t (make-object thing%))) (send t set-callback '()) (send t fire 1) 'none)", "none"},
      {"(send (make-object thing%) set-callback car)",
       "<error: set-callback in thing%: expects argument of type <procedure (arity 2)>; given #<primitive:car>>"},
  };
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
  EXPECT_EQ(binding_test::eval("(let ((t (make-object thing%)))"
                               "  (send t set-callback (lambda (o e) (error 'callback \"bad ~a\" e)))"
                               "  (send t fire 3)"
                               "  'went-on)"),
            "went-on");
  EXPECT_EQ(test_support::last_error, "callback: bad 3");
  EXPECT_EQ(binding_test::eval("(let ((t (make-object thing%)))"
                               "  (send t set-callback (lambda (o e) (error 'callback \"reached\")))"
                               "  (send t fire -2)"
                               "  'went-on)"),
            "went-on");
  EXPECT_EQ(test_support::last_error, "fire: no event for -2");
}

}  // namespace
