/* The datum reader: characters from an input port to one datum, under the
   read parameters captured at the start of each read. Graph labels are
   read as placeholders and resolved once the whole datum is in. */
#include <string.h>

#include "scheme_value.h"
#include "io/read.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/character.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/number_text.h"
#include "data/string.h"
#include "data/symbol.h"
#include "data/vector.h"
#include "io/compiled_code.h"
#include "io/port.h"

extern "C" {
// Parses text from an input port into Scheme data by recursive descent. scheme_read and
// scheme_internal_read capture the parameters in a ReadState and run internal_read_k, which calls
// read_inner; that function dispatches on the first character to the readers for lists, vectors,
// strings, characters, numbers and symbols, and these call it again for nested data. References
// such as #0# come back as placeholders recorded in the shared label table, and once the datum is
// complete resolve_walk swaps them for the real values. scheme_read_datum stops before that last
// step and hands the table to its caller.
Scheme_Object *scheme_quote_symbol, *scheme_quasiquote_symbol, *scheme_unquote_symbol, *scheme_unquote_splicing_symbol;
}

namespace {

// square and curly have a double effect: they decide whether the brackets open lists and vectors
// and also whether they end a symbol or number.
struct ReadParams {
  bool case_sens, square, curly, graph, compiled, box, bar, dec_inexact;
};

/* Lives in collector memory, not on the machine stack: a deep read goes on
   on a fresh stack while the frames that point here are copied away. */
struct ReadState {
  // Null until the first #n= is met; a table that exists is what tells internal_read_k to resolve
  // placeholders.
  Scheme_Hash_Table *ht;
  ReadParams rp;
};

// The parameters are left unset here, so capture_params has to run before reading starts.
ReadState *new_state() {
  ReadState *rs = MALLOC_ONE(ReadState);
  rs->ht = nullptr;
  return rs;
}

/* ------------------------------------------------------------ helpers */

inline bool is_space(int c) { return c == ' ' || (c >= 9 && c <= 13); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Characters that end a token without white space, so abc'd reads as abc followed by a quoted d.
// Brackets that are not enabled as parentheses are ordinary symbol characters. # is not a
// delimiter, so a#b is one symbol.
bool is_delim(int c, const ReadParams *rp) {
  switch (c) {
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case ';':
    case '`': return true;
    case '[':
    case ']': return rp->square;
    case '{':
    case '}': return rp->curly;
    default: return false;
  }
}

inline int getc_(Scheme_Object *port) { return scheme_get_port_char(port); }
inline int peekc(Scheme_Object *port) { return scheme_peek_port_char(port); }

long pos_of(Scheme_Object *port) { return ((Scheme_Input_Port *)port)->position; }
long line_of(Scheme_Object *port) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  // -1 stands for an unknown line when the port does not count lines.
  return ip->count_lines ? ip->line : -1;
}
const char *name_of(Scheme_Object *port) { return ((Scheme_Input_Port *)port)->name; }

/* Growable character buffer (starts at 254, doubles). */
struct TokenBuf {
  char local[256];
  // s points into the object itself until the buffer grows, so a TokenBuf must not be copied. The
  // text is zero-terminated from the first add on; before that only len counts.
  char *s = local;
  long len = 0, cap = 254;
  void add(int c) {
    // The first growth happens at 254 characters: 510 bytes are allocated and cap becomes 508,
    // leaving room for the terminating zero.
    if (len == cap) {
      char *b = (char *)scheme_malloc_atomic(2 * cap + 2);
      memcpy(b, s, len);
      s = b;
      cap *= 2;
    }
    s[len++] = (char)c;
    s[len] = 0;
  }
  void add_text(const char *t) {
    while (*t) add((unsigned char)*t++);
  }
};

Scheme_Object *read_inner(Scheme_Object *port, Scheme_Hash_Table **ht, ReadParams *rp);

Scheme_Object *read_inner_k() {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *port = p->ku_extra[0];
  Scheme_Hash_Table **ht = (Scheme_Hash_Table **)p->ku_extra[1];
  ReadParams *rp = (ReadParams *)p->ku_extra[2];
  // The slots are emptied before reading on, because a deeper overflow or the printer may use them
  // again.
  p->ku_extra[0] = p->ku_extra[1] = p->ku_extra[2] = nullptr;
  return read_inner(port, ht, rp);
}

/* A datum that must follow something (quote forms, boxes, labels). */
Scheme_Object *read_following(Scheme_Object *port, Scheme_Hash_Table **ht, ReadParams *rp, const char *after) {
  // read_inner reports the end of input as an ordinary value; here a datum is required, so it
  // becomes an error that names what came before.
  Scheme_Object *v = read_inner(port, ht, rp);
  if (SCHEME_EOFP(v))
    scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a datum after %s; found end of file at position %ld%L in %q",
                     after, pos_of(port), line_of(port), name_of(port));
  return v;
}

