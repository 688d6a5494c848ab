// snip%, snip-class% and snip-class-list<%>: plain snips, Scheme snips
// answering the editor, and a Scheme snip class whose snips are written
// into a stream with a text and read back.
#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

/* A snip holding a number, and its class "test:number". */
const char *const number_snip =
    "(define number-class #f)"
    "(define number-snip% (class snip% (n) (public (value (lambda () n)))"
    "  (override"
    "    (write (lambda (out) (send out put n)))"
    "    (copy (lambda () (make-object number-snip% n)))"
    "    (get-text (lambda (offset num flat) (number->string n))))"
    "  (sequence (super-init) (send this set-snipclass number-class))))"
    "(define number-class% (class snip-class% ()"
    "  (override (read (lambda (in) (make-object number-snip% (send in get-exact)))))"
    "  (sequence (super-init) (send this set-classname \"test:number\") (send this set-version 2))))"
    "(set! number-class (make-object number-class%))"
    "(send (get-the-snip-class-list) add number-class)";

/* Once: the list keeps the first class of a name. */
void define_number_snip() {
  static bool defined;
  if (!defined) binding_test::eval(number_snip);
  defined = true;
}

TEST(SnipClasses, PlainSnipsAndTheirWordings) {
  test_support::PrintWidth width(1000);
  const binding_test::TextCase cases[] = {
      {"(let ((s (make-object snip%))) (list (send s get-count) (send s get-flags) (send s get-snipclass)"
       "  (send s is-owned?) (send s get-text 0 1)))",
       "(1 () #f #f \".\")"},
      {"(send (make-object snip%) set-count 0)",
       "<error: set-count in snip%: expects argument of type <exact integer in [1, 100000]>; given 0>"},
      {"(let ((s (make-object snip%))) (send s set-count 100000) (send s get-count))", "100000"},
      {"(let ((s (make-object snip%))) (send s set-flags '(newline)) (send s get-flags))", "()"},
      {"(let ((s (make-object snip%))) (send s set-flags '(hard-newline)) (send s get-flags))",
       "(hard-newline newline)"},
      {"(send (make-object snip%) set-flags '(bogus))",
       "<error: set-flags in snip%: expects argument of type <flags symbol list>; given (bogus)>"},
      {"(send (make-object snip%) split 0 (box #f) (box #f))",
       "<error: split in snip%, extracting boxed argument: expects argument of type <snip% object>; given #f>"},
      {"(let ((c (make-object snip-class%))) (list (send c get-classname) (send c get-version)))", "(\"nybad\" 0)"},
      {"(send (get-the-snip-class-list) find \"nowhere\")", "#f"},
  };
  binding_test::expect_cases(cases);
}

TEST(SnipClasses, SchemeSnipsLiveInTextsAndRoundTripThroughStreams) {
  test_support::PrintWidth width(1000);
  define_number_snip();
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object text%))) (send t insert \"a\") (send t insert (make-object number-snip% 42))"
       "  (send t insert \"b\") (list (send t last-position) (send t get-text 0 'eof #t)))",
       "(3 \"a42b\")"},
      {"(let ((l (get-the-snip-class-list)))"
       "  (list (eq? number-class (send l find \"test:number\")) (>= (send l find-position number-class) 0)))",
       "(#t #t)"},
      {"(let* ((t (make-object text%)) (sink (make-object editor-stream-out-string-base%))"
       "       (out (make-object editor-stream-out% sink)))"
       "  (send t insert \"x\") (send t insert (make-object number-snip% 7)) (send t insert \"y\")"
       "  (write-editor-global-header out) (send t write-to-file out) (write-editor-global-footer out)"
       "  (let ((in (make-object editor-stream-in% (make-object editor-stream-in-string-base% (send sink get-string))))"
       "        (u (make-object text%)))"
       "    (read-editor-global-header in)"
       "    (list (send u read-from-file in) (send u get-text 0 'eof #t) (send u last-position))))",
       "(#t \"x7y\" 3)"},
      {"(let ((t (make-object text%)) (u (make-object text%)) (name \"snip-round-trip.nyme\"))"
       "  (send t insert \"x\") (send t insert (make-object number-snip% 9))"
       "  (let* ((saved (send t save-file name 'standard #f)) (loaded (send u load-file name 'guess #f)))"
       "    (delete-file name)"
       "    (list saved loaded (send u get-text 0 'eof #t) (send (send u find-snip 1 'after) value))))",
       "(#t #t \"x9\" 9)"},
      /* the copy of a Scheme snip is made by its copy method */
      {"(let ((s (make-object number-snip% 5))) (let ((c (send s copy))) (list (eq? c s) (send c value))))", "(#f 5)"},
  };
  binding_test::expect_cases(cases);
}

