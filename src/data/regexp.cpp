/* Regular expressions: the compiler from pattern text to a byte program,
   the backtracking matcher over a counted range, insertion expansion, and
   the primitives regexp, regexp-match, regexp-match-positions,
   regexp-replace, regexp-replace* and regexp?.

   The compiler makes two passes with one emitter: the first only counts
   bytes, the second writes the program into the record. Groups nest
   through an explicit stack, so deep parentheses cost no native stack.

   The matcher keeps its backtracking state on an explicit stack as well.
   Whether the rest of the program matches from a node at a position
   depends on nothing but the two, and a failed try leaves no trace, so a
   choice node (an alternative with a successor, a star, a plus) that failed
   at a position fails there again. Once a search has run for a while it
   records such failures and skips them: nested repetitions then cost a
   polynomial number of steps instead of an exponential one, and the
   results are those of plain backtracking. */
#include <limits.h>
#include <stddef.h>
#include <string.h>

#include "scheme_value.h"
#include "data/regexp.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"
#include "data/string.h"

namespace {

enum : unsigned char {
  OP_END = 0,     /* success */
  OP_BOL = 1,     /* at the start of the searched range */
  OP_EOL = 2,     /* at its end */
  OP_ANY = 3,     /* any one byte */
  OP_ANYOF = 4,   /* one byte of a set: 16-bit count, bytes */
  OP_ANYBUT = 5,  /* one byte not in a set */
  OP_BRANCH = 6,  /* try the operand chain, else the next alternative */
  OP_BACK = 7,    /* loop link: next points backwards */
  OP_EXACTLY = 8, /* literal run: 16-bit count, bytes */
  OP_NOTHING = 9,
  OP_STAR = 10,      /* the simple node after it, as often as possible */
  OP_PLUS = 11,      /* the same, at least once */
  OP_OPEN_LONG = 12, /* 16-bit group number */
  OP_CLOSE_LONG = 13,
  OP_OPEN = 20, /* + group number, groups 1 to 49 */
  OP_CLOSE = 70,
};

const unsigned char MAGIC = 0234;
const int SHORT_GROUPS = 50;    /* groups below this number have one-byte open and close nodes */
const long MAX_PROGRAM = 32767; /* node distances are 16-bit */

/* Parse flags of a compiled piece. */
const int WORST = 0, HASWIDTH = 1, SIMPLE = 2, SPSTART = 4;

[[noreturn]] void rx_error(const char *msg) { scheme_raise_exn(MZEXN_MISC, "regexp: %s", msg); }

void *alloc_atomic(size_t n) { return GC_alloc_ptrfree(n); }
void *atomic_or_raise(size_t n) { return scheme_malloc_or_raise(alloc_atomic, n); }

inline bool is_meta(unsigned char c) { return memchr("^$.[()|?+*\\", c, 11) != nullptr; }
inline bool is_mult(unsigned char c) { return c == '*' || c == '+' || c == '?'; }
inline unsigned get16(const unsigned char *p) { return (unsigned)(p[0] << 8) | p[1]; }

inline bool is_open(unsigned char op) { return op == OP_OPEN_LONG || (op > OP_OPEN && op < OP_CLOSE); }
inline bool is_close(unsigned char op) {
  return op == OP_CLOSE_LONG || (op > OP_CLOSE && op < OP_CLOSE + SHORT_GROUPS);
}

/* Offset of the node after the one at p, or -1. */
inline long next_node(const unsigned char *prog, long p) {
  unsigned d = get16(prog + p + 1);
  if (!d) return -1;
  return prog[p] == OP_BACK ? p - (long)d : p + (long)d;
}

inline int group_of(const unsigned char *prog, long p) {
  unsigned char op = prog[p];
  if (op == OP_OPEN_LONG || op == OP_CLOSE_LONG) return (int)get16(prog + p + 3);
  return op >= OP_CLOSE ? op - OP_CLOSE : op - OP_OPEN;
}

/* Bytes of the node at p, or 0 for an opcode that does not exist. */
long node_size(const unsigned char *prog, long p) {
  unsigned char op = prog[p];
  if (op == OP_ANYOF || op == OP_ANYBUT || op == OP_EXACTLY) return 5 + (long)get16(prog + p + 3);
  if (op == OP_OPEN_LONG || op == OP_CLOSE_LONG) return 5;
  if (op <= OP_CLOSE_LONG || is_open(op) || is_close(op)) return 3;
  return 0;
}

/* ================================================================ compiler */

/* One alternation being parsed: the whole pattern or a group. */
struct Group {
  int paren; /* 0: the whole pattern */
  int parno;
  long ret; /* first node: the group's open node or the first branch; -1 before */
  int flags;
  long br; /* the current branch node */
  int brflags;
  long chain; /* last piece of the current branch, -1 for none */
  int first;  /* the current branch is the first */
};

struct Compiler {
  const unsigned char *parse, *end;
  unsigned char *code; /* null while sizing */
  long pos;            /* emit offset; the size when sizing */
  int npar;
  Group *groups;
  long depth, cap;
};

long emit_node(Compiler &c, unsigned char op) {
  long at = c.pos;
  if (c.code) {
    c.code[at] = op;
    c.code[at + 1] = 0;
    c.code[at + 2] = 0;
  }
  c.pos += 3;
  return at;
}

inline void emit_byte(Compiler &c, unsigned b) {
  if (c.code) c.code[c.pos] = (unsigned char)b;
  c.pos++;
}

/* Puts a node in front of the one at opnd, moving the rest up. */
void insert_node(Compiler &c, unsigned char op, long opnd) {
  if (c.code) {
    memmove(c.code + opnd + 3, c.code + opnd, (size_t)(c.pos - opnd));
    c.code[opnd] = op;
    c.code[opnd + 1] = 0;
    c.code[opnd + 2] = 0;
  }
  c.pos += 3;
}

/* Makes the last node of the chain from p point to val. */
void set_tail(Compiler &c, long p, long val) {
  if (!c.code) return;
  long scan = p;
  for (long t; (t = next_node(c.code, scan)) >= 0;) scan = t;
  long d = c.code[scan] == OP_BACK ? scan - val : val - scan;
  c.code[scan + 1] = (unsigned char)(d >> 8);
  c.code[scan + 2] = (unsigned char)d;
}

/* The same for the operand chain of an alternative node. */
void set_op_tail(Compiler &c, long p, long val) {
  if (!c.code || c.code[p] != OP_BRANCH) return;
  set_tail(c, p + 3, val);
}

long emit_group_node(Compiler &c, int parno, bool open) {
  if (parno < SHORT_GROUPS) return emit_node(c, (unsigned char)((open ? OP_OPEN : OP_CLOSE) + parno));
  long at = emit_node(c, open ? OP_OPEN_LONG : OP_CLOSE_LONG);
  emit_byte(c, (unsigned)parno >> 8);
  emit_byte(c, (unsigned)parno & 0xff);
  return at;
}

Group &push_group(Compiler &c, int paren) {
  if (c.depth == c.cap) {
    long cap = c.cap * 2;
    Group *g = (Group *)atomic_or_raise(sizeof(Group) * (size_t)cap);
    memcpy(g, c.groups, sizeof(Group) * (size_t)c.depth);
    c.groups = g;
    c.cap = cap;
  }
  Group &g = c.groups[c.depth++];
  g.paren = paren;
  g.parno = paren ? c.npar++ : 0;
  g.ret = paren ? emit_group_node(c, g.parno, true) : -1;
  g.flags = HASWIDTH;
  g.br = emit_node(c, OP_BRANCH);
  g.brflags = WORST;
  g.chain = -1;
  g.first = 1;
  return g;
}

/* A set after "[": ranges expanded, no escapes. */
long parse_set(Compiler &c, int *flagp) {
  long ret;
  if (c.parse < c.end && *c.parse == '^') {
    ret = emit_node(c, OP_ANYBUT);
    c.parse++;
  } else {
    ret = emit_node(c, OP_ANYOF);
  }
  long count_at = c.pos;
  emit_byte(c, 0);
  emit_byte(c, 0);
  if (c.parse < c.end && (*c.parse == ']' || *c.parse == '-')) emit_byte(c, *c.parse++);
  while (c.parse < c.end && *c.parse != ']') {
    if (*c.parse == '-') {
      c.parse++;
      if (c.parse >= c.end || *c.parse == ']') {
        emit_byte(c, '-');
      } else {
        int from = c.parse[-2] + 1, to = c.parse[0];
        if (from > to + 1) rx_error("invalid range within square brackets in pattern");
        for (; from <= to; from++) emit_byte(c, (unsigned)from);
        c.parse++;
      }
    } else {
      emit_byte(c, *c.parse++);
    }
  }
  if (c.parse >= c.end) rx_error("missing closing square bracket in pattern");
  c.parse++;
  if (c.code) {
    long n = c.pos - count_at - 2;
    c.code[count_at] = (unsigned char)(n >> 8);
    c.code[count_at + 1] = (unsigned char)n;
  }
  *flagp |= HASWIDTH | SIMPLE;
  return ret;
}

/* An atom other than a group. */
long parse_atom(Compiler &c, int *flagp) {
  *flagp = WORST;
  unsigned char ch = *c.parse++;
  switch (ch) {
    case '^': return emit_node(c, OP_BOL);
    case '$': return emit_node(c, OP_EOL);
    case '.': *flagp |= HASWIDTH | SIMPLE; return emit_node(c, OP_ANY);
    case '[': return parse_set(c, flagp);
    case '|':
    case ')':
    case '(': rx_error("internal urp");
    case '?':
    case '+':
    case '*': rx_error("?, +, or * follows nothing in pattern");
    case '\\': {
      if (c.parse >= c.end) rx_error("trailing backslash in pattern");
      long ret = emit_node(c, OP_EXACTLY);
      emit_byte(c, 0);
      emit_byte(c, 1);
      emit_byte(c, *c.parse++);
      *flagp |= HASWIDTH | SIMPLE;
      return ret;
    }
    default: {
      c.parse--;
      long len = 0;
      while (c.parse + len < c.end && !is_meta(c.parse[len])) len++;
      if (len <= 0) rx_error("internal disaster");
      if (len > 1 && c.parse + len < c.end && is_mult(c.parse[len])) len--;
      *flagp |= HASWIDTH;
      if (len == 1) *flagp |= SIMPLE;
      long ret = emit_node(c, OP_EXACTLY);
      emit_byte(c, (unsigned long)len >> 8);
      emit_byte(c, (unsigned long)len & 0xff);
      if (c.code) memcpy(c.code + c.pos, c.parse, (size_t)len);
      c.pos += len;
      c.parse += len;
      return ret;
    }
  }
}

/* The postfix operator after an atom, then the piece joins the branch. */
void finish_piece(Compiler &c, long gi, long ret, int flags) {
  int pflags = flags;
  if (c.parse < c.end && is_mult(*c.parse)) {
    unsigned char op = *c.parse;
    if (!(flags & HASWIDTH) && op != '?') rx_error("* or + operand could be empty");
    pflags = op != '+' ? (WORST | SPSTART) : (WORST | HASWIDTH);
    if (op == '*' && (flags & SIMPLE)) {
      insert_node(c, OP_STAR, ret);
    } else if (op == '*') {
      /* (x&|): the alternative loops back to itself */
      insert_node(c, OP_BRANCH, ret);
      set_op_tail(c, ret, emit_node(c, OP_BACK));
      set_op_tail(c, ret, ret);
      set_tail(c, ret, emit_node(c, OP_BRANCH));
      set_tail(c, ret, emit_node(c, OP_NOTHING));
    } else if (op == '+' && (flags & SIMPLE)) {
      insert_node(c, OP_PLUS, ret);
    } else if (op == '+') {
      /* x(&|): after x, loop back to it or go on */
      long next = emit_node(c, OP_BRANCH);
      set_tail(c, ret, next);
      set_tail(c, emit_node(c, OP_BACK), ret);
      set_tail(c, next, emit_node(c, OP_BRANCH));
      set_tail(c, ret, emit_node(c, OP_NOTHING));
    } else {
      /* (x|) */
      insert_node(c, OP_BRANCH, ret);
      set_tail(c, ret, emit_node(c, OP_BRANCH));
      long next = emit_node(c, OP_NOTHING);
      set_tail(c, ret, next);
      set_op_tail(c, ret, next);
    }
    c.parse++;
    if (c.parse < c.end && is_mult(*c.parse)) rx_error("nested *, ?, or + in pattern");
  }
  Group &g = c.groups[gi];
  g.brflags |= pflags & HASWIDTH;
  if (g.chain < 0)
    g.brflags |= pflags & SPSTART;
  else
    set_tail(c, g.chain, ret);
  g.chain = ret;
}

/* One pass over the pattern; returns the flags of the whole pattern. */
int compile_pass(Compiler &c) {
  emit_byte(c, MAGIC);
  Group local[16];
  c.groups = local;
  c.cap = 16;
  c.depth = 0;
  push_group(c, 0);
  for (;;) {
    long gi = c.depth - 1;
    if (c.parse < c.end && *c.parse != '|' && *c.parse != ')') {
      if (*c.parse == '(') {
        c.parse++;
        push_group(c, 1);
      } else {
        int flags;
        long atom = parse_atom(c, &flags);
        finish_piece(c, gi, atom, flags);
      }
      continue;
    }
    /* end of a branch */
    Group &g = c.groups[gi];
    if (g.chain < 0) emit_node(c, OP_NOTHING);
    if (g.first && g.ret < 0)
      g.ret = g.br;
    else
      set_tail(c, g.ret, g.br);
    g.first = 0;
    if (!(g.brflags & HASWIDTH)) g.flags &= ~HASWIDTH;
    g.flags |= g.brflags & SPSTART;
    if (c.parse < c.end && *c.parse == '|') {
      c.parse++;
      g.br = emit_node(c, OP_BRANCH);
      g.brflags = WORST;
      g.chain = -1;
      continue;
    }
    /* end of the alternation */
    long ender = g.paren ? emit_group_node(c, g.parno, false) : emit_node(c, OP_END);
    set_tail(c, g.ret, ender);
    if (c.code)
      for (long b = g.ret; b >= 0; b = next_node(c.code, b)) set_op_tail(c, b, ender);
    if (g.paren) {
      if (c.parse >= c.end || *c.parse++ != ')') rx_error("missing closing parenthesis in pattern");
    } else if (c.parse < c.end) {
      rx_error(*c.parse == ')' ? "extra closing parenthesis in pattern" : "junk on end");
    }
    if (!g.paren) return g.flags;
    long atom = g.ret;
    int flags = g.flags & (HASWIDTH | SPSTART);
    c.depth--;
    finish_piece(c, c.depth - 1, atom, flags);
  }
}

/* ================================================================= matcher */

enum { F_GROUP = 0, F_BRANCH = 1, F_STAR = 2 };

/* A point to come back to, or a group node passed on the current path. */
struct Frame {
  int tag; /* node << 2 | kind */
  int pos;
  int aux; /* F_BRANCH: the alternative being tried; F_STAR: the count being tried */
  int run; /* F_STAR: the longest count */
};

const long MEMO_AFTER_BASE = 4096;                    /* steps before failures are recorded, plus 4 per subject byte */
const unsigned long long DENSE_MAX_BITS = 1ull << 26; /* 8 MB of failure bits at most */
const int CACHE_BITS = 18;                            /* slots of the fixed-size failure cache */

struct Matcher {
  const unsigned char *prog;
  long size;
  const unsigned char *s; /* range start: what "^" tests */
  long len;
  Frame *stack;
  long sp, cap;
  long long steps, memo_after;
  unsigned long long dense_max;
  /* failure memo: 0 off, 1 one bit per (choice node, position), 2 cache */
  int memo;
  int *choice; /* node offset -> choice index, or -1 */
  unsigned long long width;
  unsigned char *bits;
  unsigned long long *cache; /* key + 1 per slot, 0 empty */
  /* Per simple-repetition node, the last failure [from, to]: it failed
     from `from`, where its run ended at `to`. What follows a node matches
     or not by position alone, so the node fails from every position in
     between too: its run ends at `to` as well and offers no new count.
     From before `from`, with the same run end, only the counts that end
     before the failed try's first one are new. */
  int *failed_from, *failed_to; /* by node offset; null until a failure */
  bool remember;                /* false: no failure is remembered at all */
};

void note_star_failure(Matcher &m, long node, long from, long to) {
  if (!m.remember) return;
  if (!m.failed_from) {
    m.failed_from = (int *)atomic_or_raise(sizeof(int) * (size_t)m.size);
    m.failed_to = (int *)atomic_or_raise(sizeof(int) * (size_t)m.size);
    memset(m.failed_from, 0xff, sizeof(int) * (size_t)m.size);
  }
  m.failed_from[node] = (int)from;
  m.failed_to[node] = (int)to;
}

inline bool star_known_to_fail(const Matcher &m, long node, long pos) {
  return m.failed_from && m.failed_from[node] >= 0 && m.failed_from[node] <= pos && pos <= m.failed_to[node];
}

void start_memo(Matcher &m) {
  m.memo_after = LLONG_MAX;
  int *choice = (int *)atomic_or_raise(sizeof(int) * (size_t)m.size);
  memset(choice, 0xff, sizeof(int) * (size_t)m.size);
  long count = 0;
  for (long p = 1; p < m.size;) {
    unsigned char op = m.prog[p];
    long n = node_size(m.prog, p);
    if (!n || p + n > m.size) rx_error("corrupted program");
    long next = next_node(m.prog, p);
    if (op == OP_STAR || op == OP_PLUS || (op == OP_BRANCH && next >= 0 && next < m.size && m.prog[next] == OP_BRANCH))
      choice[p] = (int)count++;
    p += n;
  }
  m.choice = choice;
  m.width = (unsigned long long)m.len + 1;
  unsigned long long bits = (unsigned long long)count * m.width;
  if (bits <= m.dense_max) {
    size_t bytes = (size_t)((bits + 7) / 8);
    m.bits = (unsigned char *)atomic_or_raise(bytes ? bytes : 1);
    memset(m.bits, 0, bytes);
    m.memo = 1;
  } else {
    size_t bytes = sizeof(unsigned long long) << CACHE_BITS;
    m.cache = (unsigned long long *)atomic_or_raise(bytes);
    memset(m.cache, 0, bytes);
    m.memo = 2;
  }
}

inline size_t cache_slot(unsigned long long key) {
  return (size_t)((key * 0x9E3779B97F4A7C15ull) >> (64 - CACHE_BITS));
}

inline bool memo_failed(const Matcher &m, long node, long pos) {
  if (!m.memo) return false;
  int i = m.choice[node];
  if (i < 0) return false;
  unsigned long long key = (unsigned long long)i * m.width + (unsigned long long)pos;
  if (m.memo == 1) return (m.bits[key >> 3] >> (key & 7)) & 1;
  return m.cache[cache_slot(key)] == key + 1;
}

inline void memo_fail(Matcher &m, long node, long pos) {
  if (!m.memo) return;
  int i = m.choice[node];
  if (i < 0) return;
  unsigned long long key = (unsigned long long)i * m.width + (unsigned long long)pos;
  if (m.memo == 1)
    m.bits[key >> 3] |= (unsigned char)(1 << (key & 7));
  else
    m.cache[cache_slot(key)] = key + 1;
}

void push(Matcher &m, long node, int kind, long pos, long aux, long run = 0) {
  if (m.sp == m.cap) {
    long cap = m.cap * 2;
    Frame *f = (Frame *)atomic_or_raise(sizeof(Frame) * (size_t)cap);
    memcpy(f, m.stack, sizeof(Frame) * (size_t)m.sp);
    m.stack = f;
    m.cap = cap;
  }
  Frame &f = m.stack[m.sp++];
  f.tag = (int)(node << 2) | kind;
  f.pos = (int)pos;
  f.aux = (int)aux;
  f.run = (int)run;
}

/* Longest run of the simple node at opnd from pos, looking no further
   than limit. */
long repeat(const Matcher &m, long opnd, long pos, long limit) {
  const unsigned char *p = m.prog + opnd;
  const unsigned char *s = m.s;
  long i = pos, len = limit;
  switch (p[0]) {
    case OP_ANY: return len - pos;
    case OP_EXACTLY:
      while (i < len && s[i] == p[5]) i++;
      break;
    case OP_ANYOF: {
      size_t n = get16(p + 3);
      while (i < len && memchr(p + 5, s[i], n)) i++;
      break;
    }
    case OP_ANYBUT: {
      size_t n = get16(p + 3);
      while (i < len && !memchr(p + 5, s[i], n)) i++;
      break;
    }
    default: rx_error("internal foulup");
  }
  return i - pos;
}

/* The largest count from n down to the star's minimum worth trying (when a
   literal follows, the byte after the run must be its first), or -1. */
long star_count(const Matcher &m, long node, long pos, long n) {
  long min = m.prog[node] == OP_STAR ? 0 : 1;
  long next = next_node(m.prog, node);
  int nextch = -1;
  if (next >= 0 && m.prog[next] == OP_EXACTLY && get16(m.prog + next + 3) > 0) nextch = m.prog[next + 5];
  for (; n >= min; n--)
    if (nextch < 0 || (pos + n < m.len && m.s[pos + n] == nextch)) return n;
  return -1;
}

/* Runs the program from its first node at pos. On success records the
   groups (the innermost pass first, so a repeated group reports its last
   pass) and the end position. */
int match_from(Matcher &m, long pos, const char **startp, const char **endp, int ngroups, long *endpos) {
  const unsigned char *prog = m.prog;
  long len = m.len;
  long scan = 1;
  m.sp = 0;
  for (;;) {
    if (scan < 0) rx_error("corrupted pointers");
    if (++m.steps > m.memo_after) start_memo(m);
    unsigned char op = prog[scan];
    long next = next_node(prog, scan);
    switch (op) {
      case OP_END:
        for (long i = m.sp - 1; i >= 0; i--) {
          const Frame &f = m.stack[i];
          if ((f.tag & 3) != F_GROUP) continue;
          long node = f.tag >> 2;
          int no = group_of(prog, node);
          if (no <= 0 || no >= ngroups) continue;
          const char **arr = is_open(prog[node]) ? startp : endp;
          if (!arr[no]) arr[no] = (const char *)m.s + f.pos;
        }
        *endpos = pos;
        return 1;
      case OP_BOL:
        if (pos != 0) goto fail;
        break;
      case OP_EOL:
        if (pos != len) goto fail;
        break;
      case OP_ANY:
        if (pos >= len) goto fail;
        pos++;
        break;
      case OP_ANYOF:
      case OP_ANYBUT: {
        if (pos >= len) goto fail;
        bool member = memchr(prog + scan + 5, m.s[pos], get16(prog + scan + 3)) != nullptr;
        if (member != (op == OP_ANYOF)) goto fail;
        pos++;
        break;
      }
      case OP_EXACTLY: {
        long n = get16(prog + scan + 3);
        if (n > len - pos || memcmp(prog + scan + 5, m.s + pos, (size_t)n)) goto fail;
        pos += n;
        break;
      }
      case OP_NOTHING:
      case OP_BACK: break;
      case OP_BRANCH:
        if (next >= 0 && prog[next] == OP_BRANCH) {
          if (memo_failed(m, scan, pos)) goto fail;
          push(m, scan, F_BRANCH, pos, scan);
        }
        next = scan + 3;
        break;
      case OP_STAR:
      case OP_PLUS: {
        if (memo_failed(m, scan, pos) || star_known_to_fail(m, scan, pos)) goto fail;
        long run, most;
        if (m.failed_from && m.failed_from[scan] > pos &&
            repeat(m, scan + 3, pos, m.failed_from[scan]) == m.failed_from[scan] - pos) {
          /* the run reaches the failed try's start, so it ends where that
             one's did; only the counts that end before it are new */
          run = m.failed_to[scan] - pos;
          most = m.failed_from[scan] - pos - (op == OP_STAR ? 1 : 0);
        } else
          run = most = repeat(m, scan + 3, pos, m.len);
        long n = star_count(m, scan, pos, most);
        if (n < 0) {
          memo_fail(m, scan, pos);
          note_star_failure(m, scan, pos, pos + run);
          goto fail;
        }
        push(m, scan, F_STAR, pos, n, run);
        pos += n;
        break;
      }
      default:
        if (!is_open(op) && !is_close(op)) rx_error("corrupted program");
        push(m, scan, F_GROUP, pos, 0);
        break;
    }
    scan = next;
    continue;

  fail:
    for (;;) {
      if (m.sp == 0) return 0;
      Frame &f = m.stack[m.sp - 1];
      long node = f.tag >> 2;
      int kind = f.tag & 3;
      if (kind == F_BRANCH) {
        long alt = next_node(prog, f.aux);
        if (alt >= 0 && prog[alt] == OP_BRANCH) {
          f.aux = (int)alt;
          pos = f.pos;
          scan = alt + 3;
          break;
        }
        memo_fail(m, node, f.pos);
      } else if (kind == F_STAR) {
        long n = star_count(m, node, f.pos, (long)f.aux - 1);
        if (n >= 0) {
          f.aux = (int)n;
          pos = f.pos + n;
          scan = next_node(prog, node);
          break;
        }
        memo_fail(m, node, f.pos);
        note_star_failure(m, node, f.pos, (long)f.pos + f.run);
      }
      m.sp--;
    }
  }
}

}  // namespace

