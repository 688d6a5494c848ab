/* The regular-expression engine below the primitives: the program the
   compiler emits, the matcher's internal errors, agreement with a direct
   backtracking model on random patterns (with and without the failure
   memo), and nested repetitions that plain backtracking cannot finish,
   run under a watchdog that ends the process if a search hangs. */
#include "tests/support.h"

#include <stddef.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::catch_error;

// The length is passed on its own, so a pattern with a NUL inside, such as the 5-byte "a*x\0y"
// below, reaches the compiler whole.
Scheme_Regexp *compile(const std::string &p) { return regexp_compile(p.data(), (long)p.size()); }

// Copies regsize bytes as unsigned values, because the first byte, 0234, is 156 and would not
// compare equal through a signed char.
std::vector<unsigned char> program(Scheme_Regexp *r) {
  const unsigned char *p = (const unsigned char *)r->program;
  return std::vector<unsigned char>(p, p + r->regsize);
}

/* Group offsets of a search, -1 for groups without a match; empty when
   nothing matched. */
struct Found {
  // Index 0 is the whole match and index i the i-th opening parenthesis. A match therefore has at
  // least one entry, which lets an empty vector stand for failure.
  std::vector<std::pair<long, long>> groups;
  long long steps = 0;
  // Leaves steps out, since the same result may cost a different number of steps with other memo
  // settings.
  bool operator==(const Found &o) const { return groups == o.groups; }
};

/* memo_after and dense as for regexp_exec_tuned; by default the search
   regexp_exec makes. */
Found search(Scheme_Regexp *r, const std::string &s, long memo_after = -2, unsigned long long dense = 0) {
  // nsubexp counts the whole match as well as the parentheses, so it is the number of slots the
  // matcher may fill. The slots start out null.
  std::vector<const char *> sp(r->nsubexp), ep(r->nsubexp);
  Found f;
  int m = regexp_exec_tuned(r, s.data(), (long)s.size(), sp.data(), ep.data(), memo_after, dense, &f.steps);
  // With the default settings the plain entry point runs as well and must give the same return
  // value and the same pointers. Such a call therefore searches twice, but steps holds the count
  // of the first search only.
  if (memo_after == -2 && !dense) {
    std::vector<const char *> sp2(r->nsubexp), ep2(r->nsubexp);
    EXPECT_EQ(regexp_exec(r, s.data(), (long)s.size(), sp2.data(), ep2.data()), m);
    EXPECT_EQ(sp2, sp);
    EXPECT_EQ(ep2, ep);
  }
  // A null start marks a group that took no part in the match. The other pointers lie inside s, so
  // subtracting s.data() turns them into offsets.
  if (m)
    for (int i = 0; i < r->nsubexp; i++)
      f.groups.push_back(sp[i] ? std::make_pair((long)(sp[i] - s.data()), (long)(ep[i] - s.data()))
                               : std::make_pair(-1L, -1L));
  return f;
}

// Gives a result as text, for example "(0 2)(1 2)" for a match of two bytes whose group 1 took the
// second, so that a failed comparison prints offsets.
std::string show(const Found &f) {
  if (f.groups.empty()) return "#f";
  std::string t;
  for (auto &g : f.groups) t += "(" + std::to_string(g.first) + " " + std::to_string(g.second) + ")";
  return t;
}

