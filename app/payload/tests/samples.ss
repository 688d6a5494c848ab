; Sprucetop's sample programs run by its Logo evaluator, with its turtles
; drawing into two memory bitmaps that stand for the graphics canvas's
; window and its off-screen copy. Run by the runtime image; argument: the
; directory of the application's sources.

(load-relative "sprucetop-canvas.ss")
(define width 512)
(define height 760)
(stand-in-canvas width height)

;; what the evaluator expects of the application
(define break? #f)
(define with_debugging? #f)
(define show_log? #f)
(define transcripteditor (make-object text%))

(for-each (lambda (file) (load (build-path source-dir file)))
          '("printing.ss" "turtles.ss" "primitives.ss" "environment.ss" "evaluator.ss" "logo-forms.ss"
            "samples.ss"))
(setup-global-environment)

;; pixels of the off-screen copy that are not white, sampled every 4th
(define (inked)
  (let ((c (make-object color%)) (dc (ivar gfxcanvas back-dc)))
    (let loop ((x 0) (y 0) (n 0))
      (cond ((>= y height) n)
            ((>= x width) (loop 0 (+ y 4) n))
            (else
             (send dc get-pixel x y c)
             (loop (+ x 4) y
                   (if (and (= (send c red) 255) (= (send c green) 255) (= (send c blue) 255)) n (+ n 1))))))))

(define (run program)
  (with-handlers ((exn? exn-message))
    (myeval program the-global-environment)
    'done))

(for-each
 (lambda (sample)
   (clearscreen)
   (check (car sample) (run (cadr sample)) 'done)
   (check (list (car sample) 'drawn) (> (inked) 20) #t))
 sample-programs)

;; the samples' procedures and turtles stay defined: after Koch Triangle a
;; typed (koch tu 90 2) draws another curve from the turtle's place
(clearscreen)
(run kochtriangle)
(define before (inked))
(check 'koch-again (run '(koch tu 90 2)) 'done)
(check 'koch-again-drawn (> (inked) before) #t)

(end-checks)