void skip_block_comment(Scheme_Object *port) {
  // The opening #| is already consumed, so depth starts at 1. Comments nest, and each further #|
  // needs its own |#.
  int depth = 1;
  int prev = 0;
  while (depth > 0) {
    int c = getc_(port);
    if (c < 0) scheme_raise_exn(MZEXN_READ, port, "read: end of file in #| comment");
    if (prev == '|' && c == '#') {
      depth--;
      // Clearing prev keeps one character from serving in two markers: inside a nested comment,
      // |#| closes one level and its last bar does not open another.
      prev = 0;
    } else if (prev == '#' && c == '|') {
      depth++;
      prev = 0;
    } else {
      prev = c;
    }
  }
}

/* Skips white space and comments; returns the next character, consumed. */
int skip_ws_and_comments(Scheme_Object *port) {
  for (;;) {
    int c = getc_(port);
    if (c < 0) return c;
    if (is_space(c)) continue;
    if (c == ';') {
      do c = getc_(port);
      while (c >= 0 && c != '\n' && c != '\r');
      continue;
    }
    // The character after # is only peeked at, so a # that starts a datum can be returned with the
    // rest still unread.
    if (c == '#' && peekc(port) == '|') {
      getc_(port);
      skip_block_comment(port);
      continue;
    }
    return c;
  }
}

// Collects one token and decides what it is. first is a character already consumed, or -1; prefix
// is text such as #x that belongs in front. symbol_only skips the number attempt, while forced
// makes it again and turns a failure into an error.
Scheme_Object *read_number_or_symbol(Scheme_Object *port, int first, const char *prefix, bool symbol_only, bool forced,
                                     ReadParams *rp) {
  TokenBuf buf;
  if (prefix) buf.add_text(prefix);
  bool quoted = false, in_bar = false;
  bool have_first = first >= 0;
  for (;;) {
    int c;
    if (have_first) {
      c = first;
      have_first = false;
    } else {
      c = peekc(port);
      if (c < 0) {
        if (in_bar)
          scheme_raise_exn(MZEXN_READ_EOF, port, "read: unbalanced `|' at %d%L in %q", (int)pos_of(port), line_of(port),
                           name_of(port));
        break;
      }
      // The ending character is peeked at and stays in the port, so the ) in (abc) is still there
      // for read_list.
      if (!in_bar && (is_space(c) || is_delim(c, rp))) break;
      getc_(port);
    }
    // Outside bars a backslash takes the next character into the token even if it is a space or
    // delimiter. Inside bars the backslash is an ordinary character.
    if (c == '\\' && !in_bar) {
      int n = getc_(port);
      if (n < 0) scheme_raise_exn(MZEXN_READ_EOF, port, "read: EOF following \"\\\"");
      buf.add(rp->case_sens ? n : lower(n));
      quoted = true;
    } else if (c == '|' && rp->bar) {
      // The bars themselves are not stored. They only switch the mode in which spaces and
      // delimiters belong to the token, so |a b| is one symbol.
      in_bar = !in_bar;
      quoted = true;
    } else {
      buf.add(rp->case_sens ? c : lower(c));
    }
  }
  // A dot in its proper place in a list is handled by read_list and does not get here. A quoted
  // dot, as in |.|, is a valid symbol.
  if (!quoted && buf.len == 1 && buf.s[0] == '.')
    scheme_raise_exn(MZEXN_READ, port, "read: illegal use of \".\" at position %ld%L in %q", pos_of(port),
                     line_of(port), name_of(port));
  // Quoting rules out a number, so |12| is a symbol while 12 is a number. Text that fails to
  // parse, such as 12a, becomes a symbol unless a number was demanded.
  if (!quoted && (!symbol_only || forced)) {
    int div = 0;
    Scheme_Object *n = scheme_read_number(buf.s, buf.len, 0, 0, rp->dec_inexact ? 1 : 0, 10, 0, port, &div, 0);
    if (n && !SCHEME_FALSEP(n)) return n;
    if (forced) scheme_raise_exn(MZEXN_READ, port, "read: bad number: %t", buf.s, buf.len);
  }
  return scheme_intern_exact_symbol(buf.s, buf.len);
}

Scheme_Object *read_string_lit(Scheme_Object *port) {
  // The starting place is saved because the port will be at the end of input when a missing quote
  // is noticed.
  long start = pos_of(port), line = line_of(port);
  TokenBuf buf;
  for (;;) {
    int c = getc_(port);
    if (c < 0)
      scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a '\"'; started at position %ld%L in %q", start, line,
                       name_of(port));
    if (c == '"') break;
    // A backslash just takes the next character as it is, so \" gives a quote and \n gives the
    // letter n, not a newline.
    if (c == '\\') {
      c = getc_(port);
      if (c < 0)
        scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a '\"'; started at position %ld%L in %q", start, line,
                         name_of(port));
    }
    buf.add(c);
  }
  return scheme_make_immutable_sized_string(buf.s, buf.len, 1);
}

