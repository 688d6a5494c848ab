// Printer entry points: length limits, display versus write, deep data.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include "tests/support.h"

namespace {

// Prints lists, strings and vectors through the limited and unlimited printer entry points and
// checks the exact text or its length. range_list builds the usual input, and limited() wraps the
// call that writes to a string with a maximum. The later tests use cyclic, heavily shared and very
// deep data, where a printer that recursed or walked every path naively would overflow the stack
// or not finish.
class PrintLimit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::env(); }
};

// Conses from n down to 1, so the list comes out in rising order; n = 0 gives the empty list.
Scheme_Object *range_list(int n) {
  Scheme_Object *l = scheme_null;
  while (n > 0) l = scheme_make_pair(scheme_make_integer(n--), l);
  return l;
}

std::string limited(Scheme_Object *v, long maxl) {
  long len;
  char *s = scheme_write_to_string_w_max(v, &len, maxl);
  EXPECT_EQ((long)strlen(s), len);
  return std::string(s, len);
}

TEST_F(PrintLimit, CutsToExactlyTheMaximumWithDots) {
  Scheme_Object *l = range_list(100);
  // The dots count towards the limit: "(1 2 3 " takes 7 characters and "..." the other 3.
  EXPECT_EQ("(1 2 3 ...", limited(l, 10));
  EXPECT_EQ("(1 ...", limited(l, 6));
  EXPECT_EQ("(...", limited(l, 4));
  EXPECT_EQ(limited(l, 0), limited(l, 3)); /* below 4: no limit */
  // 9 one-digit and 91 longer numbers give 9 + 180 + 3 = 192 digits, plus 99 spaces and 2
  // parentheses.
  EXPECT_EQ(293u, limited(l, 0).size());
  EXPECT_EQ("(1 2 3)", limited(range_list(3), 7)); /* fits exactly */
  long len;
  char *s = scheme_display_to_string_limited(scheme_make_string("abcdefghij"), &len, 8);
  EXPECT_EQ("abcde...", std::string(s, len));
}

TEST_F(PrintLimit, LimitedWriteToPortCutsToo) {
  Scheme_Object *o = scheme_make_string_output_port();
  scheme_write_limited(range_list(50), o, 12);
  scheme_display_limited(scheme_make_string("xyz"), o, 12);
  long len;
  char *s = scheme_get_string_output(o, &len);
  // The limit applies to each call, not to the port, so "xyz" is written whole after a list cut at
  // 12.
  EXPECT_EQ("(1 2 3 4 ...xyz", std::string(s, len));
}

TEST_F(PrintLimit, CyclicDataTerminatesUnderALimit) {
  Scheme_Object *l = range_list(1000);
  Scheme_Object *last = l;
  while (SCHEME_PAIRP(SCHEME_CDR(last))) last = SCHEME_CDR(last);
  // Closes the list into a ring, which the printer marks with the label #0=; the label counts
  // towards the 20 characters.
  SCHEME_CDR(last) = l;
  std::string s = limited(l, 20);
  EXPECT_EQ("#0=(1 2 3 4 5 6 7...", s);
  EXPECT_EQ(20u, s.size());
}

TEST_F(PrintLimit, SharedDagIsFast) {
  /* 2^40 paths without labels would never finish under a quick cycle test */
  Scheme_Object *x = scheme_null;
  for (int i = 0; i < 40; i++) x = scheme_make_pair(x, x);
  EXPECT_EQ(40u, limited(x, 40).size());
}

TEST_F(PrintLimit, DeepNestingPrintsCompletely) {
  Scheme_Object *x = scheme_null;
  const int depth = 200000;
  for (int i = 0; i < depth; i++) x = scheme_make_pair(x, scheme_null);
  long len;
  char *s = scheme_write_to_string(x, &len);
  // Each pair adds one pair of parentheses around the inner list, and the innermost empty list
  // adds two characters.
  EXPECT_EQ(2 * depth + 2, len);
  EXPECT_EQ('(', s[0]);
  EXPECT_EQ(')', s[len - 1]);
  Scheme_Object *v = scheme_make_vector(1, scheme_false);
  Scheme_Object *outer = v;
  // Builds from the outside in: each new vector goes into the slot of the previous one, and outer
  // keeps the start. That makes depth + 1 vectors with #f in the last.
  for (int i = 0; i < depth; i++) {
    Scheme_Object *n = scheme_make_vector(1, scheme_false);
    SCHEME_VEC_ELS(v)[0] = n;
    v = n;
  }
  scheme_write_to_string(outer, &len);
  EXPECT_EQ(4 * (depth + 1) + 2, len); /* "#1(" ... "#f" ... ")" */
}

TEST_F(PrintLimit, LongOutputReachesThePortInPieces) {
  Scheme_Object *o = scheme_make_string_output_port();
  Scheme_Object *v = scheme_make_vector(5000, scheme_make_integer(7));
  // A different last element leaves no repeated tail, so the expected length counts all 5000
  // digits and 4999 spaces.
  SCHEME_VEC_ELS(v)[4999] = scheme_make_integer(8);
  scheme_write(v, o);
  long len;
  scheme_get_string_output(o, &len);
  EXPECT_EQ((long)strlen("#5000()") + 2 * 5000 - 1, len);
}

}  // namespace
