;; restart-lumex: a fresh interpreter in a new namespace, started with
;; command-line arguments, inside the running one.
(require-relative-library "restarts.ss")
(unit/sig kvlib:restart^
  (import)
  ;; (restart-lumex arguments exit? [init-namespace]): arguments is a
  ;; vector of strings: "-e EXPR" evaluates, "-f FILE" or a plain file
  ;; name loads, "-v" shows the banner, "-i" asks for the loop after them,
  ;; "--" ends the switches (the rest become argv). Without a file or an
  ;; expression the read-eval-print loop runs. The result is #t when every
  ;; step succeeded; exit? decides whether exit ends the whole program.
  (define restart-lumex
    (case-lambda
     [(args exit?) (restart-lumex args exit? void)]
     [(args exit? init)
      (unless (and (vector? args) (andmap string? (vector->list args)))
        (raise-type-error 'restart-lumex "vector of strings" args))
      (unless (procedure? init) (raise-type-error 'restart-lumex "procedure" init))
      (let ([ns (make-namespace)]
            [ok #t])
        (let-values ([(steps rest repl?) (parse (vector->list args))])
          (let/ec done
            (parameterize ([current-namespace ns]
                           [exit-handler (if exit? (exit-handler) (lambda (v) (done #f)))])
              (init)
              (global-defined-value 'argv (list->vector rest))
              (for-each (lambda (step)
                          (unless (with-handlers ([exn? (lambda (e)
                                                          ((error-display-handler) (exn-message e))
                                                          #f)])
                                    (step)
                                    #t)
                            (set! ok #f)))
                        steps)
              (when repl? (read-eval-print-loop))))
          ok))]))

  (define (parse args)
    (let loop ([args args] [steps '()] [loaded? #f] [repl? #f])
      (cond
       [(null? args) (values (reverse steps) '() (or repl? (not loaded?)))]
       [(string=? (car args) "--") (values (reverse steps) (cdr args) (or repl? (not loaded?)))]
       [(member (car args) '("-e" "-f"))
        (when (null? (cdr args))
          (error 'restart-lumex "missing argument after ~a" (car args)))
        (let ([x (cadr args)])
          (loop (cddr args)
                (cons (if (string=? (car args) "-e")
                          (lambda () (eval (read (open-input-string x))))
                          (lambda () (load x)))
                      steps)
                #t repl?))]
       [(string=? (car args) "-v") (loop (cdr args) (cons (lambda () (display (banner))) steps) loaded? repl?)]
       [(string=? (car args) "-i") (loop (cdr args) steps loaded? #t)]
       [(and (positive? (string-length (car args))) (char=? (string-ref (car args) 0) #\-))
        (error 'restart-lumex "bad switch: ~a" (car args))]
       [else (let ([x (car args)])
               (values (reverse (cons (lambda () (load x)) steps)) (cdr args) repl?))]))))
