; What the programs here share: their log of checks in the directory given
; as the first argument, tables of cases, error texts, waiting for a
; condition while events are handled, and windriver (the second argument,
; when a program takes it) run from the program.

(define out (vector-ref argv 0))
(define log #f)
(define failed 0)
(define (open-check-log name)
  (set! log (open-output-file (string-append out "/" name) 'truncate)))
(define (check what got want)
  (let ([ok? (equal? got want)])
    (unless ok? (set! failed (+ failed 1)))
    (fprintf log "~a ~s: got ~s~a~n" (if ok? "ok  " "FAIL") what got (if ok? "" (format ", want ~s" want)))
    (flush-output log)))
(define (check-table title cases)
  (for-each (lambda (c) (check (list title (car c)) ((cadr c)) (caddr c))) cases))
; closes the log; the exit status is 1 when a check failed
(define (end-checks)
  (close-output-port log)
  (exit (if (zero? failed) 0 1)))

(define (error-text thunk)
  (with-handlers ([void (lambda (e) (if (exn? e) (exn-message e) e))]) (thunk) 'no-error))

; Waits for a condition, giving the event loop its turn; #f after the
; deadline.
(define (wait-for ready?)
  (let loop ([deadline (+ (current-milliseconds) 20000)])
    (cond [(ready?) #t]
          [(> (current-milliseconds) deadline) #f]
          [else (yield) (sleep 0.01) (loop deadline)])))

(define (read-all in)
  (let loop ([acc '()])
    (let ([c (read-char in)])
      (if (eof-object? c) (list->string (reverse acc)) (loop (cons c acc))))))

; Starts windriver with the arguments; the answer waits for it to end
; (the event loop runs meanwhile) and answers what it printed, or 'failed.
(define (drive-async . args)
  (let* ([windriver (let ([p (vector-ref argv 1)])
                      ;; a path of the Unix file system is drive Z: under Wine
                      (if (char=? (string-ref p 0) #\/) (string-append "Z:" p) p))]
         [p (apply process* windriver args)]
         [control (list-ref p 4)])
    (close-output-port (cadr p))
    (lambda ()
      (wait-for (lambda () (not (eq? (control 'status) 'running))))
      (let ([text (read-all (car p))])
        (close-input-port (car p))
        (close-input-port (cadddr p))
        (if (eq? (control 'status) 'done-ok) text 'failed)))))
(define (drive . args) ((apply drive-async args)))
