;; Sprucetop started for a test that drives it from outside, with the keys
;; and the mouse of the window system. What the test cannot see from
;; outside is written to STATE-FILE whenever it changes: the turtles'
;; origin on the screen, a row of the off-screen copy of the graphics
;; canvas, and the transcript's text.
;;   tolvin -mv -f sprucetop-driven.ss -- PAYLOAD SOURCES WORK-DIR ICONS-DIR ASSETS-DIR STATE-FILE
;; The state file's lines:
;;   origin SX SY       the screen point of the turtles' origin (0, 0)
;;   back ROW           back-dc's pixels on the origin's row, from 20 left
;;                      of the origin to 140 right of it: # inked, . white
;;   text               then the transcript's text, then a line <end>
(load-relative "start-sprucetop.ss")
(define state-file (vector-ref argv 5))

(define (back-row)
  (let ((dc (ivar gfxcanvas back-dc)) (c (make-object color%)))
    (let loop ((x (+ base-x 140)) (row '()))
      (if (< x (- base-x 20))
          (apply string row)
          (begin
            (send dc get-pixel x base-y c)
            (loop (- x 1)
                  (cons (if (and (= (send c red) 255) (= (send c green) 255) (= (send c blue) 255)) #\. #\#)
                        row)))))))

(define (state)
  (let-values (((sx sy) (send gfxcanvas client->screen base-x base-y)))
    (string-append "origin " (number->string sx) " " (number->string sy) (string #\newline)
                   "back " (back-row) (string #\newline)
                   "text" (string #\newline) (send transcripteditor get-text) (string #\newline)
                   "<end>" (string #\newline))))

;; written whole each time: a reader that meets a file being written sees
;; no <end> and looks again
(define written "")
(define (write-state)
  (let ((now (state)))
    (unless (string=? now written)
      (with-handlers ((exn? void))
        (call-with-output-file state-file (lambda (p) (runtime-display now p)) 'truncate)
        (set! written now)))))

(define state-timer%
  (class timer% ()
    (override (notify write-state))
    (sequence (super-init))))
(send (make-object state-timer%) start 50)
