// Core port operations: counters, unget, peek, block reads, closed ports.
#include <gtest/gtest.h>

#include <string.h>
#include "tests/support.h"

using test_support::raises;

namespace {

// Drives the port functions through string ports, pipes and one hand-made input port, checking the
// characters, counters and error texts that result. The environment is created once for the suite,
// before the first port is made. Input ports come mostly from str_in, and some tests cast them to
// Scheme_Input_Port to read the column directly. Calls that should fail go through small
// void-pointer wrappers, because raises() takes a function of that shape, catches the escape and
// returns the message for comparison.
class PortCore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::env(); }
};

Scheme_Object *str_in(const char *s) { return scheme_make_sized_string_input_port(s, (long)strlen(s)); }

TEST_F(PortCore, CrLfCountsTwoLinesAndResetsColumn) {
  Scheme_Object *p = str_in("ab\r\ncd");
  scheme_count_port_lines(p);
  Scheme_Input_Port *ip = (Scheme_Input_Port *)p;
  EXPECT_EQ('a', scheme_get_port_char(p));
  // The column is that of the next character, counted from 1, so it is 2 after one character and 1
  // at the start of a line.
  EXPECT_EQ(2, ip->column);
  scheme_get_port_char(p);
  scheme_get_port_char(p); /* CR */
  scheme_get_port_char(p); /* LF */
  // CR and LF each end a line here, so the line goes from 1 to 2 to 3, while the position counts
  // both as characters: 2 + 2 = 4.
  EXPECT_EQ(3, scheme_input_port_line(p));
  EXPECT_EQ(1, ip->column);
  EXPECT_EQ(4, scheme_input_port_position(p));
}

TEST_F(PortCore, LineIsHiddenUntilCountingIsOn) {
  Scheme_Object *p = str_in("a\nb\nc");
  // Four reads consume "a\nb\n", which holds two newlines, so the line is 3 once it becomes
  // visible.
  for (int i = 0; i < 4; i++) scheme_get_port_char(p);
  EXPECT_EQ(-1, scheme_input_port_line(p));
  scheme_count_port_lines(p);
  EXPECT_EQ(3, scheme_input_port_line(p)); /* counted all along */
}

TEST_F(PortCore, UngetAfterNewlineMovesLineBack) {
  Scheme_Object *p = str_in("a\nb");
  scheme_count_port_lines(p);
  scheme_get_port_char(p);
  int nl = scheme_get_port_char(p);
  EXPECT_EQ(2, scheme_input_port_line(p));
  scheme_unget_port_char(nl, p);
  EXPECT_EQ(1, scheme_input_port_line(p));
  // Ungetting a newline restores the line but not the column, which becomes 0 and not the 2 it was
  // before the newline was read.
  EXPECT_EQ(0, ((Scheme_Input_Port *)p)->column);
  EXPECT_EQ(1, scheme_input_port_position(p));
  EXPECT_EQ('\n', scheme_get_port_char(p));
  EXPECT_EQ('b', scheme_get_port_char(p));
  EXPECT_EQ(-1, scheme_get_port_char(p));
  scheme_unget_port_char(-1, p); /* ignored */
  EXPECT_EQ(-1, scheme_get_port_char(p));
}

TEST_F(PortCore, UngetBufferGrowsAndReturnsLastFirst) {
  Scheme_Object *p = str_in("");
  // Pushes back 26 characters that were never read, so the buffer has to take more than one and
  // return them as a stack.
  for (int c = 'a'; c <= 'z'; c++) scheme_unget_port_char(c, p);
  EXPECT_EQ(0, scheme_input_port_position(p)); /* never below 0 */
  EXPECT_EQ('z', scheme_peek_port_char(p));
  for (int c = 'z'; c >= 'a'; c--) EXPECT_EQ(c, scheme_get_port_char(p));
  EXPECT_EQ(-1, scheme_get_port_char(p));
}

TEST_F(PortCore, BlockReadCountsLinesAndColumns) {
  Scheme_Object *p = str_in("xy\nabc\nde");
  scheme_count_port_lines(p);
  // Leaves 'x' in the unget buffer, so the block read must join that one character with the eight
  // still in the string and count both parts.
  scheme_unget_port_char(scheme_get_port_char(p), p);
  char buf[16];
  EXPECT_EQ(9, scheme_get_port_chars(p, 16, buf, 0));
  EXPECT_EQ(0, memcmp(buf, "xy\nabc\nde", 9));
  EXPECT_EQ(3, scheme_input_port_line(p));
  // "de" follows the last newline, so the next column is 3.
  EXPECT_EQ(3, ((Scheme_Input_Port *)p)->column);
  EXPECT_EQ(9, scheme_input_port_position(p));
  // At end of file a block read returns 0, unlike the single-character read, which returns -1.
  EXPECT_EQ(0, scheme_get_port_chars(p, 4, buf, 0));
}

