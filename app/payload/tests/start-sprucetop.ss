;; Sprucetop started from the payload's registrations and the
;; application's sources, for the tests that look at its windows. The
;; arguments: PAYLOAD SOURCES WORK-DIR ICONS-DIR ASSETS-DIR. WORK-DIR is made
;; fresh (preferences folder and collections); the application runs in
;; ASSETS-DIR, beside its pictures and sounds. Loaded relative to the test.
(load-relative "framework-support.ss")
(define sources (path->complete-path (vector-ref argv 1)))
(define work (path->complete-path (vector-ref argv 2)))
(define assets (path->complete-path (vector-ref argv 4)))
(start-framework (vector-ref argv 0) work (vector-ref argv 3))
(current-directory assets)

;; the application prints to its transcript: the tests print with these
(define runtime-display display)
(define runtime-newline newline)
(for-each (lambda (file) (load (build-path sources file)))
          '("windows.ss" "printing.ss" "turtles.ss" "primitives.ss" "environment.ss" "evaluator.ss"
            "logo-forms.ss" "help.ss" "samples.ss" "transcript.ss" "start.ss"))
(sprucetop-start)
