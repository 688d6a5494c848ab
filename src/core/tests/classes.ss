;; Classes: ivars, inheritance, initialisation, interfaces, generics and
;; the errors of the object system and of class*/names.
(load "check.ss")
(error-print-width 1000)

(define point%
  (class*/names (self init) object% () (x (y 10) . rest)
    (public (get-x (lambda () x)) (get-y (lambda () y)) (extra rest) (sum (lambda () (+ x y))))
    (private (secret 7))
    (public (peek (lambda () secret)))
    (sequence (init))))
(define p (make-object point% 1 2 3 4))

(check-table "ivars and initialisation"
  '(("(list ((ivar/proc p 'get-x)) ((ivar/proc p 'get-y)) (ivar/proc p 'extra))" "(1 2 (3 4))")
    ("((ivar/proc (make-object point% 5) 'sum))" "15")
    ("(ivar/proc (make-object point% 5) 'extra)" "()")
    ("((ivar/proc p 'peek))" "7")
    ("(ivar/proc p 'secret)" error "ivar: instance variable not found: secret in class: point%")
    ("(ivar/proc p \"x\")" error "ivar/proc: expects type <symbol> as 2nd argument, given: \"x\"; other arguments were: #<object:point%>")
    ("(ivar/proc 5 'x)" error "ivar/proc: expects type <object> as 1st argument, given: 5; other arguments were: x")
    ("(make-object point%)" error "initialization for class: point%: expects at least 1 argument, given 0")
    ("(make-object (class*/names (this si) object% () (a (b 2)) (sequence (si))))"
     error "class initialization: expects 1 to 2 arguments, given 0")
    ("(make-object (class*/names (this si) object% () (a (b 2)) (sequence (si))) 1 2 3)"
     error "class initialization: expects 1 to 2 arguments, given 3: 1 2 3")
    ("(make-object object% 1)" error "initialization for class: object%: expects no arguments, given 1: 1")
    ("(let ((c (class*/names (this si) object% () ((a 1) (b (+ a 1))) (public (v (list a b))) (sequence (si)))))
       (list (ivar/proc (make-object c) 'v) (ivar/proc (make-object c 5) 'v) (ivar/proc (make-object c 5 9) 'v)))"
     "((1 2) (5 6) (5 9))")
    ("(make-object 5)" error "make-object: expects argument of type <class>; given 5")
    ("(make-object 5 1)" error "make-object: expects type <class> as 1st argument, given: 5; other arguments were: 1")
    ("(object? p)" "#t")
    ("(list (class? point%) (class? p) (object? point%))" "(#t #f #f)")
    ("p" "#<object:point%>")
    ("point%" "#<class:point%>")))

(define counter%
  (class*/names (this super-init) object% () ()
    (public (n 0) (bump (lambda () (set! n (+ n 1)) n)) (me (lambda () this)))
    (sequence (super-init))))
(define loud%
  (class*/names (this super-init) counter% () (step)
    (inherit n (inherited-bump bump))
    (rename (super-bump bump))
    (override (bump (lambda () (super-bump) (set! step (* step 2)) (list n step))))
    (public (see-n (lambda () n)) (via-inherit (lambda () (inherited-bump))))
    (sequence (super-init))))
(define lo (make-object loud% 1))

(check-table "inheritance"
  '(("(list ((ivar/proc lo 'bump)) ((ivar/proc lo 'bump)))" "((1 2) (2 4))")
    ("((ivar/proc lo 'see-n))" "2")
    ("((ivar/proc lo 'via-inherit))" "(3 8)")
    ("(ivar/proc lo 'n)" "3")
    ("(eq? ((ivar/proc lo 'me)) lo)" "#t")
    ("(let ((c (make-object counter%))) ((ivar/proc c 'bump)) ((ivar/proc c 'bump)) (ivar/proc c 'n))" "2")
    ("(list (subclass? loud% counter%) (subclass? counter% loud%) (subclass? loud% loud%) (subclass? 5 loud%))"
     "(#t #f #t #f)")
    ("(subclass? loud% 5)" error "subclass?: expects type <class> as 2nd argument, given: 5; other arguments were: #<class:loud%>")
    ("(list (is-a? lo counter%) (is-a? (make-object counter%) loud%) (is-a? 5 counter%))" "(#t #f #f)")
    ("(is-a? lo 5)" error "is-a?: expects type <class or interface> as 2nd argument, given: 5; other arguments were: #<object:loud%>")
    ("(list (class-initialization-arity object%) (class-initialization-arity counter%) (class-initialization-arity loud%))"
     "(0 0 1)")
    ("(arity-at-least-value (class-initialization-arity point%))" "1")
    ("(class-initialization-arity 5)" error "class-initialization-arity: expects argument of type <class>; given 5")
    ("(ivar/proc (make-object (class*/names (this si) loud% () () (sequence (si 3)))) 'n)" "0")
    ("(make-object (class*/names (this si) loud% () () (sequence (si 3))))"
     "#<object>")))