/* Ends the process when the guarded scope outlives its deadline. */
class Watchdog {
 public:
  // The thread is started in the body, once the mutex, the condition variable and done_ have been
  // initialised, because it uses them at once.
  Watchdog(int seconds, std::string what) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(mu_);
      // The predicate form returns done_ as it stands at the deadline. It also copes with spurious
      // wakeups and with a destructor that set done_ before the wait began.
      if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        fprintf(stderr, "search did not finish within %d s: %s\n", seconds, what_.c_str());
        fflush(stderr);
        // _exit runs no destructors or exit handlers. The searching thread is still busy, so an
        // orderly shutdown could not wait for it.
        _exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      // The lock is held only while done_ is set. Holding it across the join would deadlock, since
      // the waiting thread must take the mutex again to leave its wait.
      std::lock_guard<std::mutex> lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    // The thread uses the members, so it has to end before they are destroyed. Destroying a
    // std::thread that is still joinable would also terminate the process.
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

/* ------------------------------------------------------------ program */

TEST(RxProgram, NodesAndLinks) {
  test_support::env();
  // After the leading byte, each node is an opcode, a two-byte link with the high byte first, and
  // its operand. Links are relative to the node's own position. In "ab" the node at 1 links by 10
  // to 11, and the literal at 4 links by 7 to 11 as well, where the closing 0 0 0 stands. Opcode 7
  // links backwards: in "(ab)*" it sits at 23 with link 19, which leads to the alternative at 4.
  struct Case {
    const char *pattern;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"ab", {0234, 6, 0, 10, 8, 0, 7, 0, 2, 'a', 'b', 0, 0, 0}},
      {"a|b", {0234, 6, 0, 9, 8, 0, 15, 0, 1, 'a', 6, 0, 9, 8, 0, 6, 0, 1, 'b', 0, 0, 0}},
      {"(a)", {0234, 6, 0, 18, 21, 0, 3, 6, 0, 9, 8, 0, 6, 0, 1, 'a', 71, 0, 3, 0, 0, 0}},
      {"x*", {0234, 6, 0, 12, 10, 0, 9, 8, 0, 0, 0, 1, 'x', 0, 0, 0}},
      {"[a-c]", {0234, 6, 0, 11, 4, 0, 8, 0, 3, 'a', 'b', 'c', 0, 0, 0}},
      {"[^a]", {0234, 6, 0, 9, 5, 0, 6, 0, 1, 'a', 0, 0, 0}},
      {"a?", {0234, 6, 0, 18, 6, 0, 9, 8, 0, 9, 0, 1, 'a', 6, 0, 3, 9, 0, 3, 0, 0, 0}},
      /* (x&|): the loop's back link points at its alternative */
      {"(ab)*", {0234, 6,   0,  31, 6, 0, 22, 21, 0, 3, 6, 0, 10, 8, 0, 7, 0, 2,
                 'a',  'b', 71, 0,  3, 7, 0,  19, 6, 0, 3, 9, 0,  3, 0, 0, 0}},
      /* x(&|) */
      {"(ab)+", {0234, 6, 0, 31, 21, 0, 3, 6,  0, 10, 8, 0, 7, 0, 2, 'a', 'b', 71,
                 0,    3, 6, 0,  6,  7, 0, 19, 6, 0,  3, 9, 0, 3, 0, 0,   0}},
      {"^.$", {0234, 6, 0, 12, 1, 0, 3, 3, 0, 3, 2, 0, 3, 0, 0, 0}},
  };
  for (auto &c : cases) {
    Scheme_Regexp *r = compile(c.pattern);
    EXPECT_EQ(r->so.type, scheme_regexp_type);
    // The whole byte string is compared, links and operand counts included, so a change in node
    // layout or emission order shows up here.
    EXPECT_EQ(program(r), c.bytes) << c.pattern;
  }
}

// Checks what the compiler records beside the program: a fixed first character, an anchor at the
// start, and a literal run that a match has to contain. A hint may only be set if it holds for
// every match, which is why "^a|b" is not anchored and "ab|cd" has no first character.
TEST(RxProgram, SearchHints) {
  test_support::env();
  struct Case {
    std::string pattern;
    int groups;
    // Zero in start means no fixed first character. "(a)b" expects zero too, although its matches
    // begin with 'a', because the literal is inside a group.
    char start, anchored;
    // A repetition takes only the last character before it, so "a*bcd*ef" has the runs "bc" and
    // "ef", while "a*bcdd*ef" has "bcd" and "ef".
    std::string must; /* "" for none */
  } cases[] = {
      {"ab", 1, 'a', 0, ""},
      {"^ab", 1, 0, 1, ""},
      {"ab|cd", 1, 0, 0, ""},
      {"^a|b", 1, 0, 0, ""},
      {"(a)b", 2, 0, 0, ""},
      {"a*bcd*ef", 1, 0, 0, "ef"}, /* the later of two equally long runs */
      {"a*bcdd*ef", 1, 0, 0, "bcd"},
      {"(a)*bc", 2, 0, 0, "bc"},
      {"a?xyz", 1, 0, 0, "xyz"},
      {"x*ab|c", 1, 0, 0, ""},
      {std::string("a*q.x\0y", 7), 1, 0, 0, "q"}, /* a run holding NUL is passed over */
      {std::string("a*x\0y", 5), 1, 0, 0, ""},
  };
  for (auto &c : cases) {
    Scheme_Regexp *r = compile(c.pattern);
    EXPECT_EQ(r->nsubexp, c.groups) << c.pattern;
    EXPECT_EQ(r->regstart, c.start) << c.pattern;
    EXPECT_EQ(r->reganch, c.anchored) << c.pattern;
    // The absent run is -1, not 0, because regmust is an offset.
    if (c.must.empty()) {
      EXPECT_EQ(r->regmust, -1) << c.pattern;
    } else {
      ASSERT_GE(r->regmust, 0) << c.pattern;
      // regmust counts from the start of the Scheme_Regexp itself, not from its program, and the
      // run's length is kept in regmlen.
      EXPECT_EQ(std::string((const char *)r + r->regmust, r->regmlen), c.must) << c.pattern;
    }
  }
}

