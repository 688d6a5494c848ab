;; Expanders of require-unit and reference-file: (reference-file file)
;; stands for the forms of the file, read when the form is expanded;
;; (require-unit file) loads the file when run and gives its unit.
(unit/sig (require-unit reference-file)
  (import)
  (define (file-forms who file)
    (unless (string? file) (raise-syntax-error who "file name is not a string" (list who file)))
    (with-input-from-file file
      (lambda ()
        (let loop ([acc '()])
          (let ([e (read)])
            (if (eof-object? e) (reverse acc) (loop (cons e acc))))))))
  (define (reference-file file) `(#%begin ,@(file-forms 'reference-file file)))
  (define (require-unit file)
    (unless (string? file) (raise-syntax-error 'require-unit "file name is not a string" (list 'require-unit file)))
    `(#%let ([u (#%load/use-compiled ,file)])
       (#%if (#%unit? u) u (#%raise-type-error (#%quote require-unit) "unit" u)))))
