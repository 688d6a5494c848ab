;; Filling a vector of 10^6 elements and summing it, 10 times (every sum a
;; fixnum, as on 32-bit words).
(define (fill! v)
  (let loop ((i 0)) (if (< i (vector-length v)) (begin (vector-set! v i (remainder i 1000)) (loop (+ i 1))))))
(define (sum v)
  (let loop ((i 0) (s 0)) (if (< i (vector-length v)) (loop (+ i 1) (+ s (vector-ref v i))) s)))
(define v (make-vector 1000000 0))
(define (rounds k acc) (if (= k 0) acc (begin (fill! v) (rounds (- k 1) (sum v)))))
(display (rounds 10 0)) (newline)