// Short group nodes carry the number in the opcode: 20 + i opens group i and 70 + i closes it.
// This works up to group 49, as 20 + 50 would run into the closing range. Later groups use opcodes
// 12 and 13 with a two-byte number.
TEST(RxProgram, GroupsFromFiftyUseLongNodes) {
  test_support::env();
  std::string p;
  for (int i = 0; i < 52; i++) p += "(a)";
  Scheme_Regexp *r = compile(p);
  ASSERT_EQ(r->nsubexp, 53);
  const unsigned char *prog = (const unsigned char *)r->program;
  std::vector<int> opens, closes;
  // Walks the nodes by their size in memory rather than by their links, starting at 1 to step over
  // the leading byte. A wrong size for one opcode would put every later read out of step.
  for (long at = 1; at < r->regsize;) {
    unsigned char op = prog[at];
    long size = 3;
    // Literals and sets have a two-byte count and then that many bytes after the three-byte
    // header, so the literal "ab" takes 5 + 2 = 7 bytes.
    if (op == 4 || op == 5 || op == 8) size = 5 + (prog[at + 3] << 8 | prog[at + 4]);
    if (op == 12 || op == 13) {
      size = 5;
      (op == 12 ? opens : closes).push_back(prog[at + 3] << 8 | prog[at + 4]);
    } else if (op > 20 && op < 70) {
      // Opcode 21 is group 1 and 69 is group 49. The closing opcodes 71 to 119 map the same way.
      opens.push_back(op - 20);
    } else if (op > 70 && op < 120) {
      closes.push_back(op - 70);
    }
    at += size;
  }
  // The groups follow one another without nesting, so both the opening and the closing numbers
  // must come out as 1 to 52 in program order.
  std::vector<int> expected;
  for (int i = 1; i <= 52; i++) expected.push_back(i);
  EXPECT_EQ(opens, expected);
  EXPECT_EQ(closes, expected);
  // Each group takes one byte, so group i spans i - 1 to i. Group 49 is the last with a short
  // node, and group 52 is the last with a long one.
  std::string s(52, 'a');
  Found f = search(r, s);
  ASSERT_EQ(f.groups.size(), 53u);
  EXPECT_EQ(f.groups[49], std::make_pair(48L, 49L));
  EXPECT_EQ(f.groups[52], std::make_pair(51L, 52L));
}

/* ------------------------------------------------------- internal errors */

Scheme_Regexp *copy_of(Scheme_Regexp *r) {
  // The program bytes follow the header in the same block, so the size is the offset of program
  // plus regsize. Offsets counted from the start of the struct, such as regmust, hold in the copy
  // as well.
  size_t n = offsetof(Scheme_Regexp, program) + (size_t)r->regsize;
  Scheme_Regexp *c = (Scheme_Regexp *)GC_alloc_ptrfree(n);
  memcpy(c, r, n);
  return c;
}