Scheme_Object *read_char_lit(Scheme_Object *port) {
  int c = getc_(port);
  if (c < 0)
    scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a character after #\\ at %ld%L in %q", pos_of(port),
                     line_of(port), name_of(port));
  int p = peekc(port);
  // Two octal digits in a row commit to a three-digit code, with the first at most 3 so the value
  // fits in 255. #\101 gives 1*64 + 0*8 + 1 = 65, while #\12 followed by a space is an error. A
  // lone digit such as #\7 is that digit's character.
  if (c >= '0' && c <= '7' && p >= '0' && p <= '7') {
    getc_(port);
    int d = getc_(port);
    if (d >= '0' && d <= '7' && c <= '3') return scheme_make_char((c - '0') * 64 + (p - '0') * 8 + (d - '0'));
    char t[4] = {(char)c, (char)p, (char)(d < 0 ? 0 : d), 0};
    scheme_raise_exn(MZEXN_READ, port, "read: bad character constant #\\%s", t);
  }
  // A letter after the first character means a name, so #\a before a parenthesis is a plain a but
  // #\ab is an error. Names are folded to lower case before the lookup, so #\Space works.
  if (p >= 0 && is_alpha(p)) {
    TokenBuf name;
    name.add(lower(c));
    while ((p = peekc(port)) >= 0 && is_alpha(p)) name.add(lower(getc_(port)));
    static const struct {
      const char *n;
      int c;
    } names[] = {{"nul", 0},   {"null", 0},  {"backspace", 8}, {"tab", 9},    {"newline", 10}, {"linefeed", 10},
                 {"vtab", 11}, {"page", 12}, {"return", 13},   {"space", 32}, {"rubout", 127}};
    for (const auto &e : names)
      if (!strcmp(e.n, name.s)) return scheme_make_char(e.c);
    scheme_raise_exn(MZEXN_READ, port, "read: bad character constant: #\\%s", name.s);
  }
  return scheme_make_char(c);
}

/* Elements up to the closer; vectors forbid the dot. */
Scheme_Object *read_list(Scheme_Object *port, int closer, bool vec, Scheme_Hash_Table **ht, ReadParams *rp) {
  // Saved for the messages, which point to where the unclosed list began rather than to the end of
  // the input.
  long start = pos_of(port), line = line_of(port);
  Scheme_Object *head = scheme_null, *last = nullptr;
  for (;;) {
    // Comments are skipped before the closer is tested, so a comment just before the closing
    // parenthesis does not make read_inner look for another datum.
    int c = skip_ws_and_comments(port);
    if (c < 0)
      scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a '%c'; started at position %ld%L in %q", closer, start,
                       line, name_of(port));
    if (c == closer) return head;
    scheme_unget_port_char(c, port);
    Scheme_Object *elem = read_inner(port, ht, rp);
    if (SCHEME_EOFP(elem))
      scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a '%c'; started at position %ld%L in %q", closer, start,
                       line, name_of(port));
    Scheme_Object *cell = scheme_make_pair(elem, scheme_null);
    if (last)
      SCHEME_CDR(last) = cell;
    else
      head = cell;
    last = cell;

    c = skip_ws_and_comments(port);
    // The dot is looked for only after an element, so last is set when a tail is stored. A dot
    // directly after the opening parenthesis goes to read_inner and is rejected as a token.
    if (c == '.') {
      int n = peekc(port);
      // Only a dot standing alone marks a tail. In (1 .5) the next character is a digit, so the
      // dot is put back and .5 is read as an element.
      if (n < 0 || is_space(n) || is_delim(n, rp)) {
        if (vec)
          scheme_raise_exn(MZEXN_READ, port, "read: illegal use of \".\" at position %ld%L in %q", pos_of(port),
                           line_of(port), name_of(port));
        int t = skip_ws_and_comments(port);
        if (t < 0)
          scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a '%c'; started at position %ld%L in %q", closer,
                           start, line, name_of(port));
        scheme_unget_port_char(t, port);
        Scheme_Object *tail = read_inner(port, ht, rp);
        if (SCHEME_EOFP(tail))
          scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a '%c'; started at position %ld%L in %q", closer,
                           start, line, name_of(port));
        SCHEME_CDR(last) = tail;
        c = skip_ws_and_comments(port);
        if (c < 0)
          scheme_raise_exn(MZEXN_READ_EOF, port, "read: expected a '%c'; started at position %ld%L in %q", closer,
                           start, line, name_of(port));
        // Exactly one datum may follow the dot: (1 . 2) is accepted, (1 . 2 3) is not.
        if (c != closer)
          scheme_raise_exn(MZEXN_READ, port, "read: illegal use of \".\" at position %ld%L in %q", pos_of(port),
                           line_of(port), name_of(port));
        return head;
      }
    }
    scheme_unget_port_char(c, port);
  }
}

