(load "check.ss")

;; Beyond what the heap holds, a runaway recursion raises the out-of-memory
;; error, which its handler can take; afterwards deep recursion works again.
;; The heap is then at its largest, so this file runs nothing else.
(check-table "beyond the limits"
  '(("(define (runaway n) (cons n (runaway (+ n 1)))) (runaway 0)" error "out of memory ")
    ("(define (deep2 n) (if (= n 0) 0 (+ 1 (deep2 (- n 1))))) (deep2 100000)" "100000")
    ("(runaway 0)" error "out of memory ")
    ("(deep2 100000)" "100000")))

(report)
