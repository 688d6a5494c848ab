; The checks of the test programs: each check writes a line to the log
; that the program opened with start-checks, and failed counts the checks
; that failed.

(define log #f)
(define failed 0)
(define (start-checks path) (set! log (open-output-file path 'truncate)))

(define (check what got want)
  (let ([ok? (equal? got want)])
    (unless ok? (set! failed (+ failed 1)))
    (fprintf log "~a ~s: got ~s~a~n" (if ok? "ok  " "FAIL") what got (if ok? "" (format ", want ~s" want)))
    (flush-output log)))
(define (check-table title cases)
  (for-each (lambda (c) (check (list title (car c)) ((cadr c)) (caddr c))) cases))

(define (error-text thunk)
  (with-handlers ([void (lambda (e) (if (exn? e) (exn-message e) e))]) (thunk) 'no-error))

; Waits for a condition, giving the event loop its turn; #f after the
; deadline.
(define (wait-for ready?)
  (let loop ([deadline (+ (current-milliseconds) 20000)])
    (cond [(ready?) #t]
          [(> (current-milliseconds) deadline) #f]
          [else (yield) (sleep 0.01) (loop deadline)])))
