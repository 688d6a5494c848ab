/* A table of texts and what evaluating each prints. */
#ifndef RUNTIME_TESTS_EVAL_CASES_H
#define RUNTIME_TESTS_EVAL_CASES_H

#include <gtest/gtest.h>

#include "runtime/tests/runtime_fixture.h"

struct EvalCase {
  const char *text, *expected;
};

template <size_t N>
void expect_evals(const EvalCase (&cases)[N]) {
  for (const EvalCase &c : cases) EXPECT_EQ(runtime_fixture::eval(c.text), c.expected) << c.text;
}

#endif
