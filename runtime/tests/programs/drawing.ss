; Draws into memory bitmaps and a PostScript file, checking the bitmaps'
; pixels as it goes. Argument: the directory for draw.ps and draw.bmp.
; Exits with 1 after printing every check that failed.

(define out (vector-ref argv 0))
(define failed 0)
(define (check what got want)
  (unless (equal? got want)
    (set! failed (+ failed 1))
    (display what) (display ": got ") (write got) (display ", want ") (write want) (newline)))

(define white (make-object color% 255 255 255))
(define (rgb r g b) (make-object color% r g b))
(define (fresh-dc w h)
  (let ((dc (make-object bitmap-dc%)))
    (send dc set-bitmap (make-object bitmap% w h))
    (send dc set-background white)
    (send dc clear)
    dc))
(define (pixel dc x y)
  (let ((c (make-object color%)))
    (send dc get-pixel x y c)
    (list (send c red) (send c green) (send c blue))))
(define (use dc pen-colour brush-colour)
  (send dc set-pen (if pen-colour (make-object pen% pen-colour 1 'solid) (make-object pen% "black" 1 'transparent)))
  (send dc set-brush (if brush-colour (make-object brush% brush-colour 'solid) (make-object brush% "black" 'transparent))))
(define (inked? dc x y w h)
  (let loop ((i 0))
    (and (< i (* w h))
         (or (not (equal? (pixel dc (+ x (modulo i w)) (+ y (quotient i w))) '(255 255 255)))
             (loop (+ i 1))))))

; Shapes: a pixel inside each, and one outside.
(define shapes (fresh-dc 100 100))
(define red '(255 0 0))
(define blank '(255 255 255))
(for-each
 (lambda (shape)
   (let ((name (car shape)) (draw (cadr shape)) (in (caddr shape)) (outside (cadddr shape)))
     (send shapes clear)
     (draw)
     (check (list name 'inside) (apply pixel shapes in) red)
     (check (list name 'outside) (apply pixel shapes outside) blank)))
 (list
  (list 'line (lambda () (use shapes (rgb 255 0 0) #f) (send shapes draw-line 10 50 90 50)) '(50 50) '(50 52))
  (list 'lines (lambda () (use shapes (rgb 255 0 0) #f)
                 (send shapes draw-lines (list (make-object point% 10 10) (make-object point% 10 90)) 5 0))
        '(15 50) '(10 50))
  (list 'rectangle (lambda () (use shapes #f (rgb 255 0 0)) (send shapes draw-rectangle 20 20 30 30)) '(30 30) '(55 30))
  (list 'rounded (lambda () (use shapes #f (rgb 255 0 0)) (send shapes draw-rounded-rectangle 10 10 80 80 30))
        '(50 50) '(11 11))
  (list 'ellipse (lambda () (use shapes #f (rgb 255 0 0)) (send shapes draw-ellipse 10 10 80 80)) '(50 50) '(12 12))
  (list 'arc (lambda () (use shapes #f (rgb 255 0 0)) (send shapes draw-arc 10 10 80 80 0 1.5707963))
        '(60 40) '(40 60))
  (list 'polygon (lambda () (use shapes #f (rgb 255 0 0))
                   (send shapes draw-polygon (list (make-object point% 0 0) (make-object point% 60 0)
                                                   (make-object point% 0 60))))
        '(10 10) '(50 50))
  (list 'spline (lambda () (use shapes (rgb 255 0 0) #f) (send shapes draw-spline 10 90 50 10 90 90))
        '(50 30) '(50 50))
  (list 'point (lambda () (use shapes (rgb 255 0 0) #f) (send shapes draw-point 33 44)) '(33 44) '(34 44))))

; A rectangle of width 0 draws nothing.
(send shapes clear)
(use shapes #f (rgb 255 0 0))
(send shapes draw-rectangle 20 20 0 30)
(check 'empty-rectangle (inked? shapes 15 15 10 40) #f)

; A clipping region limits drawing.
(send shapes clear)
(define clip (make-object region% shapes))
(send clip set-ellipse 0 0 50 50)
(send shapes set-clipping-region clip)
(send shapes draw-rectangle 0 0 100 100)
(send shapes set-clipping-region #f)
(check 'clipped-inside (pixel shapes 25 25) red)
(check 'clipped-corner (pixel shapes 2 2) blank)
(check 'clipped-outside (pixel shapes 75 75) blank)

; Text in each family leaves ink inside its extent, and none to its right.
(define text-dc (fresh-dc 200 40))
(for-each
 (lambda (family)
   (send text-dc clear)
   (send text-dc set-font (make-object font% 14 family 'normal 'normal))
   (send text-dc draw-text "Wg" 4 4)
   (call-with-values (lambda () (send text-dc get-text-extent "Wg"))
     (lambda (w h d a)
       (check (list family 'extent) (and (> w 0) (> h 0)) #t)
       (check (list family 'ink) (inked? text-dc 4 4 (inexact->exact (floor w)) (inexact->exact (floor h))) #t)
       (check (list family 'right) (inked? text-dc (+ 8 (inexact->exact (ceiling w))) 4 20 20) #f))))
 '(default decorative roman script swiss modern system symbol))

; Bitmaps drawn in each blit style: a monochrome picture whose left half
; is black, with red as the colour, over a blue target.
(define picture
  (make-object bitmap%
    (apply string (let loop ((i 0)) (if (= i 10) '() (cons (integer->char 31) (cons (integer->char 0) (loop (+ i 1)))))))
    10 10))
(for-each
 (lambda (style)
   (let ((target (fresh-dc 30 30)))
     (use target #f (rgb 0 0 255))
     (send target draw-rectangle 0 0 30 30)
     (check (list (car style) 'drawn) (send target draw-bitmap picture 10 10 (car style) (rgb 255 0 0)) #t)
     (check (list (car style) 'left-right) (list (pixel target 12 15) (pixel target 17 15)) (cdr style))
     (check (list (car style) 'outside) (pixel target 25 25) '(0 0 255))))
 '((solid (255 0 0) (0 0 255)) (opaque (255 0 0) (255 255 255)) (xor (0 255 0) (0 0 255))))
(check 'failed-bitmap (send shapes draw-bitmap (make-object bitmap% (string-append out "/missing.bmp")) 0 0) #f)

; One bitmap in two contexts.
(check 'two-contexts
       (with-handlers ((exn? exn-message)) (send (make-object bitmap-dc%) set-bitmap (send shapes get-bitmap)))
       "set-bitmap in memory-dc%: bitmap is already installed into a bitmap-dc%: #<object:bitmap%>")

; The shapes bitmap saved and loaded again.
(define saved (string-append out "/draw.bmp"))
(send shapes clear)
(send shapes draw-rectangle 0 0 10 10)
(check 'saved (send (send shapes get-bitmap) save-file saved 'bmp) #t)
(define loaded (fresh-dc 1 1))
(send loaded set-bitmap (make-object bitmap% saved))
(check 'loaded (list (pixel loaded 5 5) (pixel loaded 50 50)) (list red blank))

; PostScript: a region clips a red square, a dashed blue line below it,
; text below that.
(define setup (make-object ps-setup%))
(send setup set-file (string-append out "/draw.ps"))
(current-ps-setup setup)
(define ps (make-object post-script-dc% #f))
(check 'ps-ok (list (send ps ok?) (send ps start-doc "drawing")) '(#t #t))
(send ps start-page)
(send ps set-brush (make-object brush% (rgb 255 0 0) 'solid))
(send ps set-pen (make-object pen% "black" 1 'transparent))
(define square (make-object region% ps))
(send square set-rectangle 100 100 50 50)
(send ps set-clipping-region square)
(send ps draw-rectangle 80 80 100 100)
(send ps set-clipping-region #f)
(send ps set-pen (make-object pen% (rgb 0 0 255) 4 'long-dash))
(send ps draw-line 50 300 400 300)
; Text measured by the metrics of its PostScript font (a guess would make
; every letter as wide as any other), drawn in green at (100, 400).
(send ps set-font (make-object font% 24 'swiss 'normal 'normal))
(send ps set-text-foreground (rgb 0 255 0))
(define (ps-width text) (call-with-values (lambda () (send ps get-text-extent text)) (lambda (w h d a) w)))
(check 'ps-text-widths (map (lambda (t) (/ (round (* 100 (ps-width t))) 100)) '("iiii" "MMMM")) '(21.31 79.97))
(send ps draw-text "MMMM" 100 400)
(send ps end-page)
(send ps end-doc)

(exit (if (zero? failed) 0 1))
