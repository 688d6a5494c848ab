;; Autosaving: registered editors, held weakly, are asked to autosave each
;; time a one-shot timer of framework:autosave-delay seconds fires, while
;; framework:autosaving-on? is true; the timer then starts again with the
;; delay of that moment.
(require-relative-library "frameworks.ss")
(unit/sig framework:autosave^
  (import [preferences : framework:preferences^]
          tolvin^)

  (define editors '()) ; weak boxes of the registered editors
  (define timer #f)

  (define (start-timer)
    (send timer start (* 1000 (preferences:get 'framework:autosave-delay)) #t))

  ;; the editors still alive, the collected ones dropped
  (define (live-editors)
    (set! editors (let loop ([l editors])
                    (cond [(null? l) '()]
                          [(weak-box-value (car l)) (cons (car l) (loop (cdr l)))]
                          [else (loop (cdr l))])))
    (map weak-box-value editors))

  (define (tick)
    (when (preferences:get 'framework:autosaving-on?)
      (for-each (lambda (e) (when e (send e do-autosave))) (live-editors)))
    (start-timer))

  (define autosave-timer%
    (class timer% ()
      (override [notify (lambda () (tick))])
      (sequence (super-init))))

  (define (register editor)
    (set! editors (cons (make-weak-box editor) editors))
    (unless timer
      (set! timer (make-object autosave-timer%))
      (start-timer))))
