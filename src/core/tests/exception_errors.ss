;; Error primitives, the handler parameters and the exit handler.
(load "check.ss")

(define-values (exit-seen) (values #f))
;; The handler installed at start-up (the table runner installs its own
;; while a case runs).
(define-values (default-display) (values (error-display-handler)))

(check-table "error"
  '(("(error 'oops)" error "error: oops")
    ("(error 'f \"bad ~a\" 5)" error "f: bad 5")
    ("(error 'f \"~s and ~a\" \"s\" \"a\")" error "f: \"s\" and a")
    ("(error \"bad\" 1 \"x\")" error "bad 1 \"x\"")
    ("(error \"plain\")" error "plain")
    ("(error 5)" error "error: expects argument of type <string or symbol>; given 5")
    ("(error)" error "error: expects at least 1 argument, given 0")
    ("(error 'f 5)" error "error: expects type <string> as 2nd argument, given: 5; other arguments were: f")
    ("(error 'f \"~a\")" error
     "error: format string requires 1 arguments, given 0; arguments were: f \"~a\"")
    ("(exn:user? (call/ec (lambda (k) (current-exception-handler k) (error 'x))))" "#t")
))

(check-table "raising primitives"
  '(("(raise-type-error 'f \"thing\" 5)" error "f: expects argument of type <thing>; given 5")
    ("(exn:application:type-expected (call/ec (lambda (k) (current-exception-handler k) (raise-type-error 'f \"thing\" 5))))"
     "thing")
    ("(raise-type-error \"f\" \"thing\" 5)" error
     "raise-type-error: expects type <symbol> as 1st argument, given: \"f\"; other arguments were: \"thing\" 5")
    ("(raise-type-error 'f 'thing 5)" error
     "raise-type-error: expects type <string> as 2nd argument, given: thing; other arguments were: f 5")
    ("(raise-mismatch-error 'f \"no good: \" 5)" error "f: no good: 5")
    ("(exn:application:mismatch? (call/ec (lambda (k) (current-exception-handler k) (raise-mismatch-error 'f \"x\" 5))))"
     "#t")
    ("(raise-syntax-error 'm \"broken\")" error "m: broken")
    ("(raise-syntax-error 'm \"broken\" '(m 1))" error "m: broken in: (m 1)")
    ("(raise-syntax-error 'm \"broken\" '(m 1) 1)" error "m: broken at: 1 in: (m 1)")
    ("(exn:syntax-expr (call/ec (lambda (k) (current-exception-handler k) (raise-syntax-error 'm \"b\" '(m 1)))))"
     "(m 1)")
    ("(raise-syntax-error \"m\" \"b\")" error
     "raise-syntax-error: expects type <symbol> as 1st argument, given: \"m\"; other arguments were: \"b\"")))

(check-table "handler parameters"
  '(("(procedure? (error-display-handler))" "#t")
    ("(begin (error-print-width 2) (let ((w (error-print-width))) (error-print-width 40) w))" "2")
    ("(begin (error-print-width 100000000000000000000) (let ((w (error-print-width))) (error-print-width 40) w))"
     "100000000000000000000")
    ("(error-print-width 2.5)" error "error-print-width: expects argument of type <integer greater than three>; given 2.5")
    ("(exit-handler (lambda () 1))" error
     "exit-handler: expects argument of type <procedure (arity 1)>; given #<procedure>")
    ("(error-escape-handler car)" error
     "error-escape-handler: expects argument of type <procedure (arity 0)>; given #<primitive:car>")
    ("(error-value->string-handler car)" error
     "error-value->string-handler: expects argument of type <procedure (arity 2)>; given #<primitive:car>")
    ;; the default display handler writes the text and a new line to the error port
    ("(let ((port (open-output-string)) (old (current-error-port)) (show default-display))
        (current-error-port port)
        (show \"a message\")
        (current-error-port old)
        (let ((text (get-output-string port)))
          (list (substring text 0 9) (char->integer (string-ref text 9)) (string-length text))))"
     "(\"a message\" 10 10)")
    ("(default-display 5)" error "default-error-display-handler: expects argument of type <string>; given 5")
    ;; exit goes through the exit handler
    ("(let ((old (exit-handler)))
        (exit-handler (lambda (v) (set! exit-seen v)))
        (exit 300)
        (exit-handler old)
        exit-seen)" "300")
    ("(let ((old (exit-handler)))
        (exit-handler (lambda (v) (set! exit-seen v)))
        (exit)
        (exit-handler old)
        exit-seen)" "0")
    ("(exit 1 2)" error "exit: expects 0 to 1 arguments, given 2: 1 2")))

(report)
