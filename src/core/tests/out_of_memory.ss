(load "check.ss")

;; Once the heap has reached its largest size, every later shortage still
;; raises the out-of-memory error that a handler can take, and afterwards the
;; interpreter goes on working. The heap is at its largest after the first
;; case, so this file runs nothing else that needs room.
(define-values (runaway) (lambda (n) (cons n (runaway (+ n 1)))))
(define-values (nest)
  (lambda (n) (if (= n 0) 0 (call/cc (lambda (k) (+ 1 (nest (- n 1))))))))
(define-values (deep-vector)
  (lambda (n) (let loop ((i 0) (v 0)) (if (= i n) v (loop (+ i 1) (vector v))))))

(check-table "shortages after the heap reached its largest size"
  '(("(let loop ((s \"x\")) (loop (string-append s s)))" error "out of memory ")
    ("(runaway 0)" error "out of memory ")
    ("(string-length (let ((p (open-output-string))) (write (deep-vector 1000000) p) (get-output-string p)))"
     "4000001")
    ("(nest 3000)" "3000")
    ("(let ((b (arithmetic-shift 1 1000000000))) (let loop ((l '())) (loop (cons (+ b 1) l))))"
     error "out of memory ")
    ("(expt 2 4000000000)" error "expt: out of memory ")
    ("(let loop ((s \"x\")) (loop (string-append s s)))" error "out of memory ")
    ("(+ 1 2)" "3")))

;; A list that fills the heap fails where no allocation can raise: the
;; memory reserve serves it, and the error comes at the next application.
;; The reserve is made again once the list is gone, for the next time.
(check-table "shortages of plain allocation"
  '(("(let loop ((l '())) (loop (cons 1 l)))" error "out of memory ")
    ("(let loop ((l '())) (loop (cons 1 l)))" error "out of memory ")
    ("(length (let loop ((i 0) (l '())) (if (= i 1000000) l (loop (+ i 1) (cons i l)))))" "1000000")))

(report)
