;; Units: bodies, linking of compound units, invocation, and the errors of
;; the forms and of linking.
(load "check.ss")
(error-print-width 1000)

(define gx 10)
(define counter@
  (unit (import start) (export (next! next) (get value))
    (define n start)
    (define (next!) (set! n (+ n 1)) n)
    (define (get) n)
    (next!)))

(check-table "atomic units"
  '(("(invoke-unit (unit (import) (export) 5))" "5")
    ("(invoke-unit (unit (import) (export) (define x 1)))" "#<void>")
    ("(invoke-unit (unit (import) (export) (define x 1) (begin (define y (+ x 1)) (list x y))))" "(1 2)")
    ("(invoke-unit counter@ gx)" "11")
    ("(invoke-unit counter@ gx)" "11")
    ("(call-with-values (lambda () (invoke-unit (unit (import) (export) (values 1 2)))) list)" "(1 2)")
    ("(let ((k 3)) (invoke-unit (unit (import a) (export) (define (f) (* a k)) (f)) k))" "9")
    ("(invoke-unit (unit (import) (export) (define-values (a b) (values 1 2)) (define (f) (list a b)) (f)))" "(1 2)")
    ("(invoke-unit (unit (import) (export) (define-struct p (x)) (p-x (make-p 4))))" "4")
    ("(unit? counter@)" "#t")
    ("(unit? 5)" "#f")
    ("counter@" "#<unit:counter@>")
    ("(unit (import) (export))" "#<unit>")))

(check-table "compound units"
  '(("(invoke-unit (compound-unit (import s) (link (C (counter@ s)) (U ((unit (import nx v) (export) (nx) (nx) (v)) (C next value)))) (export)) gx)"
     "13")
    ("(let ((shared (compound-unit (import)
                       (link (A ((unit (import) (export x set) (define x 1) (define (set v) (set! x v)))))
                             (B ((unit (import x set) (export r) (define (r) (set 42) x)) (A x set))))
                       (export (A x) (B (r result))))))
       (invoke-unit (compound-unit (import) (link (S (shared)) (T ((unit (import x result) (export) (list x (result) x)) (S x result)))) (export))))"
     "(1 42 42)")
    ("(invoke-unit (compound-unit (import) (link (A ((unit (import b) (export a) (define (a) (list 'a (b))))  (B b)))
                                              (B ((unit (import a) (export b) (define (b) 'b) (a)) (A a))))
                                 (export)))"
     "(a b)")
    ("(compound-unit (import) (link (A (5))) (export))" error "compound-unit: not a unit for `a' in compound unit; provided 5")
    ("(compound-unit (import x) (link (A (counter@))) (export))" error "compound-unit: unit tagged `a' expects 1 imports, given 0")
    ("(compound-unit (import x) (link (A (counter@ x))) (export (A nope)))"
     error "compound-unit: compound unit exported variable not found for tag `a', name `nope'")
    ("(compound-unit (import x) (link (A (counter@ x)) (B ((unit (import q) (export)) (A nope)))) (export))"
     error "compound-unit: import at tag `b' failed from tag `a', name `nope'")))

(check-table "invoke-unit"
  '(("(invoke-unit 5)" error "invoke-unit: not a unit; provided 5")
    ("(invoke-unit counter@)" error "invoke-unit: unit expects 1 imports, given 0")
    ("(invoke-unit (unit (import) (export)) gx)" error "invoke-unit: unit expects 0 imports, given 1")
    ("(invoke-unit counter@ no-such-global)" error "invoke-unit: cannot link to undefined identifier: no-such-global")
    ("(invoke-unit (unit (import) (export) (define-values (a b) (values 1))))"
     error "define-values (in unit): returned 1 value to a definition context (a, ...) expecting 2 values")
    ("(invoke-unit (unit (import) (export) (define-values (a) (values 1 2))))"
     error "define-values (in unit): returned 2 values to a definition context (a) expecting 1 value")
    ("(invoke-unit (unit (import) (export) (define-values () (values 1 2))))"
     error "define-values (in unit): returned 2 values to a definition context expecting 0 values")
    ("(define (box-holder) (let ((v 1)) (invoke-unit (unit (import w) (export) (lambda () w)) v))) ((box-holder))" "1")
    ("(let ((v 1)) (let ((get (invoke-unit (unit (import w) (export) (lambda () w)) v))) (set! v 2) (get)))" "2")
    ("(begin (define shared-g 1) (let ((get (invoke-unit (unit (import w) (export) (lambda () w)) shared-g))) (set! shared-g 5) (get)))" "5")
    ("(+ 1 (invoke-unit (unit (import) (export) (values 1 2))))" error "context expected 1 value, received 2 values: 1 2")))