/* ============================================================== interface */

extern "C" Scheme_Regexp *regexp_compile(const char *pattern, long len) {
  if (!pattern) rx_error("NULL argument");
  Compiler c;
  c.parse = (const unsigned char *)pattern;
  c.end = c.parse + len;
  c.code = nullptr;
  c.pos = 0;
  c.npar = 1;
  compile_pass(c);
  if (c.pos >= MAX_PROGRAM) rx_error("regexp too big");
  long size = c.pos;

  Scheme_Regexp *r = (Scheme_Regexp *)GC_alloc_ptrfree(offsetof(Scheme_Regexp, program) + (size_t)size);
  if (!r) rx_error("out of space");
  memset(r, 0, offsetof(Scheme_Regexp, program));
  r->so.type = scheme_regexp_type;
  c.parse = (const unsigned char *)pattern;
  c.code = (unsigned char *)r->program;
  c.pos = 0;
  c.npar = 1;
  int flags = compile_pass(c);
  r->nsubexp = c.npar;
  r->regsize = (int)size;

  const unsigned char *prog = c.code;
  r->regstart = 0;
  r->reganch = 0;
  r->regmust = -1;
  r->regmlen = 0;
  long scan = 1; /* the first top-level alternative */
  if (prog[next_node(prog, scan)] == OP_END) {
    scan += 3;
    if (prog[scan] == OP_EXACTLY)
      r->regstart = (char)prog[scan + 5];
    else if (prog[scan] == OP_BOL)
      r->reganch = 1;
    if (flags & SPSTART) {
      long longest = -1, mlen = 0;
      for (; scan >= 0; scan = next_node(prog, scan)) {
        if (prog[scan] != OP_EXACTLY) continue;
        long n = get16(prog + scan + 3);
        if (n >= mlen && !memchr(prog + scan + 5, 0, (size_t)n)) {
          longest = scan + 5;
          mlen = n;
        }
      }
      if (longest >= 0) {
        r->regmust = (int)(offsetof(Scheme_Regexp, program) + longest);
        r->regmlen = (int)mlen;
      }
    }
  }
  return r;
}

