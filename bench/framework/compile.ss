;; Writes compiled/X.zo beside every file of COLLECTS that the payload
;; registers compiled, in the manifest's order, compiled as the payload's
;; texts are: against the GUI's signature, each form run after it is
;; compiled (for a row marked at-start, only its requests and macro
;; definitions), and the version check first.
;;   lumex compile.ss MANIFEST COLLECTS GUI-SIGNATURE
(define manifest (with-input-from-file (vector-ref argv 0) read))
(define collects (path->complete-path (vector-ref argv 1)))
(load (vector-ref argv 2))
(current-library-collection-paths (list collects))
(define (build-time? form)
  (and (pair? form) (memq (car form) '(require-library require-relative-library define-macro))))
(define (forms path)
  (with-input-from-file path
    (lambda () (let loop ([acc '()]) (let ([e (read)]) (if (eof-object? e) (reverse acc) (loop (cons e acc))))))))
(define (version-check file)
  (read (open-input-string
         (string-append "(#%if (#%not (#%string=? (#%version) \"103\")) (#%error (#%quote " file
                        ") \"compiled for Lumex version 103, not ~a\" (#%version)))"))))
(for-each
 (lambda (row)
   (let ([collection (car row)] [file (cadr row)] [kind (caddr row)])
     (unless (eq? kind 'source)
       (let* ([dir (build-path collects collection "compiled")]
              [stem (substring file 0 (- (string-length file) 3))]
              [codes (parameterize ([current-require-relative-collection (list collection)])
                       (map (lambda (form)
                              (let ([c (compile form)])
                                (when (or (not (memq 'at-start row)) (build-time? form)) (eval c))
                                c))
                            (forms (build-path collects collection file))))])
         (unless (directory-exists? dir) (make-directory dir))
         (with-output-to-file (build-path dir (string-append stem ".zo"))
           (lambda ()
             (for-each (lambda (c) (write c) (newline)) (cons (compile (version-check file)) codes)))
           'truncate)))))
 (cadr (assq 'libraries manifest)))
