;; Continuations captured inside a deep recursion, 10^5 of them, and one of
;; them resumed many times: memory after collections stays bounded.
(load "check.ss")

(define-values (k1 n1) (values #f 0))
(define-values (deep)
  (lambda (n)
    (if (= n 0)
        (call/cc (lambda (k) (set! k1 k) 0))
        (+ 1 (deep (- n 1))))))
(define-values (captures)
  (lambda (i) (if (= i 0) 'done (begin (deep 100) (captures (- i 1))))))
(define-values (measure)
  (lambda () (collect-garbage) (collect-garbage) (current-memory-use)))

(captures 1000)
(define-values (before) (measure))
(captures 100000)
(define-values (after-captures) (measure))

;; one continuation resumed 10^5 times from the bottom of the recursion
(define-values (resumed)
  (let ((r (deep 100)))
    (set! n1 (+ n1 1))
    (if (< n1 100000) (k1 0) r)))
(define-values (after-resumes) (measure))

(check-table "memory of continuations"
  '(("(< (- after-captures before) 2000000)" "#t")
    ("(< (- after-resumes before) 2000000)" "#t")
    ("(list resumed n1)" "(100 100000)")))

(report)
