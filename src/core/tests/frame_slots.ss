;; A procedure's frame does not keep what its running branch no longer
;; reads: the value of r below is collected while the else arm's call runs.
;; Clearing such slots changes no result: closures, set!, and continuations
;; that re-enter the frame before or after the branch still see the values.
(load "check.ss")

(define (id x) x)

(define box #f)
(define (fresh) (let ((v (list 1 2 3))) (set! box (make-weak-box v)) v))
(define (probe) (collect-garbage) (if (weak-box-value box) 'kept 'gone))
;; as in (let loop ((i 1) (r (thunk))) (if (= i k) r (loop (+ i 1) (thunk))))
(define (step i r) (if (= i 0) r (step (- i 1) (probe))))

(define (captures x y) (if (> x 0) (list (id x) (lambda () y)) y))
(define (assigns x y) (if (> x 0) (begin (set! y (+ y 1)) (list (id x) y)) y))
(define (keeps-for-later x y) (if (> x 0) (begin (id x) (list x y)) y))

(define-values (k-test k-arm count) (values #f #f 0))
;; the test captures a continuation before either arm has cleared anything
(define (resumed-in-test flag y)
  (if (call/cc (lambda (k) (set! k-test k) flag)) (list (id 1) 'then) (list (id 2) y)))
;; the arm captures one after it has cleared y
(define (resumed-in-arm x y)
  (if (> x 0) (list (call/cc (lambda (k) (set! k-arm k) x)) 'arm) y))

(check-table "frame slots"
  '(("(step 1 (fresh))" "gone")
    ("(step 0 (list 4 5))" "(4 5)")
    ("((cadr (captures 1 'y)))" "y")
    ("(assigns 1 41)" "(1 42)")
    ("(keeps-for-later 1 'y)" "(1 y)")
    ("(let ((r (resumed-in-test #t 'why)))
        (set! count (+ count 1))
        (if (= count 1) (k-test #f) (list r count)))"
     "((2 why) 2)")
    ("(set! count 0)
      (let ((r (resumed-in-arm 1 'y)))
        (set! count (+ count 1))
        (if (< count 3) (k-arm (+ 10 count)) (list r count)))"
     "((12 arm) 3)")))

(report)
