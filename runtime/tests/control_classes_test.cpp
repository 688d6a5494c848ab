// The controls as programs see them, where they meet the drawing classes
// and the eventspaces: bitmap labels of buttons, check boxes, messages and
// radio boxes, and dialogs made in a shut-down eventspace.
#include <gtest/gtest.h>

#include "runtime/tests/eval_cases.h"
#include "runtime/tests/runtime_fixture.h"

using runtime_fixture::eval;

namespace {

// A panel cp, a loaded bitmap good, one that never loaded (bad) and one
// selected into a bitmap-dc% (held).
const char *const kLabels =
    "(define cf (make-object frame% #f \"Labels\" 0 0 300 200))"
    "(define cp (make-object panel% cf))"
    "(define good (make-object bitmap% 16 16))"
    "(define bad (make-object bitmap% \"no-such-picture.bmp\" 'bmp))"
    "(define held (make-object bitmap% 16 16))"
    "(define hold (make-object bitmap-dc%))"
    "(send hold set-bitmap held)";

}  // namespace

TEST(ControlClasses, BitmapLabelsAreCheckedBeforeAnythingIsMade) {
  ASSERT_EQ(eval(kLabels), "#<void>");
  const EvalCase cases[] = {
      {"(is-a? (make-object button% cp '() good 10 10) button%)", "#t"},
      {"(send (make-object button% cp '() \"Text\" 10 10) get-label)", "\"Text\""},
      {"(make-object button% cp '() bad)", "<error: initialization in button%: bad bitmap: #<object:bitmap%>>"},
      {"(make-object button% cp '() held)",
       "<error: initialization in button%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(make-object check-box% cp '() bad)",
       "<error: initialization in check-box%: bad bitmap: #<object:bitmap%>>"},
      {"(make-object message% cp held)",
       "<error: initialization in message%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(is-a? (make-object message% cp good 0 0) message%)", "#t"},
      {"(let ((c (make-object check-box% cp '() \"Text\"))) (send c set-label bad))",
       "<error: set-label in check-box%: bad bitmap: #<object:bitmap%>>"},
      {"(let ((b (make-object button% cp '() \"Text\"))) (send b set-label good) (send b set-label held))",
       "<error: set-label in button%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(send (make-object radio-box% cp '() #f 0 0 0 0 (list good good)) number)", "2"},
      {"(make-object radio-box% cp '() #f 0 0 0 0 (list good bad))",
       "<error: initialization in radio-box%: bad bitmap: #<object:bitmap%>>"},
      {"(make-object radio-box% cp '() #f 1.5 0 0 0 (list good))",
       "<error: initialization in radio-box% (bitmap list case): expects argument of type <exact integer>; given "
       "1.5>"},
      {"(send hold set-bitmap #f) (is-a? (make-object button% cp '() held) button%)", "#t"},
  };
  expect_evals(cases);
}

TEST(ControlClasses, ADialogNeedsALiveEventspace) {
  EXPECT_EQ(eval("(define dc (make-custodian))"
                 "(define dead (parameterize ([current-custodian dc]) (make-eventspace)))"
                 "(custodian-shutdown-all dc)"
                 "(parameterize ([current-eventspace dead]) (make-object dialog% #f \"Late\"))"),
            "<error: initialization in dialog%: the current eventspace has been shutdown>");
}
