// Bad compiled code: thousands of damaged copies of real compiled records
// (the built-in macro blocks when the executable carries them, and a corpus
// of compiled expressions). Each must read as compiled code or raise a read
// error; none may crash, hang or over-read.
#include <functional>
#include <random>
#include "tests/support.h"

using namespace test_support;

namespace {

// Damages compiled records byte by byte and compiled trees node by node, and checks that the
// reader answers with compiled code, another datum or a read error. These expressions, behind any
// embedded macro blocks, form the corpus that records() builds once for the byte tests. Those
// tests send each damaged text through check(), which reads it, writes it back, runs it in a
// time-limited thread and counts the outcome. The node tests instead compile a fixture, alter one
// field of the tree in memory, and write and read it again. Fixed random seeds make the damage
// repeatable for the same corpus.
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
    "((lambda (n) (let loop ((i n) (acc 1)) (if (= i 0) acc (loop (- i 1) (* acc i))))) 5)",
    "(let ((v (vector 1 2 3))) (let ((f (lambda (i) (set! i (+ i 1)) (vector-ref v i)))) (list (f 0) (f 1))))",
    "(let-values (((a b) (values 1 2))) (let ((g (case-lambda ((x) (+ x a)) ((x y) (* x y b))))) (list (g 1) (g 2 3))))",
    "(let ((u (unit (import a) (export b) (define b (+ a 1)) (set! b (* b 2)) b))) (let ((a 5)) (invoke-unit u a)))",
    "(let* ((i (interface () m)) (c (class* object% (i) (a [b 2] . r) (public [m (lambda () (list a b r))]) "
    "(sequence (super-init))))) ((ivar (make-object c 1 3 4) m)))",
};

/* Runs read code in a thread of its own for at most 0.2 s, with every
   error caught and `exit` returning; a procedure result is applied to 3. */
const char *runner =
    "(lambda (code)"
    "  (let ((t (thread (lambda ()"
    "             (with-handlers ((void void))"
    "               (parameterize ((exit-handler void))"
    "                 (let ((r (eval code))) (if (procedure? r) (r 3)))))))))"
    "    (let loop ((i 0))"
    "      (when (and (< i 40) (thread-running? t)) (sleep (if (< i 20) 0 0.01)) (loop (+ i 1))))"
    "    (kill-thread t)))";

/* Splits concatenated records at their counts. */
void split_records(const std::string &all, std::vector<std::string> *out) {
  size_t at = 0;
  // Adding on the left avoids an unsigned subtraction that would wrap near the end; one or two
  // leftover bytes end the loop.
  while (at + 2 < all.size()) {
    Scheme_Object *port = scheme_make_sized_string_input_port(all.data() + at + 2, (long)(all.size() - at - 2));
    long n = scheme_read_compiled_count(port);
    // The port starts behind the two mark bytes, so its position is the length of the count alone.
    // A 10-byte body has a one-byte count, giving a head of 3 and the next record at 13; the long
    // count form takes 5 bytes and gives a head of 7.
    long head = 2 + scheme_input_port_position(port);
    // A negative count would move the offset backwards. A failed assertion leaves this function
    // only, so records already split stay in the list.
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
    // The expressions follow the blocks, so tests that take only the first 12 records see blocks
    // first when the executable carries them.
    for (const char *s : sources) r.push_back(compiled_bytes(compile_text(s)));
  }
  return r;
}

// Both the exception kind and the start of the message must fit, so an error raised by some other
// part of the system during the read or the rewrite counts as a failure.
bool acceptable(const Raised &o) {
  if (o.exnid != MZEXN_READ && o.exnid != MZEXN_READ_EOF) return false;
  const std::string &m = o.message;
  for (const char *p : {"read (compiled): ", "read: ", "read-number: ", "unknown compiled syntax: ",
                        "unknown (at write time) compiled syntax"})
    if (m.compare(0, strlen(p), p) == 0) return true;
  return false;
}

// Each check() adds one to cases and one to either errors or read, so the thresholds in the tests
// can tell a reader that rejects everything from one that accepts everything.
struct Tally {
  int cases = 0, errors = 0, read = 0;
};

/* Reads a damaged record; what reads must also write again, and run
   without bringing the process down. */