// req_len is the number from a prefix, or -1 to take the size from the elements.
Scheme_Object *read_vector(Scheme_Object *port, int closer, long req_len, Scheme_Hash_Table **ht, ReadParams *rp) {
  Scheme_Object *l = read_list(port, closer, true, ht, rp);
  long n = 0;
  for (Scheme_Object *t = l; SCHEME_PAIRP(t); t = SCHEME_CDR(t)) n++;
  if (req_len >= 0 && n > req_len)
    scheme_raise_exn(MZEXN_READ, port, "read: vector length %ld is too small, %d values provided", req_len, (int)n);
  long size = req_len >= 0 ? req_len : n;
  Scheme_Object *fill = scheme_make_integer(0);
  Scheme_Object *v = scheme_make_vector((int)size, fill);
  long i = 0;
  for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    fill = SCHEME_CAR(l);
    SCHEME_VEC_ELS(v)[i++] = fill;
  }
  // Missing places repeat the last element, the same object each time: #4(1 2) gives 1 2 2 2. With
  // no elements they hold 0, so #3() gives three zeros. Giving more elements than the prefix says
  // is an error.
  for (; i < size; i++) SCHEME_VEC_ELS(v)[i] = fill;
  return v;
}

Scheme_Object *make_placeholder() {
  Scheme_Placeholder *ph = MALLOC_ONE(Scheme_Placeholder);
  ph->so.type = scheme_placeholder_type;
  ph->so.keyex = 0;
  // Stays null until the labelled datum has been read in full; chain_end relies on that to detect
  // a value that is not ready.
  ph->value = nullptr;
  return (Scheme_Object *)ph;
}

/* After "#" and at least one digit. */
Scheme_Object *read_hash_digits(Scheme_Object *port, int first, Scheme_Hash_Table **ht, ReadParams *rp) {
  TokenBuf text; /* for messages: cut at 60, then "..." */
  long ndigits = 0;
  long value = 0;
  bool overflow = false;
  int c = first;
  for (;;) {
    if (ndigits < 60)
      text.add(c);
    else if (ndigits == 60)
      text.add_text("...");
    ndigits++;
    // The bound is 214748363; from there one more digit gives at most 2147483639, which still fits
    // in 31 bits. Beyond it value stops changing and only the flag records the excess.
    if (value > (0x7FFFFFFF - 9) / 10) overflow = true;
    if (!overflow) value = value * 10 + (c - '0');
    c = peekc(port);
    if (c < 0 || !is_digit(c)) break;
    getc_(port);
  }
  c = getc_(port);
  if (c == '=' || c == '#') {
    // Eight digits at most, so a label is at most 99999999 and cannot have overflowed.
    if (ndigits > 8)
      scheme_raise_exn(MZEXN_READ, port,
                       c == '=' ? "read: graph id too long in #%s=" : "read: graph id too long in #%s#", text.s);
    if (!rp->graph)
      scheme_raise_exn(MZEXN_READ, port,
                       c == '=' ? "read: #..= expressions not currently enabled"
                                : "read: #..# expressions not currently enabled");
    // The small integer itself serves as the pointer key, so equal label numbers find the same
    // entry.
    Scheme_Object *key = scheme_make_integer(value);
    if (c == '=') {
      if (!*ht) *ht = scheme_make_hash_table(100, SCHEME_hash_ptr, 0, 0);
      if (scheme_lookup_in_table(*ht, (const char *)key))
        scheme_raise_exn(MZEXN_READ, port, "read: multiple #%ld= tags", value);
      Scheme_Object *ph = make_placeholder();
      // The placeholder has to be in the table before the datum is read, so that references inside
      // it are found. In #0=(1 . #0#) the tail becomes the placeholder, the finished list becomes
      // its value, and resolve_walk later points the tail at the list.
      scheme_add_to_table(*ht, (const char *)key, ph, 0);
      char after[32];
      scheme_sprintf(after, sizeof(after), "#%ld=", value);
      Scheme_Object *v = read_following(port, ht, rp, after);
      ((Scheme_Placeholder *)ph)->value = v;
      return v;
    }
    Scheme_Object *ph = *ht ? (Scheme_Object *)scheme_lookup_in_table(*ht, (const char *)key) : nullptr;
    // A reference must come after the start of its definition in the text; (#0# #0=a) fails here.
    if (!ph) scheme_raise_exn(MZEXN_READ, port, "read: no #%ld= for #%ld#", value, value);
    return ph;
  }
  // Any other character leaves closer at 0 and ends in the syntax error below.
  int closer = c == '(' ? ')' : (c == '[' && rp->square) ? ']' : (c == '{' && rp->curly) ? '}' : 0;
  if (closer) {
    /* 64M elements bounds what a length prefix may ask for. */
    if (overflow || value > 0x3FFFFFF) scheme_raise_out_of_memory("read", "making vector of size %s", text.s);
    return read_vector(port, closer, value, ht, rp);
  }
  if (c >= 0) text.add(c);
  scheme_raise_exn(MZEXN_READ, port, "read: bad syntax `#%s' at position %ld%L in %q", text.s, pos_of(port),
                   line_of(port), name_of(port));
}

