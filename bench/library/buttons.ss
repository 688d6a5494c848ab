; Makes and shows ROUNDS frames of 500 buttons (20 rows of 25 in
; horizontal panels inside a vertical panel) and writes the milliseconds
; of each, from the first make-object to the end of show, to OUTPUT.
;   tolvin-image -mV -f buttons.ss -- OUTPUT ROUNDS
(define output (vector-ref argv 0))
(define rounds (string->number (vector-ref argv 1)))
(define out (open-output-file output 'truncate))
(let loop ([i 0])
  (when (< i rounds)
    (let ([start (current-milliseconds)]
          [f (make-object frame% "Buttons" #f #f #f 0 0)])
      (let ([column (make-object vertical-panel% f)])
        (let rows ([r 0])
          (when (< r 20)
            (let ([row (make-object horizontal-panel% column)])
              (let buttons ([b 0])
                (when (< b 25)
                  (make-object button% (number->string (+ (* r 25) b)) row void)
                  (buttons (+ b 1)))))
            (rows (+ r 1)))))
      (send f show #t)
      (fprintf out "~a~n" (- (current-milliseconds) start))
      (yield)
      (send f show #f))
    (loop (+ i 1))))
(close-output-port out)
(exit 0)
