;; Plain evaluator work without continuations: fib 30, tak 24 16 8 and a
;; loop calling a closure of three arguments a million times. Plain R5RS, so
;; that lumex, scheme48 and guile run the same text; prints the results.
(define (fib n)
  (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))

(define (tak x y z)
  (if (not (< y x)) z
      (tak (tak (- x 1) y z) (tak (- y 1) z x) (tak (- z 1) x y))))

(define (calls n)
  (let ((f (lambda (a b c) (if (< a b) c (+ c 1)))))
    (let loop ((i 0) (acc 0))
      (if (= i n) acc (loop (+ i 1) (f i 500000 acc))))))

(display "fib 30: ") (display (fib 30)) (newline)
(display "tak 24 16 8: ") (display (tak 24 16 8)) (newline)
(display "closure calls 10^6: ") (display (calls 1000000)) (newline)