/* A box snip that answers its extent through the boxes it is handed
   (badly when told to), logs what the editor asks and fills its
   rectangle when drawn. */
const char *const box_snip =
    "(define box-snip% (class snip% (w h) (public (log '()) (answer #f) (answer! (lambda (v) (set! answer v))))"
    "  (override"
    "    (get-extent (lambda (dc x y wb hb db sb lb rb)"
    "      (set! log (cons (list 'extent (and wb #t) (and hb #t)) log))"
    "      (when wb (set-box! wb (or answer w))) (when hb (set-box! hb h))"
    "      (when db (set-box! db 0)) (when sb (set-box! sb 0))))"
    "    (draw (lambda (dc x y l t r b dx dy caret)"
    "      (set! log (cons (list 'draw x y caret) log))"
    "      (send dc draw-rectangle x y w h))))"
    "  (sequence (super-init))))"
    "(define (drawn-text snip) (let ((t (make-object text%)) (dc (make-object bitmap-dc%)))"
    "  (send dc set-bitmap (make-object bitmap% 200 100)) (send dc clear)"
    "  (send t insert \"ab\") (send t insert snip) (send t print-to-dc dc) dc))";

TEST(SnipClasses, SchemeSnipMeasuredAndDrawnInsideAText) {
  test_support::PrintWidth width(1000);
  binding_test::eval(box_snip);
  const binding_test::TextCase cases[] = {
      /* measured first, then drawn after the text, its left border in the context */
      {"(let* ((s (make-object box-snip% 30 12)) (dc (drawn-text s)) (log (reverse (ivar s log)))"
       "       (drawn (assq 'draw log)) (c (make-object color%)))"
       "  (send dc get-pixel (cadr drawn) (+ (caddr drawn) 6) c)"
       "  (list (car log) (> (cadr drawn) 0) (cadddr drawn) (send c red)))",
       "((extent #t #t) #t no-caret 0)"},
      {"(let ((s (make-object box-snip% 30 12))) (send s answer! -5) (drawn-text s))",
       "<error: get-extent in snip%, extracting return value via box, extracting boxed argument: expects argument "
       "of type <non-negative number>; given -5>"},
      {"(let ((s (make-object box-snip% 30 12))) (send s answer! 'wide) (drawn-text s))",
       "<error: get-extent in snip%, extracting return value via box, extracting boxed argument: expects argument "
       "of type <non-negative number>; given wide>"},
      /* the base behaviour without recursion */
      {"(let ((s (make-object snip%)) (w (box 5)) (d (box 5)))"
       "  (send s get-extent (make-object bitmap-dc%) 0 0 w #f d) (list (unbox w) (unbox d)))",
       "(0.0 0.0)"},
      {"(send (make-object snip%) get-extent (make-object bitmap-dc%) 0 0 (box -1))",
       "<error: get-extent in snip%, extracting boxed argument: expects argument of type <non-negative number>; "
       "given -1>"},
      {"(send (make-object snip%) draw #f 0 0 0 0 1 1 0 0 'no-caret)",
       "<error: draw in snip%: expects argument of type <dc% object>; given #f>"},
  };
  binding_test::expect_cases(cases);
}

/* Styled text with a Scheme snip goes to the clipboard as a stream and
   comes back with its styles and its snip made by the snip's class. */
