;; Non-tail recursion 10^6 deep: a sum that returns through every frame and
;; a list built on the way back, each three times. Plain R5RS, the same
;; text for lumex and guile; prints the results.
(define (count-up n) (if (= n 0) 0 (+ 1 (count-up (- n 1)))))
(define (build n) (if (= n 0) '() (cons n (build (- n 1)))))
(define (repeat k thunk) (let loop ((i 1) (r (thunk))) (if (= i k) r (loop (+ i 1) (thunk)))))
(display "count-up 10^6 x 3: ")
(display (repeat 3 (lambda () (count-up 1000000))))
(newline)
(display "build 10^6 x 3: ")
(display (length (repeat 3 (lambda () (build 1000000)))))
(newline)
