;; A tail-recursive counting loop of 10^7 iterations.
(define (count n) (let loop ((i 0)) (if (< i n) (loop (+ i 1)) i)))
(display (count 10000000)) (newline)