// Each case makes one call that has to raise. The damaged programs are made on copies, so the
// compiled original keeps its bytes.
TEST(RxEngine, InternalErrors) {
  test_support::env();
  const char *sp[4], *ep[4];
  long n;
  struct Case {
    const char *what;
    std::function<void()> run;
    const char *message;
  } cases[] = {
      {"null pattern", [] { regexp_compile(nullptr, 0); }, "regexp: NULL argument"},
      {"null subject", [&] { regexp_exec(compile("a"), nullptr, 0, sp, ep); }, "regexp: NULL parameter"},
      {"bad magic",
       [&] {
         Scheme_Regexp *r = copy_of(compile("a"));
         r->program[0] = 0;
         regexp_exec(r, "a", 1, sp, ep);
       },
       "regexp: corrupted program"},
      {"missing link",
       [&] {
         Scheme_Regexp *r = copy_of(compile("ab"));
         // In "ab" the literal node starts at byte 4, which puts its two link bytes at 5 and 6. A
         // link of zero means that no node follows.
         r->program[5] = r->program[6] = 0; /* the literal's next */
         regexp_exec(r, "ab", 2, sp, ep);
       },
       "regexp: corrupted pointers"},
      {"star over a node that is not simple",
       [&] {
         Scheme_Regexp *r = copy_of(compile("x*"));
         // In "x*" the repetition node starts at byte 4 and its operand at byte 7. Opcode 9, the
         // empty node that "a?" also uses, is not one that this repetition can step over.
         r->program[7] = 9;
         regexp_exec(r, "x", 1, sp, ep);
       },
       "regexp: internal foulup"},
      {"null groups", [&] { regsub(compile("a"), "&", 1, "a", nullptr, nullptr, &n); }, "regexp: NULL parm to regsub"},
  };
  for (auto &c : cases) {
    test_support::Raised e = catch_error(c.run);
    EXPECT_TRUE(e.raised) << c.what;
    EXPECT_EQ(e.exnid, MZEXN_MISC) << c.what;
    EXPECT_EQ(e.message, c.message) << c.what;
  }
}

/* ---------------------------------------------- a direct backtracking model */

/* Patterns as trees: an alternation of sequences of pieces. The model tries
   alternatives in order and repetitions longest first, and reports for each
   group its last pass on the first successful path. */
struct Atom {
  enum Kind { Lit, Any, Set, NotSet, Bol, Eol, Group } kind;
  char ch = 0;
  std::string set;
  // Filled in by print and read by the model, so a tree must be printed before it is run.
  int group = 0;
  // Piece holds an Atom by value, so it is only named here and gets its definition after Atom is
  // complete.
  std::vector<std::vector<struct Piece>> alts;
};
struct Piece {
  Atom atom;
  char op = 0; /* 0, '*', '+', '?' */
};
using Seq = std::vector<Piece>;

// Declared ahead because the three overloads call each other: a piece asks its atom, a group asks
// its sequences, and a sequence asks its pieces.
bool has_width(const Atom &a);
// '*' and '?' may match nothing, so they have no width whatever the atom. '+' counts as having
// width without a look at the atom, which holds because Gen gives '+' only to atoms that consume
// something.
bool has_width(const Piece &p) { return p.op == '+' || (!p.op && has_width(p.atom)); }
// One consuming piece is enough for a sequence, and an empty sequence has no width.
bool has_width(const Seq &s) {
  for (auto &p : s)
    if (has_width(p)) return true;
  return false;
}
// Tells whether every match of the atom consumes at least one character. A group needs width in
// all its alternatives: "(a|b+)" has it, "(a|)" does not.
bool has_width(const Atom &a) {
  if (a.kind == Atom::Bol || a.kind == Atom::Eol) return false;
  if (a.kind != Atom::Group) return true;
  for (auto &s : a.alts)
    if (!has_width(s)) return false;
  return true;
}

struct Gen {
  std::mt19937 rng;
  // Uses the raw generator output, whose values the standard fixes for mt19937. The library
  // distributions may differ between implementations, and the same seed would then give other
  // patterns.
  int pick(int n) { return (int)(rng() % (unsigned)n); }

