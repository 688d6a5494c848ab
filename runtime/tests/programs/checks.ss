; What the programs here share: their log of checks in the directory given
; as the first argument, tables of cases, error texts, and waiting for a
; condition while events are handled.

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
