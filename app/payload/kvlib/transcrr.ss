;; transcript-on and transcript-off: a copy of the console's input and
;; output in a file.
(require-relative-library "transcrs.ss")
(unit/sig kvlib:transcript^
  (import)
  (define state #f)                     ; (file-port old-in old-out) while on

  (define (tee-output file out)
    (make-output-port (lambda (s) (display s out) (display s file))
                      (lambda () (void))))
  (define (tee-input file in)
    (make-input-port (lambda ()
                       (let ([c (read-char in)])
                         (unless (eof-object? c) (write-char c file))
                         c))
                     (lambda () (char-ready? in))
                     (lambda () (void))))

  (define (transcript-on name)
    (unless (string? name) (raise-type-error 'transcript-on "string" name))
    (when state (error 'transcript-on "transcript is already on"))
    (let ([file (open-output-file name 'truncate)]
          [in (current-input-port)]
          [out (current-output-port)])
      (set! state (list file in out))
      (current-output-port (tee-output file out))
      (current-input-port (tee-input file in))
      (void)))

  (define (transcript-off)
    (unless state (error 'transcript-off "transcript is not on"))
    (let ([file (car state)])
      (current-input-port (cadr state))
      (current-output-port (caddr state))
      (set! state #f)
      (close-output-port file)
      (void))))
