; What the Sprucetop tests run by the runtime image share: the checks (the
; application's printer replaces display and newline, so they print with
; the runtime's own), and the graphics canvas stood in by two memory
; bitmaps for its window and its off-screen copy, with the turtles' origin
; at their centre. Argument of the tests: the directory of the
; application's sources.

(define source-dir (vector-ref argv 0))
(define runtime-display display)
(define runtime-newline newline)
(define failed 0)
(define (check what got want)
  (unless (equal? got want)
    (set! failed (+ failed 1))
    (runtime-display what) (runtime-display ": got ") (write got) (runtime-display ", want ") (write want)
    (runtime-newline)))
; exits with 1 after printing every check that failed
(define (end-checks) (exit (if (zero? failed) 0 1)))

(define white (make-object color% 255 255 255))
(define (fresh-dc width height)
  (let ((dc (make-object bitmap-dc%)))
    (send dc set-bitmap (make-object bitmap% width height))
    (send dc set-background white)
    (send dc clear)
    dc))

; defines gfxcanvas, base-x and base-y; axes-drawn counts draw-the-axes
(define axes-drawn 0)
(define gfxcanvas #f)
(define base-x 0)
(define base-y 0)
(define (stand-in-canvas width height)
  (set! gfxcanvas
        (make-object
         (class object% ()
           (public (window-dc (fresh-dc width height))
                   (back-dc (fresh-dc width height))
                   (get-dc (lambda () window-dc))
                   (draw-the-axes (lambda () (set! axes-drawn (+ axes-drawn 1)))))
           (sequence (super-init)))))
  (set! base-x (quotient width 2))
  (set! base-y (quotient height 2)))
