;; The expression matcher with Scheme's pairs: ( ) [ ] { }, the double
;; quote, and the comments ";" and "#!" running to the end of the line.
(require-relative-library "frameworks.ss")
(unit/sig framework:scheme-paren^
  (import [paren : framework:paren^])

  (define paren-pairs '(("(" . ")") ("[" . "]") ("{" . "}")))
  (define quote-pairs '(("\"" . "\"")))
  (define comments '(";" "#!"))

  (define forward-match
    (case-lambda
     [(edit start end) (paren:forward-match edit start end paren-pairs quote-pairs comments)]
     [(edit start end cache) (paren:forward-match edit start end paren-pairs quote-pairs comments cache)]))

  (define backward-match
    (case-lambda
     [(edit end limit) (paren:backward-match edit end limit paren-pairs quote-pairs comments #f)]
     [(edit end limit cache) (paren:backward-match edit end limit paren-pairs quote-pairs comments #f cache)]))

  (define backward-containing-sexp
    (case-lambda
     [(edit end limit) (paren:backward-match edit end limit paren-pairs quote-pairs comments #t)]
     [(edit end limit cache) (paren:backward-match edit end limit paren-pairs quote-pairs comments #t cache)]))

  (define (balanced? edit start end)
    (paren:balanced? edit start end paren-pairs quote-pairs comments)))
