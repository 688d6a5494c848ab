(load "check.ss")

(check-table "arity messages"
  '(("(car 1 2)" error "car: expects 1 argument, given 2: 1 2")
    ("(make-vector 1 2 3)" error "make-vector: expects 1 to 2 arguments, given 3: 1 2 3")
    ("(list*)" error "list*: expects at least 1 argument, given 0")
    ("(cons 1)" error "cons: expects 2 arguments, given 1: 1")
    ("(make-hash-table 'a 'b)" error "make-hash-table: expects no arguments, given 2: a b")
    ("((lambda (x y) x) 1)" error "#<procedure>: expects 2 arguments, given 1: 1")
    ("(let ((f (lambda (x . r) x))) (f))" error "f: expects at least 1 argument, given 0")
    ("(car 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1)" error "car: expects 1 argument, given 50")
    ("(car \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\" 2)" error "car: expects 1 argument, given 2: \"aaaaaaaaaaaaaaaa... 2")
    ("(let ((old (error-print-width))) (dynamic-wind (lambda () (error-print-width 4)) (lambda () (car 1 2 3)) (lambda () (error-print-width old))))" error "car: expects 1 argument, given 3")))

(check-table "type messages"
  '(("(car 5)" error "car: expects argument of type <pair>; given 5")
    ("(vector-ref (vector 1) 'x)" error "vector-ref: expects type <non-negative exact integer> as 2nd argument, given: x; other arguments were: #1(1)")
    ("(vector-set! 'v 0 1)" error "vector-set!: expects type <vector> as 1st argument, given: v; other arguments were: 0 1")
    ("(vector-set! (vector 1) 'i 1)" error "vector-set!: expects type <non-negative exact integer> as 2nd argument, given: i; other arguments were: #1(1) 1")
    ("(raise-type-error 'f \"thing\" 5)" error "f: expects argument of type <thing>; given 5")
    ("(car \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\")" error "car: expects argument of type <pair>; given \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...")
    ("(let ((old (error-print-width))) (dynamic-wind (lambda () (error-print-width 4)) (lambda () (vector-set! 'x 1 2)) (lambda () (error-print-width old))))" error "vector-set!: expects type <vector> as 1st argument, given: x; given 3 arguments total")))

(check-table "other messages"
  '(("(5)" error "procedure application: expected procedure, given: 5 (no arguments)")
    ("(5 1 2)" error "procedure application: expected procedure, given: 5; arguments were: 1 2")
    ("(5 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1)" error "procedure application: expected procedure, given: 5 (60 args)")
    ("(+ (values 1 2) 3)" error "context expected 1 value, received 2 values: 1 2")
    ("no-such-variable-here" error "reference to undefined identifier: no-such-variable-here")
    ("(raise-mismatch-error 'f \"bad value: \" 5)" error "f: bad value: 5")
    ("(raise-syntax-error 'foo \"bad thing\")" error "foo: bad thing")
    ("(raise-syntax-error 'foo \"bad thing\" '(a b))" error "foo: bad thing in: (a b)")
    ("(raise-syntax-error 'foo \"bad thing\" '(a b) 'a)" error "foo: bad thing at: a in: (a b)")
    ("(lambda (x x) x)" error "lambda: duplicate argument name at: x in: (lambda (x x) x)")))

(check-table "error value printing"
  '(("((error-value->string-handler) '(1 2 3) 40)" "\"(1 2 3)\"")
    ("((error-value->string-handler) \"abcdefgh\" 5)" "\"\\\"a...\"")
    ("((error-value->string-handler) 'abc 1.5)" error "default-error-value->string-handler: expects type <number> as 2nd argument, given: 1.5; other arguments were: abc")
    ("(let ((old (error-value->string-handler))) (dynamic-wind (lambda () (error-value->string-handler (lambda (v n) \"<v>\"))) (lambda () (car 5)) (lambda () (error-value->string-handler old))))" error "car: expects argument of type <pair>; given <v>")
    ("(let ((old (error-value->string-handler))) (dynamic-wind (lambda () (error-value->string-handler (lambda (v n) 7))) (lambda () (car 5)) (lambda () (error-value->string-handler old))))" error "car: expects argument of type <pair>; given ...")))

(report)
