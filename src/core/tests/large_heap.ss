(load "check.ss")

;; The heap grows by small steps until it holds most of the address space:
;; 1.3 GB of 100 KB strings fit, and the memory use counts them (a bignum). The heap is then at its largest, so this
;; file runs nothing else that needs room.
(define-values (keep) '())
(define-values (fill!)
  (lambda (n)
    (if (> n 0)
        (begin (set! keep (cons (make-string 100000) keep)) (fill! (- n 1))))))

(check-table "a heap of most of the address space"
  '(("(fill! 13000) (length keep)" "13000")
    ("(> (current-memory-use) 1300000000)" "#t")))

(report)
