;; List helpers of the start-up library; the string helpers come from the
;; same collection.
(require-relative-library "strings.ss")
(define (kv:filter keep? l)
  (cond [(null? l) '()]
        [(keep? (car l)) (cons (car l) (kv:filter keep? (cdr l)))]
        [else (kv:filter keep? (cdr l))]))
kv:filter
