;; The exit sequence: the question, the can-exit and on-exit callbacks (the
;; most recent first) and the runtime's exit, queued.
(require-relative-library "frameworks.ss")
(unit/sig framework:exit^
  (import [preferences : framework:preferences^]
          [gui-utils : framework:gui-utils^]
          tolvin^)

  (define can?-callbacks '())
  (define on-callbacks '())

  ;; Puts a callback in front of the list that get and put! reach; the
  ;; result takes it out again.
  (define (inserter who get put!)
    (lambda (f)
      (unless (and (procedure? f) (procedure-arity-includes? f 0))
        (raise-type-error who "procedure (arity 0)" f))
      (put! (cons f (get)))
      (lambda () (put! (let loop ([l (get)])
                         (cond [(null? l) '()]
                               [(eq? (car l) f) (cdr l)]
                               [else (cons (car l) (loop (cdr l)))]))))))

  (define insert-can?-callback
    (inserter 'insert-can?-callback (lambda () can?-callbacks) (lambda (l) (set! can?-callbacks l))))
  (define insert-on-callback
    (inserter 'insert-on-callback (lambda () on-callbacks) (lambda (l) (set! on-callbacks l))))

  ;; The frame the exit was asked from: the question's parent.
  (define frame-exiting (make-parameter #f))

  (define (can-exit?) (andmap (lambda (f) (f)) can?-callbacks))

  (define (on-exit) (for-each (lambda (f) (f)) on-callbacks))

  (define exiting? #f)

  ;; #f when the user or a callback refused, or while another exit runs.
  (define (exit)
    (and (not exiting?)
         (dynamic-wind
          (lambda () (set! exiting? #t))
          (lambda ()
            (and (or (not (preferences:get 'framework:verify-exit))
                     (gui-utils:get-choice (string-append "Are you sure you want to " "exit" "?")
                                           "Exit" "Cancel" "Warning" #f (frame-exiting)))
                 (can-exit?)
                 (begin
                   (on-exit)
                   (queue-callback (lambda () (#%exit)))
                   #t)))
          (lambda () (set! exiting? #f))))))