extern "C" int regexp_exec_tuned(Scheme_Regexp *r, const char *string, long len, const char **startp, const char **endp,
                                 long memo_after, unsigned long long dense_max_bits, long long *steps) {
  if (!r || !string || !startp || !endp) rx_error("NULL parameter");
  const unsigned char *prog = (const unsigned char *)r->program;
  if (prog[0] != MAGIC) rx_error("corrupted program");
  const unsigned char *s = (const unsigned char *)string;
  if (steps) *steps = 0;

  if (r->regmust >= 0) {
    const unsigned char *must = (const unsigned char *)r + r->regmust;
    long mlen = r->regmlen, i = 0;
    for (;;) {
      if (i + mlen > len) return 0;
      const unsigned char *hit = (const unsigned char *)memchr(s + i, must[0], (size_t)(len - mlen + 1 - i));
      if (!hit) return 0;
      i = hit - s;
      if (!memcmp(hit, must, (size_t)mlen)) break;
      i++;
    }
  }

  Frame local[64];
  Matcher m;
  m.prog = prog;
  m.size = r->regsize;
  m.s = s;
  m.len = len;
  m.stack = local;
  m.sp = 0;
  m.cap = 64;
  m.steps = 0;
  m.memo_after = memo_after == -1 ? LLONG_MAX : memo_after < -1 ? MEMO_AFTER_BASE + 4 * (long long)len : memo_after;
  m.dense_max = dense_max_bits ? dense_max_bits : DENSE_MAX_BITS;
  m.memo = 0;
  m.choice = nullptr;
  m.width = 0;
  m.bits = nullptr;
  m.cache = nullptr;
  m.failed_from = m.failed_to = nullptr;
  m.remember = memo_after != -1;

  int ngroups = r->nsubexp;
  int found = 0;
  long at = 0, end = 0;
  auto attempt = [&](long from) {
    for (int i = 0; i < ngroups; i++) startp[i] = endp[i] = nullptr;
    if (!match_from(m, from, startp, endp, ngroups, &end)) return false;
    at = from;
    return true;
  };
  if (r->reganch) {
    found = attempt(0);
  } else if (r->regstart) {
    for (long i = 0; i < len; i++) {
      const unsigned char *hit = (const unsigned char *)memchr(s + i, (unsigned char)r->regstart, (size_t)(len - i));
      if (!hit) break;
      i = hit - s;
      if ((found = attempt(i))) break;
    }
  } else {
    for (long i = 0; i <= len; i++)
      if ((found = attempt(i))) break;
  }
  if (steps) *steps = m.steps;
  if (!found) return 0;
  startp[0] = string + at;
  endp[0] = string + end;
  return 1;
}

