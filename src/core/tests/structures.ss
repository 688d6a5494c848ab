;; Structures: types, inheritance, generated procedures and their errors.
(load "check.ss")

(define-values (struct:point make-point point? point-x set-point-x! point-y set-point-y!)
  (struct point (x y)))
(define-values (struct:point3 make-point3 point3? point3-z set-point3-z!)
  (struct (point3 struct:point) (z)))
(define-values (p q) (values (make-point 1 2) (make-point3 1 2 3)))

(check-table "structures"
  '(("(list (point-x p) (point-y p) (point? p) (point3? p))" "(1 2 #t #f)")
    ;; a subtype's constructor takes the parent's fields first
    ("(list (point-x q) (point-y q) (point3-z q) (point? q) (point3? q))" "(1 2 3 #t #t)")
    ("(begin (set-point-x! q 10) (set-point3-z! q 30) (list (point-x q) (point3-z q)))" "(10 30)")
    ("(set-point-y! p 5)" "#<void>")
    ("(point-y p)" "5")
    ("(make-point3 1 2)" error "make-point3: expects 3 arguments, given 2: 1 2")
    ("(point-x 5)" error "point-x: expects argument of type <struct:point>; given 5")
    ("(set-point-x! 5 1)" error
     "set-point-x!: expects type <struct:point> as 1st argument, given: 5; other arguments were: 1")
    ("(point3-z p)" error "point3-z: expects argument of type <struct:point3>; given #<struct:point>")
    ;; two types of the same name
    ("(define-values (struct:p1 make-p1 p1? p1-a set-p1-a!) (struct p (a)))
      (define-values (struct:p2 make-p2 p2? p2-a set-p2-a!) (struct p (a)))
      (p1-a (make-p2 1))" error "p-a: expects args of type <struct:p>; given instance of a different <struct:p>")
    ("(call/ec (lambda (k)
        (current-exception-handler (lambda (e) (k (list (exn:application:type? e) (exn:application-value e)
                                                        (exn:application:type-expected e)))))
        (p1-a (make-p2 1))))" "(#t #<struct:p> struct:p)")
    ("(p1? (make-p2 1))" "#f")
    ;; generated names: field a of type b gives b-a and set-b-a!
    ("(define-values (struct:b make-b b? b-a set-b-a!) (struct b (a)))
      (list (b-a (make-b 7)) (struct-getter-procedure? b-a) (struct-setter-procedure? set-b-a!)
            (struct-predicate-procedure? b?) (struct-constructor-procedure? make-b)
            (struct-getter-procedure? set-b-a!) (struct-setter-procedure? car))" "(7 #t #t #t #t #f #f)")
    ("(call-with-values (lambda () (struct n ())) list)"
     "(#<struct-type> #<struct-procedure:make-n> #<struct-procedure:n?>)")
    ("(call-with-values (lambda () (struct abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij (f)))
        (lambda (t mk pred get set) (get (mk 'long-names-work))))" "long-names-work")))

(check-table "structure primitives"
  '(("(list (struct? p) (struct? 5) (struct-type? struct:point) (struct-type? p))" "(#t #f #t #f)")
    ("(list (struct-length p) (struct-length q))" "(2 3)")
    ("(list (struct-ref q 0) (struct-ref q 2))" "(10 30)")
    ("(struct-ref p 5)" error "struct-ref: index 5 out of range [0, 1]")
    ("(struct-ref p 100000000000000000000)" error "struct-ref: index 100000000000000000000 out of range [0, 1]")
    ("(struct-ref p -1)" error
     "struct-ref: expects type <non-negative exact integer> as 2nd argument, given: -1; other arguments were: #<struct:point>")
    ("(struct-ref 5 0)" error "struct-ref: expects type <struct> as 1st argument, given: 5; other arguments were: 0")
    ("(struct-length 'a)" error "struct-length: expects argument of type <struct>; given a")
    ("(struct->vector (make-point 1 2))" "#3(struct:point 1 2)")
    ("(begin (print-struct #t) (let ((text (check-write-text (make-point 1 (make-point 2 3))))) (print-struct #f) text))"
     "\"#(struct:point 1 #(struct:point 2 3))\"")
    ("(check-write-text (make-point 1 2))" "\"#<struct:point>\"")
    ("(vector-ref (struct->vector q) 0)" "struct:point3")
    ("(equal? (make-point 1 (list 2)) (make-point 1 (list 2)))" "#t")
    ("(equal? (make-point 1 2) (make-point 1 3))" "#f")
    ("(equal? (make-point 1 2) (make-point3 1 2 3))" "#f")))

(check-table "the struct form"
  '(("(struct)" error "struct: bad syntax in: (struct)")
    ("(struct 5 (a))" error "struct: struct name must be an identifier at: 5 in: (struct 5 (a))")
    ("(struct (a b c) (x))" error "struct: improper name-parent expression at: (a b c) in: (struct (a b c) (x))")
    ("(struct a (x . y))" error "struct: badly formed field list at: (x . y) in: (struct a (x . y))")
    ("(struct a (x 5))" error "struct: field name must be an identifier at: 5 in: (struct a (x 5))")
    ("(struct (a 5) (x))" error "struct: supertype expression returned a value that is not a struct type value")
    ("(exn:struct? (call/ec (lambda (k) (current-exception-handler k) (struct (a 5) (x)))))" "#t")
    ;; a parent expression that is evaluated
    ("(let ((parent struct:point))
        (call-with-values (lambda () (struct (c parent) (w)))
          (lambda (t mk pred get set) (list (point-x (mk 1 2 3)) (get (mk 1 2 3)) (pred p)))))" "(1 3 #f)")))

(check-table "built-in structure types"
  '(("(arity-at-least-value (make-arity-at-least 3))" "3")
    ("(arity-at-least? (arity list))" "#t")
    ("(arity-at-least-value (arity list))" "0")
    ("(let ((a (make-arity-at-least 1))) (set-arity-at-least-value! a 2) (arity-at-least-value a))" "2")
    ("(date-time-zone-offset (make-date 1 2 3 4 5 6 7 8 #f 9))" "9")
    ("(let ((d (make-date 1 2 3 4 5 6 7 8 #f 9))) (set-date-dst?! d #t) (date-dst? d))" "#t")
    ("(unit-with-signature-exports (make-unit-with-signature 1 2 3))" "3")))

(report)
