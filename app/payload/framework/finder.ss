;; File dialogs: get-file and put-file over the GUI's file choosers (std)
;; or the framework's own prompt (common), with the checks of the answer,
;; the filter, the default extension and the directory last used.
(require-relative-library "frameworks.ss")

(unit/sig framework:finder^
  (import tolvin^
          [preferences : framework:preferences^]
          kvlib:file^)

  ;; the GUI's get-file and put-file keep their names inside
  (rename [finder-get-file get-file] [finder-put-file put-file])

  (define dialog-parent-parameter (make-parameter #f))

  (define default-extension
    (make-parameter #f (lambda (x)
                         (unless (or (not x) (string? x))
                           (error (format "expected a string or #f, got: ~e" x)))
                         x)))

  (define last-directory #f)
  (define current-find-file-directory
    (case-lambda
     [() (or last-directory (current-directory))]
     [(dir) (and (string? dir) (directory-exists? dir)
                 (begin (set! last-directory dir) #t))]))

  (define (optional rest i default)
    (if (> (length rest) i) (list-ref rest i) default))

  (define (error-box message parent)
    (message-box "Error" message parent)
    #f)

  (define (matches-whole? filter name)
    (let ([m (regexp-match filter name)])
      (and m (string=? (car m) name))))

  ;; the answer of a dialog, or #f after the message box that says why not
  (define (checked-answer file filter filter-msg parent check)
    (cond [(not file) #f]
          [(and filter (not (matches-whole? filter (or (file-name-from-path file) ""))))
           (error-box filter-msg parent)]
          [else (let ([why (check file)])
                  (if why
                      (error-box why parent)
                      (let ([path (normalize-path file)])
                        (current-find-file-directory (or (path-only path) (current-directory)))
                        path)))]))

  (define (get-check file)
    (cond [(directory-exists? file) "That is a directory name."]
          [(not (file-exists? file)) "File does not exist."]
          [else #f]))

  (define (put-check file)
    (let ([dir (path-only file)] [name (file-name-from-path file)])
      (cond [(and dir (not (directory-exists? dir))) "That directory does not exist."]
            [(or (not name) (string=? name "")) "Empty filename."]
            [else #f])))

  (define default-filter-message "That filename does not have the right form.")

  ;; get-file's arguments (directory prompt filter filter-message parent),
  ;; with CHOOSE asking for a path given the prompt, parent and directory
  (define (get-file-by choose args)
    (let ([dir (optional args 0 #f)]
          [prompt (optional args 1 "Select file")]
          [filter (optional args 2 #f)]
          [filter-msg (optional args 3 default-filter-message)]
          [parent (optional args 4 (dialog-parent-parameter))])
      (checked-answer (choose prompt parent (or dir (current-find-file-directory)))
                      filter filter-msg parent get-check)))

  ;; put-file's arguments (name directory replace? prompt filter
  ;; filter-message parent), with CHOOSE given the prompt, parent,
  ;; directory and the name offered
  (define (put-file-by choose args)
    (let* ([name (optional args 0 #f)]
           [dir (optional args 1 #f)]
           [prompt (optional args 3 "Select file")]
           [filter (optional args 4 #f)]
           [filter-msg (optional args 5 default-filter-message)]
           [parent (optional args 6 (dialog-parent-parameter))]
           [file (checked-answer (choose prompt parent
                                         (or dir (and name (path-only name)) (current-find-file-directory))
                                         (and name (file-name-from-path name)))
                                 filter filter-msg parent put-check)])
      (and file (normal-case-path file))))

  (define (std-get-file . args)
    (get-file-by (lambda (prompt parent dir) (get-file prompt parent dir)) args))
  (define (std-put-file . args)
    (put-file-by (lambda (prompt parent dir name) (put-file prompt parent dir name (default-extension))) args))

  ;; the framework's own dialog: the path typed in a prompt
  (define (ask-path title prompt parent initial)
    (let ([s (get-text-from-user title prompt parent initial)])
      (and s (not (string=? s "")) s)))

  (define (common-get-file . args)
    (get-file-by (lambda (prompt parent dir) (ask-path "Get file" prompt parent dir)) args))
  (define (common-get-file-list . args)
    (let ([file (apply common-get-file args)])
      (and file (list file))))
  (define (common-put-file . args)
    (put-file-by (lambda (prompt parent dir name)
                   (ask-path "Put file" prompt parent (if name (build-path dir name) dir)))
                 args))

  (define (common?) (eq? (preferences:get 'framework:file-dialogs) 'common))
  (define (finder-get-file . args) (apply (if (common?) common-get-file std-get-file) args))
  (define (finder-put-file . args) (apply (if (common?) common-put-file std-put-file) args)))