  Atom atom(int depth) {
    Atom a;
    // At depth 0 the draw stops at 8, so the group branch cannot be reached and the recursion
    // ends. Starting at depth 3 allows at most three groups inside one another.
    int k = pick(depth > 0 ? 12 : 9);
    if (k < 4) {
      a.kind = Atom::Lit;
      // The repeated 'a' makes it twice as likely as 'b'.
      a.ch = "aab"[pick(3)];
    } else if (k == 4) {
      a.kind = Atom::Any;
    } else if (k == 5) {
      a.kind = Atom::Set;
      a.set = pick(2) ? "ab" : "bc";
    } else if (k == 6) {
      a.kind = Atom::NotSet;
      a.set = "a";
    } else if (k == 7) {
      a.kind = Atom::Bol;
    } else if (k == 8) {
      a.kind = pick(2) ? Atom::Eol : Atom::Lit;
      a.ch = 'b';
    } else {
      a.kind = Atom::Group;
      int n = 1 + pick(3);
      for (int i = 0; i < n; i++) a.alts.push_back(seq(depth - 1));
    }
    return a;
  }
  Seq seq(int depth) {
    Seq s;
    // Zero to three pieces. Empty sequences are intended, since they give patterns such as "()"
    // and "(a|)".
    int n = pick(4);
    for (int i = 0; i < n; i++) {
      Piece p;
      p.atom = atom(depth);
      int k = pick(6);
      // '*' and '+' go only on atoms with width. Over an atom that matches nothing, Model::star
      // would call itself at the same position without end. For an atom with width, k of 3, 4 and
      // 5 gives '*', '+' and '?'.
      if (has_width(p.atom))
        p.op = k < 3 ? 0 : "*+?"[k - 3];
      else
        p.op = k < 4 ? 0 : '?';
      s.push_back(p);
    }
    return s;
  }
};

/* Pattern text; numbers the groups by their opening parentheses. */
void print(Seq &s, std::string &out, int &groups);
void print(Atom &a, std::string &out, int &groups) {
  switch (a.kind) {
    case Atom::Lit: out += a.ch; break;
    case Atom::Any: out += '.'; break;
    case Atom::Set: out += "[" + a.set + "]"; break;
    case Atom::NotSet: out += "[^" + a.set + "]"; break;
    case Atom::Bol: out += '^'; break;
    case Atom::Eol: out += '$'; break;
    case Atom::Group:
      // The number is taken before the alternatives are printed, so an outer group comes before
      // the groups inside it: in "((a)b)" the outer one is 1 and the inner one 2.
      a.group = groups++;
      out += '(';
      for (size_t i = 0; i < a.alts.size(); i++) {
        if (i) out += '|';
        print(a.alts[i], out, groups);
      }
      out += ')';
      break;
  }
}
void print(Seq &s, std::string &out, int &groups) {
  for (auto &p : s) {
    print(p.atom, out, groups);
    if (p.op) out += p.op;
  }
}

struct Model {
  // A reference, so the subject has to outlive the model.
  const std::string &s;
  // The group boundaries crossed on the path being tried. A branch that fails removes what it
  // added, so at success the list describes the successful path alone.
  std::vector<std::pair<int, long>> events; /* group * 2 + (1: close), position */
  using K = std::function<bool(long)>;

