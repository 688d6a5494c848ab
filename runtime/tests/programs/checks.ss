; What the programs of this folder share: a log of checks, one per line,
; and waiting while the event loop takes its turns.
;   (open-checks dir name)  opens dir/name as the log
;   (check what got want), (check-table title cases)
;   (checks-done)           exits with 1 when a check failed, else 0

(define check-log #f)
(define failed 0)

(define (open-checks dir name)
  (set! check-log (open-output-file (string-append dir "/" name) 'truncate)))

(define (check what got want)
  (let ([ok? (equal? got want)])
    (unless ok? (set! failed (+ failed 1)))
    (fprintf check-log "~a ~s: got ~s~a~n" (if ok? "ok  " "FAIL") what got (if ok? "" (format ", want ~s" want)))
    (flush-output check-log)))

; cases: (name thunk expected) each
(define (check-table title cases)
  (for-each (lambda (c) (check (list title (car c)) ((cadr c)) (caddr c))) cases))

(define (note . args)
  (apply fprintf check-log args)
  (flush-output check-log))

(define (checks-done) (exit (if (zero? failed) 0 1)))

(define (error-text thunk)
  (with-handlers ([void (lambda (e) (if (exn? e) (exn-message e) e))]) (thunk) 'no-error))

; Waits for a condition, giving the event loop its turn; #f after the
; deadline.
(define (wait-for ready?)
  (let loop ([deadline (+ (current-milliseconds) 20000)])
    (cond [(ready?) #t]
          [(> (current-milliseconds) deadline) #f]
          [else (yield) (sleep 0.01) (loop deadline)])))