extern "C" int regexp_exec(Scheme_Regexp *r, const char *string, long len, const char **startp, const char **endp) {
  return regexp_exec_tuned(r, string, len, startp, endp, -2, 0, nullptr);
}

extern "C" char *regsub(Scheme_Regexp *r, const char *src, long srclen, const char *, const char **startp,
                        const char **endp, long *outlen) {
  if (!r || !src || !startp || !endp) rx_error("NULL parm to regsub");
  long cap = 2 * srclen + 1, n = 0;
  char *buf = (char *)atomic_or_raise((size_t)cap);
  auto room = [&](long more) {
    if (n + more < cap) return;
    while (n + more >= cap) cap *= 2;
    char *b = (char *)atomic_or_raise((size_t)cap);
    memcpy(b, buf, (size_t)n);
    buf = b;
  };
  int nsub = r->nsubexp;
  for (long i = 0; i < srclen;) {
    char c = src[i++];
    long no = -1;
    if (c == '&') {
      no = 0;
    } else if (c == '\\') {
      if (i < srclen && src[i] >= '0' && src[i] <= '9') {
        no = 0;
        while (i < srclen && src[i] >= '0' && src[i] <= '9') {
          if (no <= nsub) no = no * 10 + (src[i] - '0');
          i++;
        }
      } else if (i < srclen && (src[i] == '\\' || src[i] == '&')) {
        c = src[i++];
      } else if (i < srclen && src[i] == '$') {
        i++;
        no = nsub;
      } else {
        no = 0; /* the byte after it is copied next */
      }
    }
    if (no < 0) {
      room(1);
      buf[n++] = c;
    } else if (no < nsub && startp[no] && endp[no]) {
      long k = endp[no] - startp[no];
      room(k);
      memcpy(buf + n, startp[no], (size_t)k);
      n += k;
    }
  }
  buf[n] = 0;
  *outlen = n;
  return buf;
}

