;; The table of built-in macro blocks: each name's kind and its "#%" twin,
;; the #%cond override, and expansions that do not depend on what a program
;; rebinds.
(load "check.ss")
(error-print-width 1000)

(define-values (macro-names procedure-names)
  (values '(quasiquote and or cond case do define set!-values delay let/cc let/ec when unless define-struct
            let-struct class class* send make-generic ivar fluid-let parameterize with-handlers require-library
            require-relative-library time begin-elaboration-time)
          '(check-parameter-procedure not-break-exn? load/cd read-eval-print-loop load-relative
            load-relative-extension load/use-compiled require-library/proc require-relative-library/proc
            provide-library collection-path path-list-string->path-list find-executable-path
            verify-linkage-signature-match unit/sig? unit-with-signature->unit unit/sig->unit rationalize
            simple-return-primitive? port? scheme-report-environment null-environment interaction-environment)))

(define-values (twin) (lambda (s) (string->symbol (string-append "#%" (symbol->string s)))))
(define-values (shown) (lambda (v) (let ((p (open-output-string))) (display v p) (get-output-string p))))

;; names whose bindings differ from what the table says
(define-values (bad-macros)
  (lambda ()
    (let loop ((l macro-names))
      (if (null? l)
          '()
          (let ((n (car l)))
            (if (if (defined? n)
                    (if (eq? (global-defined-value n) (global-defined-value (twin n)))
                        (if (keyword-name? (twin n))
                            (if (not (keyword-name? n))
                                (equal? (shown (global-defined-value n)) (if (eq? n 'cond) "#<syntax>" "#<macro>"))
                                #f)
                            #f)
                        #f)
                    #f)
                (loop (cdr l))
                (cons n (loop (cdr l)))))))))

(define-values (bad-procedures)
  (lambda ()
    (let loop ((l procedure-names))
      (if (null? l)
          '()
          (let ((n (car l)))
            (if (if (defined? n)
                    (if (procedure? (global-defined-value n))
                        (if (eq? (global-defined-value n) (global-defined-value (twin n)))
                            (keyword-name? (twin n))
                            #f)
                        #f)
                    #f)
                (loop (cdr l))
                (cons n (loop (cdr l)))))))))

(check-table "the table"
  '(("(list (length macro-names) (length procedure-names))" "(27 23)")
    ("(bad-macros)" "()")
    ("(bad-procedures)" "()")
    ("(define #%port? 5)" error "define-values: illegal use of keyword at: #%port? in: (#%define-values (#%port?) 5)")
    ("(global-defined-value '#%port? 5)" error "global-defined-value: cannot redefine constant: #%port?")
    ("(define #%when 5)" error "define-values: illegal use of keyword at: #%when in: (#%define-values (#%when) 5)")
    ("(global-defined-value '#%when 5)" error "global-defined-value: cannot redefine keyword: #%when")
    ("(let ((when 5)) when)" "5")
    ("let-struct" error "compile: illegal use of a macro name in: let-struct")
    ("(define let-struct 5)" "#<void>")
    ("let-struct" "5")
    ("(#%let-struct p (x) (p-x (make-p 1)))" "1")
    ("(#%unless #f 'ran)" "ran")
    ("(begin (define port? (lambda (x) 'mine)) (list (port? 1) (#%port? 1) (#%port? (current-output-port))))" "(mine #f #t)")))

(check-table "the cond override"
  '(("(compile-allow-cond-fallthrough)" "#t")
    ("(list (cond) (cond (#f 1)) (case 5 ((1) 'one)))" "(#<void> #<void> #<void>)")
    ("(compile-allow-cond-fallthrough #f)" "#<void>")
    ("(cond)" error "cond or case: no matching clause")
    ("(cond (#f 1))" error "cond or case: no matching clause")
    ("(case 5 ((1) 'one))" error "cond or case: no matching clause")
    ("(let ((f (lambda (x) (cond ((= x 1) 'one))))) (f 1))" "one")
    ("(let ((f (lambda (x) (cond ((= x 1) 'one))))) (f 2))" error "cond or case: no matching clause")
    ("(expand-defmacro '(cond))" "(cond)")
    ("(expand-defmacro '(cond (a 1)))" "(#%if a (#%begin 1) (#%cond))")
    ("(cond (1 => list))" "(1)")
    ("(cond (#f) (2))" "2")
    ("(cond (else 5))" "5")
    ("(cond 5)" error "cond: bad syntax (clause is not a test-value pair) at: 5 in: (cond 5)")
    ("(cond (else 1) (#t 2))" error "cond: bad syntax (`else' clause must be last) at: (else 1) in: (cond (else 1) (#t 2))")
    ("(cond (1 => ))" error "cond: bad syntax (bad clause form with =>) at: (1 =>) in: (cond (1 =>))")
    ("(compile-allow-cond-fallthrough #t)" "#<void>")))

(check-table "rebinding core names locally"
  '(("(let ((if list) (cond 5) (define 7) (let* 8) (lambda 9) (begin 10))
       (list (and 1 2) (or #f 3) (case 2 ((2) 'two)) (when #t 'w) (unless #f 'u)
             (do ((i 0 (+ i 1))) ((= i 2) i)) (let loop ((n 3)) (#%if (= n 0) 'done (loop (- n 1))))))"
     "(2 3 two w u 2 done)")
    ("(let ((if (lambda args 'shadowed)) (begin 'b) (set! 's))
       (list (fluid-let () 1) (parameterize () 2) (with-handlers () 3) (time 4)))"
     "(1 2 3 4)")
    ("(let ((vector list) (list vector) (cons 0) (append 0)) `(1 ,@(vector 2 3) #(4 ,(+ 2 3)) ,(list 6)))" "(1 2 3 #2(4 5) #1(6))")
    ("(let ((make-promise 0) (call/cc 0) (call/ec 0)) (list (force (delay 1)) (let/cc k (k 2)) (let/ec k (k 3))))" "(1 2 3)")
    ("(let ((dynamic-wind 0) (current-exception-handler 0) (raise 0) (call-with-values 0) (values 0) (apply 0))
       (with-handlers ((exn? (lambda (e) 'caught))) (car 5)))"
     "caught")
    ("(let ((ivar/proc 0) (make-generic/proc 0) (class*/names 0))
       (send (make-object (class object% () (public (f (lambda () 'sent))) (sequence (super-init)))) f))"
     "sent")))

;; a global cond rebound by a program: the other forms keep expanding to
;; the protected forms
(define cond (lambda args 'my-cond))
(define if (lambda args 'my-if))
(check-table "rebinding core names globally"
  '(("(list (cond 1) (if 1 2 3))" "(my-cond my-if)")
    ("(list (case 1 ((1) 'one) (else 'other)) (and 1 2) (or #f 3) (unless #f 'u))" "(one 2 3 u)")
    ("(#%cond (#f 1) (else 2))" "2")))

(report)
