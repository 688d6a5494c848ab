;; The file handler: format handlers chosen by a file's name (none are
;; registered by the framework itself), edit-file, which shows the frame
;; that already edits a file or opens a new one, and open-file.
(require-relative-library "frameworks.ss")

(unit/sig framework:handler^
  (import tolvin^
          [gui-utils : framework:gui-utils^]
          [finder : framework:finder^]
          [group : framework:group^]
          [frame : framework:frame^]
          kvlib:file^)

  ;; extension: a string, a list of strings, or a test of the file name
  (define-struct handler (name extension handler))

  (define format-handlers '())

  (define (insert-format-handler name extension handler)
    (set! format-handlers (cons (make-handler name extension handler) format-handlers)))

  (define (handles? h file)
    (let ([ext (handler-extension h)]
          [file-ext (filename-extension file)])
      (cond [(procedure? ext) (ext file)]
            [(string? ext) (and file-ext (string=? ext file-ext))]
            [(list? ext) (and file-ext (member file-ext ext) #t)]
            [else #f])))

  (define (find-handler test)
    (let loop ([l format-handlers])
      (cond [(null? l) #f]
            [(test (car l)) (handler-handler (car l))]
            [else (loop (cdr l))])))

  (define (find-format-handler file) (find-handler (lambda (h) (handles? h file))))
  (define (find-named-format-handler name) (find-handler (lambda (h) (string=? name (handler-name h)))))

  (define (new-frame file)
    (let ([f (make-object frame:text-info-file% file)])
      (send f show #t)
      f))

  ;; the frame that edits FILE (#f: a new empty one), shown
  (define edit-file
    (case-lambda
     [(file) (edit-file file new-frame)]
     [(file make-default)
      (gui-utils:show-busy-cursor
       (lambda ()
         (if (not file)
             (make-default #f)
             (let ([path (normalize-path file)])
               (set! last-directory (path-only path))
               (let ([existing (send (group:get-the-frame-group) locate-file path)])
                 (if existing
                     (begin (send existing show #t) existing)
                     ((or (find-format-handler path) make-default) path)))))))]))

  (define last-directory #f)

  (define (open-file)
    (let ([file (finder:get-file (or last-directory (current-directory)))])
      (and file (edit-file file)))))
