;; A floating-point loop: 3 * 10^6 steps of a small recurrence.
(define (go i x s) (if (= i 0) s (go (- i 1) (* 0.5 (+ x (/ 2.0 x))) (+ s (* x 1e-6)))))
(display (go 3000000 1.0 0.0)) (newline)
