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

(load-relative "inked.ss")
(define (back-dc-ink) (inked (ivar gfxcanvas back-dc) width height))

(define (run program)
  (with-handlers ((exn? exn-message))
    (myeval program the-global-environment)
    'done))

(for-each
 (lambda (sample)
   (clearscreen)
   (check (car sample) (run (cadr sample)) 'done)
   (check (list (car sample) 'drawn) (> (back-dc-ink) 20) #t))
 sample-programs)

;; the samples' procedures and turtles stay defined: after Koch Triangle a
;; typed (koch tu 90 2) draws another curve from the turtle's place
(clearscreen)
(run kochtriangle)
(define before (back-dc-ink))
(check 'koch-again (run '(koch tu 90 2)) 'done)
(check 'koch-again-drawn (> (back-dc-ink) before) #t)

(end-checks)