void check(const std::string &bytes, Tally *t) {
  t->cases++;
  slot(0) = nullptr;
  Raised o = catch_error([&] {
    // Damaged records can nest deeply, so the work runs under the top-level runner, where deep
    // recursion can continue on a fresh stack.
    as_scheme_code([&] {
      Scheme_Object *v = read_compiled_text(bytes);
      // Damage can turn a record into some other datum; only real compiled code goes through the
      // compiled writer.
      if (SCHEME_HAS_TYPE(v, scheme_compilation_top_type)) compiled_bytes(v);
      scheme_write_to_string_w_max(v, nullptr, 200);
      // Set last, so the slot is filled only when reading, rewriting and printing all went
      // through.
      slot(0) = v;
    });
  });
  if (o.raised) {
    t->errors++;
    EXPECT_TRUE(acceptable(o)) << "exn " << o.exnid << ": " << o.message;
    return;
  }
  t->read++;
  if (!SCHEME_HAS_TYPE(slot(0), scheme_compilation_top_type)) return;
  // The runner is compiled on the first successful read and kept in its slot for all later cases.
  if (!slot(1)) slot(1) = scheme_eval_string(runner, env());
  // Errors of the damaged code are caught inside the runner's own thread, so an exception arriving
  // here has escaped that handler and fails the test. The runner polls 40 times, 20 of them
  // sleeping 0.01 s, which gives the 0.2 s limit.
  Raised ran = catch_error([&] { as_scheme_code([&] { scheme_apply(slot(1), 1, &slot(0)); }); });
  EXPECT_FALSE(ran.raised) << "exn " << ran.exnid << ": " << ran.message;
}

class CompiledFuzz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { env(); }
};

// This is the baseline for the other tests: with no errors here, an error there comes from the
// damage and not from the corpus.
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
    // The first 3000 cases change one byte, the last 1000 change 2 to 7.
    int flips = i < 3000 ? 1 : 2 + (int)(rng() % 6);
    for (int k = 0; k < flips; k++) {
      /* the header stays: without it the text is no compiled code */
      size_t at = 2 + rng() % (rec.size() - 2);
      // The new byte may equal the old one, so a few records stay whole and are expected to read.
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
    // Starts with the lone first mark byte and stops one short of the full record, so every prefix
    // tried is incomplete.
    for (size_t n = 1; n < rec.size(); n++) {
      // A tally for each cut lets a failure name its record and length, and keeps these cases out
      // of the total checked at the end, which covers only the 1000 shifted records.
      Tally cut;
      check(rec.substr(0, n), &cut); /* the count runs past the end */
      EXPECT_EQ(1, cut.errors) << "record " << i << " cut at " << n;
    }
  }
  /* a byte dropped or added keeps the count but shifts the items */
  for (int i = 0; i < 1000; i++) {
    std::string rec = r[rng() % r.size()];
    // Offset 3 is the first body byte after a one-byte count; in the long form it is the first of
    // the four length bytes. The record must be longer than 3 bytes, or the modulus would be zero.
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
    // The body is the last n bytes of a record, whatever length its count has.
    std::string body = rec.substr(rec.size() - n);
    for (size_t k = 0; k < body.size(); k++) {
      std::string cut = body.substr(0, k);
      std::string head = "#`";
      long m = (long)cut.size();
      // Counts below 253 are a single byte; larger ones are the byte 253 and four bytes, lowest
      // first. A cut of 300 bytes gives 253, 44, 1, 0, 0. The two fixed zeros limit this to bodies
      // under 65536 bytes.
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
    // At most 39 bytes, so the one-byte count always suffices; a length of 0 still writes its zero
    // count byte.
    size_t n = rng() % 40;
    std::string body;
    for (size_t k = 0; k < n; k++) body += (char)(rng() % 256);
    check("#`" + std::string(1, (char)n) + body, &t);
  }
  EXPECT_GT(t.errors, 1000);
}

/* ------------------------------------------- code damaged node by node */