(check-table "unit syntax"
  '(("(unit (import))" error "unit: bad syntax (requires at least 3 parts; had 2 parts) in: (unit (import))")
    ("(unit (inport) (export))" error "unit: expected `import' keyword at: (inport) in: (unit (inport) (export))")
    ("(unit (import 5) (export))" error "unit: bad syntax (import not an identifier) at: 5 in: (unit (import 5) (export))")
    ("(unit (import . a) (export))" error "unit: bad syntax (illegal use of `.' for imports) at: (import . a) in: (unit (import . a) (export))")
    ("(unit (import a a) (export))" error "unit: duplicate import name at: a in: (unit (import a a) (export))")
    ("(unit (import) (exports))" error "unit: expected `export' keyword at: (exports) in: (unit (import) (exports))")
    ("(unit (import) (export (a 5)))" error "unit: bad syntax (external id must be an identifier) at: (a 5) in: (unit (import) (export (a 5)))")
    ("(unit (import) (export (a x) (b x)) (define a 1) (define b 2))" error "unit: duplicate external name at: x in: (unit (import) (export (a x) (b x)) (define a 1) (define b 2))")
    ("(unit (import) (export (a x) (a y)) (define a 1))" error "unit: duplicate exported internal name at: a in: (unit (import) (export (a x) (a y)) (define a 1))")
    ("(unit (import x) (export y) (define z 1))" error "unit: cannot export undefined id `y' at: y in: (unit (import x) (export y) (define z 1))")
    ("(unit (import x) (export) (define x 1))" error "unit: duplicate internal name at: x in: (unit (import x) (export) (define x 1))")
    ("(unit (import) (export) (define x 1) (define x 2))" error "unit: duplicate internal name at: x in: (unit (import) (export) (define x 1) (define x 2))")
    ("(unit (import) (export) (begin . 1))" error "unit: bad syntax (bad immediate `begin' form) at: (begin . 1) in: (unit (import) (export) (begin . 1))")
    ("(unit (import) (export) (define-values (5) 1))" error "unit: bad syntax (bad `define' form) at: (define-values (5) 1) in: (unit (import) (export) (define-values (5) 1))")
    ("(unit (import) (export) (set! gx 1))" error "set!: cannot mutate a global from within a unit at: gx in: (set! gx 1)")
    ("(unit (import) (export) (invoke-unit counter@ gx))" error "invoke: cannot access a global from within a unit at: gx in: (invoke-unit counter@ gx)")
    ("(unit (import) (export) (list gx))" error "unit: used an unbound or non-primitive global in: gx")
    ("(unit (import a) (export) (set! a 1))" error "set!: imported/inherited variable cannot be mutated in: a")
    ("(compound-unit (import) (link))" error "compound-unit: bad syntax (requires 3 parts) in: (compound-unit (import) (link))")
    ("(compound-unit (import) (lnk) (export))" error "compound-unit: expected `link' keyword at: (lnk) in: (compound-unit (import) (lnk) (export))")
    ("(compound-unit (import) (link) (exp))" error "compound-unit: expected `export' keyword at: (exp) in: (compound-unit (import) (link) (exp))")
    ("(compound-unit (import) (link 5) (export))" error "compound-unit: bad syntax (not a tagged set) at: 5 in: (compound-unit (import) (link 5) (export))")
    ("(compound-unit (import) (link (5 (u))) (export))" error "compound-unit: bad syntax (tag is not an identifier) at: (5 (u)) in: (compound-unit (import) (link (5 (u))) (export))")
    ("(compound-unit (import) (link (A u)) (export))" error "compound-unit: bad syntax (tag must be followed by a single unit application) at: (a u) in: (compound-unit (import) (link (a u)) (export))")
    ("(compound-unit (import) (link (A (u q))) (export))" error "compound-unit: bad syntax (not an imported identifier) at: q in: (compound-unit (import) (link (a (u q))) (export))")
    ("(compound-unit (import) (link (A (u)) (B (u (A)))) (export))" error "compound-unit: bad syntax (no identifiers provided for linking) at: (a) in: (compound-unit (import) (link (a (u)) (b (u (a)))) (export))")
    ("(compound-unit (import) (link (A (u))) (export (A)))" error "compound-unit: bad syntax (no identifiers provided for exporting) at: (a) in: (compound-unit (import) (link (a (u))) (export (a)))")
    ("(compound-unit (import) (link (A (u)) (A (u))) (export))" error "compound-unit: duplicate tag name at: a in: (compound-unit (import) (link (a (u)) (a (u))) (export))")
    ("(compound-unit (import) (link (A (u)) (B (u))) (export (A x) (B x)))" error "compound-unit: duplicate external name at: x in: (compound-unit (import) (link (a (u)) (b (u))) (export (a x) (b x)))")
    ("(compound-unit (import) (link (A (u))) (export (A x (x y))))" error "compound-unit: `x' of sub-unit tagged `a' is exported twice at: (x y) in: (compound-unit (import) (link (a (u))) (export (a x (x y))))")
    ("(invoke-unit)" error "invoke-unit: bad syntax (missing parts or illegal use of `.') in: (invoke-unit)")
    ("(invoke-unit u . x)" error "invoke-unit: bad syntax (missing parts or illegal use of `.') in: (invoke-unit u . x)")
    ("(expand-defmacro '(unit (import a) (export b) (define (b) (when a 1)) (begin (define c 2)) (unless c 3)))"
     "(#%unit (import a) (export b) (#%define-values (b) (#%lambda () (#%if a (#%begin 1)))) (#%define-values (c) 2) (#%if c (#%void) (#%begin 3)))")
    ("(expand-defmacro '(compound-unit (import i) (link (A ((unit (import) (export)) i))) (export)))"
     "(#%compound-unit (import i) (link (a ((#%unit (import) (export)) i))) (export))")
    ("(expand-defmacro '(invoke-unit (when 1 2) x y))" "(#%invoke-unit (#%if 1 (#%begin 2)) x y)")))

(define-values (rt)
  (lambda (e)
    (let ((p (open-output-string)))
      (write (compile e) p)
      (parameterize ((read-accept-compiled #t)) (eval (read (open-input-string (get-output-string p))))))))

(check-table "compiled code"
  '(("(rt '(invoke-unit (unit (import) (export) (define x '(1 2)) (list x 3))))" "((1 2) 3)")
    ("(rt '(let ((k 2)) (invoke-unit (compound-unit (import a) (link (A ((unit (import q) (export r) (define (r) (list q k))) a)) (B ((unit (import r) (export) (r)) (A r)))) (export)) gx)))"
     "(10 2)")
    ("(rt '(invoke-unit counter@ gx))" "11")
    ("(rt '(let ((v 5)) (invoke-unit (unit (import w) (export) w) v)))" "5")
    ("(rt '(define rt-u (unit (import) (export (a b)) (define-values (a c) (values 1 2)) c)))" "#<void>")
    ("(list rt-u (invoke-unit rt-u))" "(#<unit:rt-u> 2)")
    ("(rt '(compound-unit (import) (link (A (5))) (export)))" error "compound-unit: not a unit for `a' in compound unit; provided 5")))

(report)