// Called with # already consumed. A null result means that a block comment was skipped and there
// is no datum yet.
Scheme_Object *read_hash(Scheme_Object *port, Scheme_Hash_Table **ht, ReadParams *rp) {
  int c = getc_(port);
  switch (c) {
    case '%': return read_number_or_symbol(port, -1, "#%", true, false, rp);
    case '&':
      if (!rp->box) scheme_raise_exn(MZEXN_READ, port, "read: #& expressions not currently enabled");
      return scheme_make_box(read_following(port, ht, rp, "#&"));
    case '(': return read_vector(port, ')', -1, ht, rp);
    case '[':
      if (!rp->square)
        scheme_raise_exn(MZEXN_READ, port, "read: bad syntax `#[' at position %ld%L in %q", pos_of(port), line_of(port),
                         name_of(port));
      return read_vector(port, ']', -1, ht, rp);
    case '{':
      if (!rp->curly) break;
      return read_vector(port, '}', -1, ht, rp);
    case 't':
    case 'T': return scheme_true;
    case 'f':
    case 'F': return scheme_false;
    case 'b':
    case 'B':
    case 'o':
    case 'O':
    case 'd':
    case 'D':
    case 'x':
    case 'X':
    case 'e':
    case 'E':
    case 'i':
    case 'I': {
      // The prefix goes back in front of the text, so #xff reaches scheme_read_number as a whole,
      // and anything that is not a number is an error.
      char prefix[3] = {'#', (char)c, 0};
      return read_number_or_symbol(port, -1, prefix, true, true, rp);
    }
    case '\\': return read_char_lit(port);
    case '`':
      if (!rp->compiled) scheme_raise_exn(MZEXN_READ, port, "read: #` expressions not currently enabled");
      return scheme_read_compiled(port, ht);
    case '|': skip_block_comment(port); return nullptr; /* the caller reads on */
    default:
      if (is_digit(c)) return read_hash_digits(port, c, ht, rp);
      break;
  }
  char t[2] = {(char)(c < 0 ? 0 : c), 0};
  scheme_raise_exn(MZEXN_READ, port, "read: bad syntax `#%s' at position %ld%L in %q", t, pos_of(port), line_of(port),
                   name_of(port));
}

// Reads one datum, or returns scheme_eof if the input ends first; callers that need a datum must
// test for that. The result may be a placeholder or contain some.
Scheme_Object *read_inner(Scheme_Object *port, Scheme_Hash_Table **ht, ReadParams *rp) {
  // Tested before any character is consumed, so the read can start over on the fresh stack with
  // the same port, table and parameters.
  if (scheme_stack_too_deep()) {
    Scheme_Thread *p = scheme_current_thread;
    p->ku_extra[0] = port;
    p->ku_extra[1] = (Scheme_Object *)ht;
    p->ku_extra[2] = (Scheme_Object *)rp;
    return scheme_handle_stack_overflow(read_inner_k);
  }
  for (;;) {
    int c;
    do c = getc_(port);
    while (c >= 0 && is_space(c));
    if (c < 0) return scheme_eof;
    switch (c) {
      case ';':
        do c = getc_(port);
        while (c >= 0 && c != '\n' && c != '\r');
        if (c < 0) return scheme_eof;
        continue;
      case '(': return read_list(port, ')', false, ht, rp);
      case '[':
        if (rp->square) return read_list(port, ']', false, ht, rp);
        return read_number_or_symbol(port, c, nullptr, false, false, rp);
      case '{':
        if (rp->curly) return read_list(port, '}', false, ht, rp);
        return read_number_or_symbol(port, c, nullptr, false, false, rp);
      case ']':
      case '}':
        // A closing bracket that is not enabled starts a symbol; an enabled one is as misplaced
        // here as a closing parenthesis, since read_list consumes the closers it expects.
        if (!(c == ']' ? rp->square : rp->curly)) return read_number_or_symbol(port, c, nullptr, false, false, rp);
        /* fall through */
      case ')':
        scheme_raise_exn(MZEXN_READ, port, "read: unexpected '%c' at position %ld%L in %q", c, pos_of(port),
                         line_of(port), name_of(port));
      case '"': return read_string_lit(port);
      case '\'':
        return scheme_make_pair(scheme_quote_symbol, scheme_make_pair(read_following(port, ht, rp, "'"), scheme_null));
      case '`':
        return scheme_make_pair(scheme_quasiquote_symbol,
                                scheme_make_pair(read_following(port, ht, rp, "`"), scheme_null));
      case ',':
        // Peeking tells ,@x from ,x without losing the first character of x.
        if (peekc(port) == '@') {
          getc_(port);
          return scheme_make_pair(scheme_unquote_splicing_symbol,
                                  scheme_make_pair(read_following(port, ht, rp, ",@"), scheme_null));
        }
        return scheme_make_pair(scheme_unquote_symbol,
                                scheme_make_pair(read_following(port, ht, rp, ","), scheme_null));
      case '+':
      case '-':
      case '.': {
        int n = peekc(port);
        // Lets through the starts of -5, +.5, +i, +inf.0 and +nan.0. Otherwise the token can only
        // be a symbol, as with - or ->x, and no number is tried. A token such as ... is tried as a
        // number and still ends as a symbol.
        bool numeric = n >= 0 && (is_digit(n) || n == '.' || n == 'i' || n == 'I' || n == 'n' || n == 'N');
        return read_number_or_symbol(port, c, nullptr, !numeric, false, rp);
      }
      case '#': {
        Scheme_Object *v = read_hash(port, ht, rp);
        if (v) return v;
        // The # and its comment are gone, so the loop goes on to the next datum.
        continue; /* a block comment */
      }
      default: return read_number_or_symbol(port, c, nullptr, false, false, rp);
    }
  }
}

