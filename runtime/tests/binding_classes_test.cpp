// The binding classes as programs see them: through tolvin^ in the
// start-up namespace that the bootstrap filled.
#include <gtest/gtest.h>

#include "runtime/tests/runtime_fixture.h"

using runtime_fixture::eval;

TEST(BindingClasses, ReachProgramsThroughTheStartUpNamespace) {
  const struct {
    const char *text, *expected;
  } cases[] = {
      {"(let ((p (make-object point% 1/3 2))) (list (send p get-x) (send p get-y)))", "(0.3333333432674408 2.0)"},
      {"(send (send the-color-database find-color \"white\") red)", "255"},
      {"(is-a? the-color-database color-database<%>)", "#t"},
      {"(send (send the-font-list find-or-create-font 12 'swiss 'normal 'bold) get-weight)", "bold"},
      {"(send (make-object color% 1 2 3) set 4 5 256)",
       "<error: set in color%: expects argument of type <exact integer in [0, 255]>; given 256>"},
  };
  for (const auto &c : cases) EXPECT_EQ(eval(c.text), c.expected) << c.text;
}
