// timer% as programs see it: notifications in the eventspace, once or
// periodically, and a subclass that calls the class's own notify.
#include <gtest/gtest.h>

#include "runtime/tests/eval_cases.h"
#include "runtime/tests/runtime_fixture.h"

using runtime_fixture::eval;
using runtime_fixture::pump_until;

namespace {

const char *const kTimers =
    "(define fired 0)"
    "(define counting% (class*/names (this super-init) timer% () ()"
    "  (rename (super-notify notify))"
    "  (override (notify (lambda () (set! fired (+ fired 1)) (super-notify))))"
    "  (sequence (super-init))))";

}  // namespace

TEST(TimerClass, FiresOnceOrPeriodically) {
  ASSERT_EQ(eval(kTimers), "#<void>");
  // once: the notify that calls the class's own notify returns
  ASSERT_EQ(eval("(set! fired 0) (define once (make-object counting%)) (send once start 5 #t)"), "#<void>");
  EXPECT_TRUE(pump_until([] { return eval("fired") == "1"; }));
  // periodically, until stopped
  ASSERT_EQ(eval("(define again (make-object counting%)) (send again start 5) (send again interval)"), "5");
  EXPECT_TRUE(pump_until([] { return eval("(>= fired 4)") == "#t"; }));
  EXPECT_EQ(eval("(send again stop) (send again interval)"), "-1");
  EXPECT_EQ(eval("(send once interval)"), "5");
}

TEST(TimerClass, ArgumentErrors) {
  const EvalCase cases[] = {
      {"(send (make-object timer%) start -1)",
       "<error: start in timer%: expects argument of type <exact integer in [0, 1000000000]>; given -1>"},
      {"(send (make-object timer%) start 1000000001)",
       "<error: start in timer%: expects argument of type <exact integer in [0, 1000000000]>; given 1000000001>"},
      {"(make-object timer% 5)", "<error: initialization in timer%: expects no arguments, given 1: 5>"},
      {"(send (make-object timer%) notify)", "#<void>"},
  };
  expect_evals(cases);
}
