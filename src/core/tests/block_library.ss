;; Library loading: collections found through current-library-collection-paths
;; (and VKLCOLLECTS), compiled files preferred when not older, the loaded
;; library table, registered libraries, load/cd and load-relative.
(load "check.ss")
(error-print-width 2000)

(define-values (root) (build-path (find-system-path 'temp-dir) (string-append "lumex-lib-" (number->string (current-seconds)))))
(define-values (colls1 colls2) (values (build-path root "c1") (build-path root "c2")))
(define-values (dir) (lambda parts (apply build-path parts)))
(define-values (write-file)
  (lambda (path . data)
    (if (file-exists? path) (delete-file path))
    (let ((p (open-output-file path)))
      (for-each (lambda (d) (write d p) (newline p)) data)
      (close-output-port p))))
(define-values (write-compiled)
  (lambda (path expr)
    (if (file-exists? path) (delete-file path))
    (let ((p (open-output-file path)))
      (write (compile expr) p)
      (close-output-port p))))
(define-values (wait-a-second)
  (lambda () (let ((t (current-seconds))) (let loop () (if (< (current-seconds) (+ t 2)) (loop))))))

(for-each make-directory
          (list root colls1 colls2 (dir colls1 "mycoll") (dir colls1 "mycoll" "sub") (dir colls2 "second")
                (dir colls2 "kvlib") (dir root "plain") (dir root "plain" "compiled") (dir root "collects")))
(define lib-loads 0)
(write-file (dir colls1 "mycoll" "lib.ss") '(set! lib-loads (+ lib-loads 1)) '(values 'lib lib-loads))
(write-file (dir colls1 "mycoll" "sub" "inner.ss") '(list 'inner (current-require-relative-collection) (require-relative-library "helper.ss")))
(write-file (dir colls1 "mycoll" "sub" "helper.ss") ''helper)
(write-file (dir colls2 "second" "two.ss") ''two)
(write-file (dir colls2 "kvlib" "k.ss") ''kv)
(write-file (dir root "plain" "fresh.ss") ''source)
(write-compiled (dir root "plain" "compiled" "fresh.zo") ''compiled)
(write-compiled (dir root "plain" "compiled" "stale.zo") ''compiled)
(wait-a-second)
(write-file (dir root "plain" "stale.ss") ''source)
(write-file (dir root "plain" "where.ss") '(current-directory))
(write-file (dir root "plain" "rel.ss") '(load-relative "fresh.ss"))
(current-library-collection-paths (list colls1 colls2))

(check-table "collections"
  `(("(collection-path \"mycoll\")" ,(check-write-text (dir colls1 "mycoll")))
    ("(collection-path \"mycoll\" \"sub\")" ,(check-write-text (dir colls1 "mycoll" "sub")))
    ("(collection-path \"second\")" ,(check-write-text (dir colls2 "second")))
    ("(collection-path \"nocoll\")" error ,(string-append "collection-path: collection not found: \"nocoll\" in any of: "
                                                          (check-write-text (list colls1 colls2))))
    ("(collection-path \"mycoll\" \"nosub\")"
     error ,(string-append "require-library: collection \"mycoll\" does not have sub-collection: \"nosub\" in: "
                           (check-write-text (dir colls1 "mycoll"))))
    ("(collection-path \"c:\\\\abs\")" error "collection-path: invalid relative path: \"c:\\\\abs\"")
    ("(collection-path 5)" error "collection-path: invalid relative path: 5")))

(check-table "require-library"
  `(("(call-with-values (lambda () (require-library \"lib.ss\" \"mycoll\")) list)" "(lib 1)")
    ("(call-with-values (lambda () (require-library \"lib.ss\" \"mycoll\")) list)" "(lib 1)")
    ("lib-loads" "1")
    ("(require-library \"inner.ss\" \"mycoll\" \"sub\")" "(inner (\"mycoll\" \"sub\") helper)")
    ("(require-library \"k.ss\")" "kv")
    ("(require-library/proc \"two.ss\" \"second\")" "two")
    ("(current-require-relative-collection)" "#f")
    ("(require-library \"lib.ss\" \"nocoll\")" error ,(string-append "require-library: collection not found: \"nocoll\" in any of: "
                                                                     (check-write-text (list colls1 colls2))))
    ("(require-library \"missing.ss\" \"mycoll\")"
     error ,(string-append "require-library: collection \"mycoll\" does not have library: \"missing.ss\" in: "
                           (check-write-text (dir colls1 "mycoll"))))
    ("(require-library \"c:\\\\abs.ss\")" error "require-library: invalid relative path: \"c:\\\\abs.ss\"")
    ("(require-relative-library \"x.ss\")" error "require-relative-library: there is no current collection for library: \"x.ss\"")
    ("(require-library 5)" error "require-library: library name is not a string at: 5 in: (require-library 5)")
    ("(require-library \"a.ss\" 'c)" error "require-library: collection name is not a string at: (quote c) in: (require-library \"a.ss\" (quote c))")
    ("(require-library \"a.ss\" \"c\" 7)" error "require-library: sub-collection name is not a string at: 7 in: (require-library \"a.ss\" \"c\" 7)")
    ("(require-relative-library \"a.ss\" 7)" error "require-relative-library: sub-collection name is not a string at: 7 in: (require-relative-library \"a.ss\" 7)")
    ("(require-library)" error "require-library: bad syntax in: (require-library)")
    ("(expand-defmacro '(require-library (string-append \"lib\" \".ss\") \"mycoll\"))" "(#%require-library/proc \"lib.ss\" \"mycoll\")")))

(define thunk-runs 0)
(check-table "provide-library"
  `(("(provide-library (lambda () (set! thunk-runs (+ thunk-runs 1)) (values 1 2)) \"p.ss\" \"virtual\")" "#t")
    ("(provide-library (lambda () 'other) \"p.ss\" \"virtual\")" "#f")
    ("(list (call-with-values (lambda () (require-library \"p.ss\" \"virtual\")) list) (require-library \"p.ss\" \"virtual\" ) thunk-runs)"
     error "context expected 1 value, received 2 values: 1 2")
    ("(list (call-with-values (lambda () (require-library \"p.ss\" \"virtual\")) list) thunk-runs)" "((1 2) 1)")
    ("(provide-library (lambda () (current-require-relative-collection)) \"q.ss\" \"virtual\" \"deep\")" "#t")
    ("(require-library \"q.ss\" \"virtual\" \"deep\")" "(\"virtual\" \"deep\")")
    ("(provide-library (lambda () 'x) \"lib.ss\" \"mycoll\")" "#f")
    ("(collection-path \"virtual\")" error ,(string-append "collection-path: collection not found: \"virtual\" in any of: "
                                                           (check-write-text (list colls1 colls2))))
    ("(provide-library 5 \"a\" \"b\")" error "provide-library: expects argument of type <procedure (arity 0)>; given 5")
    ("(provide-library (lambda (x) x) \"a\" \"b\")" error "provide-library: expects argument of type <procedure (arity 0)>; given #<procedure>")
    ("(provide-library (lambda () 1) \"a\" \"c:\\\\b\")" error "provide-library: invalid relative path: \"c:\\\\b\"")))

(define-values (plain) (lambda (f) (dir root "plain" f)))
(check-table "load/use-compiled, load/cd, load-relative"
  `(("(load/use-compiled (plain \"fresh.ss\"))" "compiled")
    ("(parameterize ((use-compiled-file-kinds 'none)) (load/use-compiled (plain \"fresh.ss\")))" "source")
    ("(load/use-compiled (plain \"stale.ss\"))" "source")
    ("(load/use-compiled 5)" error "load/use-compiled: expects argument of type <string>; given 5")
    ("(load-relative (plain \"rel.ss\"))" "source")
    ("(load/cd (plain \"where.ss\"))" ,(check-write-text (string-append (dir root "plain") "\\")))
    ("(string=? (current-directory) (load/cd (plain \"where.ss\")))" "#f")
    ("(load/cd (string-append (plain \"compiled\") \"\\\\\"))"
     error ,(string-append "load/cd: cannot open a directory: " (check-write-text (string-append (plain "compiled") "\\"))))
    ("(load/cd \"no-such-dir\\\\x.ss\")"
     error ,(string-append "load/cd: directory of \"no-such-dir\\\\x.ss\" does not exist (current directory is "
                           (check-write-text (current-directory)) ")"))
    ("(with-handlers ((exn:i/o:filesystem? exn:i/o:filesystem-pathname)) (load/cd \"no-such-dir\\\\x.ss\"))" "\"no-such-dir\\\\x.ss\"")
    ("(load/cd 5)" error "load/cd: expects argument of type <string>; given 5")
    ("(load-relative 5)" error "load-relative: expects argument of type <pathname string>; given 5")))

;; the collection paths as the start-up sets them from VKLCOLLECTS
(define program "lumex")
(define-values (startup-paths)
  (lambda ()
    (eval (read (open-input-string "(#%current-library-collection-paths (#%path-list-string->path-list (#%or (#%getenv \"VKLCOLLECTS\") \"\")(#%or(#%ormap(#%lambda (f) (#%let ([p (f)]) (#%and p (#%directory-exists? p) (#%list p))))(#%list(#%lambda () (#%let ((v (#%getenv \"VKLHOME\")))(#%and v (#%build-path v \"collects\"))))(#%lambda () (#%find-executable-path program \"collects\"))(#%lambda () \"c:\\\\vkl\\\\collects\"))) #%null)))")))
    (current-library-collection-paths)))

(define-values (with-vklcollects)
  (lambda (value . more)
    (apply string-append "(begin (putenv \"VKLCOLLECTS\" " (check-write-text value) ") (startup-paths)" more)))
(putenv "VKLHOME" root)
(check-table "VKLCOLLECTS"
  `((,(with-vklcollects "" ")") ,(check-write-text (list (dir root "collects"))))
    (,(with-vklcollects (string-append colls1 ";") ")") ,(check-write-text (list colls1 (dir root "collects"))))
    (,(with-vklcollects (string-append colls2 ";" colls1) ")") ,(check-write-text (list colls2 colls1)))
    (,(with-vklcollects ";" ")") ,(check-write-text (list (dir root "collects") (dir root "collects"))))
    (,(with-vklcollects (string-append colls2 ";" colls1) " (collection-path \"mycoll\"))") ,(check-write-text (dir colls1 "mycoll")))))

(define-values (remove-tree)
  (lambda (p)
    (if (directory-exists? p)
        (begin (for-each (lambda (f) (remove-tree (build-path p f))) (directory-list p)) (delete-directory p))
        (delete-file p))))
(remove-tree root)
(report)
