;; 10^6 live pairs held while 2 * 10^7 short-lived pairs are made, so that
;; every collection marks the long-lived list again.
(define (build n acc) (if (= n 0) acc (build (- n 1) (cons n acc))))
(define keep (build 1000000 '()))
(define (churn k acc) (if (= k 0) acc (churn (- k 1) (car (cons k acc)))))
(define (rounds r) (if (> r 0) (begin (churn 1000000 0) (build 1000 '()) (rounds (- r 1)))))
(rounds 20)
(display (length keep)) (newline)