/* ---------------------------------------------------- placeholder resolution */

Scheme_Object *chain_end(Scheme_Object *v, Scheme_Object *port, Scheme_Hash_Table *ht) {
  Scheme_Object *start = v;
  // A chain of references passes through each label at most once, so the table's count bounds it.
  // The bound stops loops that do not come back to the start; #0=#0# is caught at once because its
  // placeholder is its own value.
  long limit = ht ? ht->count + 1 : 1;
  while (SCHEME_HAS_TYPE(v, scheme_placeholder_type)) {
    v = ((Scheme_Placeholder *)v)->value;
    if (v == start || limit-- <= 0 || !v) scheme_raise_exn(MZEXN_READ, port, "read: illegal cycle");
  }
  return v;
}

void resolve_walk(Scheme_Object *o, Scheme_Object *port, Scheme_Hash_Table *ht);

Scheme_Object *resolve_walk_k() {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *o = p->ku_extra[0], *port = p->ku_extra[1];
  Scheme_Hash_Table *ht = (Scheme_Hash_Table *)p->ku_extra[2];
  p->ku_extra[0] = p->ku_extra[1] = p->ku_extra[2] = nullptr;
  resolve_walk(o, port, ht);
  return scheme_void;
}

/* Replaces placeholders in place; a value that was a placeholder is not
   entered (it is walked where its label was defined). */
void resolve_walk(Scheme_Object *o, Scheme_Object *port, Scheme_Hash_Table *ht) {
  // Nothing has been changed at this point, so the walk of o can simply be started again on a
  // fresh stack.
  if (scheme_stack_too_deep()) {
    Scheme_Thread *p = scheme_current_thread;
    p->ku_extra[0] = o;
    p->ku_extra[1] = port;
    p->ku_extra[2] = (Scheme_Object *)ht;
    scheme_handle_stack_overflow(resolve_walk_k);
    return;
  }
  for (;;) {
    if (SCHEME_INTP(o)) return;
    // Elements recurse but the cdr is followed in the loop, so a long list does not deepen the
    // stack.
    if (SCHEME_PAIRP(o)) {
      Scheme_Object *a = SCHEME_CAR(o);
      if (SCHEME_HAS_TYPE(a, scheme_placeholder_type))
        SCHEME_CAR(o) = chain_end(a, port, ht);
      else
        resolve_walk(a, port, ht);
      Scheme_Object *d = SCHEME_CDR(o);
      if (SCHEME_HAS_TYPE(d, scheme_placeholder_type)) {
        SCHEME_CDR(o) = chain_end(d, port, ht);
        // The walk must stop here: the new cdr may lead back to this very pair, and following it
        // would not end.
        return;
      }
      o = d;
    } else if (SCHEME_BOXP(o)) {
      Scheme_Object *v = SCHEME_BOX_VAL(o);
      if (SCHEME_HAS_TYPE(v, scheme_placeholder_type)) {
        SCHEME_BOX_VAL(o) = chain_end(v, port, ht);
        return;
      }
      o = v;
    } else if (SCHEME_VECTORP(o)) {
      int n = SCHEME_VEC_SIZE(o);
      Scheme_Object *prev = nullptr, *prev_res = nullptr;
      for (int i = 0; i < n; i++) {
        Scheme_Object *e = SCHEME_VEC_ELS(o)[i];
        // A filled vector repeats one object, which must be walked once only. In #2(#0=(1 . #0#))
        // walking the first element makes the list circular, and a second walk of it would run
        // forever. prev holds the element as read and prev_res what replaced it.
        if (e == prev) {
          SCHEME_VEC_ELS(o)[i] = prev_res;
          continue;
        }
        prev = e;
        if (SCHEME_HAS_TYPE(e, scheme_placeholder_type))
          e = chain_end(e, port, ht);
        else
          resolve_walk(e, port, ht);
        SCHEME_VEC_ELS(o)[i] = e;
        prev_res = e;
      }
      return;
    } else {
      return;
    }
  }
}

