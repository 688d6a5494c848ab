; Sprucetop's turtles drawing into two memory bitmaps that stand for the
; graphics canvas's window and its off-screen copy. Run by the runtime
; image; argument: the directory of the application's sources.

(load-relative "sprucetop-canvas.ss")
(stand-in-canvas 300 300)
(define (pixel dc x y)
  (let ((c (make-object color%)))
    (send dc get-pixel x y c)
    (list (send c red) (send c green) (send c blue))))
(define black '(0 0 0))
(define blank '(255 255 255))
(define window (send gfxcanvas get-dc))
(define back (ivar gfxcanvas back-dc))

(load (build-path source-dir "turtles.ss"))

(define (error-text thunk)
  (with-handlers ((exn? exn-message)) (thunk) 'no-error))
(define (both x y) (list (pixel window x y) (pixel back x y)))

;; forward 100 from the centre goes right; left 90 and forward 50 go up
(define t (maketurtle))
(check 'fresh-info (t 'info) '(x: 0 y: 0 angle: 0 color: "black" width: 1 style: solid showturtle? #f pendown? #f))
((t 'pendown))
((t 'forward) 100)
(check 'line-right (both 200 150) (list black black))
(check 'line-right-ends (both 252 150) (list blank blank))
((t 'left) 90)
((t 'forward) 50)
(check 'line-up (both 250 125) (list black black))
(check 'exact-along-the-axes (list (cadr (t 'info)) (cadddr (t 'info))) '(100 -50))
;; setpos moves without drawing, whatever the pen
((t 'setpos) 100 34)
(check 'setpos-info (list (cadr (t 'info)) (cadddr (t 'info))) '(100 34))
(check 'setpos-draws-nothing (both 250 170) (list blank blank))
;; with the pen up forward draws nothing
((t 'penup))
((t 'setangle) 0)
((t 'forward) -40)
(check 'pen-up (both 230 184) (list blank blank))

;; headings stay in (-360, 360)
(check 'angles
       (map (lambda (a) ((t 'setangle) a) (list-ref (t 'info) 5)) '(400 -400 -30 359.5 720))
       '(40 -40 -30 359.5 0))
;; an inexact heading gives inexact coordinates
(define u (maketurtle))
((u 'left) 45)
((u 'forward) 10)
(check 'inexact (inexact? (cadr (u 'info))) #t)

;; the stack
(define s (maketurtle))
(check 'pop-empty (error-text (lambda () ((s 'popturtle)))) "Stack Empty!")
((s 'setpos) 10 20)
((s 'setangle) 30)
((s 'pushturtle))
((s 'gohome))
(check 'gohome (list-ref (s 'info) 5) 0)
((s 'popturtle))
(check 'popped (list (cadr (s 'info)) (cadddr (s 'info)) (list-ref (s 'info) 5)) '(10 20 30))
(check 'unknown-request (error-text (lambda () (s 'dance))) "Unknown request -- TURTLE    dance")

;; a shown turtle is a triangle at its position; hiding it paints it over
(define v (maketurtle))
((v 'setpos) -100 -100)
((v 'showturtle))
(check 'triangle-back (both 44 50) (list black black))
((v 'hideturtle))
(check 'triangle-erased (both 44 50) (list blank blank))

;; the pen's own settings; a pen the pen class refuses (a width over 255) stops the move
(define w (maketurtle))
((w 'setpos) -100 100)
((w 'pendown))
((w 'setpencolor) "red")
((w 'setpenwidth) 3)
((w 'forward) 30)
(define red (let ((c (send the-color-database find-color "red"))) (list (send c red) (send c green) (send c blue))))
(check 'red-line (both 65 250) (list red red))
((w 'setpenwidth) 300)
(define before (w 'info))
(check 'bad-pen-fails (string? (error-text (lambda () ((w 'forward) 10)))) #t)
(check 'bad-pen-keeps-state (w 'info) before)

;; text goes to the window only; clearscreen clears both and draws the axes
(check 'text-result (my-draw-text "Hi" -140 -140) 'done)
(define (inked? dc)
  (let loop ((i 0))
    (and (< i 400)
         (or (not (equal? (pixel dc (+ 10 (modulo i 20)) (+ 10 (quotient i 20))) blank))
             (loop (+ i 1))))))
(check 'text-on-window-only (list (inked? window) (inked? back)) '(#t #f))
(check 'clearscreen (clearscreen) 'done)
(check 'cleared (list (both 200 150) (inked? window) axes-drawn) (list (list blank blank) #f 1))

(end-checks)