  // Matches the atom at pos and hands the position after it to k, which stands for the rest of the
  // pattern. The result is true only if the rest matched too, so a false return is what makes the
  // caller try its next choice.
  bool atom(const Atom &a, long pos, const K &k) {
    long n = (long)s.size();
    switch (a.kind) {
      case Atom::Lit: return pos < n && s[pos] == a.ch && k(pos + 1);
      case Atom::Any: return pos < n && k(pos + 1);
      case Atom::Set: return pos < n && a.set.find(s[pos]) != std::string::npos && k(pos + 1);
      case Atom::NotSet: return pos < n && a.set.find(s[pos]) == std::string::npos && k(pos + 1);
      case Atom::Bol: return pos == 0 && k(pos);
      case Atom::Eol: return pos == n && k(pos);
      case Atom::Group:
        events.push_back({a.group * 2, pos});
        for (auto &alt : a.alts) {
          // Runs when an alternative has reached its end. It records the closing position, goes on
          // with the rest, and takes the record back if the rest fails, so that the next
          // alternative starts from a clean list.
          K close = [&](long p) {
            events.push_back({a.group * 2 + 1, p});
            if (k(p)) return true;
            events.pop_back();
            return false;
          };
          if (seq(alt, 0, pos, close)) return true;
        }
        events.pop_back();
        return false;
    }
    return false;
  }
  // Tries another pass before going on with k, which gives the longest repetition first. It ends
  // because each pass moves the position forward, and this relies on the atom having width.
  bool star(const Atom &a, long pos, const K &k) {
    K again = [&](long p) { return star(a, p, k); };
    return atom(a, pos, again) || k(pos);
  }
  bool piece(const Piece &p, long pos, const K &k) {
    switch (p.op) {
      case '*': return star(p.atom, pos, k);
      case '+': {
        // One pass is required, and any further ones are left to star.
        K more = [&](long q) { return star(p.atom, q, k); };
        return atom(p.atom, pos, more);
      }
      case '?': return atom(p.atom, pos, k) || k(pos);
      default: return atom(p.atom, pos, k);
    }
  }
  bool seq(const Seq &q, size_t i, long pos, const K &k) {
    if (i == q.size()) return k(pos);
    // Captures by reference, which holds because the continuation is only called while this frame
    // is still active.
    K rest = [&](long p) { return seq(q, i + 1, p, k); };
    return piece(q[i], pos, rest);
  }

  // Tries the starts from left to right and, at each, the top alternatives in order; the first
  // success is the answer. The start equal to the subject's length is included, so that "$" on
  // "ab" can match at (2 2).
  Found run(std::vector<Seq> &top, int groups) {
    Found f;
    for (long start = 0; start <= (long)s.size(); start++) {
      for (auto &alt : top) {
        events.clear();
        // Called at the end of the first successful path. It returns true always, so no other path
        // is explored.
        K done = [&](long end) {
          f.groups.assign(groups, {-1L, -1L});
          f.groups[0] = {start, end};
          std::vector<bool> opened(groups), closed(groups);
          // Read backwards, the first opening and closing met for a group belong to its last pass.
          // For "(a|b)*" on "ab" the events are open 0, close 1, open 1, close 2, which gives
          // group 1 as (1 2).
          for (auto e = events.rbegin(); e != events.rend(); ++e) {
            int g = e->first / 2;
            bool close = e->first & 1;
            if (close && !closed[g]) f.groups[g].second = e->second, closed[g] = true;
            if (!close && !opened[g]) f.groups[g].first = e->second, opened[g] = true;
          }
          return true;
        };
        if (seq(alt, 0, start, done)) return f;
      }
    }
    return f;
  }
};

TEST(RxEngine, AgreesWithBacktrackingModel) {
  test_support::env();
  // A fixed seed gives the same patterns and subjects in each run, so a failure can be repeated.
  Gen gen{std::mt19937(20240611)};
  int compared = 0;
  for (int i = 0; i < 2500; i++) {
    std::vector<Seq> top;
    int nalts = 1 + gen.pick(2);
    for (int j = 0; j < nalts; j++) top.push_back(gen.seq(3));
    std::string pattern;
    // Starts at 1 because 0 is the whole match. After printing it is the total that nsubexp must
    // equal.
    int groups = 1;
    for (int j = 0; j < nalts; j++) {
      if (j) pattern += '|';
      print(top[j], pattern, groups);
    }
    Scheme_Regexp *r = nullptr;
    test_support::Raised e = catch_error([&] { r = compile(pattern); });
    ASSERT_FALSE(e.raised) << pattern << ": " << e.message;
    ASSERT_EQ(r->nsubexp, groups) << pattern;
    for (int j = 0; j < 6; j++) {
      std::string s;
      int len = gen.pick(11);
      for (int k = 0; k < len; k++) s += "abc"[gen.pick(3)];
      Model model{s, {}};
      Found want = model.run(top, groups);
      // Four searches over the same input: without the memo, with the memo from the start, the
      // same with a dense value of 1, and with the default settings. All must agree with the
      // model, so the memo may change the cost but not the result.
      Found plain = search(r, s, -1), memo = search(r, s, 0), cache = search(r, s, 0, 1), usual = search(r, s);
      ASSERT_EQ(show(plain), show(want)) << "pattern " << pattern << " on " << s;
      ASSERT_EQ(show(memo), show(want)) << "memo: pattern " << pattern << " on " << s;
      ASSERT_EQ(show(cache), show(want)) << "cache: pattern " << pattern << " on " << s;
      ASSERT_EQ(show(usual), show(want)) << "pattern " << pattern << " on " << s;
      compared++;
    }
  }
  EXPECT_EQ(compared, 2500 * 6);
}

