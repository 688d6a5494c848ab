;; The derived forms and library procedures of the built-in macro blocks:
;; behaviour and error wordings.
(load "check.ss")
(error-print-width 1000)

(check-table "define-struct, let-struct"
  '(("(define-struct pt (x y))" "#<void>")
    ("(let ((p (make-pt 1 2))) (set-pt-y! p 5) (list (pt? p) (pt-x p) (pt-y p) (pt? 5) (struct-type? struct:pt)))" "(#t 1 5 #f #t)")
    ("(define-struct (pt3 struct:pt) (z))" "#<void>")
    ("(let ((p (make-pt3 1 2 3))) (list (pt? p) (pt3? p) (pt-x p) (pt3-z p)))" "(#t #t 1 3)")
    ("(expand-defmacro '(define-struct s (a)))" "(#%define-values (struct:s make-s s? s-a set-s-a!) (#%struct s (a)))")
    ("(define-struct)" error "define-struct: empty declaration in: (define-struct)")
    ("(define-struct a)" error "define-struct: wrong number of parts in: (define-struct a)")
    ("(define-struct a (x) 1)" error "define-struct: wrong number of parts in: (define-struct a (x) 1)")
    ("(define-struct 5 (x))" error "define-struct: first part must be an identifier or identifier-expression pair at: 5 in: (define-struct 5 (x))")
    ("(define-struct (a) (x))" error "define-struct: first part must be an identifier or identifier-expression pair at: (a) in: (define-struct (a) (x))")
    ("(define-struct a (x . y))" error "define-struct: illegal use of `.' in field list at: (x . y) in: (define-struct a (x . y))")
    ("(define-struct a (x 5))" error "define-struct: field name not a identifier at: 5 in: (define-struct a (x 5))")
    ("(let-struct q (a) (q-a (make-q 7)))" "7")
    ("(let-struct (q2 struct:pt) (c) (list (pt-x (make-q2 1 2 3)) (q2-c (make-q2 1 2 3))))" "(1 3)")
    ("(let-struct q (5) 1)" error "define-struct: field name not a identifier at: 5 in: (define-struct q (5))")))

