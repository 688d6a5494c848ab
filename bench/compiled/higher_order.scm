;; map, a filter and folds written in the program over lists of 10^4, 200 times.
(define (filter p l) (cond ((null? l) '()) ((p (car l)) (cons (car l) (filter p (cdr l)))) (else (filter p (cdr l)))))
(define (fold f acc l) (if (null? l) acc (fold f (f (car l) acc) (cdr l))))
(define (iota n) (let loop ((i n) (l '())) (if (= i 0) l (loop (- i 1) (cons i l)))))
(define data (iota 10000))
(define (round-once)
  (fold + 0 (map (lambda (x) (* x 3)) (filter (lambda (x) (even? x)) (map (lambda (x) (+ x 1)) data)))))
(define (rounds k acc) (if (= k 0) acc (rounds (- k 1) (round-once))))
(display (rounds 200 0)) (newline)