/* ------------------------------------------------------------ fuel */

/* Only regexp-replace* charges fuel: one unit per replacement. The
   primitives are called directly, so no application is charged. */
TEST(RxPrimitives, ReplaceAllChargesOneUnitPerReplacement) {
  test_support::env();
  struct Case {
    const char *prim, *pattern, *subject, *insert;
    // Expected fall of the fuel counter. "x*" on "abc" matches the empty string at 0, 1, 2 and 3,
    // hence 4 units; a single match over the whole subject is expected to cost 0.
    long units;
    const char *result;
  } cases[] = {
      {"regexp-replace*", "a", "banana", "o", 3, "\"bonono\""},
      {"regexp-replace*", "x*", "abc", "-", 4, "\"-a-b-c-\""},
      {"regexp-replace*", "q", "abc", "-", 0, "\"abc\""},
      {"regexp-replace*", "banana", "banana", "-", 0, "\"-\""},
      {"regexp-replace", "a", "banana", "o", 0, "\"bonana\""},
      {"regexp-match", "(a)(n)", "banana", nullptr, 0, "(\"an\" \"a\" \"n\")"},
  };
  for (auto &c : cases) {
    Scheme_Primitive_Proc *p = (Scheme_Primitive_Proc *)test_support::global(c.prim);
    ASSERT_TRUE(SCHEME_PRIMP((Scheme_Object *)p)) << c.prim;
    Scheme_Object *args[3] = {test_support::str(c.pattern), test_support::str(c.subject),
                              c.insert ? test_support::str(c.insert) : nullptr};
    // Set anew for each case, so that the difference afterwards belongs to this one call. The
    // counter runs downwards.
    scheme_fuel_counter = 1000000;
    // regexp-match has no insert string, and the count of 2 keeps the null third slot out of the
    // call.
    Scheme_Object *v = p->prim_val(c.insert ? 3 : 2, args);
    EXPECT_EQ(1000000 - scheme_fuel_counter, c.units) << c.prim << " " << c.pattern;
    EXPECT_EQ(test_support::written(v), c.result) << c.prim << " " << c.pattern;
  }
}

/* ------------------------------------------------------ nested repetition */

TEST(RxEngine, NestedRepetitionFinishesInPolynomialSteps) {
  test_support::env();
  struct Case {
    const char *pattern;
    std::string subject;
    // Null means that the match must span the whole subject; group offsets are then not compared.
    const char *result;
  };
  const long n = 1500;
  std::string as(n, 'a'), xs(n, 'x');
  Case cases[] = {
      {"(a|aa)+b", as, "#f"},
      {"(a|aa)*c", as + "c", nullptr},
      {"(x+x+)+y", xs, "#f"},
      {"(x+x+)+y", xs + "y", nullptr},
      {"((a+)+)+c", as, "#f"},
      {"(a|a)*(a|a)*(a|a)*b", as + "cb", "(1501 1502)(-1 -1)(-1 -1)(-1 -1)"},
      {"(.+.+)+=", as, "#f"},
      {"((a+b*)+x)+y", as + "x", "#f"},
      {"(([ab]+)*c)+d", std::string(n, 'b') + "c", "#f"},
  };
  for (auto &c : cases) {
    std::string what = std::string(c.pattern) + " on " + std::to_string(c.subject.size()) + " bytes";
    Found f;
    {
      // The inner block ends the guard as soon as the search returns, so the 120 seconds cover
      // compiling and searching but not the checks.
      Watchdog guard(120, what);
      f = search(compile(c.pattern), c.subject);
    }
    if (c.result) {
      EXPECT_EQ(show(f), c.result) << what;
    } else {
      ASSERT_FALSE(f.groups.empty()) << what;
      EXPECT_EQ(f.groups[0], std::make_pair(0L, (long)c.subject.size())) << what;
    }
    // For n = 1500 the limit is 18 million steps. Counting steps instead of time makes the check
    // independent of the machine.
    EXPECT_LT(f.steps, 8LL * n * n) << what;
  }
}