void capture_params(ReadParams *rp, Scheme_Config *config, int accept_compiled) {
  // A missing config or an unset parameter gives the default.
  auto flag = [config](int slot, bool dflt) {
    Scheme_Object *v = config ? scheme_get_param(config, slot) : nullptr;
    return v ? SCHEME_TRUEP(v) : dflt;
  };
  rp->case_sens = flag(MZCONFIG_CASE_SENS, scheme_case_sensitive != 0);
  rp->square = flag(MZCONFIG_SQUARE_BRACKETS_ARE_PARENS, true);
  rp->curly = flag(MZCONFIG_CURLY_BRACES_ARE_PARENS, true);
  rp->graph = flag(MZCONFIG_CAN_READ_GRAPH, true);
  rp->box = flag(MZCONFIG_CAN_READ_BOX, true);
  rp->bar = flag(MZCONFIG_CAN_READ_PIPE_QUOTE, true);
  rp->dec_inexact = flag(MZCONFIG_READ_DECIMAL_INEXACT, true);
  // The caller decides about compiled code; the config is not consulted for it here.
  rp->compiled = accept_compiled != 0;
}

}  // namespace

extern "C" Scheme_Object *scheme_resolve_placeholders(Scheme_Object *obj, Scheme_Object *port,
                                                      Scheme_Hash_Table *graph_table) {
  // The datum itself can be a reference, which has no container to be replaced in, so callers must
  // use the returned object and not the one they passed.
  if (SCHEME_HAS_TYPE(obj, scheme_placeholder_type)) obj = chain_end(obj, port, graph_table);
  resolve_walk(obj, port, graph_table);
  return obj;
}

// Reads one datum within a larger read and shares its label table. Placeholders are left in the
// result, so the caller has to run scheme_resolve_placeholders once everything is in.
extern "C" Scheme_Object *scheme_read_datum(Scheme_Object *port, Scheme_Hash_Table **graph_table) {
  ReadState *rs = new_state();
  Scheme_Config *config = scheme_current_thread ? scheme_current_thread->config : nullptr;
  Scheme_Object *c = config ? scheme_get_param(config, MZCONFIG_CAN_READ_COMPILED) : nullptr;
  capture_params(&rs->rp, config, c && SCHEME_TRUEP(c));
  // The table pointer is copied into the ReadState and back again, as it may be created during the
  // read; the caller's own variable may lie on a stack that is copied away.
  rs->ht = *graph_table;
  Scheme_Object *v = read_inner(port, &rs->ht, &rs->rp);
  *graph_table = rs->ht;
  return v;
}

namespace {

Scheme_Object *internal_read_k() {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *port = p->ku_extra[0];
  ReadState *rs = (ReadState *)p->ku_extra[1];
  p->ku_extra[0] = p->ku_extra[1] = nullptr;
  Scheme_Object *v = read_inner(port, &rs->ht, &rs->rp);
  // Without a table no label was defined, so there is nothing to replace and the walk is saved.
  if (rs->ht) v = scheme_resolve_placeholders(v, port, rs->ht);
  return v;
}

}  // namespace

extern "C" Scheme_Object *scheme_internal_read(Scheme_Object *port, int accept_compiled, Scheme_Config *config) {
  ReadState *rs = new_state();
  capture_params(&rs->rp, config, accept_compiled);
  Scheme_Thread *p = scheme_current_thread;
  // internal_read_k takes its arguments from these slots, both when called directly and through
  // the top-level run.
  p->ku_extra[0] = port;
  p->ku_extra[1] = (Scheme_Object *)rs;
  /* Outside the evaluator, run where deep data can go on a fresh stack. */
  if (p->overflow_set) return internal_read_k();
  return scheme_top_level_run(internal_read_k, 1);
}

extern "C" Scheme_Object *scheme_read(Scheme_Object *port) {
  Scheme_Config *config = scheme_current_thread ? scheme_current_thread->config : nullptr;
  // Compiled code is accepted only if the parameter is set and true, so without a config it is
  // refused.
  Scheme_Object *c = config ? scheme_get_param(config, MZCONFIG_CAN_READ_COMPILED) : nullptr;
  return scheme_internal_read(port, c && SCHEME_TRUEP(c), config);
}

