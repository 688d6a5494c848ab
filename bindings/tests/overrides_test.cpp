// Override sites: the non-virtual base call for peers, the virtual call for
// natives made by native code, and where an escape out of an override goes.
#include <windows.h>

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
  };
  check_table(cases, sizeof cases / sizeof *cases);
}

// An unguarded override's escape reaches the Scheme caller of the native
// operation after the native code has returned, also through a window
// procedure; a bad result names the "extracting return value" place.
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
      {"(send (make-object wrong-result%) poke-via 1)",
       "<error: poke in thing%, extracting return value: expects argument of type <exact integer>; given \"x\">"},
      {"(send (make-object wrong-result%) poke-by-message 1)",
       "<error: poke in thing%, extracting return value: expects argument of type <exact integer>; given \"x\">"},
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

}  // namespace
