;; Writes the payload appended to tolvin.exe:
;;   lumex build-payload.ss SOURCE-DIR OUTPUT
;; SOURCE-DIR holds manifest.ss (the libraries to register, in order, and
;; the application's file) and the files it names. The payload is one
;; compiled registration record per library, with no separators; the
;; version check as plain text and a line feed; then one compiled record per
;; top-level form of the application, each followed by a line feed.

(define source-dir (vector-ref argv 0))
(define output (vector-ref argv 1))

(define (source-path . parts) (apply build-path source-dir parts))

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

;; A form as its compiled record. Forms are compiled, not run: they may use
;; the built-in syntax only, not macros that earlier forms define.
(define (compiled-record form)
  (let ([p (open-output-string)])
    (write (compile form) p)
    (get-output-string p)))

;; The records of a file's forms, each followed by a line feed.
(define (compiled-forms path)
  (apply string-append
         (map (lambda (form) (string-append (compiled-record form) (string #\newline)))
              (read-all path))))

;; The text a library's thunk evaluates.
(define (library-text collection file kind)
  (let ([path (source-path collection file)])
    (case kind
      [(source) (file-text path)]
      [(compiled) (string-append (version-check file) (string #\newline) (compiled-forms path))]
      [(elaboration) (string-append "'e " (version-check file) (string #\newline) (compiled-forms path))]
      [else (error 'build-payload "unknown library kind: ~s" kind)])))

;; The registration: a thunk without captured variables that evaluates the
;; text datum by datum and yields the values of the last one.
(define (registration collection file kind)
  (compiled-record
   `(#%provide-library
     (#%lambda ()
       (#%let ([p (#%open-input-string ,(library-text collection file kind))])
         (#%let loop ([last (#%list (#%void))])
           (#%let ([e (#%parameterize ([#%read-accept-compiled #t]) (#%read p))])
             (#%if (#%eof-object? e)
                   (#%apply #%values last)
                   (loop (#%call-with-values (#%lambda () (#%eval e)) #%list)))))))
     ,file ,collection)))

(define manifest (car (read-all (source-path "manifest.ss"))))
(define libraries (cadr (assq 'libraries manifest)))
(define application (cadr (assq 'application manifest)))

(define payload
  (string-append
   (apply string-append (map (lambda (l) (apply registration l)) libraries))
   (version-check "main.scm") (string #\newline)
   (compiled-forms (source-path application))))

(when (file-exists? output) (delete-file output))
(with-output-to-file output (lambda () (display payload)))
