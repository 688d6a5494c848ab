// editor-wordbreak-map% and the word breaks of text%: the map's classes,
// a text's own map and a Scheme word-break function.
#include "bindings/tests/binding_fixture.h"

namespace {

/* The word around position 5 of a text, for the reason. */
const char *const word_at =
    "(define (word-at t reason) (let ((s (box 5)) (e (box 5)))"
    "  (send t find-wordbreak s e reason) (list (unbox s) (unbox e))))"
    "(define (text-of str) (let ((t (make-object text%))) (send t insert str) t))";

// Covers the map alone, then how a text holds one. A changed map must affect neither a newly made
// map nor the shared the-editor-wordbreak-map, which is why the second case reads #\a from all
// three.
TEST(WordbreakMapClass, ClassesOfCharacters) {
  test_support::PrintWidth width(1000);
  // The hyphen has no classes by default and the comma only line; the word-break cases further
  // down build on the hyphen. An improper list and an unknown symbol are refused with the same
  // type error. A new text answers #f for its map, and after setting one it returns the identical
  // object.
  const binding_test::TextCase cases[] = {
      {"(map (lambda (c) (send the-editor-wordbreak-map get-map c)) (list #\\a #\\space #\\- #\\,))",
       "((selection line caret) () () (line))"},
      {"(let ((m (make-object editor-wordbreak-map%))) (send m set-map #\\a '(user1 caret))"
       "  (list (send m get-map #\\a) (send (make-object editor-wordbreak-map%) get-map #\\a)"
       "        (send the-editor-wordbreak-map get-map #\\a)))",
       "((user1 caret) (selection line caret) (selection line caret))"},
      {"(let ((m (make-object editor-wordbreak-map%))) (send m set-map #\\a '()) (send m get-map #\\a))", "()"},
      {"(send (make-object editor-wordbreak-map%) set-map #\\a '(caret . line))",
       "<error: set-map in editor-wordbreak-map%: expects argument of type <breakType symbol list>; given (caret . "
       "line)>"},
      {"(send (make-object editor-wordbreak-map%) set-map #\\a '(word))",
       "<error: set-map in editor-wordbreak-map%: expects argument of type <breakType symbol list>; given (word)>"},
      {"(make-object editor-wordbreak-map% 1)",
       "<error: initialization in editor-wordbreak-map%: expects no arguments, given 1: 1>"},
      {"(let ((t (make-object text%))) (list (send t get-wordbreak-map) (begin (send t set-wordbreak-map"
       "  the-editor-wordbreak-map) (eq? (send t get-wordbreak-map) the-editor-wordbreak-map))))",
       "(#f #t)"},
  };
  binding_test::expect_cases(cases);
}

// In "foo-bar baz" position 5 is the a of bar, so the default word is 4 to 7. Giving the hyphen
// the selection class joins foo-bar into 0 to 7 for that reason only: line still gives 4 to 7, and
// so does another text without the map.
TEST(WordbreakMapClass, AMapChangesTheWordsOfAText) {
  test_support::PrintWidth width(1000);
  // Defines word-at and text-of in the Scheme environment, so it has to run before the cases that
  // call them.
  binding_test::eval(word_at);
  const binding_test::TextCase cases[] = {
      /* the words that selection (a double click) and line breaking see */
      {"(let ((t (text-of \"foo-bar baz\"))) (list (word-at t 'selection) (word-at t 'line)))", "((4 7) (4 7))"},
      {"(let ((t (text-of \"foo-bar baz\")) (m (make-object editor-wordbreak-map%)))"
       "  (send m set-map #\\- '(selection)) (send t set-wordbreak-map m)"
       "  (list (word-at t 'selection) (word-at t 'line) (word-at (text-of \"foo-bar baz\") 'selection)))",
       "((0 7) (4 7) (4 7))"},
      /* where lines wrap: laid out on a drawing context narrower than "abc-def",
         the line breaks after the hyphen, unless the map puts the hyphen in words */
      {"(define (first-break map) (let ((t (text-of \"abc-def ghi-jkl mno\")) (dc (make-object bitmap-dc%)))"
       "  (when map (send t set-wordbreak-map map)) (send dc set-bitmap (make-object bitmap% 400 400))"
       "  (send dc set-font (send (send (send t get-style-list) basic-style) get-font))"
       "  (let ((w (call-with-values (lambda () (send dc get-text-extent \"abc-de\")) (lambda (w . rest) w))))"
       "    (send t set-max-width (+ w 2)) (send t print-to-dc dc)"
       "    (send t line-start-position 1))))"
       "(let ((m (make-object editor-wordbreak-map%))) (send m set-map #\\- '(line))"
       "  (list (first-break #f) (> (first-break m) 4)))",
       "(4 #t)"},
      {"(word-at (text-of \"foo-bar\") 'paragraph)",
       "<error: find-wordbreak in text%: expects argument of type <breakType symbol>; given paragraph>"},
  };
  binding_test::expect_cases(cases);
}

// The function receives the text itself, two boxes that both hold 5 here, and the reason symbol;
// it answers by changing the boxes, as in 1 and 9.
TEST(WordbreakMapClass, SchemeWordbreakFunction) {
  test_support::PrintWidth width(1000);
  binding_test::eval(word_at);
  // The garbage collection between setting and calling shows that the text keeps the function
  // alive. Answers of 6 and 5 for the range 5 to 5 would move the start inward, so 5 and 5 stay.
  // In the last case only word-at is inside the handler, so refused shows that the error comes at
  // the call, not when 5 is set.
  const binding_test::TextCase cases[] = {
      {"(let ((t (text-of \"foo-bar baz\")) (seen #f))"
       "  (send t set-wordbreak-func (lambda (e s n reason)"
       "    (set! seen (list (eq? e t) (unbox s) (unbox n) reason)) (set-box! s 1) (set-box! n 9)))"
       "  (collect-garbage)"
       "  (list (word-at t 'caret) seen))",
       "((1 9) (#t 5 5 caret))"},
      /* the function only widens: answers inside the asked range are kept out */
      {"(let ((t (text-of \"foo-bar baz\")))"
       "  (send t set-wordbreak-func (lambda (e s n reason) (set-box! s 6) (set-box! n 5)))"
       "  (word-at t 'line))",
       "(5 5)"},
      {"(let ((t (text-of \"foo-bar baz\")))"
       "  (send t set-wordbreak-func (lambda (e s n reason) (set-box! s 'x)))"
       "  (word-at t 'line))",
       "<error: Scheme wordbreak callback: expects argument of type <exact integer>; given x>"},
      {"(let ((t (text-of \"foo-bar baz\")))"
       "  (send t set-wordbreak-func 5)"
       "  (with-handlers ((exn? (lambda (x) 'refused))) (word-at t 'line)))",
       "refused"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
