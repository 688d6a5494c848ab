;; The payload's build on a small fixture: an application whose files are
;; gathered by load-relative (a nested one relative to the file that names
;; it) runs in the same order from the payload as from its source; each
;; record is followed by one line feed, two after a file's last; the
;; libraries' payload ends with the version check.
;;   lumex build-payload.ss BUILD-SCRIPT WORK-DIR   (run in the folder that holds check.ss)
(load "check.ss")
(load-relative "framework-support.ss")  ; delete-tree
(define script (path->complete-path (vector-ref argv 0)))
(define work (path->complete-path (vector-ref argv 1)))

(define (write-forms path . forms)
  (with-output-to-file path (lambda () (for-each (lambda (f) (write f) (newline)) forms))))

(define (file-text path)
  (call-with-input-file path (lambda (p) (let ([s (read-string 1000000 p)]) (if (eof-object? s) "" s)))))

(delete-tree work)
(for-each make-directory
          (list work (build-path work "app") (build-path work "app" "parts") (build-path work "app" "parts" "nested")))
(define (app-path . parts) (apply build-path work "app" parts))
(write-forms (app-path "manifest.ss") '((libraries ()) (application "main.ss")))
(write-forms (app-path "main.ss")
             '(define order '())
             '(define (note x) (set! order (append order (list x))))
             '(note 'main)
             '(load-relative "parts/one.ss")
             '(note 'between)
             '(load-relative "parts/two.ss"))
(write-forms (app-path "parts" "one.ss") '(note 'one) '(load-relative "nested/three.ss") '(note 'one-after))
(write-forms (app-path "parts" "nested" "three.ss") '(note 'three))
(write-forms (app-path "parts" "two.ss") '(note 'two))

(define payload (build-path work "payload.bin"))
(define libraries (build-path work "payload-libraries.bin"))
(parameterize ([current-namespace (make-namespace)])
  (eval `(define argv ,(vector (app-path) payload libraries (build-path work "generated"))))
  (load script))

;; the order the application's forms ran in, loaded in a fresh namespace
(define (run-order load-it)
  (parameterize ([current-namespace (make-namespace)] [read-accept-compiled #t])
    (load-it)
    (eval 'order)))

;; the line feeds after each compiled record behind the version check
(define (line-feeds path)
  (call-with-input-file path
    (lambda (p)
      (read p)
      (let loop ([acc '()])
        (let ([e (parameterize ([read-accept-compiled #t]) (read p))])
          (if (eof-object? e)
              (reverse acc)
              (loop (cons (let count ([n 0])
                            (if (eqv? (peek-char p) #\newline) (begin (read-char p) (count (+ n 1))) n))
                          acc))))))))

(define version-check
  (string-append
   "(#%if (#%not (#%string=? (#%version) \"103\")) (#%error (#%quote main.scm) \"compiled for Lumex version 103, not ~a\" (#%version)))"
   (string #\newline)))

(check-table "the gathered application"
  `(("(run-order (lambda () (load payload)))" "(main one three one-after between two)")
    ("(run-order (lambda () (load (app-path \"main.ss\"))))" "(main one three one-after between two)")
    ("(line-feeds payload)" "(1 1 2 2 2 2 2 2)")
    ("(string=? (file-text libraries) version-check)" "#t")
    ("(string=? (substring (file-text payload) 0 (string-length version-check)) version-check)" "#t")))

(delete-tree work)
(report)
