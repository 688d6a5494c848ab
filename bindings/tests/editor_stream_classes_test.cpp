// The editor stream classes: the string source and sink, the reader and
// writer over them, and byte sources and sinks written in Scheme.
#include "bindings/tests/binding_fixture.h"

namespace {

/* A writer over a string sink, and a reader over what it wrote. */
const char *const prelude =
    "(define (writer) (let ((sink (make-object editor-stream-out-string-base%)))"
    "  (values sink (make-object editor-stream-out% sink))))"
    "(define (reader-of sink) (make-object editor-stream-in%"
    "  (make-object editor-stream-in-string-base% (send sink get-string))))";

// Takes the table by reference so that its size N is deduced and passed on with it; a plain
// pointer would lose the number of cases.
template <size_t N>
void run_cases(const binding_test::TextCase (&cases)[N]) {
  // The helpers are defined anew before each table, so a test that uses writer or reader-of also
  // works when it is run alone.
  binding_test::eval(prelude);
  binding_test::expect_cases(cases);
}

// Covers a read that fills its vector, one that runs short, and a reader over an empty source.
TEST(EditorStreamClasses, StringSourceReadsInPiecesAndPastItsEnd) {
  test_support::PrintWidth width(1000);
  // "hello" is read through a vector of 3: the first read answers 3 and leaves the source good;
  // the second answers 2, overwrites two slots and leaves the old l in the third, giving l o l,
  // and the source is then bad at position 5. The first contents are copied to a list because the
  // vector is reused. On the empty source the reader starts out ok, answers 0 for the failed
  // number, and answers #f for the string after that.
  const binding_test::TextCase cases[] = {
      {"(let ((s (make-object editor-stream-in-string-base% \"hello\")) (v (make-vector 3 #\\x)))"
       "  (let* ((a (send s read v)) (first (vector->list v)) (bad-before (send s bad?)) (b (send s read v)))"
       "    (list a first bad-before b (vector->list v) (send s bad?) (send s tell))))",
       "(3 (#\\h #\\e #\\l) #f 2 (#\\l #\\o #\\l) #t 5)"},
      /* the source copies the string when it is made */
      {"(let* ((str (string #\\a #\\b)) (s (make-object editor-stream-in-string-base% str)) (v (make-vector 2 #\\x)))"
       "  (string-set! str 0 #\\z) (send s read v) (list->string (vector->list v)))",
       "\"ab\""},
      {"(send (make-object editor-stream-in-string-base% \"ab\") read (vector #\\a 1))",
       "<error: read in editor-stream-in-base%: expects argument of type <character vector>; given #2(#\\a 1)>"},
      {"(make-object editor-stream-in-string-base% 'hello)",
       "<error: initialization in editor-stream-in-string-base%: expects argument of type <string>; given hello>"},
      {"(send (make-object editor-stream-in-string-base% \"ab\") skip -1)",
       "<error: skip in editor-stream-in-base%: expects argument of type <non-negative exact integer>; given -1>"},
      {"(let ((r (make-object editor-stream-in% (make-object editor-stream-in-string-base% \"\"))))"
       "  (list (send r ok?) (send r get-exact) (send r ok?) (send r get-string)))",
       "(#t 0 #f #f)"},
  };
  run_cases(cases);
}

// get-string gives a snapshot and does not empty the sink, so a later write extends what was
// there.
TEST(EditorStreamClasses, StringSinkAnswersExactlyTheBytesWritten) {
  test_support::PrintWidth width(1000);
  // After a and b, seeking to 0 and writing z replaces one byte: the position is 1 but the text is
  // still "zb", so the answer runs to the end of the data and not to the position. A list with a
  // non-character or an improper tail is refused, and the message names the base class, where
  // write is declared.
  const binding_test::TextCase cases[] = {
      {"(let ((sink (make-object editor-stream-out-string-base%)))"
       "  (send sink write (list #\\a #\\b #\\c))"
       "  (let ((s (send sink get-string))) (send sink write (list #\\d)) (list s (send sink get-string))))",
       "(\"abc\" \"abcd\")"},
      {"(send (make-object editor-stream-out-string-base%) get-string)", "\"\""},
      {"(let ((sink (make-object editor-stream-out-string-base%)))"
       "  (send sink write (list #\\a #\\b)) (send sink seek 0) (send sink write (list #\\z))"
       "  (list (send sink tell) (send sink get-string)))",
       "(1 \"zb\")"},
      {"(send (make-object editor-stream-out-string-base%) write (list #\\a 5))",
       "<error: write in editor-stream-out-base%: expects argument of type <character>; given 5>"},
      {"(send (make-object editor-stream-out-string-base%) write (cons #\\a #\\b))",
       "<error: write in editor-stream-out-base%: expects argument of type <proper-list>; given (#\\a . #\\b)>"},
  };
  run_cases(cases);
}

// Values must be read back in the order and kind in which they were written; the first case walks
// one stream through the different kinds.
TEST(EditorStreamClasses, WriterCasesRoundTripThroughTheReader) {
  test_support::PrintWidth width(1000);
  // The count of a string includes its final byte: "abc" comes back with 4, for three characters
  // and a NUL. Writing 3 of "abcdef" stores a, b and c, and the reader takes the last of them as
  // the terminator, so it answers "ab" with 3. The list relies on Scheme evaluating arguments from
  // left to right, since each box is opened just after the read that fills it. put takes 1/2 as an
  // inexact 0.5, while << sends it to the exact case, which refuses it.
  const binding_test::TextCase cases[] = {
      {"(let-values (((sink w) (writer)))"
       "  (send w put \"abc\") (send w << 42) (send w << 2.5) (send w put 1/2) (send w put-fixed 7)"
       "  (send w put 3 \"abcdef\")"
       "  (let ((r (reader-of sink)) (n (box 0)) (f (box 0)) (x (box 0)) (d (box 0.0)))"
       "    (list (send r get-string n) (unbox n) (eq? (send r >> x) r) (unbox x) (send r get d) (unbox d)"
       "          (send r get-inexact) (begin (send r get-fixed f) (unbox f)) (send r get-string n) (unbox n)"
       "          (send r ok?))))",
       "(\"abc\" 4 #t 42 #<object:editor-stream-in%> 2.5 0.5 7 \"ab\" 3 #t)"},
      /* a count past the string's end writes no byte beyond its NUL */
      {"(let-values (((sink w) (writer))) (send w put 10 \"ab\")"
       "  (let ((r (reader-of sink)) (n (box 0))) (list (send r get-string n) (unbox n))))",
       "(\"ab\" 3)"},
      {"(let-values (((sink w) (writer))) (send w << 1/2))",
       "<error: << in editor-stream-out% (exact number case): expects argument of type <exact integer>; given 1/2>"},
      {"(let-values (((sink w) (writer))) (send w put -1 \"ab\"))",
       "<error: put in editor-stream-out% (length and string case): expects argument of type <non-negative exact "
       "integer>; given -1>"},
      {"(let ((r (make-object editor-stream-in% (make-object editor-stream-in-string-base% \"\"))))"
       "  (send r >> (box \"x\")))",
       "<error: >> in editor-stream-in% (inexact case), extracting boxed argument: expects argument of type <real "
       "number>; given \"x\">"},
      {"(let ((r (make-object editor-stream-in% (make-object editor-stream-in-string-base% \"\")))) (send r get 5))",
       "<error: get in editor-stream-in% (inexact number case): expects argument of type <box>; given 5>"},
      {"(make-object editor-stream-in% #f)",
       "<error: initialization in editor-stream-in%: expects argument of type <editor-stream-in-base% object>; "
       "given #f>"},
  };
  run_cases(cases);
}

// Here the stream's bytes are stored or supplied by Scheme methods, which the native writer and
// reader call for each piece of data.
TEST(EditorStreamClasses, SchemeSourcesAndSinksServeTheReaderAndWriter) {
  test_support::PrintWidth width(1000);
  // Definitions outlive their case: the fifth case extends list-sink% from the first, so the order
  // matters. In that fifth case the sink raises on its second write. Writing 66 stores B, writing
  // 67 fails and turns the writer bad, and writing 65 still reaches the sink as A without making
  // the writer ok again. The string source answers how many slots it filled, and a short count
  // tells the reader that the text has ended.
  const binding_test::TextCase cases[] = {
      /* a sink that keeps what it is given in a list */
      {"(define list-sink% (class editor-stream-out-base% () (public (got '()) (pos 0))"
       "  (override (write (lambda (l) (set! got (append got l)) (set! pos (+ pos (length l)))))"
       "            (tell (lambda () pos)) (seek (lambda (p) (set! pos p))) (bad? (lambda () #f)))"
       "  (sequence (super-init))))"
       "(let* ((sink (make-object list-sink%)) (w (make-object editor-stream-out% sink)))"
       "  (send w put \"hi\") (list (list-tail (ivar sink got) (- (length (ivar sink got)) 3)) (send w tell)))",
       "((#\\h #\\i #\\nul) 4)"},
      /* a source over a string, filling the vectors it is handed */
      {"(define string-source% (class editor-stream-in-base% (text) (public (pos 0))"
       "  (override (read (lambda (v) (let loop ((i 0))"
       "               (if (and (< i (vector-length v)) (< pos (string-length text)))"
       "                   (begin (vector-set! v i (string-ref text pos)) (set! pos (+ pos 1)) (loop (+ i 1)))"
       "                   i))))"
       "            (tell (lambda () pos)) (bad? (lambda () #f)))"
       "  (sequence (super-init))))"
       "(let-values (((sink w) (writer))) (send w put \"round\")"
       "  (send (make-object editor-stream-in% (make-object string-source% (send sink get-string))) get-string))",
       "\"round\""},
      /* its super call answers the defaults of a source without methods */
      {"(let ((s (make-object (class editor-stream-in-base% () (rename (super-tell tell)) (override (tell (lambda () (+ 1 (super-tell)))))"
       "                         (sequence (super-init))))))"
       "  (list (send s tell) (send s bad?) (send s read (make-vector 2 #\\a))))",
       "(1 #f 0)"},
      /* an error in a sink's method reaches the writer's caller */
      {"(let ((w (make-object editor-stream-out% (make-object (class editor-stream-out-base% ()"
       "            (override (write (lambda (l) (error 'sink \"full\")))) (sequence (super-init)))))))"
       "  (send w put 5))",
       "<error: sink: full>"},
      /* after a write that failed the writer is bad: what follows it is no whole stream */
      {"(let* ((n 0) (sink (make-object (class list-sink% () (rename (super-write write))"
       "          (override (write (lambda (l) (set! n (+ n 1)) (if (= n 2) (error 'sink \"full\") (super-write l)))))"
       "          (sequence (super-init)))))"
       "       (w (make-object editor-stream-out% sink)))"
       "  (send w put 66) (list (send w ok?) (with-handlers ((exn? exn-message)) (send w put 67)) (send w ok?)"
       "    (begin (send w put 65) (send w ok?)) (ivar sink got)))",
       "(#t \"sink: full\" #f #f (#\\B #\\A))"},
      {"(let ((s (make-object (class editor-stream-in-base% () (override (read (lambda (v) 'many)))"
       "                         (sequence (super-init))))))"
       "  (send (make-object editor-stream-in% s) get-exact))",
       "<error: read in editor-stream-in-base%, extracting return value: expects argument of type <exact integer>; "
       "given many>"},
  };
  run_cases(cases);
}

}  // namespace
