;; Names of autosave and backup files beside the file they keep.
(require-relative-library "frameworks.ss")
(unit/sig framework:path-utils^
  (import)

  ;; the last element of a path up to its first "."
  (define (base-name path)
    (let-values ([(dir name must-be-dir?) (split-path path)])
      (let ([s (if (string? name) name "")])
        (let loop ([i 0])
          (cond [(= i (string-length s)) s]
                [(char=? (string-ref s i) #\.) (substring s 0 i)]
                [else (loop (+ i 1))])))))

  ;; the directory of a name, absolute, or the current directory
  (define (directory-of name)
    (if name
        (let-values ([(dir file must-be-dir?) (split-path name)])
          (cond [(string? dir) (if (relative-path? dir) (build-path (current-directory) dir) dir)]
                [else (current-directory)]))
        (current-directory)))

  (define (generate-autosave-name name)
    (let ([dir (directory-of name)]
          [base (if name (base-name name) "tolvinauto")])
      (let loop ([n 1])
        (let ([candidate (build-path dir (string-append base "." (number->string n)))])
          (if (file-exists? candidate)
              (loop (+ n 1))
              candidate)))))

  (define (generate-backup-name path)
    (let-values ([(dir name must-be-dir?) (split-path path)])
      (let ([bak (string-append (base-name path) ".bak")])
        (if (string? dir) (build-path dir bak) bak)))))
