(load "check.ss")
(load "file_support.ss")

(define-values (nul-path) (string #\a (integer->char 0) #\b))
(define-values (split) (lambda (p) (call-with-values (lambda () (split-path p)) list)))
(define-values (message-of)
  (lambda (thunk)
    (call/ec
     (lambda (k)
       (let ((h (current-exception-handler)))
         (dynamic-wind
          (lambda () (current-exception-handler (lambda (e) (k (exn-message e)))))
          thunk
          (lambda () (current-exception-handler h))))))))

(check-table "build-path"
  '(("(build-path \"a\" \"b\" \"c\")" "\"a\\\\b\\\\c\"")
    ("(build-path \"a\\\\\" \"b/\" \"c\")" "\"a\\\\b/c\"")
    ("(build-path \"a\" 'up 'same \"b\")" "\"a\\\\..\\\\.\\\\b\"")
    ("(build-path \"c:\" \"\\\\foo\")" "\"c:\\\\foo\"")
    ("(build-path \"c:\\\\\" \"\\\\\\\\foo\")" "\"c:\\\\foo\"")
    ("(build-path \"\\\\\\\\srv\\\\share\" \"\\\\x\")" "\"\\\\\\\\srv\\\\share\\\\x\"")
    ("(build-path \"\\\\top\" \"x\")" "\"\\\\top\\\\x\"")
    ("(build-path \"a\" \"\\\\b\")" error
     "build-path: absolute path \"\\b\" cannot be added to the pathname \"a\"")
    ("(build-path \"c:\" \"x\" \"\\\\b\")" error
     "build-path: absolute path \"\\b\" cannot be added to the pathname \"c:\\x\"")
    ("(build-path \"c:\" \"d:\\\\x\")" error
     "build-path: drive \"d:\\x\" cannot be added to the pathname \"c:\"")
    ("(build-path \"c:\" \"\\\\\\\\s\\\\h\")" error
     "build-path: drive \"\\\\s\\h\" cannot be added to the pathname \"c:\"")
    ("(build-path \"abcdefghijklmnopqrstuvwxyz0123\" \"c:x\")" error
     "build-path: drive \"c:x\" cannot be added to the pathname \"abcdefghijklmnopqrstuvwxyz0123\"")
    ("(build-path \"abcdefghijklmnopqrstuvwxyz01234\" \"c:x\")" error
     "build-path: drive \"c:x\" cannot be added to the pathname \"abcdefghijklmnopqrstuvwxyz0...\"")
    ("(build-path \"a\" \"\")" error "build-path: 2nd pathname element is an empty string")
    ("(build-path \"\")" error "build-path: 1st pathname element is an empty string")
    ("(build-path \"a\" \"b\" \"\")" error "build-path: 3rd pathname element is an empty string")
    ("(build-path \"a\" 5)" error
     "build-path: expects type <string or 'up or 'same> as 2nd argument, given: 5; other arguments were: \"a\"")
    ("(build-path 'down)" error "build-path: expects argument of type <string or 'up or 'same>; given down")
    ("(equal? (message-of (lambda () (build-path \"x\" nul-path)))
              (string-append \"build-path: pathname element contains a null character: \" nul-path))" "#t")))

(check-table "split-path"
  '(("(split \"c:\\\\\")" "(#f \"c:\\\\\" #t)")
    ("(split \"c:\\\\a\\\\b\")" "(\"c:\\\\a\\\\\" \"b\" #f)")
    ("(split \"a\\\\b\\\\\")" "(\"a\\\\\" \"b\" #t)")
    ("(split \"..\")" "(relative up #t)")
    ("(split \".\")" "(relative same #t)")
    ("(split \"a\")" "(relative \"a\" #f)")
    ("(split \"x/..\")" "(\"x/\" up #t)")
    ("(split \"\\\\\\\\srv\\\\share\\\\d\")" "(\"\\\\\\\\srv\\\\share\\\\\" \"d\" #f)")
    ("(split \"\\\\\\\\srv\\\\share\")" "(#f \"\\\\\\\\srv\\\\share\" #t)")
    ("(split \"\")" error "split-path: pathname is an empty string")
    ("(split 'a)" error "split-path: expects argument of type <string>; given a")
    ("(equal? (message-of (lambda () (split-path nul-path)))
              (string-append \"split-path: pathname contains a null character: \" nul-path))" "#t")
    ("(detail-of (lambda () (split-path \"\")))" "ill-formed-path")))

(check-table "path classes"
  '(("(map relative-path? '(\"a\" \"a\\\\b\" \"\\\\a\" \"c:a\" \"\"))" "(#t #t #f #f #f)")
    ("(map absolute-path? '(\"a\" \"\\\\a\" \"c:a\" \"\\\\\\\\s\\\\h\" \"\"))" "(#f #t #t #t #f)")
    ("(map complete-path? '(\"\\\\a\" \"c:\" \"c:a\" \"\\\\\\\\s\\\\h\" \"\\\\\\\\s\"))" "(#f #t #t #t #f)")
    ("(list (relative-path? nul-path) (absolute-path? (string #\\\\ (integer->char 0))))" "(#f #f)")
    ("(complete-path? 5)" error "complete-path?: expects argument of type <string>; given 5")))

(check-table "expansion and completion"
  '(("(expand-path \"c:foo\")" "\"c:\\\\foo\"")
    ("(expand-path \"a\\\\\\\\b//c\")" "\"a\\\\b/c\"")
    ("(expand-path \"\\\\\\\\srv\\\\share\\\\x\")" "\"\\\\\\\\srv\\\\share\\\\x\"")
    ("(let ((p \"a\\\\b\")) (eq? p (expand-path p)))" "#t")
    ("(let ((p \"a\\\\\\\\b\")) (eq? p (resolve-path p)))" "#f")
    ("(path->complete-path \"x\" \"d:\\\\dir\")" "\"d:\\\\dir\\\\x\"")
    ("(path->complete-path \"\\\\x\" \"d:\\\\dir\")" "\"d:\\\\x\"")
    ("(path->complete-path \"\\\\x\" \"\\\\\\\\srv\\\\sh\\\\d\")" "\"\\\\\\\\srv\\\\sh\\\\x\"")
    ("(let ((p \"e:\\\\y\")) (eq? p (path->complete-path p \"d:\\\\\")))" "#t")
    ("(path->complete-path \"x\" \"dir\")" error
     "path->complete-path: second argument is not a complete path: \"dir\"")
    ("(detail-of (lambda () (path->complete-path \"x\" \"dir\")))" "ill-formed-path")
    ("(equal? (message-of (lambda () (path->complete-path nul-path)))
              (string-append \"path->complete-path: pathname contains a null character: \" nul-path))" "#t")
    ;; relative paths complete against current-directory, a rooted one
    ;; takes its drive
    ("(let ((d (current-directory)))
        (current-directory \"c:\\\\windows\")
        (let ((r (list (path->complete-path \"x\") (path->complete-path \"\\\\y\") (current-drive))))
          (current-directory d)
          r))" "(\"c:\\\\windows\\\\x\" \"c:\\\\y\" \"c:\\\\\")")
    ("(let ((d (current-directory)))
        (current-directory \"c:\\\\windows\\\\..\\\\windows\\\\.\")
        (let ((r (current-directory)))
          (current-directory d)
          r))" "\"c:\\\\windows\"")
    ("(current-directory 5)" error "current-directory: expects argument of type <complete path string>; given 5")))

(check-table "simplify and normal case"
  '(("(simplify-path \"c:\\\\a\\\\b\\\\..\\\\.\\\\c\")" "\"c:\\\\a\\\\c\"")
    ("(simplify-path \"c:\\\\..\")" "\"c:\\\\\"")
    ("(simplify-path \"c:\\\\a\\\\..\\\\..\\\\b\")" "\"c:\\\\b\"")
    ("(simplify-path \"\\\\\\\\srv\\\\sh\\\\a\\\\..\\\\b\")" "\"\\\\\\\\srv\\\\sh\\\\b\"")
    ("(let ((p \"c:\\\\a\\\\b\")) (eq? p (simplify-path p)))" "#t")
    ("(let ((p \"a\\\\b\")) (eq? p (simplify-path p)))" "#t")
    ("(simplify-path \"\")" error "simplify-path: pathname contains a null character: ")
    ("(normal-case-path \"C:/Dir/FILE.Txt  \")" "\"c:\\\\dir\\\\file.txt\"")))

(report)
