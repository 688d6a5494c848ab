;; The file compiler: every expression of a source file compiled and
;; written to a file of compiled code.
(require-relative-library "compiles.ss")
(unit/sig kvlib:compile^
  (import)
  ;; (compile-file source [destination [preprocess]]): the destination
  ;; defaults to the source's name with ".zo" in the "compiled" directory
  ;; beside it; preprocess maps each expression before it is compiled.
  (define compile-file
    (case-lambda
     [(src) (compile-file src (default-destination src) (lambda (e) e))]
     [(src dest) (compile-file src dest (lambda (e) e))]
     [(src dest preprocess)
      (unless (string? src) (raise-type-error 'compile-file "string" src))
      (unless (string? dest) (raise-type-error 'compile-file "string" dest))
      (unless (procedure? preprocess) (raise-type-error 'compile-file "procedure" preprocess))
      (unless (file-exists? src)
        (raise (make-exn:i/o:filesystem (format "compile-file: file not found: ~s" src)
                                        (current-continuation-marks) src #f)))
      (let ([codes (with-input-from-file src
                     (lambda ()
                       (let loop ([acc '()])
                         (let ([e (read)])
                           (if (eof-object? e)
                               (reverse acc)
                               (let* ([e (preprocess e)] [c (compile e)])
                                 ;; later expressions may use the macros and
                                 ;; signatures that earlier ones define or
                                 ;; request; nothing else runs
                                 (when (elaboration-form? e) (eval c))
                                 (loop (cons c acc))))))))])
        (let-values ([(dir name dir?) (split-path dest)])
          (when (and (string? dir) (not (directory-exists? dir))) (make-directory dir)))
        (when (file-exists? dest) (delete-file dest))
        (with-output-to-file dest
          (lambda ()
            (for-each (lambda (c) (write c) (newline)) codes)))
        dest)]))
  (define elaboration-heads
    '(define-macro #%define-macro define-signature #%define-signature define-syntax defmacro
      require-library #%require-library require-relative-library #%require-relative-library
      begin-elaboration-time #%begin-elaboration-time))
  (define (elaboration-form? e)
    (and (pair? e)
         (or (memq (car e) elaboration-heads)
             (and (memq (car e) '(begin #%begin)) (list? e) (ormap elaboration-form? (cdr e))))))

  (define (default-destination src)
    (let-values ([(dir name dir?) (split-path src)])
      (let ([stem (let loop ([i (- (string-length name) 1)])
                    (cond [(< i 0) name]
                          [(char=? (string-ref name i) #\.) (substring name 0 i)]
                          [else (loop (- i 1))]))])
        (if (string? dir)
            (build-path dir "compiled" (string-append stem ".zo"))
            (build-path "compiled" (string-append stem ".zo")))))))