/* The first node of the type in compiled code, searched depth first. */
Scheme_Object *find_node(Scheme_Object *o, short type, int depth = 0) {
  // Fixnums are not pointers, so they must be ruled out before the type is read. The depth limit
  // ends the walk on circular quoted data; since each cdr counts as a level, it also hides what
  // lies far down a long list.
  if (!o || SCHEME_INTP(o) || depth > 50) return nullptr;
  if (SCHEME_TYPE(o) == type) return o;
  auto in = [&](Scheme_Object *x) { return find_node(x, type, depth + 1); };
  Scheme_Object *r = nullptr;
  switch (SCHEME_TYPE(o)) {
    case scheme_compilation_top_type: return in(((Scheme_Compilation_Top *)o)->code);
    case scheme_closure_type: return in(((Scheme_Closure *)o)->code->code);
    case scheme_unclosed_procedure_type: return in(((Scheme_Closure_Compilation_Data *)o)->code);
    case scheme_application_type:
      // The bound is inclusive because args holds the operator as well as the keyex arguments: a
      // call with three arguments has entries 0 to 3.
      for (int i = 0; i <= o->keyex && !r; i++) r = in(((Scheme_App_Rec *)o)->args[i]);
      return r;
    case scheme_sequence_type:
    case scheme_begin0_sequence_type:
      for (int i = 0; i < o->keyex && !r; i++) r = in(((Scheme_Sequence *)o)->array[i]);
      return r;
    case scheme_case_lambda_sequence_type:
      for (int i = 0; i < o->keyex && !r; i++) r = in(((Scheme_Case_Lambda_Code *)o)->array[i]);
      return r;
    case scheme_branch_type: {
      Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)o;
      if (!(r = in(b->test)) && !(r = in(b->tbranch))) r = in(b->fbranch);
      return r;
    }
    case scheme_let_value_type:
      if (!(r = in(((Scheme_Let_Value *)o)->value))) r = in(((Scheme_Let_Value *)o)->body);
      return r;
    case scheme_let_void_type: return in(((Scheme_Let_Void *)o)->body);
    case scheme_let_one_type:
      if (!(r = in(((Scheme_Let_One *)o)->value))) r = in(((Scheme_Let_One *)o)->body);
      return r;
    case scheme_syntax_type: return in(((Scheme_Syntax_Node *)o)->data);
    case scheme_pair_type:
      if (!(r = in(SCHEME_CAR(o)))) r = in(SCHEME_CDR(o));
      return r;
    // Types without a case, such as letrec, can be found themselves but are not searched inside.
    default: return nullptr;
  }
}

Scheme_Closure_Compilation_Data *procedure_code(Scheme_Object *code) {
  // A lambda may already be a closure in the compiled tree or still be bare procedure data; either
  // way the caller gets the data to alter. The result is null when neither is found, so a fixture
  // using it unchecked must contain a lambda.
  Scheme_Object *c = find_node(code, scheme_closure_type);
  if (c) return ((Scheme_Closure *)c)->code;
  return (Scheme_Closure_Compilation_Data *)find_node(code, scheme_unclosed_procedure_type);
}

/* A compiled fixture, how it runs undamaged (f is its value), and one
   damage to it. */
struct Damage {
  const char *what, *source, *use, *result;
  std::function<bool(Scheme_Object *top)> damage; /* false: the fixture lacks the node */
};