(check-table "class creation errors"
  '(("(class*/names (this si) 5 () ())" error "class*: superclass expression returned a non-class: 5")
    ("(define bad% (class*/names (this si) 5 () ()))" error "class*: superclass expression returned a non-class: 5 for class: bad%")
    ("(class*/names (this si) object% (5) ())" error "class*: interface expression returned a non-interface: 5")
    ("(class*/names (this si) counter% () () (public n))"
     error "class*: superclass already includes public ivar: n in superclass: counter%")
    ("(define c2 (class*/names (this si) counter% () () (public n)))"
     error "class*: superclass already includes public ivar: n in superclass: counter% for class: c2")
    ("(class*/names (this si) counter% () () (override zz))" error "class*: overridden ivar not found: zz in superclass: counter%")
    ("(class*/names (this si) counter% () () (inherit zz))" error "class*: inherited ivar not found: zz in superclass: counter%")
    ("(class*/names (this si) (class*/names (a b) counter% () ()) () () (inherit zz))"
     error "class*: inherited ivar not found: zz in superclass: derived from counter%")
    ("(make-object (class*/names (this si) object% () ()))"
     error "make-object: initialization did not invoke si in class: derived from object%")
    ("(define never% (class*/names (this si) counter% () ())) (make-object never%)"
     error "make-object: initialization did not invoke si in class: never%")
    ("(make-object (class*/names (this si) counter% () () (sequence (si) (si))))"
     error "multiple intializations of superclass in class: derived from counter%")))

(define i1 (interface () bump))
(define i2 (interface (i1) see-n))
(define impl% (class*/names (this si) loud% (i2) () (sequence (si 1))))

(check-table "interfaces"
  '(("(list (interface? i1) (interface? impl%) (implementation? impl% i1) (implementation? impl% i2) (implementation? loud% i1) (implementation? 5 i1))"
     "(#t #f #t #t #f #f)")
    ("(list (interface-extension? i2 i1) (interface-extension? i1 i2) (interface-extension? 5 i1))" "(#t #f #f)")
    ("(list (is-a? (make-object impl%) i1) (is-a? lo i1))" "(#t #f)")
    ("(list (is-a? lo (class->interface counter%)) (is-a? (make-object counter%) (class->interface loud%)))" "(#t #f)")
    ("(eq? (object-interface lo) (class->interface loud%))" "#t")
    ("(list (ivar-in-interface? 'bump i1) (ivar-in-interface? 'see-n i1) (ivar-in-interface? 'bump (class->interface counter%)))"
     "(#t #f #t)")
    ("(ivar-in-interface? 5 i1)" error "ivar-in-interface?: expects type <symbol> as 1st argument, given: 5; other arguments were: #<interface:i1>")
    ("(let ((l (interface->ivar-names i2))) (list (length l) (memq 'bump l) (memq 'see-n l)))" "(2 (bump see-n) (see-n))")
    ("(length (interface->ivar-names (class->interface counter%)))" "3")
    ("(class*/names (this si) loud% (i2 (interface () zap)) () (sequence (si 1)))"
     error "class*: ivar not implemented: zap by class: derived from loud% as required by the 2nd interface")
    ("(define need-zap (interface () zap)) (class*/names (this si) loud% (need-zap) () (sequence (si 1)))"
     error "class*: ivar not implemented: zap by class: derived from loud% as required by the interface: need-zap")
    ("(interface (5))" error "interface: interface expression returned a non-interface: 5")
    ("(define ix (interface (5)))" error "interface: interface expression returned a non-interface: 5 for interface: ix")
    ("(interface (i1) bump)" error "interface: superinterface already contains name: bump")
    ("(interface ((class->interface counter%)) n)" error "interface: superinterface already contains name: n")
    ("(interface ((class->interface loud%) (class->interface point%)))"
     error "interface: inconsistent implementation requirements between superinterfaces: #<interface:loud%> and #<interface:point%>")
    ("(class*/names (this si) counter% ((class->interface loud%)) ())"
     error "class*: superclass doesn't satisfy implementation requirement of interface: #<class:counter%> for interface: loud%")
    ("(implementation? impl% (interface ((class->interface loud%))))" "#f")))

