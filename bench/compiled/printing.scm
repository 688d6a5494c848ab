;; Numbers printed to strings: 3 * 10^5 integers, fractions and doubles.
(define (go i acc)
  (if (= i 0) acc
      (go (- i 1) (+ acc (string-length (number->string (* i 7919)))
                     (string-length (number->string (/ i 7)))
                     (string-length (number->string (/ i 8.0)))))))
(display (go 100000 0)) (newline)
