;; The Logo evaluator loaded from SOURCE-DIR (bound by the loading program)
;; with the application's flags, and stand-ins for its transcript and
;; turtles; a fresh global environment.
(define break? #f)
(define with_debugging? #t)
(define show_log? #f)
(define transcripteditor #f)
(define (maketurtle) (lambda (request) (lambda arguments 'ok)))
(define (clearscreen) 'done)
(define (my-draw-text text x y) 'done)
(define runtime-printf printf)
(for-each (lambda (file) (load (build-path source-dir file)))
          '("printing.ss" "primitives.ss" "environment.ss" "evaluator.ss" "logo-forms.ss"))
(setup-global-environment)