TEST(SnipClasses, ClipboardRoundTrip) {
  test_support::PrintWidth width(1000);
  define_number_snip();
  binding_test::ClipboardWindow window;
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object text%)) (u (make-object text%)) (bold (make-object style-delta% 'change-bold)))"
       "  (send t insert \"ab\") (send t insert (make-object number-snip% 6)) (send t insert \"cd\")"
       "  (send t change-style bold 0 2)"
       "  (send t copy #f 0 1 4) (send u insert \"[]\") (send u paste 0 1)"
       "  (let ((b (send u find-snip 1 'after)) (n (send u find-snip 2 'after)) (c (send u find-snip 3 'after)))"
       "    (list (send u get-text 0 'eof #t) (send n value) (eq? (send n get-snipclass) number-class)"
       "          (send (send b get-style) get-weight) (send (send c get-style) get-weight))))",
       "(\"[b6c]\" 6 #t bold normal)"},
  };
  binding_test::expect_cases(cases);
}

/* A stream naming a snip class that is not in the list: its snips are
   skipped and the class is reported once for the stream. */
TEST(SnipClasses, UnknownSnipClassReportedOncePerStream) {
  test_support::PrintWidth width(1000);
  define_number_snip();
  binding_test::eval(
      "(define (replace-all s from to) (let loop ((i 0) (acc '()))"
      "  (cond ((> (+ i (string-length from)) (string-length s))"
      "         (apply string-append (reverse (cons (substring s i (string-length s)) acc))))"
      "        ((string=? (substring s i (+ i (string-length from))) from)"
      "         (loop (+ i (string-length from)) (cons to acc)))"
      "        (else (loop (+ i 1) (cons (substring s i (+ i 1)) acc))))))"
      "(define (stream-of-unknown) (let* ((t (make-object text%)) (sink (make-object editor-stream-out-string-base%))"
      "       (out (make-object editor-stream-out% sink)))"
      "  (send t insert \"x\") (send t insert (make-object number-snip% 1)) (send t insert \"y\")"
      "  (send t insert (make-object number-snip% 2)) (send t insert \"z\")"
      "  (write-editor-global-header out) (send t write-to-file out) (write-editor-global-footer out)"
      "  (replace-all (send sink get-string) \"test:number\" \"test:absent\")))"
      "(define (read-unknown) (let ((in (make-object editor-stream-in%"
      "                                    (make-object editor-stream-in-string-base% (stream-of-unknown))))"
      "                             (u (make-object text%)))"
      "  (read-editor-global-header in) (list (send u read-from-file in) (send u get-text))))");
  const char *report = "Unknown snip class or version: \"test:absent\".\n";
  for (int stream = 0; stream < 2; stream++) {
    stand_in::reported_errors().clear();
    EXPECT_EQ(binding_test::eval("(read-unknown)"), "(#t \"xyz\")");
    EXPECT_EQ(stand_in::reported_errors(), report);
  }
}

// A text asks its snips for their text with a length: a NUL in the answer,
// from a Scheme override or from the snip's own characters, is kept; what
// a short answer lacks is not read from beyond it.
TEST(SnipClasses, SnipTextInsideATextKeepsItsNuls) {
  test_support::PrintWidth width(1000);
  binding_test::eval(
      "(define nul-text (string #\\x (integer->char 0) #\\y))"
      "(define nul-snip% (class snip% () (override (get-text (lambda (offset num flat) nul-text)))"
      "  (sequence (super-init))))"
      "(define (text-around snip) (let ((t (make-object text%)))"
      "  (send t insert \"a\") (send t insert snip) (send t insert \"b\")"
      "  (let ((s (send t get-text 0 'eof #t))) (list (string-length s) (equal? s (string-append \"a\" nul-text \"b\"))))))");
  const binding_test::TextCase cases[] = {
      {"(text-around (make-object nul-snip%))", "(5 #t)"},
      {"(text-around (make-object string-snip% nul-text))", "(5 #t)"},
      /* a text's own characters of a snip that answers fewer than its count are dots past the answer */
      {"(let ((t (make-object text%)) (s (make-object nul-snip%))) (send s set-count 6)"
       "  (send t insert \"a\") (send t insert s) (send t insert \"b\") (equal? (send t get-text 0 'eof)"
       "    (string-append \"a\" nul-text \"...b\")))",
       "#t"},
  };
  binding_test::expect_cases(cases);
}

