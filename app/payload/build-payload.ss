;; Writes the payload appended to tolvin.exe, and beside it the same
;; payload without the application, for programs that want the libraries
;; alone:
;;   lumex build-payload.ss SOURCE-DIR OUTPUT LIBRARIES-OUTPUT GENERATED-DIR [PRELUDE ...]
;; Each PRELUDE (the GUI's signature) is loaded into the namespace the
;; libraries are compiled in, before them.
;; SOURCE-DIR holds manifest.ss (the libraries to register, in order, and
;; the application's file) and the files it names; a library file that the
;; build writes (standard-menus.ss) is taken from GENERATED-DIR, laid out
;; by collection like SOURCE-DIR. The payload is one
;; compiled registration record per library, with no separators; the
;; version check as plain text and a line feed; then one compiled record per
;; top-level form of the application, each followed by a line feed. A
;; top-level (load-relative FILE) of the application stands for the forms
;; of FILE, which take its place in the payload.

(define source-dir (vector-ref argv 0))
(define output (vector-ref argv 1))
(define libraries-output (vector-ref argv 2))
(define generated-dir (vector-ref argv 3))

(define (source-path . parts) (apply build-path source-dir parts))

;; a library's file: the generated one when the build wrote it
(define (library-path collection file)
  (let ([generated (build-path generated-dir collection file)])
    (if (file-exists? generated) generated (source-path collection file))))

(define (read-all path)
  (with-input-from-file path
    (lambda ()
      (let loop ([acc '()])
        (let ([e (read)])
          (if (eof-object? e) (reverse acc) (loop (cons e acc))))))))

(define (file-text path)
  (with-input-from-file path
    (lambda ()
      (let loop ([acc '()])
        (let ([s (read-string 4096)])
          (if (eof-object? s) (apply string-append (reverse acc)) (loop (cons s acc))))))))

;; The version check naming a file, as plain text.
(define (version-check name)
  (string-append
   "(#%if (#%not (#%string=? (#%version) \"103\")) (#%error (#%quote " name
   ") \"compiled for Lumex version 103, not ~a\" (#%version)))"))

;; Compiled code as its record.
(define (code-record code)
  (let ([p (open-output-string)])
    (write code p)
    (get-output-string p)))

;; A form as its compiled record.
(define (compiled-record form) (code-record (compile form)))

;; Libraries are compiled in a namespace of their own whose collection
;; paths hold the source directory: each form is compiled and then run
;; there, so that a form may use the macros and signatures that earlier
;; forms define or request (requested siblings load from their source).
(define library-namespace (make-namespace))
(parameterize ([current-namespace library-namespace])
  (current-library-collection-paths (list (path->complete-path source-dir)))
  (let loop ([i 4])
    (when (< i (vector-length argv))
      (load (vector-ref argv i))
      (loop (+ i 1)))))

;; Whether a form requests a library or defines a macro.
(define (build-time? form)
  (and (pair? form) (memq (car form) '(require-library require-relative-library define-macro))))

;; The records of a file's forms, each followed by a line feed; with a
;; collection, each form runs after it is compiled (or, for a library whose
;; row says at-start, only its requests and macro definitions), in the library
;; namespace with that collection current; without one (the application),
;; forms are compiled there but not run.
(define (compiled-forms path collection run?)
  (compiled-records (read-all path) collection run?))

(define (compiled-records forms collection run?)
  (let ([record
         (lambda (form)
           (string-append
            (parameterize ([current-namespace library-namespace]
                           [current-require-relative-collection collection])
              (let ([c (compile form)])
                (when (run? form) (eval c))
                (code-record c)))
            (string #\newline)))])
    (apply string-append (map record forms))))

;; The text a library's thunk evaluates.
(define (library-text collection file kind . options)
  (let ([path (library-path collection file)]
        [run? (if (memq 'at-start options) build-time? (lambda (form) #t))])
    (case kind
      [(source) (file-text path)]
      [(compiled) (string-append (version-check file) (string #\newline) (compiled-forms path (list collection) run?))]
      [(elaboration)
       (string-append "'e " (version-check file) (string #\newline) (compiled-forms path (list collection) run?))]
      [else (error 'build-payload "unknown library kind: ~s" kind)])))

;; The registration: a thunk without captured variables that evaluates the
;; text datum by datum and yields the values of the last one.
(define (registration collection file kind . options)
  (compiled-record
   `(#%provide-library
     (#%lambda ()
       (#%let ([p (#%open-input-string ,(apply library-text collection file kind options))])
         (#%let loop ([last (#%list (#%void))])
           (#%let ([e (#%parameterize ([#%read-accept-compiled #t]) (#%read p))])
             (#%if (#%eof-object? e)
                   (#%apply #%values last)
                   (loop (#%call-with-values (#%lambda () (#%eval e)) #%list)))))))
     ,file ,collection)))

(define manifest (car (read-all (source-path "manifest.ss"))))
(define libraries (cadr (assq 'libraries manifest)))
(define application (cadr (assq 'application manifest)))

(define (load-relative-form? form)
  (and (pair? form) (eq? (car form) 'load-relative) (pair? (cdr form)) (string? (cadr form))
       (null? (cddr form))))

;; The application's top-level forms in groups: each run of forms of one
;; file, a (load-relative FILE) replaced by the groups of FILE (relative to
;; the file that names it).
(define (application-groups path)
  (let-values ([(dir name must-be-dir?) (split-path path)])
    ;; run: this file's forms since its last load-relative; both reversed
    (let loop ([forms (read-all path)] [run '()] [groups '()])
      (let ([closed (if (null? run) groups (cons (reverse run) groups))])
        (cond
         [(null? forms) (reverse closed)]
         [(load-relative-form? (car forms))
          (loop (cdr forms) '()
                (append (reverse (application-groups (build-path dir (cadr (car forms))))) closed))]
         [else (loop (cdr forms) (cons (car forms) run) groups)])))))

(define registrations+check
  (string-append
   (apply string-append (map (lambda (l) (apply registration l)) libraries))
   (version-check "main.scm") (string #\newline)))

(define (write-payload path text)
  (when (file-exists? path) (delete-file path))
  (with-output-to-file path (lambda () (display text))))

(write-payload libraries-output registrations+check)
(write-payload output
               (string-append registrations+check
                              (apply string-append
                                     (map (lambda (group)
                                            (string-append (compiled-records group #f (lambda (form) #f))
                                                           (string #\newline)))
                                          (application-groups (source-path application))))))