const Damage damages[] = {
    {"a reference one slot past its frame", "(lambda (x) x)", "(f 1)", "1",
     [](Scheme_Object *top) {
       // The only parameter sits in slot 0, so slot 1 is the first one outside.
       procedure_code(top)->code = scheme_make_local(scheme_local_type, 1);
       return true;
     }},
    {"a plain value unboxed", "(lambda (x y) x)", "(f 1 2)", "1",
     [](Scheme_Object *top) {
       // Slot 1 is inside this two-parameter frame. Only the access is wrong: neither parameter is
       // assigned, so neither is held in a cell.
       procedure_code(top)->code = scheme_make_local(scheme_local_unbox_type, 1);
       return true;
     }},
    {"set! into a variable that is no cell", "(lambda (x y) (set! x 5) y)", "(f 1 2)", "2",
     [](Scheme_Object *top) {
       Scheme_Let_Value *lv = (Scheme_Let_Value *)find_node(top, scheme_let_value_type);
       // Without autobox the assignment would not go through a cell, and the damage would test
       // something else.
       if (!lv || !lv->autobox) return false;
       lv->position = 1;
       return true;
     }},
    {"set! past the frame", "(lambda (x) (set! x 5) x)", "(f 1)", "5",
     [](Scheme_Object *top) {
       Scheme_Let_Value *lv = (Scheme_Let_Value *)find_node(top, scheme_let_value_type);
       if (!lv) return false;
       lv->position = 3;
       return true;
     }},
    {"a case-lambda clause capturing past the frame",
     "(let ((a 1)) (set! a 2) (case-lambda ((x) (list a x)) ((x y) y)))", "(list (f 1) (f 1 2))", "((2 1) 2)",
     [](Scheme_Object *top) {
       Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)find_node(top, scheme_case_lambda_sequence_type);
       if (!c) return false;
       Scheme_Closure_Compilation_Data *cl = (Scheme_Closure_Compilation_Data *)c->array[0];
       // Only a clause that captures variables has a map entry to damage; here the first clause
       // captures a.
       if (!SCHEME_HAS_TYPE(cl, scheme_unclosed_procedure_type) || !cl->closure_size) return false;
       cl->closure_map[0] = 9;
       return true;
     }},
    {"a case-lambda clause with more parameters than its frame", "(case-lambda ((x) x) ((x y) (list x y)))",
     "(list (f 1) (f 1 2))", "(1 (1 2))",
     [](Scheme_Object *top) {
       Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)find_node(top, scheme_case_lambda_sequence_type);
       if (!c || c->so.keyex != 2) return false;
       Scheme_Object *cl = c->array[1];
       Scheme_Closure_Compilation_Data *d =
           SCHEME_CLOSUREP(cl) ? ((Scheme_Closure *)cl)->code : (Scheme_Closure_Compilation_Data *)cl;
       // The clause was compiled for two parameters, and its recorded frame depth is left as it
       // was.
       d->num_params = 5;
       return true;
     }},
    {"a procedure frame too small for its calls", "(lambda (x) (list x x x))", "(f 1)", "(1 1 1)",
     [](Scheme_Object *top) {
       procedure_code(top)->max_let_depth = 1;
       return true;
     }},
    {"a top-level frame too small for its bindings", "(let ((a (car '(1))) (b (car '(2)))) (list a b))", "f", "(1 2)",
     [](Scheme_Object *top) {
       // For a top-level record keyex is the frame depth, and zero leaves no room for a and b.
       top->keyex = 0;
       return true;
     }},
    {"a letrec closing over a slot past the frame",
     "(letrec ((ev? (lambda (n) (if (= n 0) #t (od? (- n 1))))) (od? (lambda (n) (if (= n 0) #f (ev? (- n 1))))))"
     " ev?)",
     "(f 10)", "#t",
     [](Scheme_Object *top) {
       Scheme_Letrec *lr = (Scheme_Letrec *)find_node(top, scheme_letrec_type);
       if (!lr) return false;
       Scheme_Closure_Compilation_Data *d = (Scheme_Closure_Compilation_Data *)lr->procs[0];
       if (!d->closure_size) return false;
       // Counting from the top-level depth puts the index past the frame however many slots the
       // letrec itself uses.
       d->closure_map[0] = (short)(top->keyex + 4);
       return true;
     }},
};

TEST_F(CompiledFuzz, DamagedNodesAreReadErrors) {
  for (const Damage &d : damages) {
    std::string rec;
    Raised o = catch_error([&] {
      Scheme_Object *top = compile_text(d.source);
      ASSERT_TRUE(d.damage(top)) << d.what << ": fixture";
      // The damaged tree must pass through the writer, so that the reader meets the damage as
      // bytes.
      rec = compiled_bytes(top);
      read_compiled_text(rec);
    });
    EXPECT_EQ(MZEXN_READ, o.exnid) << d.what << ": " << o.message;
    // Finding the prefix at position 0 shows that the reader's check of the contents refused the
    // record, not some other read error.
    EXPECT_EQ(0u, o.message.find("read (compiled): bad #` contents: ")) << d.what << ": " << o.message;
  }
}

TEST_F(CompiledFuzz, UndamagedNodesRun) {
  for (const Damage &d : damages) {
    std::string got;
    Raised o = catch_error([&] {
      // The same fixtures make the same round trip without damage, which shows that the refusals
      // in the test above are due to the altered field.
      Scheme_Object *f = scheme_eval_compiled(read_compiled_text(compiled_bytes(compile_text(d.source))));
      // Each fixture replaces the global f, so its use expression must be run before the next one
      // is loaded.
      scheme_global_bucket(scheme_intern_symbol("f"), env())->val = f;
      got = written(scheme_eval_compiled(compile_text(d.use)));
    });
    EXPECT_FALSE(o.raised) << d.source << ": " << o.message;
    EXPECT_EQ(d.result, got) << d.source;
  }
}

}  // namespace