(define g-bump (make-generic/proc i1 'bump))
(define g-n (make-generic/proc counter% 'n))

(check-table "generics"
  '(("g-bump" "#<primitive:generic-procedure for i1>")
    ("((g-bump (make-object impl%)))" "(1 2)")
    ("(g-n lo)" "3")
    ("(g-n (make-object point% 1))" error "generic for n: object not an instance of the generic's class: counter%")
    ("(g-bump lo)" error "generic for bump: object not an instance of the generic's interface: i1")
    ("(g-n 5)" error "generic for n: expects argument of type <object>; given 5")
    ("(make-generic/proc counter% 'zz)" error "make-generic: can't find instance variable: zz in class: counter%")
    ("(make-generic/proc i1 'zz)" error "make-generic: can't find instance variable: zz in interface: i1")
    ("(make-generic/proc 5 'zz)" error "make-generic: expects type <class or interface> as 1st argument, given: 5; other arguments were: zz")
    ("(make-generic/proc i1 5)" error "make-generic: expects type <symbol> as 2nd argument, given: 5; other arguments were: #<interface:i1>")
    ("((make-generic/proc (interface ((class->interface counter%))) 'n) lo)"
     error "generic for n: object not an instance of the generic's interface")
    ("(define ci (interface ((class->interface counter%)))) (define lo-ci% (class*/names (t s) loud% (ci) () (sequence (s 1))))
      ((make-generic/proc ci 'n) (make-object lo-ci%))" "0")))

(check-table "class*/names syntax"
  '(("(class*/names)" error "class*/names: missing this/super-init specification in: (class*/names)")
    ("(class*/names (this) object% () ())" error "class*/names: bad this/super-init specification at: (this) in: (class*/names (this) object% () ())")
    ("(class*/names (this si extra) object% () ())"
     error "class*/names: bad this/super-init specification (extra syntax after si) at: (this si extra) in: (class*/names (this si extra) object% () ())")
    ("(class*/names (this si))" error "class*: missing superclass specification in: (class*/names (this si))")
    ("(class*/names (this si) object%)" error "class*: missing interfaces specification in: (class*/names (this si) object%)")
    ("(class*/names (this si) object% (a . b) ())" error "class*: bad interfaces specification at: (a . b) in: (class*/names (this si) object% (a . b) ())")
    ("(class*/names (this si) object% ())" error "class*: missing argument list in: (class*/names (this si) object% ())")
    ("(class*/names (this si) object% () (a (b 2) c))" error "class*: bad syntax in argument list at: c in: (class*/names (this si) object% () (a (b 2) c))")
    ("(class*/names (this si) object% () (5))" error "class*: bad syntax in argument list at: 5 in: (class*/names (this si) object% () (5))")
    ("(class*/names (this si) object% () () (5))" error "class*: bad syntax (clause keyword missing) at: (5) in: (class*/names (this si) object% () () (5))")
    ("(class*/names (this si) object% () () (publik x))" error "class*: bad syntax (bad clause keyword) at: (publik x) in: (class*/names (this si) object% () () (publik x))")
    ("(class*/names (this si) object% () () (sequence . 5))" error "class*: bad syntax in sequence clause (illegal use of `.') at: (sequence . 5) in: (class*/names (this si) object% () () (sequence . 5))")
    ("(class*/names (this si) object% () () (public . 5))" error "class*: badly formed public clause (illegal use of `.' for identifiers) at: (public . 5) in: (class*/names (this si) object% () () (public . 5))")
    ("(class*/names (this si) object% () () (public 5))" error "class*: badly formed public clause (declaration not an identifier or pair) at: 5 in: (class*/names (this si) object% () () (public 5))")
    ("(class*/names (this si) object% () () (public ((a) 1)))" error "class*: badly formed public clause (bad internal-external identifier pair form) at: ((a) 1) in: (class*/names (this si) object% () () (public ((a) 1)))")
    ("(class*/names (this si) object% () () (public ((5 a) 1)))" error "class*: badly formed public clause (internal name not an identifier) at: ((5 a) 1) in: (class*/names (this si) object% () () (public ((5 a) 1)))")
    ("(class*/names (this si) object% () () (override ((a 5) 1)))" error "class*: badly formed override clause (external name not an identifier) at: ((a 5) 1) in: (class*/names (this si) object% () () (override ((a 5) 1)))")
    ("(class*/names (this si) object% () () (private ((a b) 1)))" error "class*: badly formed private clause (name not an identifier) at: ((a b) 1) in: (class*/names (this si) object% () () (private ((a b) 1)))")
    ("(class*/names (this si) object% () () (public (a . 1)))" error "class*: badly formed public clause (identifier declaration is improper) at: (a . 1) in: (class*/names (this si) object% () () (public (a . 1)))")
    ("(class*/names (this si) object% () () (public (a 1 2)))" error "class*: badly formed public clause (identifier declaration not a pair) at: (a 1 2) in: (class*/names (this si) object% () () (public (a 1 2)))")
    ("(class*/names (this si) object% () () (rename x))" error "class*: rename clause must contain pairs at: x in: (class*/names (this si) object% () () (rename x))")
    ("(class*/names (this si) object% () () (rename (x 5)))" error "class*: association in rename clause must be an identifier at: (x 5) in: (class*/names (this si) object% () () (rename (x 5)))")
    ("(class*/names (this si) object% () () (inherit (x 5)))" error "class*: inherit clause must contain only identifiers at: (x 5) in: (class*/names (this si) object% () () (inherit (x 5)))")
    ("(class*/names (this si) object% () () (public x) (private x))" error "class*: duplicate internal ivar or initialization variable name at: x in: (class*/names (this si) object% () () (public x) (private x))")
    ("(class*/names (this si) object% () (x) (public x))" error "class*: duplicate internal ivar or initialization variable name at: x in: (class*/names (this si) object% () (x) (public x))")
    ("(class*/names (this si) object% () () (public ((a x) 1) ((b x) 2)))" error "class*: duplicate external ivar name at: x in: (class*/names (this si) object% () () (public ((a x) 1) ((b x) 2)))")
    ("(class*/names (this si) object% () () (public si))" error "class*: duplicate internal ivar or `super-init' variable name at: si in: (class*/names (this si) object% () () (public si))")
    ("(class*/names (this si) object% () (this))" error "class*: duplicate internal ivar or `this' variable name at: this in: (class*/names (this si) object% () (this))")
    ("(class*/names (this si) object% () () (inherit x) (sequence (set! x 1)))" error "set!: imported/inherited variable cannot be mutated in: x")
    ("(let ((c (class*/names (this si) object% () (a (b 2) . r) (sequence (si))))) (class-initialization-arity c))"
     "#<struct:arity-at-least>")
    ("(interface)" error "interface: missing superinterface specification in: (interface)")
    ("(interface 5)" error "interface: bad superinterface specification at: 5 in: (interface 5)")
    ("(interface () 5)" error "interface: not an identifier at: 5 in: (interface () 5)")
    ("(interface () a a)" error "interface: duplicate identifier name at: a in: (interface () a a)")
    ("(interface () . a)" error "interface: bad name sequence in: (interface () . a)")))

(define outer 100)
(check-table "bodies and closures"
  '(("(let ((k 5))
       (let ((c (class*/names (this si) object% () () (public (get (lambda () (set! k (+ k 1)) (list k outer)))) (sequence (si)))))
         (let ((o (make-object c))) ((ivar/proc o 'get)) ((ivar/proc o 'get)))))"
     "(7 100)")
    ("(let ((o (make-object (class*/names (this si) object% () () (public (x 1) (setx (lambda (v) (set! x v)))) (sequence (si))))))
       ((ivar/proc o 'setx) 9) (ivar/proc o 'x))"
     "9")
    ("(let ((c (class*/names (this si) object% () () (public (f (lambda () 'f))) (sequence (si)))))
       (ivar/proc (make-object c) 'f))"
     "#<procedure:f>")
    ("(let ((log '()))
       (make-object (class*/names (this si) object% () ((a (begin (set! log (cons 'default log)) 1)))
                      (public (p (set! log (cons 'public log))))
                      (sequence (set! log (cons 'sequence log)) (si))
                      (private (q (set! log (cons 'private log))))))
       (reverse log))"
     "(default public sequence private)")
    ("(expand-defmacro '(class*/names (t s) object% () ((a (when 1 2))) (public (x (unless 1 2))) (inherit y) (sequence (and 1 2))))"
     "(#%class*/names (t s) object% () ((a (#%if 1 (#%begin 2)))) (public (x (#%if 1 (#%void) (#%begin 2)))) (inherit y) (sequence (#%if 1 2 #f)))")))

(define-values (rt)
  (lambda (e)
    (let ((p (open-output-string)))
      (write (compile e) p)
      (parameterize ((read-accept-compiled #t)) (eval (read (open-input-string (get-output-string p))))))))

(check-table "compiled code"
  '(("(let ((c (rt '(let ((k 9)) (class*/names (this si) object% () (a (b 2) . r) (public (x (list a b r k))) (private (p 1)) (rename) (sequence (si)))))))
       (list (ivar/proc (make-object c 1 2 3) 'x) (ivar/proc (make-object c 1) 'x) (class-initialization-arity c)))"
     "((1 2 (3) 9) (1 2 () 9) #<struct:arity-at-least>)")
    ("(rt '(define rt-c% (class*/names (this si) loud% () () (inherit n) (rename (sb bump)) (override (bump (lambda () (list 'over (sb) n)))) (sequence (si 1)))))" "#<void>")
    ("((ivar/proc (make-object rt-c%) 'bump))" "(over (1 2) 1)")
    ("rt-c%" "#<class:rt-c%>")
    ("(begin (rt '(define rt-i (interface (i1) zz yy))) (list rt-i (interface->ivar-names rt-i) (interface-extension? rt-i i1)))"
     "(#<interface:rt-i> (bump zz yy) #t)")
    ("(rt '(make-object (class*/names (this si) object% () (a) (sequence (si)))))" error "class initialization: expects 1 argument, given 0")))

;; send remembers the slot of each class and name it met; the rows run in
;; order, so each one meets what the rows before it left behind.
(define base% (class*/names (this si) object% () () (public (who (lambda () 'base)) (size 1)) (sequence (si))))
(define (who o) (send o who))
(check-table "send"
  '(("(who (make-object base%))" "base")
    ("(define derived% (class*/names (this si) base% () () (override (who (lambda () 'derived))) (sequence (si))))
      (list (who (make-object derived%)) (who (make-object base%)) (who (make-object derived%)))"
     "(derived base derived)")
    ;; more classes than send remembers, with who at two slots: each object
    ;; still answers its own
    ("(let ((pairs (let loop ((i 0) (l '()))
                     (if (= i 3000) l
                         (loop (+ i 1) (cons (cons i (make-object (if (even? i)
                                                         (class*/names (this si) base% () () (override (who (lambda () i))) (sequence (si)))
                                                         (class*/names (this si) object% () () (public (pad 0) (who (lambda () i))) (sequence (si))))))
                                   l)))))
           (wrong (lambda (pairs) (let loop ((l pairs) (n 0)) (if (null? l) n (loop (cdr l) (if (eqv? (who (cdar l)) (caar l)) n (+ n 1))))))))
       (list (wrong pairs) (wrong (reverse pairs)) (who (make-object base%))))"
     "(0 0 base)")
    ("(send (make-object base%) who 1)" error "who: expects no arguments, given 1: 1")
    ("(send (make-object base%) size)" error "procedure application: expected procedure, given: 1 (no arguments)")
    ("(send (make-object base%) nothing)" error "ivar: instance variable not found: nothing in class: base%")
    ("(who 'base%)" error "ivar/proc: expects type <object> as 1st argument, given: base%; other arguments were: who")
    ("(who (make-object derived%))" "derived")))

;; send in an operand or before the last expression of a body: the method
;; runs in an activation of its own, which a continuation, a deep recursion,
;; several values and a thread switch pass through as through any call.
(define deep% (class*/names (this si) object% () ()
  (public (depth (lambda (n) (if (= n 0) 0 (+ 1 (send this depth (- n 1))))))
          (grab (lambda () (call/cc (lambda (k) k))))
          (two (lambda () (values 1 2)))
          (fail (lambda () (raise 'failed))))
  (sequence (si))))
(define deep (make-object deep%))
(check-table "send in an operand"
  '(("(list (send deep depth 3) (begin (send deep depth 2) 'after))" "(3 after)")
    ("(send deep depth 100000)" "100000")
    ("(let ((count 0)) (let ((k (send deep grab))) (set! count (+ count 1)) (if (procedure? k) (k 5) (list k count))))" "(5 2)")
    ("(begin (send deep two) 'after)" "after")
    ("(list (send deep two))" error "context expected 1 value, received 2 values: 1 2")
    ("(list ((lambda () (values 1 2))))" error "context expected 1 value, received 2 values: 1 2")
    ("(with-handlers ((symbol? list)) (list (send deep fail)))" "(failed)")
    ;; another thread runs while the method waits
    ("(let* ((s (make-semaphore 0))
            (o (make-object (class*/names (this si) object% () () (public (wait (lambda () (semaphore-wait s) 'woke))) (sequence (si))))))
       (thread (lambda () (semaphore-post s)))
       (list (send o wait) 'after))"
     "(woke after)")))

(report)
