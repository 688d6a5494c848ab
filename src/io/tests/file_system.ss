(load "check.ss")
(load "file_support.ss")

(enter-test-dir)
(write-file "f.txt" "hello")
(make-directory "sub")

(define-values (sorted)
  (lambda (l)
    (let ((insert (lambda (x l)
                    (let loop ((l l))
                      (if (null? l)
                          (list x)
                          (if (string<? x (car l)) (cons x l) (cons (car l) (loop (cdr l)))))))))
      (let loop ((l l) (acc '()))
        (if (null? l) acc (loop (cdr l) (insert (car l) acc)))))))

(check-table "existence"
  '(("(list (file-exists? \"f.txt\") (file-exists? \"sub\") (file-exists? \"none\"))" "(#t #f #f)")
    ("(list (directory-exists? \"sub\") (directory-exists? \"sub\\\\\") (directory-exists? \"f.txt\"))" "(#t #t #f)")
    ("(list (file-exists? \"NUL\") (file-exists? \"lpt1\") (file-exists? \"sub\\\\aux.txt\") (file-exists? \"con:\"))"
     "(#t #t #t #t)")
    ("(list (file-exists? \"CONSOLE\") (file-exists? \"com10\"))" "(#f #f)")
    ("(link-exists? \"f.txt\")" "#f")
    ("(file-exists? 'f)" error "file-exists?: expects argument of type <string>; given f")
    ("(detail-of (lambda () (file-exists? (string #\\a (integer->char 0)))))" "ill-formed-path")
    ;; relative names go to current-directory, not the process's directory
    ("(write-file \"rel.txt\" \"r\")
      (list (file-exists? (build-path test-dir \"rel.txt\"))
            (file-exists? (build-path start-dir \"rel.txt\")))" "(#t #f)")))

(check-table "make, delete, rename, copy"
  '(("(make-directory \"new\") (directory-exists? \"new\")" "#t")
    ("(in-dir (lambda () (make-directory \"new\")))" error
     "make-directory: cannot make directory: <dir>\\new (File exists; errno=17)")
    ("(detail-of (lambda () (make-directory \"new\")))" "already-exists")
    ("(detail-of (lambda () (make-directory \"f.txt\")))" "already-exists")
    ("(delete-directory \"new\") (directory-exists? \"new\")" "#f")
    ("(in-dir (lambda () (delete-directory \"new\")))" error
     "delete-directory: cannot delete directory: <dir>\\new (No such file or directory; errno=2)")
    ("(write-file \"gone.txt\" \"x\") (delete-file \"gone.txt\") (file-exists? \"gone.txt\")" "#f")
    ("(in-dir (lambda () (delete-file \"gone.txt\")))" error
     "delete-file: cannot delete file: \"<dir>\\gone.txt\" (No such file or directory; errno=2)")
    ("(write-file \"a.txt\" \"A\") (write-file \"b.txt\" \"B\")
      (in-dir (lambda () (rename-file-or-directory \"a.txt\" \"b.txt\")))" error
     "rename-file-or-directory: cannot rename file or directory: <dir>\\a.txt to: <dir>\\b.txt")
    ("(list (file-text \"a.txt\") (file-text \"b.txt\"))" "(\"A\" \"B\")")
    ("(in-dir (lambda () (rename-file-or-directory \"a.txt\" \"sub\")))" error
     "rename-file-or-directory: cannot rename file or directory: <dir>\\a.txt to: <dir>\\sub")
    ("(rename-file-or-directory \"a.txt\" \"c.txt\") (list (file-exists? \"a.txt\") (file-text \"c.txt\"))"
     "(#f \"A\")")
    ("(in-dir (lambda () (copy-file \"c.txt\" \"b.txt\")))" error
     "copy-file: copy failed; cannot copy: <dir>\\c.txt to: <dir>\\b.txt")
    ("(list (detail-of (lambda () (copy-file \"c.txt\" \"b.txt\"))) (file-text \"b.txt\"))"
     "(already-exists \"B\")")
    ("(list (detail-of (lambda () (copy-file \"none.txt\" \"d.txt\"))) (file-exists? \"d.txt\"))" "(#f #f)")
    ("(copy-file \"c.txt\" \"d.txt\") (file-text \"d.txt\")" "\"A\"")))

(check-table "sizes, times, permissions"
  '(("(list (file-size \"f.txt\") (begin (write-file \"empty\" \"\") (file-size \"empty\")))" "(5 0)")
    ("(in-dir (lambda () (file-size \"sub\")))" error "file-size: file not found: \"<dir>\\sub\"")
    ("(in-dir (lambda () (file-size \"none\")))" error "file-size: file not found: \"<dir>\\none\"")
    ("(< (abs (- (file-or-directory-modify-seconds \"f.txt\") (current-seconds))) 120)" "#t")
    ("(integer? (file-or-directory-modify-seconds \"sub\"))" "#t")
    ("(in-dir (lambda () (file-or-directory-modify-seconds \"none\")))" error
     "file-or-directory-modify-seconds: file or directory not found: \"<dir>\\none\"")
    ("(file-or-directory-permissions \"f.txt\")" "(execute write read)")
    ("(in-dir (lambda () (file-or-directory-permissions \"none\")))" error
     "file-or-directory-permissions: file or directory not found: \"<dir>\\none\"")))

(check-table "directory-list"
  '(("(directory-list \"sub\")" "()")
    ("(write-file \"sub\\\\x\" \"\") (make-directory \"sub\\\\y\") (sorted (directory-list \"sub\"))"
     "(\"x\" \"y\")")
    ("(sorted (directory-list (build-path test-dir \"sub\\\\\")))" "(\"x\" \"y\")")
    ("(let ((d (current-directory)))
        (current-directory \"sub\")
        (let ((r (sorted (directory-list))))
          (current-directory d)
          r))" "(\"x\" \"y\")")
    ("(in-dir (lambda () (directory-list \"none\")))" error "directory-list: could not open \"<dir>\\none\"")
    ("(in-dir (lambda () (directory-list \"f.txt\")))" error "directory-list: could not open \"<dir>\\f.txt\"")))

(check-table "current-directory"
  '(("(equal? (current-directory) test-dir)" "#t")
    ("(immutable-string? (current-directory))" "#t")
    ("(in-dir (lambda () (current-directory \"none\")))" error
     "current-directory: directory not found or not a directory: \"<dir>\\none\"")
    ("(in-dir (lambda () (current-directory \"f.txt\")))" error
     "current-directory: directory not found or not a directory: \"<dir>\\f.txt\"")
    ("(current-directory \"sub\\\\y\\\\..\\\\..\\\\sub\\\\.\")
      (let ((r (equal? (current-directory) (build-path test-dir \"sub\"))))
        (current-directory test-dir)
        r)" "#t")
    ("(current-drive)" "\"C:\\\\\"")
    ("(pair? (member \"C:\\\\\" (filesystem-root-list)))" "#t")))

(check-table "system paths"
  '(("(let ((t (getenv \"TMP\")))
        (putenv \"TMP\" test-dir)
        (let ((r (equal? (find-system-path 'temp-dir) test-dir)))
          (putenv \"TMP\" t)
          r))" "#t")
    ("(let ((drive (substring test-dir 0 2)) (path (substring test-dir 2 (string-length test-dir)))
            (d0 (getenv \"HOMEDRIVE\")) (p0 (getenv \"HOMEPATH\")))
        (putenv \"HOMEDRIVE\" drive)
        (putenv \"HOMEPATH\" path)
        (let ((r1 (list (equal? (find-system-path 'home-dir) test-dir)
                        (equal? (find-system-path 'pref-dir) test-dir)
                        (equal? (find-system-path 'init-file) (string-append test-dir \"\\\\lumexrc.ss\")))))
          (putenv \"HOMEPATH\" (string-append path \"\\\\\"))
          (let ((r2 (equal? (find-system-path 'init-file) (string-append test-dir \"\\\\lumexrc.ss\"))))
            (putenv \"HOMEPATH\" \"\\\\no\\\\such\\\\dir\")
            (let ((r3 (list (equal? (find-system-path 'home-dir) \"C:\\\\no\\\\such\\\\dir\")
                            (directory-exists? (find-system-path 'init-dir)))))
              (putenv \"HOMEDRIVE\" (if d0 d0 \"\"))
              (putenv \"HOMEPATH\" (if p0 p0 \"\"))
              (list r1 r2 r3)))))" "((#t #t #t) #t (#f #t))")
    ("(directory-exists? (find-system-path 'sys-dir))" "#t")
    ("(find-system-path 'exec-file)" "\"lumex\"")
    ("(eq? (find-system-path 'exec-file) (find-system-path 'exec-file))" "#t")
    ("(find-system-path 'foo)" error "find-system-path: expects argument of type <system-path-symbol>; given foo")))

(check-table "collection paths"
  '(("(let ((old (current-library-collection-paths)))
        (current-library-collection-paths (list \"c:\\\\x\" test-dir))
        (let ((r (current-library-collection-paths)))
          (current-library-collection-paths old)
          (list (length r) (immutable-string? (car r)) (equal? (cadr r) test-dir))))" "(2 #t #t)")
    ("(current-library-collection-paths '(\"rel\"))" error
     "current-library-collection-paths: expects argument of type <list of complete path strings>; given (\"rel\")")
    ("(current-require-relative-collection '(\"a\" \"b\")) (current-require-relative-collection)" "(\"a\" \"b\")")
    ("(current-require-relative-collection #f) (current-require-relative-collection)" "#f")
    ("(current-require-relative-collection '())" error
     "current-require-relative-collection: expects argument of type <non-empty list of relative path strings or #f>; given ()")
    ("(current-require-relative-collection '(\"c:\\\\a\"))" error
     "current-require-relative-collection: expects argument of type <non-empty list of relative path strings or #f>; given (\"c:\\\\a\")")))

(check-table "clean-up"
  '(("(finish-test-dir)" "#f")))

(report)