// A Scheme snip whose copy fails: the error reaches the caller, and the
// copy, the paste and the editor's copy of itself leave the snip out.
TEST(SnipClasses, ASnipThatMakesNoCopyIsLeftOut) {
  test_support::PrintWidth width(1000);
  binding_test::ClipboardWindow window;
  binding_test::eval(
      "(define uncopied% (class snip% () (override (copy (lambda () (error 'copy \"refused\")))) (sequence (super-init))))"
      "(define (uncopied-text) (let ((t (make-object text%)))"
      "  (send t insert \"ab\") (send t insert (make-object uncopied%)) (send t insert \"cd\") t))");
  const binding_test::TextCase cases[] = {
      {"(let ((t (uncopied-text)) (u (make-object text%)))"
       "  (list (with-handlers ((exn? exn-message)) (send t copy #f 0 0 5)) (begin (send u paste 0 0) (send u get-text))))",
       "(\"copy: refused\" \"abcd\")"},
      {"(let ((t (uncopied-text))) (list (with-handlers ((exn? exn-message)) (send t copy-self)) (send t get-text)))",
       "(\"copy: refused\" \"ab.cd\")"},
  };
  binding_test::expect_cases(cases);
}

// A Scheme snip whose write fails: the error reaches the caller, the stream
// is bad, and a file saved before is left as it was.
TEST(SnipClasses, AFailingWriteSpoilsNoFile) {
  test_support::PrintWidth width(1000);
  define_number_snip();
  binding_test::eval(
      "(define failing #f)"
      "(define failing-snip% (class number-snip% args"
      "  (rename (super-write write))"
      "  (override (write (lambda (out) (if failing (error 'write \"refused\") (super-write out)))))"
      "  (sequence (apply super-init args))))"
      "(define (failing-text) (let ((t (make-object text%))) (send t insert \"kept\")"
      "  (send t insert (make-object failing-snip% 3)) t))");
  const binding_test::TextCase cases[] = {
      {"(let* ((t (failing-text)) (out (make-object editor-stream-out% (make-object editor-stream-out-string-base%))))"
       "  (set! failing #t) (write-editor-global-header out)"
       "  (list (with-handlers ((exn? exn-message)) (send t write-to-file out)) (send out ok?)))",
       "(\"write: refused\" #f)"},
      {"(let ((t (failing-text)) (u (make-object text%)) (name \"failing-write.nyme\"))"
       "  (set! failing #f) (send t save-file name 'standard #f) (send t insert \" more\")"
       "  (set! failing #t)"
       "  (let* ((message (with-handlers ((exn? exn-message)) (send t save-file name 'standard #f)))"
       "         (loaded (send u load-file name 'guess #f)))"
       "    (delete-file name)"
       "    (list message (send t is-modified?) loaded (send u get-text 0 'eof #t))))",
       "(\"write: refused\" #t #t \"kept3\")"},
  };
  binding_test::expect_cases(cases);
}

// A Scheme snip whose get-text fails while its text saves as plain text,
// in the text itself or inside a box: the save fails without touching the
// file saved before, the error reaches the caller and the text stays
// modified.
TEST(SnipClasses, AFailingGetTextSpoilsNoTextFile) {
  test_support::PrintWidth width(1000);
  define_number_snip();
  binding_test::eval(
      "(define mute #f)"
      "(define mute-snip% (class number-snip% args"
      "  (rename (super-get-text get-text))"
      "  (override (get-text (lambda (o n f) (if mute (error 'get-text \"refused\") (super-get-text o n f)))))"
      "  (sequence (apply super-init args))))"
      "(define (saved-over name t)"
      "  (set! mute #f) (send t save-file name 'text #f) (send t insert \" more\") (set! mute #t)"
      "  (let ((message (with-handlers ((exn? exn-message)) (send t save-file name 'text))) (u (make-object text%)))"
      "    (set! mute #f) (send u load-file name 'text #f) (delete-file name)"
      "    (list message (send t is-modified?) (send u get-text 0 'eof #t))))");
  const binding_test::TextCase cases[] = {
      {"(let ((t (make-object text%))) (send t insert \"kept\") (send t insert (make-object mute-snip% 3))"
       "  (saved-over \"mute.txt\" t))",
       "(\"get-text: refused\" #t \"kept3\")"},
      {"(let ((t (make-object text%)) (inner (make-object text%)))"
       "  (send inner insert (make-object mute-snip% 4)) (send t insert \"kept\")"
       "  (send t insert (make-object editor-snip% inner)) (saved-over \"mute-box.txt\" t))",
       "(\"get-text: refused\" #t \"kept4\")"},
  };
  for (const binding_test::TextCase &c : cases) {
    SCOPED_TRACE(c.text);
    stand_in::reported_errors().clear();
    EXPECT_EQ(binding_test::eval(c.text), c.expected);
    EXPECT_EQ(stand_in::reported_errors(), "Couldn't write the file.\n");
  }
}

