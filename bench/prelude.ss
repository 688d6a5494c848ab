;; Put before every Scheme benchmark program by bench/side-by-side: the
;; clock, and a timer that prints "<name> <milliseconds per run> ms", to the
;; nanosecond (rows of many runs resolve below the clock's unit).
(define (now) (current-inexact-ms))
(define (timed name reps thunk)
  (let ((t0 (now)))
    (let loop ((k reps) (r #f))
      (if (> k 0)
          (loop (- k 1) (thunk))
          (begin
            (display name) (display " ")
            (display (/ (round (* 1000000 (/ (- (now) t0) reps))) 1000000.0))
            (display " ms") (newline)
            r)))))