(define greeter% (class object% (n) (public (name n) (greet (lambda (x) (list 'hello x name)))) (sequence (super-init))))
(define gi (interface () greet))
(define polite% (class* greeter% (gi) () (rename (super-greet greet)) (override (greet (lambda (x) (cons 'please (super-greet x))))) (sequence (super-init 'p))))

(check-table "class, class*, send, make-generic, ivar"
  '(("(send (make-object greeter% 'g) greet 1)" "(hello 1 g)")
    ("(send (make-object polite%) greet 2)" "(please hello 2 p)")
    ("(implementation? polite% gi)" "#t")
    ("((make-generic gi greet) (make-object polite%))" "#<procedure:greet>")
    ("(ivar (make-object greeter% 'n) name)" "n")
    ("(expand-defmacro '(class object% (a) (sequence (super-init))))" "(#%class*/names (this super-init) object% () (a) (sequence (super-init)))")
    ("(expand-defmacro '(send o m 1 2))" "(#%send/proc o (#%quote m) 1 2)")
    ("(let ((c (make-object (class*/names (this si) object% () ()
                              (public (count (lambda (n) (if (= n 0) 'done (send this count (- n 1))))))
                              (sequence (si))))))
       (send c count 200000))" "done")
    ("(send 5 m)" error "ivar/proc: expects type <object> as 1st argument, given: 5; other arguments were: m")
    ("(send (make-object greeter% 'g) 5)" error "send: bad syntax (expected an ivar name) at: 5 in: (send (make-object greeter% (quote g)) 5)")
    ("(send (make-object greeter% 'g) missing)" error "ivar: instance variable not found: missing in class: greeter%")
    ("(make-generic gi 5)" error "make-generic: bad syntax (expected an ivar name) at: 5 in: (make-generic gi 5)")
    ("(ivar o)" error "ivar: bad syntax (1 parts after the keyword) in: (ivar o)")
    ("(ivar o a b)" error "ivar: bad syntax (3 parts after the keyword) in: (ivar o a b)")
    ("(ivar o . a)" error "macro application: bad syntax (illegal use of `.') in: (ivar o . a)")
    ("(ivar o 5)" error "ivar: bad syntax (expected an ivar name) at: 5 in: (ivar o 5)")))

(define fl-x 1)
(check-table "fluid-let"
  '(("(list (fluid-let ((fl-x 2)) fl-x) fl-x)" "(2 1)")
    ("(let ((y 1)) (list (fluid-let ((y 5) (fl-x 6)) (list y fl-x)) y fl-x))" "((5 6) 1 1)")
    ("(begin (let/ec k (fluid-let ((fl-x 3)) (k 0))) fl-x)" "1")
    ("(let ((seen #f)) (fluid-let ((fl-x 7)) (set! fl-x 8) (set! seen fl-x)) (list seen fl-x))" "(8 1)")
    ("(fluid-let)" error "fluid-let: bad syntax in: (fluid-let)")
    ("(fluid-let ((x)) 1)" error "fluid-let: bad syntax in: (fluid-let ((x)) 1)")
    ("(fluid-let ((5 1)) 1)" error "fluid-let: bad syntax in: (fluid-let ((5 1)) 1)")
    ("(fluid-let ((x 1)))" error "fluid-let: bad syntax in: (fluid-let ((x 1)))")))

(define prm (make-parameter 1))
(check-table "parameterize, check-parameter-procedure"
  '(("(list (parameterize ((prm 2)) (prm)) (prm))" "(2 1)")
    ("(parameterize ((prm 2) (error-print-width 7)) (list (prm) (error-print-width)))" "(2 7)")
    ("(begin (let/ec k (parameterize ((prm 3)) (k 0))) (prm))" "1")
    ("(parameterize ((prm 4)) (parameterize ((prm 5)) (prm)))" "5")
    ("(eq? (check-parameter-procedure prm) prm)" "#t")
    ("(check-parameter-procedure car)" error "parameterize: expects argument of type <procedure (arity 0 and 1)>; given #<primitive:car>")
    ("(parameterize ((5 1)) 1)" error "parameterize: expects argument of type <procedure (arity 0 and 1)>; given 5")
    ("(parameterize ())" error "parameterize: bad syntax (empty body) in: (parameterize ())")
    ("(parameterize (prm) 1)" error "parameterize: bad syntax in: (parameterize (prm) 1)")
    ("(parameterize)" error "parameterize: bad syntax in: (parameterize)")))

(check-table "with-handlers, not-break-exn?"
  '(("(with-handlers ((exn:user? exn-message)) (error \"boom\"))" "\"boom\"")
    ("(with-handlers ((string? (lambda (s) (list 'got s))) (symbol? list)) (raise 'sym))" "(sym)")
    ("(with-handlers ((number? (lambda (n) 'num))) (with-handlers ((string? (lambda (s) 'str))) (raise 5)))" "num")
    ("(with-handlers ((number? (lambda (n) 'outer))) (with-handlers ((number? (lambda (n) (raise 6)))) (raise 5)))" "outer")
    ("(call-with-values (lambda () (with-handlers ((void void)) (values 1 2))) list)" "(1 2)")
    ("(with-handlers ((exn:application:type? (lambda (e) (exn:application-value e)))) (car 5))" "5")
    ("(with-handlers ((exn:user? void)) (car 5))" error "car: expects argument of type <pair>; given 5")
    ("(let ((h (current-exception-handler))) (with-handlers ((void void)) (eq? h (current-exception-handler))))" "#f")
    ("(let ((h (current-exception-handler))) (with-handlers ((void void)) 1) (eq? h (current-exception-handler)))" "#t")
    ("(with-handlers (5) 1)" error "with-handlers: bad syntax in: (with-handlers (5) 1)")
    ("(with-handlers ())" error "with-handlers: bad syntax in: (with-handlers ())")
    ("(list (not-break-exn? 5) (not-break-exn? (make-exn:misc:user-break \"b\" (current-continuation-marks) #f)))" "(#t #f)")))

(define-values (time-output)
  (lambda (thunk)
    (let ((p (open-output-string)))
      (let ((v (parameterize ((current-output-port p)) (thunk))))
        (let ((s (get-output-string p)))
          (list v (substring s 0 10) (char=? (string-ref s (- (string-length s) 1)) #\newline)))))))

(check-table "time, rationalize, simple-return-primitive?, port?"
  '(("(time-output (lambda () (time (+ 1 2))))" "(3 \"cpu time: \" #t)")
    ("(call-with-values (lambda () (parameterize ((current-output-port (open-output-string))) (time (values 1 2)))) list)" "(1 2)")
    ("(list (rationalize 1/4 1/10) (rationalize -1/4 1/10) (rationalize 1/3 0) (rationalize 5 0) (rationalize 3/10 1/10))" "(1/3 -1/3 1/3 5 1/3)")
    ("(list (rationalize .3 1/10) (rationalize 3 +inf.0) (rationalize +inf.0 3) (rationalize 1/4 -1/10))" "(0.3333333333333333 0.0 +inf.0 1/3)")
    ("(list (rationalize +nan.0 1) (rationalize +inf.0 +inf.0) (rationalize 0 1) (rationalize 0.5 1))" "(+nan.0 +nan.0 0 0.0)")
    ("(rationalize 'a 1)" error "rationalize: expects argument of type <real>; given a")
    ("(rationalize 1 1+2i)" error "rationalize: expects argument of type <real>; given 1+2i")
    ("(list (simple-return-primitive? car) (simple-return-primitive? apply) (simple-return-primitive? call-with-values) (simple-return-primitive? error) (simple-return-primitive? call-with-current-continuation) (simple-return-primitive? hash-table-get))"
     "(#t #f #f #f #f #f)")
    ("(simple-return-primitive? (lambda () 1))" error "simple-return-primitive?: expects argument of type <primitive-procedure>; given #<procedure>")
    ("(list (port? (current-input-port)) (port? (current-output-port)) (port? 5))" "(#t #t #f)")))

(check-table "begin-elaboration-time, interaction-environment"
  '(("(begin-elaboration-time (+ 1 2))" "3")
    ("(expand-defmacro '(begin-elaboration-time (define be-x 5) (list be-x)))" "(#%begin (#%quote (5)))")
    ("be-x" "5")
    ("(begin-elaboration-time)" error "begin-elaboration-time: empty or ill-formed body in: (begin-elaboration-time)")
    ("(begin-elaboration-time . 1)" error "macro application: bad syntax (illegal use of `.') in: (begin-elaboration-time . 1)")
    ("(eq? (interaction-environment) (current-namespace))" "#t")))

(check-table "path-list-string->path-list, find-executable-path"
  '(("(path-list-string->path-list \"a;b\" '(\"d\"))" "(\"a\" \"b\")")
    ("(path-list-string->path-list \"\" '(\"d\" \"e\"))" "(\"d\" \"e\")")
    ("(path-list-string->path-list \";\" '(\"d\"))" "(\"d\" \"d\")")
    ("(path-list-string->path-list \"c:\\\\x;\" '(\"d\"))" "(\"c:\\\\x\" \"d\")")
    ("(path-list-string->path-list 5 '())" error "path-list-string->path-list: expects argument of type <string>; given 5")
    ("(path-list-string->path-list \"a\" 5)" error "path-list-string->path-list: expects argument of type <list>; given 5")
    ("(let ((p (find-executable-path \"cmd.exe\" #f))) (and p (file-exists? p) #t))" "#t")
    ("(let ((p (find-executable-path \"cmd\" #f))) (and p (file-exists? p) #t))" "#t")
    ("(find-executable-path \"no-such-program-lumex\" #f)" "#f")
    ("(let ((p (find-executable-path \"cmd.exe\" \"drivers\"))) (and p (directory-exists? p) #t))" "#t")
    ("(find-executable-path \"cmd.exe\" \"no-such-sibling\")" "#f")
    ("(find-executable-path 5 #f)" error "find-executable-path: expects argument of type <path string>; given 5")
    ("(find-executable-path \"cmd.exe\" \"c:\\\\x\")" error "find-executable-path: expects argument of type <relative-path string or #f>; given \"c:\\\\x\"")))

(define-values (repl-output)
  (lambda (input)
    (let ((out (open-output-string)))
      (parameterize ((current-input-port (open-input-string input))
                     (current-output-port out)
                     (current-exception-handler (initial-exception-handler))
                     (error-display-handler (lambda (msg) (display "ERR:" out) (display msg out) (newline out))))
        (read-eval-print-loop))
      (get-output-string out))))

(check-table "read-eval-print-loop"
  '(("(repl-output \"(+ 1 2) (car 5) (values 4 5) (void)\")"
     "\"> 3
> ERR:car: expects argument of type <pair>; given 5
> 4
5
> > \"")
    ("(repl-output \"\")" "\"> \"")))

(check-table "report environments"
  (if (defined? 'make-namespace)
      '(("(eval '(let loop ((i 0)) (if (< i 3) (loop (+ i 1)) (list i (car '(a)))) ) (scheme-report-environment 5))" "(3 a)")
        ("(eval '(cond ((assq 'b '((a 1) (b 2))) => cadr)) (scheme-report-environment 5))" "2")
        ("(eval 'open-output-string (scheme-report-environment 5))" error "reference to undefined identifier: open-output-string")
        ("(eval '(let ((x 1)) (set! x 2) x) (null-environment 5))" "2")
        ("(eval 'car (null-environment 5))" error "reference to undefined identifier: car"))
      '()))

(report)
