;; The math library.
(require-relative-library "maths.ss")
(unit/sig kvlib:math^
  (import)
  (define pi (* 4 (atan 1)))
  (define e (exp 1))
  (define (check who x)
    (unless (number? x) (raise-type-error who "number" x)))
  (define (square x) (check 'square x) (* x x))
  ;; -1, 0 or 1 by the sign of a real number (inexact for an inexact one).
  (define (sgn x)
    (unless (real? x) (raise-type-error 'sgn "real number" x))
    (let ([s (cond [(positive? x) 1] [(negative? x) -1] [else 0])])
      (if (exact? x) s (exact->inexact s))))
  (define (conjugate z)
    (check 'conjugate z)
    (make-rectangular (real-part z) (- (imag-part z))))
  (define (sinh x) (check 'sinh x) (/ (- (exp x) (exp (- x))) 2))
  (define (cosh x) (check 'cosh x) (/ (+ (exp x) (exp (- x))) 2)))
