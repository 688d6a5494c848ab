(load "check.ss")
(load "file_support.ss")

;; Loading this file itself: the directory of the file being loaded.
(define-values (own-dir) (current-load-relative-directory))

(enter-test-dir)
(make-directory "sub")

(define-values (nl) (string #\newline))
(define-values (cr) (string #\return))
(define-values (write-lines)
  (lambda (name lines)
    (write-file name
                (let loop ((l lines) (acc ""))
                  (if (null? l) acc (loop (cdr l) (string-append acc (car l) nl)))))))
(define-values (seen-dir) #f)

(write-lines "plain.ss" '("(define-values (loaded-x) 5)" "(+ loaded-x 1)"))
(write-lines "script.ss" '("#! first line \\" "(set! seen-dir 'skipped)" "'third"))
(write-lines "script2.ss" '("#!/bin/lumex" "'second"))
(write-file "bang-only.ss" "#!")
(write-file "crlf.ss" (string-append "#! a \\" cr nl "(this is skipped" cr nl "'after-crlf" cr nl))
(write-lines "bool.ss" '("#t"))
(write-lines "sharp.ss" '("#(1 2)"))
(write-file "empty.ss" "")
(write-lines "two.ss" '("1" "(values 'a 'b)"))
(write-lines "sub\\where.ss" '("(set! seen-dir (current-load-relative-directory))" "'done"))
(write-lines "fails.ss" '("(set! seen-dir (current-load-relative-directory))" "(car 5)"))
(write-lines "case.ss" '("'MiXed"))

(check-table "load"
  '(("(load \"plain.ss\")" "6")
    ("loaded-x" "5")
    ("(load (build-path test-dir \"plain.ss\"))" "6")
    ("(load \"script.ss\")" "third")
    ("seen-dir" "#f")
    ("(load \"script2.ss\")" "second")
    ("(void? (load \"bang-only.ss\"))" "#t")
    ("(load \"crlf.ss\")" "after-crlf")
    ("(load \"bool.ss\")" "#t")
    ("(load \"sharp.ss\")" "#2(1 2)")
    ("(void? (load \"empty.ss\"))" "#t")
    ("(call-with-values (lambda () (load \"two.ss\")) list)" "(a b)")
    ("(read-case-sensitive #t)
      (let ((r (load \"case.ss\")))
        (read-case-sensitive #f)
        (list r (load \"case.ss\")))" "(MiXed mixed)")
    ("(load 5)" error "load: expects argument of type <string>; given 5")
    ("(in-dir (lambda () (load \"missing.ss\")))" error
     "default-load-handler: cannot open input file: \"<dir>\\missing.ss\" (No such file or directory; errno=2)")
    ("(in-dir (lambda () (load \"sub\")))" error
     "default-load-handler: cannot open directory as a file: \"<dir>\\sub\" (errno=?)")))

(check-table "load-relative directory"
  '(("(list (string? own-dir) (eq? own-dir (current-load-relative-directory)))" "(#t #t)")
    ("(list (load \"sub\\\\where.ss\") (equal? seen-dir (build-path test-dir \"sub\\\\\"))
            (eq? own-dir (current-load-relative-directory)))"
     "(done #t #t)")
    ("(set! seen-dir #f)
      (list (detail-of (lambda () (load \"fails.ss\")))
            (equal? seen-dir (string-append test-dir \"\\\\\"))
            (eq? own-dir (current-load-relative-directory)))" "(other-exn #t #t)")
    ;; the port is closed after the error: the file can be deleted
    ("(delete-file \"fails.ss\") (file-exists? \"fails.ss\")" "#f")
    ("(current-load-relative-directory test-dir)
      (let ((r (list (equal? (current-load-relative-directory) test-dir)
                     (begin (load \"sub\\\\where.ss\") (equal? (current-load-relative-directory) test-dir)))))
        (current-load-relative-directory own-dir)
        r)" "(#t #t)")
    ("(current-load-relative-directory \"rel\")" error
     "current-load-relative-directory: not a complete path: \"rel\"")
    ("(detail-of (lambda () (current-load-relative-directory \"rel\")))" "ill-formed-path")
    ("(in-dir (lambda () (current-load-relative-directory (build-path test-dir \"none\"))))" error
     "current-load-relative-directory: directory not found or not a directory: \"<dir>\\none\"")
    ("(current-load-relative-directory 5)" error
     "current-load-relative-directory: expects argument of type <string or #f>; given 5")))

(check-table "current-load and use-compiled-file-kinds"
  '(("(let ((old (current-load)))
        (current-load (lambda (p) (list 'handled (equal? p (build-path test-dir \"any.ss\")) (current-load-relative-directory))))
        (let ((r (load \"any.ss\")))
          (current-load old)
          (list (car r) (cadr r) (equal? (caddr r) (string-append test-dir \"\\\\\")))))" "(handled #t #t)")
    ("(current-load (lambda () 1))" error
     "current-load: expects argument of type <procedure (arity 1)>; given #<procedure>")
    ("(use-compiled-file-kinds)" "all")
    ("(use-compiled-file-kinds 'none) (let ((r (use-compiled-file-kinds))) (use-compiled-file-kinds 'all) r)" "none")
    ("(use-compiled-file-kinds 'non-elaboration) (let ((r (use-compiled-file-kinds))) (use-compiled-file-kinds 'all) r)"
     "non-elaboration")
    ("(use-compiled-file-kinds \"all\")" error
     "use-compiled-file-kinds: expects argument of type <compiled file kind symbol>; given \"all\"")))

(check-table "clean-up"
  '(("(finish-test-dir)" "#f")))

(report)
