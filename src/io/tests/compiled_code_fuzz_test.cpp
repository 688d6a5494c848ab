// Bad compiled code: thousands of damaged copies of real compiled records
// (the built-in macro blocks when the executable carries them, and a corpus
// of compiled expressions). Each must read as compiled code or raise a read
// error; none may crash, hang or over-read.
#include <random>
#include "tests/support.h"

using namespace test_support;

namespace {

const char *sources[] = {
    "(define (fz-fact n) (if (= n 0) 1 (* n (fz-fact (- n 1)))))",
    "(let loop ((i 0) (acc '())) (if (< i 5) (loop (+ i 1) (cons i acc)) acc))",
    "(let ((f (case-lambda ((x) x) ((x y) (list x y)) ((x . r) r)))) (f 1 2))",
    "(let ((x 1) (y 2)) (set! x 5) (lambda () (list x y)))",
    "(letrec ((a (lambda () (b))) (b (lambda () 1))) (a))",
    "(call-with-values (lambda () (begin0 (values 1 2) (display \"\"))) list)",
    "(with-continuation-mark 'k 1 (list '#(a b c) '#(a b c) '#0=(1 . #0#) 1.5 \"str\" #\\x))",
    "(define-values (struct:fz make-fz fz? fz-a set-fz-a!) (struct fz (a)))",
    "(define-macro fz-m (lambda (x) `(list ,x ,x)))",
    "(let ((a 1) (b 2) (c 3) (d 4) (e 5) (f 6) (g 7) (h 8) (i 9) (j 10) (k 11) (l 12) (m 13) (n 14) (o 15) "
    "(p 16) (q 17)) (lambda () (list a b c d e f g h i j k l m n o p q)))",
    "(lambda (a . b) (set! a b) (#%car (#%cons a b)))",
    "'(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 "
    "40 41 42 43 44 45 46 47 48 49 50 51 52)",
};

/* Splits concatenated records at their counts. */
void split_records(const std::string &all, std::vector<std::string> *out) {
  size_t at = 0;
  while (at + 2 < all.size()) {
    Scheme_Object *port = scheme_make_sized_string_input_port(all.data() + at + 2, (long)(all.size() - at - 2));
    long n = scheme_read_compiled_count(port);
    long head = 2 + scheme_input_port_position(port);
    ASSERT_GE(n, 0);
    ASSERT_LE(at + head + n, all.size());
    out->push_back(all.substr(at, head + n));
    at += head + n;
  }
}

std::vector<std::string> &records() {
  static std::vector<std::string> r;
  if (r.empty()) {
    env();
    if (scheme_compiled_macro_blocks)
      for (const Scheme_Compiled_Block *b = scheme_compiled_macro_blocks; b->name; b++)
        split_records(std::string((const char *)b->bytes, b->size), &r);
    for (const char *s : sources) r.push_back(compiled_bytes(compile_text(s)));
  }
  return r;
}

bool acceptable(const Raised &o) {
  if (o.exnid != MZEXN_READ && o.exnid != MZEXN_READ_EOF) return false;
  const std::string &m = o.message;
  for (const char *p : {"read (compiled): ", "read: ", "read-number: ", "unknown compiled syntax: ",
                        "unknown (at write time) compiled syntax"})
    if (m.compare(0, strlen(p), p) == 0) return true;
  return false;
}

struct Tally {
  int cases = 0, errors = 0, read = 0;
};

/* Reads a damaged record; what reads must also write again. */
void check(const std::string &bytes, Tally *t) {
  t->cases++;
  Raised o = catch_error([&] {
    as_scheme_code([&] {
      Scheme_Object *v = read_compiled_text(bytes);
      if (SCHEME_HAS_TYPE(v, scheme_compilation_top_type)) compiled_bytes(v);
      scheme_write_to_string_w_max(v, nullptr, 200);
    });
  });
  if (o.raised) {
    t->errors++;
    EXPECT_TRUE(acceptable(o)) << "exn " << o.exnid << ": " << o.message;
  } else {
    t->read++;
  }
}

class CompiledFuzz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { env(); }
};

TEST_F(CompiledFuzz, UndamagedRecordsReadBack) {
  std::vector<std::string> &r = records();
  ASSERT_GE(r.size(), sizeof(sources) / sizeof(sources[0]));
  Tally t;
  for (const std::string &rec : r) check(rec, &t);
  EXPECT_EQ(0, t.errors);
}

TEST_F(CompiledFuzz, FlippedBytesGiveCodeOrReadErrors) {
  std::vector<std::string> &r = records();
  std::mt19937 rng(1729);
  Tally t;
  for (int i = 0; i < 4000; i++) {
    std::string rec = r[rng() % r.size()];
    int flips = i < 3000 ? 1 : 2 + (int)(rng() % 6);
    for (int k = 0; k < flips; k++) {
      /* the header stays: without it the text is no compiled code */
      size_t at = 2 + rng() % (rec.size() - 2);
      rec[at] = (char)(rng() % 256);
    }
    check(rec, &t);
  }
  EXPECT_GT(t.errors, 1000) << "damage is noticed";
  EXPECT_GT(t.read, 100) << "some damage still reads";
}

TEST_F(CompiledFuzz, TruncatedAndShiftedRecordsAreReadErrors) {
  std::vector<std::string> &r = records();
  std::mt19937 rng(31337);
  Tally t;
  for (size_t i = 0; i < r.size() && i < 12; i++) {
    const std::string &rec = r[i];
    for (size_t n = 1; n < rec.size(); n++) {
      Tally cut;
      check(rec.substr(0, n), &cut); /* the count runs past the end */
      EXPECT_EQ(1, cut.errors) << "record " << i << " cut at " << n;
    }
  }
  /* a byte dropped or added keeps the count but shifts the items */
  for (int i = 0; i < 1000; i++) {
    std::string rec = r[rng() % r.size()];
    size_t at = 3 + rng() % (rec.size() - 3);
    if (i % 2)
      rec.erase(at, 1);
    else
      rec.insert(at, 1, (char)(rng() % 256));
    check(rec, &t);
  }
  EXPECT_GT(t.errors, 900);
}

TEST_F(CompiledFuzz, RecountedTruncationsStayInsideTheBody) {
  /* cut bodies whose count is made to match: items end early */
  std::vector<std::string> &r = records();
  Tally t;
  for (size_t i = 0; i < r.size() && i < 12; i++) {
    std::string rec = r[i];
    Scheme_Object *port = scheme_make_sized_string_input_port(rec.data() + 2, (long)rec.size() - 2);
    long n = scheme_read_compiled_count(port);
    std::string body = rec.substr(rec.size() - n);
    for (size_t k = 0; k < body.size(); k++) {
      std::string cut = body.substr(0, k);
      std::string head = "#`";
      long m = (long)cut.size();
      if (m < 253)
        head += (char)m;
      else
        head += bytes({253, (int)(m & 255), (int)((m >> 8) & 255), 0, 0});
      Tally one;
      check(head + cut, &one);
      EXPECT_EQ(1, one.errors) << "record " << i << " cut at " << k;
      t.errors += one.errors;
    }
  }
  EXPECT_GT(t.errors, 100);
}

TEST_F(CompiledFuzz, RandomBodiesGiveCodeOrReadErrors) {
  std::mt19937 rng(4242);
  Tally t;
  for (int i = 0; i < 1500; i++) {
    size_t n = rng() % 40;
    std::string body;
    for (size_t k = 0; k < n; k++) body += (char)(rng() % 256);
    check("#`" + std::string(1, (char)n) + body, &t);
  }
  EXPECT_GT(t.errors, 1000);
}

}  // namespace
