// Bad input: thousands of random and truncated texts. The reader must give a
// datum or raise a read error for each; it must never crash, hang or raise
// anything else.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include "tests/support.h"

namespace {

// Throws random, truncated and very deep texts at the reader and accepts only two outcomes, a
// datum or a read error. check_text puts a text into a Fuzz_Case and runs read_all on it under
// raises(), so an error ends that text but not the test. read_all reports back through the struct,
// where stuck marks a reader that returned data without moving forward. The random test also
// varies the reader parameters and must restore them before it ends, because they live in the
// shared configuration.
struct Fuzz_Case {
  const char *text;
  long len;
  int datums;
  int errors;
  bool stuck;
};

/* Reads every datum of the text; a read error ends the text. */
void read_all(void *data) {
  Fuzz_Case *c = (Fuzz_Case *)data;
  Scheme_Object *port = scheme_make_sized_string_input_port(c->text, c->len);
  // No position is -1, so the first datum cannot be taken for one that consumed nothing.
  long last = -1;
  for (;;) {
    Scheme_Object *v = scheme_read(port);
    if (SCHEME_EOFP(v)) return;
    c->datums++;
    long pos = ((Scheme_Input_Port *)port)->position;
    // The second condition bounds the loop even if the position keeps changing: a text of len
    // characters cannot hold more than len + 1 data.
    if (pos == last || c->datums > c->len + 1) {
      c->stuck = true; /* a datum that consumed nothing */
      return;
    }
    last = pos;
    // The limit of 200 keeps this cheap for large data and finite for cyclic data such as "#0=(a b
    // . #0#)".
    scheme_write_to_string_w_max(v, nullptr, 200); /* whatever was read must print */
  }
}

bool is_read_error(const std::string &m) {
  // Each count is the length of the literal beside it and must change with it. A message shorter
  // than the prefix simply compares unequal.
  return m.compare(0, 6, "read: ") == 0 || m.compare(0, 13, "read-number: ") == 0 ||
         m.compare(0, 16, "read (compiled):") == 0;
}

// Mostly reader syntax, with letters that can form number markers and character names, so random
// picks often get past the first character.
const char alphabet[] = "()[]{}#\\|;'`,@.\"+-eExXbBi 0123456789abcnulspace\n\r\t=&%!";

std::string random_text(std::mt19937 &rng, size_t maxlen) {
  std::uniform_int_distribution<size_t> len(0, maxlen);
  // sizeof includes the terminating NUL, so the last usable index is sizeof - 2.
  std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  size_t n = len(rng);
  // About one character in 16 is an arbitrary byte, which may be 0.
  for (size_t i = 0; i < n; i++) s += (rng() % 16 == 0) ? (char)byte(rng) : alphabet[pick(rng)];
  return s;
}

const char *valid_texts[] = {
    "(define (f x) (if (< x 1) 'done (f (- x 1))))",
    "#0=(a b . #0#)",
    "#(1 #2(x) #&\"str\\\"ing\" [#\\space #\\101])",
    "`(a ,b ,@(c d) . e)",
    "#| nested #| comment |# |# (|Sym Bol| a\\ b 1.5e3 -7/3 #x1F #e1.2)",
    "#5=(1 #6=(2 #5#) #6# {3 . 4})",
    "; comment\n(#t #f #\\newline \"multi\nline\")",
};

class ReadFuzz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::env(); }
};

void check_text(const std::string &text, int *errors) {
  // The length travels with the pointer, since a random text may contain NUL bytes and strlen
  // would cut it short.
  Fuzz_Case c = {text.data(), (long)text.size(), 0, 0, false};
  std::string msg;
  if (test_support::raises(read_all, &c, &msg)) {
    (*errors)++;
    EXPECT_TRUE(is_read_error(msg)) << "text: " << text << "\nmessage: " << msg;
  }
  EXPECT_FALSE(c.stuck) << "text: " << text;
}

/* Random flags for each round: every read parameter gets exercised. */
void set_flags(std::mt19937 &rng) {
  Scheme_Config *c = scheme_current_config();
  const int slots[] = {MZCONFIG_CASE_SENS,
                       MZCONFIG_SQUARE_BRACKETS_ARE_PARENS,
                       MZCONFIG_CURLY_BRACES_ARE_PARENS,
                       MZCONFIG_CAN_READ_GRAPH,
                       MZCONFIG_CAN_READ_BOX,
                       MZCONFIG_CAN_READ_PIPE_QUOTE,
                       MZCONFIG_READ_DECIMAL_INEXACT};
  // Each parameter is turned on in about two of three draws.
  for (int s : slots) scheme_set_param(c, s, scheme_bool(rng() % 3 != 0));
}

void reset_flags() {
  Scheme_Config *c = scheme_current_config();
  // Case sensitivity is the one parameter that goes back to false; the others go back to true.
  scheme_set_param(c, MZCONFIG_CASE_SENS, scheme_false);
  const int on[] = {MZCONFIG_SQUARE_BRACKETS_ARE_PARENS,
                    MZCONFIG_CURLY_BRACES_ARE_PARENS,
                    MZCONFIG_CAN_READ_GRAPH,
                    MZCONFIG_CAN_READ_BOX,
                    MZCONFIG_CAN_READ_PIPE_QUOTE,
                    MZCONFIG_READ_DECIMAL_INEXACT};
  for (int s : on) scheme_set_param(c, s, scheme_true);
}

TEST_F(ReadFuzz, RandomTextsGiveDataOrReadErrors) {
  // The fixed seed repeats the same sequence on each run, so a failing text can be reproduced.
  std::mt19937 rng(20240601);
  int errors = 0;
  for (int i = 0; i < 3000; i++) {
    // Changes the flags 30 times in 3000 texts. The draws come from the same generator, so adding
    // a flag also changes every text that follows.
    if (i % 100 == 0) set_flags(rng);
    check_text(random_text(rng, 60), &errors);
  }
  reset_flags();
  EXPECT_GT(errors, 100); /* the generator does reach the error paths */
}

TEST_F(ReadFuzz, EveryTruncationOfValidTextsIsSafe) {
  int errors = 0;
  for (const char *t : valid_texts) {
    std::string s(t);
    // Runs from the empty text up to and including the whole one.
    for (size_t n = 0; n <= s.size(); n++) check_text(s.substr(0, n), &errors);
    /* and every single-character deletion */
    for (size_t n = 0; n < s.size(); n++) check_text(s.substr(0, n) + s.substr(n + 1), &errors);
  }
  EXPECT_GT(errors, 50);
}

TEST_F(ReadFuzz, DeepAndLongInputsAreSafe) {
  int errors = 0;
  // Nothing closes the 200000 parentheses, so the whole text counts as one error, not one for each
  // level.
  check_text(std::string(200000, '('), &errors);
  EXPECT_EQ(1, errors);
  check_text(std::string(200000, '(') + std::string(200000, ')'), &errors);
  check_text(std::string(100000, '\'') + "x", &errors);
  check_text("\"" + std::string(100000, 'a'), &errors);
  check_text("|" + std::string(100000, 'b'), &errors);
  check_text("#" + std::string(100, '9') + "=x", &errors);
  check_text("#" + std::string(100, '9') + "(x)", &errors);
  check_text("#\\" + std::string(100000, 'z'), &errors);
  // Six of the eight texts must fail. The balanced parentheses and the chain of quotes before "x"
  // are valid and have to be read in spite of their depth.
  EXPECT_EQ(6, errors);
}

}  // namespace
