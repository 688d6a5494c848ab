;; The Logo evaluator on a few programs a learner writes: milliseconds of
;; each, the median of ROUNDS runs. Run by bench/sprucetop/evaluator.
;;   lumex evaluator.ss SPRUCETOP-SOURCE-DIR [ROUNDS]
(define source-dir (vector-ref argv 0))
(define rounds (if (> (vector-length argv) 1) (string->number (vector-ref argv 1)) 5))

;; a stand-in for the event loop
(define (yield) #f)
(load-relative "logo.ss")
(for-each (lambda (d) (myeval d the-global-environment))
          '((define (count n) (if (= n 0) 0 (count (- n 1))))
            (define (depth n) (if (= n 0) 0 (+ 1 (depth (- n 1)))))
            (define (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))
            (maketurtle tu)))

(define programs
  '(("a tail loop, (count 100000)" (count 100000))
    ("non-tail recursion, (depth 20000)" (depth 20000))
    ("(fib 18)" (fib 18))
    ("a turtle's repeat of 10000" (repeat 10000 (forward tu 10) (right tu 91)))))

(define (run-ms program)
  (let ((start (current-milliseconds)))
    (myeval program the-global-environment)
    (- (current-milliseconds) start)))

(define (insert x l)
  (if (or (null? l) (<= x (car l))) (cons x l) (cons (car l) (insert x (cdr l)))))
(define (median l)
  (let ((s (let sort ((l l)) (if (null? l) '() (insert (car l) (sort (cdr l)))))))
    (list-ref s (quotient (length s) 2))))

(for-each
 (lambda (p)
   (let loop ((i 0) (times '()))
     (if (< i rounds)
         (loop (+ i 1) (cons (run-ms (cadr p)) times))
         (runtime-printf "~a: ~a ms~n" (car p) (median times)))))
 programs)
