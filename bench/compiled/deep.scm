;; Non-tail recursion 10^6 deep, three times.
(define (build n) (if (= n 0) '() (cons n (build (- n 1)))))
(define (sum l) (if (null? l) 0 (+ (car l) (sum (cdr l)))))
(display (list (sum (build 1000000)) (sum (build 1000000)) (sum (build 1000000)))) (newline)