// A Scheme reader that answers a snip some editor already holds (another
// text's, or its own answer to an earlier record): the load fails as
// without a snip, and no editor shares a snip with another.
TEST(SnipClasses, ReaderAnsweringAHeldSnipFailsTheLoad) {
  test_support::PrintWidth width(1000);
  binding_test::eval(
      "(define held-by (make-object text%))"
      "(define held (make-object string-snip% \"own\"))"
      "(send held-by insert held)"
      "(define answer #f)"
      "(define held-class #f)"
      "(define held-snip% (class snip% () (override (write (lambda (out) (send out put 1))))"
      "  (sequence (super-init) (send this set-snipclass held-class))))"
      "(define held-class% (class snip-class% ()"
      "  (override (read (lambda (in) (send in get-exact) (answer))))"
      "  (sequence (super-init) (send this set-classname \"test:held\"))))"
      "(set! held-class (make-object held-class%))"
      "(send (get-the-snip-class-list) add held-class)"
      "(define (snips e) (let walk ((s (send e find-first-snip)) (n 0)) (if (and s (< n 10)) (walk (send s next) (+ n 1)) n)))"
      "(define (load-held e reader)"
      "  (let ((name \"held-snips.nyme\") (saved (make-object (if (is-a? e text%) text% pasteboard%))))"
      "    (send saved insert (make-object held-snip%)) (send saved insert (make-object held-snip%))"
      "    (send saved save-file name 'standard #f) (set! answer reader)"
      "    (let ((loaded (send e load-file name 'standard #f)))"
      "      (delete-file name)"
      "      (list loaded (snips e) (send held-by get-text)))))"
      "(define (the-same) (let ((s #f)) (lambda () (unless s (set! s (make-object held-snip%))) s)))");
  const binding_test::TextCase cases[] = {
      /* an editor that fails to load keeps what it held before, none of what it read */
      {"(load-held (make-object text%) (lambda () held))", "(#f 0 \"own\")"},
      {"(load-held (make-object text%) (the-same))", "(#f 0 \"own\")"},
      {"(load-held (make-object pasteboard%) (lambda () held))", "(#f 0 \"own\")"},
      {"(load-held (make-object pasteboard%) (the-same))", "(#f 0 \"own\")"},
  };
  binding_test::expect_cases(cases);
}

// A Scheme split that answers halves the text cannot use (a snip owned by
// another editor, the snip itself as both halves): each such half becomes
// a plain snip, and the chain stays whole.
TEST(SnipClasses, UnusableSplitHalvesBecomePlainSnips) {
  test_support::PrintWidth width(1000);
  binding_test::eval(
      "(define owned (let ((t (make-object text%)) (s (make-object string-snip% \"own\"))) (send t insert s) s))"
      "(define (halving first second) (class snip% ()"
      "  (override (split (lambda (p a b) (set-box! a (first this)) (set-box! b (second this)))))"
      "  (sequence (super-init) (send this set-count 4))))"
      "(define (split-in-text first second) (let ((t (make-object text%)))"
      "  (send t insert \"a\") (send t insert (make-object (halving first second))) (send t insert \"b\")"
      "  (send t split-snip 3) (send t insert \"X\" 3)"
      "  (let walk ((s (send t find-first-snip)) (counts '()))"
      "    (if (and s (< (length counts) 10)) (walk (send s next) (cons (send s get-count) counts))"
      "        (list (send t get-text) (reverse counts))))))");
  const binding_test::TextCase cases[] = {
      {"(split-in-text (lambda (s) s) (lambda (s) s))", "(\"a..X..b\" (1 2 1 2 1))"},
      {"(split-in-text (lambda (s) owned) (lambda (s) owned))", "(\"a..X..b\" (1 2 1 2 1))"},
      {"(split-in-text (lambda (s) owned) (lambda (s) s))", "(\"a..X..b\" (1 2 1 2 1))"},
  };
  binding_test::expect_cases(cases);
}

