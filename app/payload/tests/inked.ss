; How much a drawing context holds: its pixels that are not white, sampled
; every 4th in both directions over WIDTH x HEIGHT.
(define (inked dc width height)
  (let ((c (make-object color%)))
    (let loop ((x 0) (y 0) (n 0))
      (cond ((>= y height) n)
            ((>= x width) (loop 0 (+ y 4) n))
            (else
             (send dc get-pixel x y c)
             (loop (+ x 4) y
                   (if (and (= (send c red) 255) (= (send c green) 255) (= (send c blue) 255)) n (+ n 1))))))))