TEST_F(PortCore, BlockReadWithOffsetAndAvailableMode) {
  Scheme_Object *in, *out;
  scheme_make_pipe(&in, &out);
  scheme_write_string("hello", 5, out);
  char buf[16] = "..........";
  // A negative size asks for at most that many characters and takes what is there: 5 of 10. The
  // offset of 2 places them after the first two dots, and the rest of the buffer stays untouched.
  EXPECT_EQ(5, scheme_get_port_chars(in, -10, buf, 2));
  EXPECT_EQ(0, memcmp(buf, "..hello...", 10));
  EXPECT_FALSE(scheme_char_ready(in));
}

/* A port without a peek function: peek reads and ungets. */
int count_get(Scheme_Input_Port *ip) {
  long *n = (long *)ip->data;
  return (*n)++ < 3 ? 'q' : -1;
}

TEST_F(PortCore, PeekWithoutPeekFunctionReadsAndUngets) {
  // The counter block holds no pointers, so it can come from the allocator whose memory the
  // collector does not scan.
  long *n = (long *)scheme_malloc_atomic(sizeof(long));
  *n = 0;
  Scheme_Object *p = (Scheme_Object *)scheme_make_input_port(scheme_make_port_type("<test-port>"), n, count_get,
                                                             nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_TRUE(scheme_port_has_no_peek(p));
  EXPECT_EQ('q', scheme_peek_port_char(p));
  // The peek called count_get once and put the character back, which returns the position to 0.
  // The read after it takes 'q' from the unget buffer, so the counter is still 1.
  EXPECT_EQ(1, *n);
  EXPECT_EQ(0, scheme_input_port_position(p));
  EXPECT_EQ('q', scheme_get_port_char(p));
  EXPECT_EQ(1, *n);
  EXPECT_TRUE(scheme_char_ready(p)); /* no ready function: ready */
  EXPECT_EQ("#<test-port>", test_support::written(p));
  // No name was passed when the port was made, and "stdin" is what it gets then.
  EXPECT_EQ(std::string("stdin"), ((Scheme_Input_Port *)p)->name);
}

// These wrappers give raises() the signature it needs, with the port itself as the data pointer.
void read_one_from(void *p) { scheme_get_port_char((Scheme_Object *)p); }
void read_block_from(void *p) {
  char b[4];
  scheme_get_port_chars((Scheme_Object *)p, 1, b, 0);
}
void write_to(void *p) { scheme_write_string("x", 1, (Scheme_Object *)p); }
void ready_of(void *p) { scheme_char_ready((Scheme_Object *)p); }

TEST_F(PortCore, ClosedPortsRaiseWithTheOperationName) {
  Scheme_Object *p = str_in("abc");
  scheme_close_input_port(p);
  char b[4];
  // A request for zero characters returns 0 even on a closed port and raises nothing.
  EXPECT_EQ(0, scheme_get_port_chars(p, 0, b, 0));
  std::string msg;
  EXPECT_TRUE(raises(read_block_from, p, &msg));
  // The block read reports the same operation name as the single-character read, so the two
  // messages are equal.
  EXPECT_EQ("#<primitive:get-port-char>: input port is closed", msg);
  EXPECT_TRUE(raises(read_one_from, p, &msg));
  EXPECT_EQ("#<primitive:get-port-char>: input port is closed", msg);
  EXPECT_TRUE(raises(ready_of, p, &msg));
  EXPECT_EQ("char-ready?: input port is closed", msg);

  Scheme_Object *o = scheme_make_string_output_port();
  scheme_close_output_port(o);
  scheme_close_output_port(o); /* twice is fine */
  EXPECT_TRUE(raises(write_to, o, &msg));
  EXPECT_EQ("#<primitive:write-port-string>: output port is closed", msg);
}

TEST_F(PortCore, CloseEmptiesTheUngetBuffer) {
  Scheme_Object *p = str_in("a");
  // Puts 'a' back before closing. If close kept the buffer, the read below could return 'a' where
  // it has to raise.
  scheme_unget_port_char(scheme_get_port_char(p), p);
  scheme_close_input_port(p);
  std::string msg;
  EXPECT_TRUE(raises(read_one_from, p, &msg));
}

TEST_F(PortCore, OutputPositionCountsCharacters) {
  Scheme_Object *o = scheme_make_string_output_port();
  scheme_write_string("abc", 3, o);
  // Offset 2 and length 3 select "234", which brings the position to 3 + 3 = 6.
  scheme_write_port_string("0123456789", 2, 3, o);
  EXPECT_EQ(6, scheme_output_port_position(o));
  long len;
  char *s = scheme_get_string_output(o, &len);
  EXPECT_EQ(6, len);
  EXPECT_STREQ("abc234", s);
  // An input port gives null here, not an error.
  EXPECT_EQ(nullptr, scheme_get_string_output(str_in(""), &len));
}

TEST_F(PortCore, StringOutputPortGrowsPastItsFirstBuffer) {
  Scheme_Object *o = scheme_make_string_output_port();
  std::string expect;
  // The pieces add up to 10 * 2 + 90 * 3 + 400 * 4 = 1890 characters, and the longest, "499,",
  // fits the 8-byte buffer with its NUL.
  for (int i = 0; i < 500; i++) {
    char piece[8];
    int n = snprintf(piece, sizeof piece, "%d,", i);
    scheme_write_string(piece, n, o);
    expect += piece;
  }
  long len;
  char *s = scheme_get_string_output(o, &len);
  EXPECT_EQ(expect, std::string(s, len));
}

TEST_F(PortCore, StringPortPositionsForFilePosition) {
  Scheme_Object *o = scheme_make_string_output_port();
  // Moving an output port past its end extends the text with zero bytes up to the new position.
  scheme_string_port_set_position(o, 5);
  long len;
  char *s = scheme_get_string_output(o, &len);
  EXPECT_EQ(5, len);
  EXPECT_EQ(0, memcmp(s, "\0\0\0\0\0", 5));
  scheme_write_string("abcdef", 6, o);
  // Moving back does not cut the text: "X" replaces the byte at index 2, the length stays at 5 + 6
  // = 11, and the position becomes 3.
  scheme_string_port_set_position(o, 2);
  scheme_write_string("X", 1, o);
  s = scheme_get_string_output(o, &len);
  EXPECT_EQ(11, len); /* the high-water mark */
  EXPECT_EQ(3, scheme_string_port_get_position(o));

  Scheme_Object *p = str_in("abc");
  // An input port may stand past its end. The read gives end of file without moving the position,
  // and going back to 1 makes the text readable again.
  scheme_string_port_set_position(p, 10);
  EXPECT_EQ(-1, scheme_get_port_char(p));
  EXPECT_EQ(10, scheme_string_port_get_position(p));
  scheme_string_port_set_position(p, 1);
  EXPECT_EQ('b', scheme_get_port_char(p));
}

TEST_F(PortCore, PipeWithLimitBlocksOnlyAtTheLimit) {
  Scheme_Object *in, *out;
  scheme_make_pipe_with_limit(&in, &out, 3);
  EXPECT_EQ(2, scheme_pipe_write_avail((Scheme_Output_Port *)out, "ab", 0, 2));
  // One of the three places is left after "ab", so only 'c' is taken; the call returns the partial
  // count instead of waiting.
  EXPECT_EQ(1, scheme_pipe_write_avail((Scheme_Output_Port *)out, "cde", 0, 3));
  char b[8];
  EXPECT_EQ(3, scheme_get_port_chars(in, -8, b, 0));
  EXPECT_EQ(0, memcmp(b, "abc", 3));
}

TEST_F(PortCore, PipeRingWrapsAndGrows) {
  Scheme_Object *in, *out;
  scheme_make_pipe(&in, &out);
  std::string all, got;
  // Long and short writes alternate with reads of up to 37 characters, so the ends of the stored
  // data keep moving from round to round. Only the joined text is compared, since the size of a
  // single read does not matter.
  for (int round = 0; round < 50; round++) {
    char piece[64];
    int n = snprintf(piece, sizeof piece, "<%d:%s>", round, round % 3 ? "xxxxxxxxxxxxxxxxxxxxxxxxxxxxx" : "y");
    scheme_write_string(piece, n, out);
    all += piece;
    char b[40];
    int k = scheme_get_port_chars(in, -37, b, 0);
    got.append(b, k);
  }
  // The write end must be closed first: the read below asks for 4096 characters with a positive
  // size, and end of file is what lets it return with fewer.
  scheme_close_output_port(out);
  char b[4096];
  int k = scheme_get_port_chars(in, sizeof b, b, 0);
  got.append(b, k);
  EXPECT_EQ(all, got);
  EXPECT_EQ(-1, scheme_get_port_char(in));
}

TEST_F(PortCore, ClosedPipeInputSwallowsWrites) {
  Scheme_Object *in, *out;
  scheme_make_pipe_with_limit(&in, &out, 1);
  scheme_close_input_port(in);
  scheme_write_string("abcdef", 6, out); /* would block on an open pipe */
  // Discarded characters still advance the position.
  EXPECT_EQ(6, scheme_output_port_position(out));
}

TEST_F(PortCore, KindsPrintedAlikeAreDistinct) {
  // The two types share a printed name, so code must tell them apart by pointer and not by symbol
  // text.
  EXPECT_NE(scheme_file_input_port_type, scheme_threaded_file_input_port_type);
  EXPECT_STREQ(SCHEME_SYM_VAL(scheme_file_input_port_type), SCHEME_SYM_VAL(scheme_threaded_file_input_port_type));
  EXPECT_EQ("#<file-input-port>", test_support::written(scheme_orig_stdin_port));
  EXPECT_EQ("#<file-output-port>", test_support::written(scheme_orig_stdout_port));
  EXPECT_TRUE(SCHEME_EOFP(scheme_eof));
  EXPECT_EQ(scheme_eof_type, SCHEME_TYPE(scheme_eof));
}

}  // namespace