/* ============================================================= primitives */

namespace {

Scheme_Regexp *pattern_arg(const char *name, int argc, Scheme_Object **argv) {
  Scheme_Object *p = argv[0];
  if (SCHEME_REGEXPP(p)) return (Scheme_Regexp *)p;
  if (!SCHEME_STRINGP(p)) scheme_raise_wrong_type(name, "regexp-or-string", 0, argc, argv);
  return nullptr;
}

Scheme_Regexp *compiled(Scheme_Regexp *r, Scheme_Object *p) {
  return r ? r : regexp_compile(SCHEME_STR_VAL(p), SCHEME_STRLEN_VAL(p));
}

const char **group_array(Scheme_Regexp *r) {
  return (const char **)atomic_or_raise(sizeof(char *) * (size_t)r->nsubexp);
}

Scheme_Object *make_regexp(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("string->regexp", "string", 0, argc, argv);
  return (Scheme_Object *)regexp_compile(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]));
}

Scheme_Object *regexp_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_REGEXPP(argv[0])); }

Scheme_Object *gen_match(const char *name, bool positions, int argc, Scheme_Object **argv) {
  Scheme_Regexp *r = pattern_arg(name, argc, argv);
  if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type(name, "string", 1, argc, argv);
  Scheme_Object *str = argv[1];
  long len = SCHEME_STRLEN_VAL(str), offset = 0, endset = len;
  if (argc > 2) {
    offset = scheme_get_string_index(name, 2, argc, argv);
    if (offset < 0 || offset > len) scheme_raise_string_range(name, "offset ", argv[2], 0, len, str);
  }
  if (argc > 3) {
    endset = scheme_get_string_index(name, 3, argc, argv);
    if (endset < 0 || endset < offset || endset > len)
      scheme_raise_string_range(name, "ending ", argv[3], offset, len, str);
  }
  r = compiled(r, argv[0]);
  const char **startp = group_array(r), **endp = group_array(r);
  const char *s = SCHEME_STR_VAL(str);
  if (!regexp_exec(r, s + offset, endset - offset, startp, endp)) return scheme_false;

  Scheme_Object *result = scheme_null;
  for (int i = r->nsubexp - 1; i >= 0; i--) {
    Scheme_Object *v;
    if (!startp[i] || !endp[i])
      v = scheme_false;
    else if (positions)
      v = scheme_make_pair(scheme_make_integer(startp[i] - s), scheme_make_integer(endp[i] - s));
    else
      v = scheme_make_sized_string(startp[i], endp[i] - startp[i], 1);
    result = scheme_make_pair(v, result);
  }
  return result;
}

