;; Dynamic extensions: the test DLLs live in the directory given as the
;; first argument; relative paths below are completed against it.
(load "check.ss")

(current-directory (vector-ref argv 0))
(define-values (ext) (lambda (name) (build-path (current-directory) name)))
(define-values (quoted) (lambda (name) (string-append "\"" (ext name) "\"")))

(check-table "loading an extension"
  '(("(load-extension \"ext_good.dll\")" "ext-initialized")
    ("(ext-add 2 3)" "5")
    ("(ext-add 2 'x)" error "ext-add: expects type <integer> as 2nd argument, given: x; other arguments were: 2")
    ("(ext-call list 1 2)" "(1 2)")
    ("(ext-call (lambda (x) (* x 10)) 4)" "40")
    ("(ext-call (lambda (x) (car x)) 4)" error "car: expects argument of type <pair>; given 4")
    ("(ext-table-check)" "(\"103\" #<eof> () #t #f #<void> #\\a #t #t #t #t #\\z)")
    ("(ext-keep (make-vector 3 'kept)) (collect-garbage) (collect-garbage) (ext-keep)" "#3(kept)")
    ("(ext-counts)" "(1 . 0)")))

;; The same module again: by the recorded complete path, by a relative
;; path, and by another text for the same file: each time the reload entry.
(check-table "loading it again"
  '(("(load-extension (ext \"ext_good.dll\"))" "(ext-reloaded 1)")
    ("(load-extension \"ext_good.dll\")" "(ext-reloaded 2)")
    ("(load-extension \"EXT_GOOD.DLL\")" "(ext-reloaded 3)")
    ("(ext-counts)" "(1 . 3)")
    ("(ext-add 20 22)" "42")))

(check-table "rejected files"
  (list
   (list "(load-extension \"ext_bad_version.dll\")" 'error
         (string-append "load-extension: bad version 102 (not 103) from " (quoted "ext_bad_version.dll")))
   (list "(load-extension \"ext_bad_version.dll\")" 'error
         (string-append "load-extension: bad version 102 (not 103) from " (quoted "ext_bad_version.dll")))
   ;; the refused module's root went with it
   (list "(begin (collect-garbage) (collect-garbage) 'collected)" "collected")
   (list "(load-extension \"ext_null_version.dll\")" 'error
         (string-append "load-extension: bad version  (not 103) from " (quoted "ext_null_version.dll")))
   (list "(load-extension \"ext_no_reload.dll\")" 'error
         (string-append "load-extension: no scheme_reload in " (quoted "ext_no_reload.dll")))
   (list "(load-extension \"ext_no_init.dll\")" 'error
         (string-append "load-extension: no scheme_initialize in " (quoted "ext_no_init.dll")))
   (list "(load-extension 5)" 'error "load-extension: expects argument of type <string>; given 5")))

;; An error of the extension's own initialisation propagates; the module
;; stays loaded, so the next load runs its reload entry.
(check-table "failing initialisation"
  '(("(load-extension \"ext_raise.dll\")" error "ext-raise: initialisation failed")
    ("(load-extension \"ext_raise.dll\")" "(ext-reloaded 1)")))

(define-values (seen) #f)
(define-values (outer-dir) (current-load-relative-directory))
(define-values (default-handler) (current-load-extension))

(check-table "current-load-extension"
  '(("(current-load-extension)" "#<primitive:default-load-extension-handler>")
    ("(current-load-extension 5)" error
     "current-load-extension: expects argument of type <procedure (arity 1)>; given 5")
    ("(current-load-extension (lambda () 1))" error
     "current-load-extension: expects argument of type <procedure (arity 1)>; given #<procedure>")
    ("(default-handler 5)" error "default-load-extension-handler: expects argument of type <string>; given 5")
    ;; the handler gets the completed path while the load-relative
    ;; directory is the path's directory, which is restored afterwards
    ("(current-load-extension
       (lambda (p) (set! seen (list p (current-load-relative-directory))) (values 'one 'two)))
      (call-with-values (lambda () (load-extension \"sub\\\\x.dll\"))
        (lambda results
          (current-load-extension default-handler)
          (list results
                (equal? (car seen) (ext \"sub\\\\x.dll\"))
                (equal? (cadr seen) (string-append (ext \"sub\") \"\\\\\"))
                (equal? (current-load-relative-directory) outer-dir))))"
     "((one two) #t #t #t)")
    ("(current-load-extension (lambda (p) (error 'handler \"boom\")))
      (dynamic-wind void
                    (lambda () (load-extension \"y.dll\"))
                    (lambda () (current-load-extension default-handler)))" error
     "handler: boom")
    ("(equal? (current-load-relative-directory) outer-dir)" "#t")
    ("(default-handler \"ext_good.dll\")" "(ext-reloaded 4)")))

(report)
