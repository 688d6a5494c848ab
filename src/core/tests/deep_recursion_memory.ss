;; A deep recursion leaves its frames below the stack pointer when it
;; returns; the frames of the next deep recursion, and so their stack copies,
;; must not keep the values of the earlier one alive. Each run builds a list
;; 10^6 long; at the bottom of the third, the first list is no longer
;; referenced by the program, and weak boxes over pieces of it must be empty.
(load "check.ss")

(define boxes '())
(define runs 0)
(define seen-at-bottom #f)

(define (at-bottom)
  (set! runs (+ runs 1))
  (if (= runs 3)
      (begin
        (collect-garbage)
        (set! seen-at-bottom
              (map (lambda (b) (if (weak-box-value b) 'kept 'gone)) boxes)))))

(define (build n) (if (= n 0) (begin (at-bottom) '()) (cons n (build (- n 1)))))

;; weak boxes over the pairs at these positions of l
(define (boxes-of l)
  (let loop ((l l) (i 0) (acc '()))
    (if (null? l)
        (reverse acc)
        (loop (cdr l) (+ i 1)
              (if (memv i '(0 10 100 1000 10000 100000 999999)) (cons (make-weak-box l) acc) acc)))))

;; keeps the latest result only, as the program sees it
(define (repeat k thunk)
  (let loop ((i 1) (r (thunk)))
    (if (= i k) r (loop (+ i 1) (thunk)))))

(define (first-noted thunk)
  (let ((first #t))
    (lambda ()
      (let ((r (thunk)))
        (if first (begin (set! first #f) (set! boxes (boxes-of r))))
        r))))

(check-table "memory of deep recursion"
  '(("(length (repeat 3 (first-noted (lambda () (build 1000000)))))" "1000000")
    ("seen-at-bottom" "(gone gone gone gone gone gone gone)")))

(report)