Scheme_Object *regexp_match(int argc, Scheme_Object **argv) { return gen_match("regexp-match", false, argc, argv); }

Scheme_Object *regexp_match_positions(int argc, Scheme_Object **argv) {
  return gen_match("regexp-match-positions", true, argc, argv);
}

/* Growing text that ends up as a string's own buffer. */
struct Text {
  char *buf;
  long len, cap;
};

void text_add(Text &t, const char *s, long n) {
  if (t.len + n >= t.cap) {
    long cap = t.cap ? t.cap : 64;
    while (t.len + n >= cap) cap *= 2;
    char *b = (char *)atomic_or_raise((size_t)cap);
    if (t.len) memcpy(b, t.buf, (size_t)t.len);
    t.buf = b;
    t.cap = cap;
  }
  memcpy(t.buf + t.len, s, (size_t)n);
  t.len += n;
  t.buf[t.len] = 0;
}

Scheme_Object *text_string(Text &t) {
  if (!t.buf) text_add(t, "", 0);
  return scheme_make_sized_string(t.buf, t.len, 0);
}

/* After an empty match the search goes on one character further, so that
   a pattern that matches nothing cannot hold the position. */
Scheme_Object *gen_replace(bool all, int argc, Scheme_Object **argv) {
  const char *name = "regexp-replace";
  Scheme_Regexp *r = pattern_arg(name, argc, argv);
  if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type(name, "string", 1, argc, argv);
  if (!SCHEME_STRINGP(argv[2])) scheme_raise_wrong_type(name, "string", 2, argc, argv);
  r = compiled(r, argv[0]);
  const char **startp = group_array(r), **endp = group_array(r);
  Scheme_Object *str = argv[1], *ins = argv[2];
  Text acc = {nullptr, 0, 0};
  bool replaced = false;
  long p = 0;
  for (;;) {
    const char *s = SCHEME_STR_VAL(str);
    long len = SCHEME_STRLEN_VAL(str);
    if (!regexp_exec(r, s + p, len - p, startp, endp)) {
      if (!replaced) return str;
      text_add(acc, s + p, len - p);
      return text_string(acc);
    }
    long elen;
    char *expansion = regsub(r, SCHEME_STR_VAL(ins), SCHEME_STRLEN_VAL(ins), s, startp, endp, &elen);
    long ms = startp[0] - s, me = endp[0] - s;
    if (!replaced && ms == 0 && me == len) return scheme_make_sized_string(expansion, elen, 0);
    if (!all) {
      text_add(acc, s, ms);
      text_add(acc, expansion, elen);
      text_add(acc, s + me, len - me);
      return text_string(acc);
    }
    text_add(acc, s + p, ms - p);
    text_add(acc, expansion, elen);
    replaced = true;
    SCHEME_USE_FUEL(1);
    p = me;
    if (ms == me) {
      if (me == len) return text_string(acc);
      text_add(acc, s + me, 1);
      p = me + 1;
    }
  }
}

Scheme_Object *regexp_replace(int argc, Scheme_Object **argv) { return gen_replace(false, argc, argv); }
Scheme_Object *regexp_replace_all(int argc, Scheme_Object **argv) { return gen_replace(true, argc, argv); }

const Scheme_Primitive_Def rx_prims[] = {
    {"regexp", make_regexp, 1, 1},
    {"regexp-match", regexp_match, 2, 4},
    {"regexp-match-positions", regexp_match_positions, 2, 4},
    {"regexp-replace", regexp_replace, 3, 3},
    {"regexp-replace*", regexp_replace_all, 3, 3},
    {"regexp?", regexp_p, 1, 1},
};

}  // namespace

extern "C" void scheme_init_regexp(Scheme_Env *env) { scheme_add_primitives(rx_prims, env); }