/* A simple repetition that fails at one start fails at every later start
   inside the same run: a search over a long run is linear in the subject. */
TEST(RxEngine, RepetitionOverALongRunIsLinear) {
  test_support::env();
  struct Case {
    const char *pattern;
    std::string subject, result;
  };
  const long n = 200000;
  // The subject xs + "y" has n + 1 bytes. "x*$" cannot match before the 'y', so the first match is
  // the empty one at the very end, (200001 200001).
  std::string xs(n, 'x'), e = std::to_string(n + 1), at_end = "(" + e + " " + e + ")";
  Case cases[] = {
      {"x*$", xs + "y", at_end},    {"x+$", xs + "y", "#f"},
      {"[xz]*$", xs + "y", at_end}, {"[^y]+z", xs + "y", "#f"},
      {"x*x*$", xs + "y", at_end},  {"(x*)$", xs + "y", at_end + at_end},
      {"x*y$", xs + "yx", "#f"},    {"x*$", xs, "(0 " + std::to_string(n) + ")"},
  };
  for (auto &c : cases) {
    std::string what = std::string(c.pattern) + " on " + std::to_string(c.subject.size()) + " bytes";
    Found f;
    {
      Watchdog guard(120, what);
      f = search(compile(c.pattern), c.subject);
    }
    EXPECT_EQ(show(f), c.result) << what;
    // The limit is 4 million steps. Rescanning the rest of the run from each start would take
    // about n * n / 2, or 20 thousand million.
    EXPECT_LT(f.steps, 20LL * n) << what;
  }
}

TEST(RxEngine, MemoIsWhatBoundsTheSearch) {
  test_support::env();
  Scheme_Regexp *r = compile("(x+x+)+y");
  // Long enough for the two step counts to lie far apart, and short enough for the search without
  // the memo to finish.
  std::string s(18, 'x');
  Found plain, memo;
  {
    Watchdog guard(120, "(x+x+)+y on 18 bytes without the memo");
    plain = search(r, s, -1);
    memo = search(r, s, 0);
  }
  EXPECT_EQ(show(plain), "#f");
  EXPECT_EQ(show(memo), "#f");
  EXPECT_GT(plain.steps, 100 * memo.steps);
}

/* The backtracking state does not live on the native stack: a loop over a
   long subject keeps its passes on the explicit stack, across collections. */
TEST(RxEngine, LongSubjectsAndCollections) {
  test_support::env();
  std::string s;
  for (int i = 0; i < 300000; i++) s += "ab";
  Scheme_Regexp *r = compile("(a|b)*(ab)*$");
  test_support::collect();
  Found f;
  {
    Watchdog guard(120, "(a|b)*(ab)*$ on 600000 bytes");
    f = search(r, s);
  }
  ASSERT_EQ(f.groups.size(), 3u);
  EXPECT_EQ(f.groups[0], std::make_pair(0L, 600000L));
  // The first loop takes the whole subject, so its last pass is the final byte. "(ab)*" then makes
  // no pass, and its group stays at -1.
  EXPECT_EQ(f.groups[1], std::make_pair(599999L, 600000L));
  EXPECT_EQ(f.groups[2], std::make_pair(-1L, -1L));

  // The subject has no 'c', so each start at an 'a' builds up passes to the end and then fails.
  // With "c" appended, the match starts at 0 and the group keeps its last pass, 599998 to 600000.
  Scheme_Regexp *loop = compile("(ab)+c");
  {
    Watchdog guard(120, "(ab)+c on 600000 bytes");
    f = search(loop, s);
  }
  EXPECT_EQ(show(f), "#f");
  f = search(loop, s + "c");
  ASSERT_EQ(f.groups.size(), 2u);
  EXPECT_EQ(f.groups[0], std::make_pair(0L, 600001L));
  EXPECT_EQ(f.groups[1], std::make_pair(599998L, 600000L));
}

}  // namespace