TEST(SnipClasses, StringTabAndImageSnips) {
  test_support::PrintWidth width(1000);
  const binding_test::TextCase cases[] = {
      {"(let ((s (make-object string-snip% \"abc\")) (e (make-object string-snip%)))"
       "  (send s insert \"xyz\" 2 1)"
       "  (list (send s get-count) (send s get-text 0 5) (send e get-count) (is-a? s snip%)))",
       "(5 \"axybc\" 0 #t)"},
      // Strings keep their length: a NUL is a character like any other.
      {"(let* ((nul (string #\\a (integer->char 0) #\\b)) (s (make-object string-snip% nul)))"
       "  (send s insert nul 3 1)"
       "  (list (send s get-count) (equal? (send s get-text 0 6)"
       "                                   (string #\\a #\\a (integer->char 0) #\\b (integer->char 0) #\\b))))",
       "(6 #t)"},
      {"(send (make-object string-snip% \"ab\") insert (string #\\x (integer->char 0)) 3)",
       "<error: insert in string-snip%: bad string length: 3>"},
      {"(make-object string-snip% \"a\" \"b\")",
       "<error: initialization in string-snip% (initial string case): expects 1 argument, given 2: \"a\" \"b\">"},
      {"(make-object string-snip% 1 2)",
       "<error: initialization in string-snip% (initial size case): expects 0 to 1 arguments, given 2: 1 2>"},
      {"(send (make-object string-snip% \"ab\") insert \"xyz\" 4)",
       "<error: insert in string-snip%: bad string length: 4>"},
      {"(send (make-object string-snip% \"ab\") insert \"xyz\" 1 3)",
       "<error: insert in string-snip%: bad position: 3>"},
      {"(let ((t (make-object tab-snip%))) (list (send t get-count) (send t get-flags) (is-a? t string-snip%)))",
       "(0 (width-depends-on-x is-text) #t)"},
      {"(let ((i (make-object image-snip%)) (w (box 0)) (h (box 0)))"
       "  (send i get-extent (make-object bitmap-dc%) 0 0 w h)"
       "  (list (unbox w) (unbox h) (send i get-filename) (send i get-filetype)))",
       "(20.0 20.0 #f unknown)"},
      {"(make-object image-snip% (make-object bitmap% \"no-such-file.bmp\"))",
       "<error: initialization in image-snip%: bad bitmap: #<object:bitmap%>>"},
      {"(let ((b (make-object bitmap% 4 4)) (dc (make-object bitmap-dc%))) (send dc set-bitmap b)"
       "  (make-object image-snip% b))",
       "<error: initialization in image-snip%: bitmap is currently installed into a bitmap-dc%: #<object:bitmap%>>"},
      {"(let ((t (make-object text%))) (send t insert (make-object string-snip% \"hi\")) (send t insert (make-object tab-snip%))"
       "  (send t insert (make-object image-snip% (make-object bitmap% 4 4)))"
       "  (list (send t last-position) (is-a? (send t find-snip 0 'after) string-snip%)))",
       "(3 #t)"},
      /* a subclass's draw reaches the text snip's own when it calls its superclass */
      {"(let* ((drawn #f) (c (class string-snip% (str) (inherit get-count)"
       "         (rename (super-draw draw))"
       "         (override (draw (lambda args (set! drawn (get-count)) (apply super-draw args))))"
       "         (sequence (super-init str))))"
       "       (s (make-object c \"word\")) (t (make-object text%)) (dc (make-object bitmap-dc%)))"
       "  (send dc set-bitmap (make-object bitmap% 100 40)) (send t insert s) (send t print-to-dc dc) drawn)",
       "4"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