/* ------------------------------------------------------------ parameters */

namespace {

// Each read captures these switches at its start, except read-accept-compiled, which the callers
// look up and pass on. The bar switch also affects how the printer writes symbols.
SCHEME_BOOLEAN_PARAMETER(read_case_sensitive, "read-case-sensitive", MZCONFIG_CASE_SENS)
SCHEME_BOOLEAN_PARAMETER(read_square, "read-square-bracket-as-paren", MZCONFIG_SQUARE_BRACKETS_ARE_PARENS)
SCHEME_BOOLEAN_PARAMETER(read_curly, "read-curly-brace-as-paren", MZCONFIG_CURLY_BRACES_ARE_PARENS)
SCHEME_BOOLEAN_PARAMETER(read_graph, "read-accept-graph", MZCONFIG_CAN_READ_GRAPH)
SCHEME_BOOLEAN_PARAMETER(read_compiled, "read-accept-compiled", MZCONFIG_CAN_READ_COMPILED)
SCHEME_BOOLEAN_PARAMETER(read_box, "read-accept-box", MZCONFIG_CAN_READ_BOX)
SCHEME_BOOLEAN_PARAMETER(read_bar, "read-accept-pipe-quote", MZCONFIG_CAN_READ_PIPE_QUOTE)
SCHEME_BOOLEAN_PARAMETER(read_decimal, "read-decimal-as-inexact", MZCONFIG_READ_DECIMAL_INEXACT)

const Scheme_Primitive_Def read_params[] = {
    SCHEME_PARAMETER_DEF("read-case-sensitive", read_case_sensitive, MZCONFIG_CASE_SENS),
    SCHEME_PARAMETER_DEF("read-square-bracket-as-paren", read_square, MZCONFIG_SQUARE_BRACKETS_ARE_PARENS),
    SCHEME_PARAMETER_DEF("read-curly-brace-as-paren", read_curly, MZCONFIG_CURLY_BRACES_ARE_PARENS),
    SCHEME_PARAMETER_DEF("read-accept-graph", read_graph, MZCONFIG_CAN_READ_GRAPH),
    SCHEME_PARAMETER_DEF("read-accept-compiled", read_compiled, MZCONFIG_CAN_READ_COMPILED),
    SCHEME_PARAMETER_DEF("read-accept-box", read_box, MZCONFIG_CAN_READ_BOX),
    SCHEME_RENAMED_PARAMETER_DEF("read-accept-bar-quote", "read-accept-pipe-quote", read_bar,
                                 MZCONFIG_CAN_READ_PIPE_QUOTE),
    SCHEME_PARAMETER_DEF("read-decimal-as-inexact", read_decimal, MZCONFIG_READ_DECIMAL_INEXACT),
};

}  // namespace

extern "C" void scheme_init_read(Scheme_Env *env) {
  // The symbols are made once even if the function runs again. The variables are registered with
  // the collector before they are filled, so the symbols stay reachable.
  if (!scheme_quote_symbol) {
    REGISTER_SO(scheme_quote_symbol);
    REGISTER_SO(scheme_quasiquote_symbol);
    REGISTER_SO(scheme_unquote_symbol);
    REGISTER_SO(scheme_unquote_splicing_symbol);
    scheme_quote_symbol = scheme_intern_symbol("quote");
    scheme_quasiquote_symbol = scheme_intern_symbol("quasiquote");
    scheme_unquote_symbol = scheme_intern_symbol("unquote");
    scheme_unquote_splicing_symbol = scheme_intern_symbol("unquote-splicing");
  }
  Scheme_Config *config = scheme_current_thread ? scheme_current_thread->config : nullptr;
  // Apart from case sensitivity, which follows the global setting, everything starts enabled
  // except compiled code. These values match the defaults in capture_params.
  scheme_set_initial_param(config, MZCONFIG_CASE_SENS, scheme_bool(scheme_case_sensitive));
  scheme_set_initial_param(config, MZCONFIG_SQUARE_BRACKETS_ARE_PARENS, scheme_true);
  scheme_set_initial_param(config, MZCONFIG_CURLY_BRACES_ARE_PARENS, scheme_true);
  scheme_set_initial_param(config, MZCONFIG_CAN_READ_GRAPH, scheme_true);
  scheme_set_initial_param(config, MZCONFIG_CAN_READ_COMPILED, scheme_false);
  scheme_set_initial_param(config, MZCONFIG_CAN_READ_BOX, scheme_true);
  scheme_set_initial_param(config, MZCONFIG_CAN_READ_PIPE_QUOTE, scheme_true);
  scheme_set_initial_param(config, MZCONFIG_READ_DECIMAL_INEXACT, scheme_true);
  scheme_add_primitives(read_params, env);
}
