;; Tables of checks for Scheme-level tests.
;;
;;   (load "check.ss")
;;   (check-table "pairs"
;;     '(("(car '(1 2))" "1")
;;       ("(car 5)" error "car: expects argument of type <pair>; given 5")))
;;   (report)
;;
;; Each case is a source text whose expressions are read and evaluated in
;; turn at top level in the current namespace; the expected text is what
;; `write` prints for the value of the last one, or `error` followed by the
;; message of the exception it raises (a raised value that is not an
;; exception counts by its written text; an error that reaches the error
;; escape handler counts by the text shown). `report` prints
;; "N passed, N failed", lists every failed case with what it got, and
;; exits with status 1 when any case failed.
;;
;; Only core forms and primitives are used here, so that the file works
;; before the built-in macros exist.

(define-values (check-passed check-failed check-failures check-shown)
  (values 0 0 '() ""))

(define-values (check-write-text)
  (lambda (v)
    (let ((port (open-output-string)))
      (write v port)
      (get-output-string port))))

(define-values (check-eval-text)
  (lambda (text)
    (let ((port (open-input-string text)))
      (let loop ((result (void)))
        (let ((datum (read port)))
          (if (eof-object? datum)
              result
              (loop (eval datum))))))))

;; (ok . written-value) or (error . message)
(define-values (check-run)
  (lambda (text)
    (call/ec
     (lambda (k)
       (let ((handler (current-exception-handler))
             (display-handler (error-display-handler))
             (escape-handler (error-escape-handler)))
         (dynamic-wind
          (lambda ()
            (current-exception-handler
             (lambda (e)
               (k (cons 'error
                        (if (exn? e)
                            (let ((m (exn-message e)))
                              (if (string? m) m (check-write-text m)))
                            (check-write-text e))))))
            (error-display-handler (lambda (msg) (set! check-shown msg)))
            (error-escape-handler (lambda () (k (cons 'error check-shown)))))
          (lambda () (cons 'ok (check-write-text (check-eval-text text))))
          (lambda ()
            (current-exception-handler handler)
            (error-display-handler display-handler)
            (error-escape-handler escape-handler))))))))

(define-values (check-case)
  (lambda (name c)
    (let ((text (car c))
          (expected (if (eq? (cadr c) 'error)
                        (cons 'error (caddr c))
                        (cons 'ok (cadr c)))))
      (let ((got (check-run text)))
        (if (equal? got expected)
            (set! check-passed (+ check-passed 1))
            (begin
              (set! check-failed (+ check-failed 1))
              (set! check-failures
                    (cons (list name text expected got) check-failures))))))))

(define-values (check-table)
  (lambda (name cases)
    (for-each (lambda (c) (check-case name c)) cases)))

(define-values (check-show)
  (lambda (r)
    (if (eq? (car r) 'error)
        (begin (display "error ") (write (cdr r)))
        (display (cdr r)))
    (newline)))

(define-values (report)
  (lambda ()
    (for-each
     (lambda (f)
       (display "FAILED ")
       (display (car f))
       (display ": ")
       (write (cadr f))
       (newline)
       (display "  expected: ")
       (check-show (caddr f))
       (display "  got:      ")
       (check-show (cadddr f)))
     (reverse check-failures))
    (display check-passed)
    (display " passed, ")
    (display check-failed)
    (display " failed")
    (newline)
    (if (eq? check-failed 0) (void) (exit 1))))
