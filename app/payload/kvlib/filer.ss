;; The file and path library.
(require-relative-library "files.ss")
(unit/sig kvlib:file^
  (import)

  (define (check-path who p)
    (unless (and (string? p) (positive? (string-length p)))
      (raise-type-error who "non-empty string" p)))

  (define (split p) (call-with-values (lambda () (split-path p)) list))

  ;; The last element of a path when it names a file, else #f.
  (define (file-name-from-path p)
    (check-path 'file-name-from-path p)
    (let ([parts (split p)])
      (and (not (caddr parts)) (string? (cadr parts)) (cadr parts))))

  ;; The path itself when it is a directory form, else its directory part,
  ;; or #f when it has none.
  (define (path-only p)
    (check-path 'path-only p)
    (let ([parts (split p)])
      (cond [(caddr parts) p]
            [(string? (car parts)) (car parts)]
            [else #f])))

  ;; The lower-cased text after the last "." of the file name, or #f.
  (define (filename-extension p)
    (check-path 'filename-extension p)
    (let ([name (file-name-from-path p)])
      (and name
           (let loop ([i (- (string-length name) 1)])
             (cond [(< i 0) #f]
                   [(char=? (string-ref name i) #\.)
                    (let ([ext (substring name (+ i 1) (string-length name))])
                      (list->string (map char-downcase (string->list ext))))]
                   [else (loop (- i 1))])))))

  ;; The elements of a path, the root first.
  (define (explode-path p)
    (check-path 'explode-path p)
    (let loop ([p p] [acc '()])
      (let ([parts (split p)])
        (if (string? (car parts))
            (loop (car parts) (cons (cadr parts) acc))
            (cons (cadr parts) acc)))))

  (define (normalize-error fmt . args)
    (raise (make-exn:i/o:filesystem (string-append "normalize-path: " (apply format fmt args))
                                    (current-continuation-marks) (car args) #f)))

  ;; The complete path with "." and ".." resolved and links followed. The
  ;; last element need not exist; every one before it must be a directory.
  (define normalize-path
    (case-lambda
     [(p) (normalize-path p (current-directory))]
     [(p base)
      (check-path 'normalize-path p)
      (unless (and (string? base) (complete-path? base))
        (raise-type-error 'normalize-path "complete path" base))
      (let resolve ([p (path->complete-path p base)] [seen '()])
        (let* ([elems (explode-path p)]
               [dir-form? (caddr (split p))])
          (let walk ([dir (car elems)] [rest (cdr elems)])
            (if (null? rest)
                (if (and dir-form? (not (equal? dir (car elems)))) (string-append dir "\\") dir)
                (let ([e (car rest)] [more (cdr rest)])
                  (cond
                   [(eq? e 'same) (walk dir more)]
                   [(eq? e 'up)
                    (let ([parts (split dir)])
                      (if (string? (car parts))
                          (walk (simplify-dir (car parts)) more)
                          (normalize-error "root has no parent directory: ~s" dir)))]
                   [else
                    (let ([next (build-path dir e)])
                      (cond
                       [(link-exists? next)
                        (when (member next seen) (normalize-error "circular reference at ~s" next))
                        (let ([target (path->complete-path (resolve-path next) dir)])
                          (resolve (if (null? more) target (apply build-path target more))
                                   (cons next seen)))]
                       [(and (pair? more) (not (directory-exists? next)))
                        (normalize-error "~s (within the input path) is not a directory or does not exist" next)]
                       [else (walk next more)]))]))))))]))

  ;; A directory path without its trailing separator, except for a root.
  (define (simplify-dir d)
    (let ([parts (split d)])
      (if (string? (car parts)) (build-path (car parts) (cadr parts)) d)))

  ;; The path of p relative to the directory dir (both complete); p itself
  ;; when they share no root.
  (define (find-relative-path dir p)
    (check-path 'find-relative-path dir)
    (check-path 'find-relative-path p)
    (let ([d (explode-path (normalize-path dir))]
          [f (explode-path (normalize-path p))]
          [same? (lambda (a b) (string-ci=? a b))])
      (if (not (same? (car d) (car f)))
          p
          (let loop ([d (cdr d)] [f (cdr f)])
            (if (and (pair? d) (pair? f) (same? (car d) (car f)))
                (loop (cdr d) (cdr f))
                (let ([parts (append (map (lambda (x) 'up) d) f)])
                  (if (null? parts) 'same (apply build-path parts))))))))

  (define temporary-counter (current-milliseconds))

  ;; A new empty file in the temporary directory, named by the template
  ;; with a number for its "~a".
  (define make-temporary-file
    (case-lambda
     [() (make-temporary-file "kvtmp~a")]
     [(template)
      (unless (string? template) (raise-type-error 'make-temporary-file "format string" template))
      (let ([dir (find-system-path 'temp-dir)])
        (let loop ([tries 0])
          (set! temporary-counter (+ temporary-counter 1))
          (let ([name (build-path dir (format template (modulo temporary-counter 100000000)))])
            (cond
             [(or (file-exists? name) (directory-exists? name))
              (if (< tries 1000)
                  (loop (+ tries 1))
                  (error 'make-temporary-file "cannot find an unused name in ~s" dir))]
             [else (close-output-port (open-output-file name)) name]))))]))

  ;; Makes a directory and every missing one above it.
  (define (make-directory* dir)
    (check-path 'make-directory* dir)
    (let ([parts (split dir)])
      (when (and (string? (car parts)) (not (directory-exists? (car parts))))
        (make-directory* (car parts)))
      (unless (directory-exists? dir) (make-directory dir))))

  ;; Deletes a file, or a directory with everything in it.
  (define (delete-directory/files p)
    (check-path 'delete-directory/files p)
    (cond
     [(or (link-exists? p) (file-exists? p)) (delete-file p)]
     [(directory-exists? p)
      (for-each (lambda (e) (delete-directory/files (build-path p e))) (directory-list p))
      (delete-directory p)]
     [else (raise (make-exn:i/o:filesystem
                   (format "delete-directory/files: encountered ~a, neither a file nor a directory" p)
                   (current-continuation-marks) p #f))]))

  (define (build-absolute-path base . parts)
    (unless (and (string? base) (absolute-path? base)) (raise-type-error 'build-absolute-path "absolute path" base))
    (apply build-path base parts))

  (define (build-relative-path base . parts)
    (unless (and (string? base) (relative-path? base)) (raise-type-error 'build-relative-path "relative path" base))
    (apply build-path base parts))

  ;; The path of a library file in the collection directories, or #f.
  (define (find-library name . collections)
    (let ([collections (if (null? collections) (list "kvlib") collections)])
      (let ([dir (with-handlers ([exn:i/o:filesystem? (lambda (e) #f)])
                   (apply collection-path collections))])
        (and dir
             (let ([p (build-path dir name)])
               (and (file-exists? p) p)))))))
