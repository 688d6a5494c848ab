;; Signed units: signatures, unit/sig, compound-unit/sig, invoke-unit/sig,
;; unit->unit/sig, verify-signature-match, and their mismatch and syntax
;; messages.
(load "check.ss")
(error-print-width 1000)

(check-table "verify-signature-match"
  '(("(verify-signature-match 'f #f \"a\" #(x) \"b\" #(x y))" "#<void>")
    ("(verify-signature-match 'f #t \"a\" #(x) \"b\" #(x y))" error "f: b contains an extra value name `y' that is not required by a")
    ("(verify-signature-match 'f #t \"a\" #(x) \"b\" #(x (u . #())))" error "f: b contains an extra sub-unit name `u' that is not required by a")
    ("(verify-signature-match 'f #f \"a\" #(x (s . #(y))) \"b\" #(x (s . #())))" error "f: b is missing a value name `s:y', required by a")
    ("(verify-signature-match 'f #f \"a\" #((s . #((t . #())))) \"b\" #((s . #())))" error "f: b is missing a sub-unit name `s:t', required by a")
    ("(verify-signature-match 'f #f \"a\" #(x) \"b\" #((x . #())))" error "f: b contains `x' as a sub-unit name, but a contains `x' as a value name")
    ("(verify-signature-match 'f #f \"a\" #((x . #())) \"b\" #(x))" error "f: b contains `x' as a value name, but a contains `x' as a sub-unit name")
    ("(verify-signature-match 'f #t \"a\" #((s . #(y))) \"b\" #((s . #(y z))))" error "f: b contains an extra value name `s:z' that is not required by a")
    ("(verify-signature-match 'f #f \"a\" #(x) \"b\" #(x x))" error "verify-signature-match: expects type <signature> as 6th argument, given: #2(x); other arguments were: f #f \"a\" #1(x) \"b\"")
    ("(verify-signature-match 'f #f \"a\" #(5) \"b\" #(x))" error "verify-signature-match: expects type <signature> as 4th argument, given: #1(5); other arguments were: f #f \"a\" \"b\" #1(x)")
    ("(verify-signature-match \"f\" #f \"a\" #() \"b\" #())" error "verify-signature-match: expects type <symbol> as 1st argument, given: \"f\"; other arguments were: #f \"a\" #0() \"b\" #0()")
    ("(verify-signature-match 'f #f 'a #() \"b\" #())" error "verify-signature-match: expects type <string> as 3rd argument, given: a; other arguments were: f #f #0() \"b\" #0()")
    ("(verify-signature-match 'f #f \"a\" #() 'b #())" error "verify-signature-match: expects type <string> as 5th argument, given: b; other arguments were: f #f \"a\" #0() #0()")))

(define-signature arith^ (add (struct pt (x y) -setters)))
(define-signature num^ (zero one))
(define-signature both^ ((open num^) (unit A : arith^)))
(define num@ (unit/sig num^ (import) (define zero 0) (define one 1)))
(define arith@
  (unit/sig arith^ (import num^)
    (define (add a b) (+ a b zero))
    (define-struct pt (x y))))

(check-table "signed units"
  '(("(unit/sig? num@)" "#t")
    ("(list (unit/sig? 5) (unit? (unit/sig->unit num@)) (eq? (unit/sig->unit num@) (unit-with-signature->unit num@)))" "(#f #t #t)")
    ("(unit-with-signature-exports num@)" "(num^ . #2(one zero))")
    ("(unit-with-signature-imports arith@)" "((num^ . #2(one zero)))")
    ("(unit-with-signature-exports arith@)" "(arith^ . #6(add make-pt pt-x pt-y pt? struct:pt))")
    ("(invoke-unit/sig (compound-unit/sig (import) (link (N : num^ (num@)) (R : arith^ (arith@ N)) (M : () ((unit/sig () (import arith^ (n : num^)) (list (add n:one 2) (pt-y (make-pt 3 4)))) R N))) (export)))"
     "(3 4)")
    ("(define zero 10) (define one 11) (invoke-unit/sig (unit/sig () (import num^) (list zero one)) num^)" "(10 11)")
    ("(define q:zero 20) (define q:one 21) (invoke-unit/sig (unit/sig () (import (q : num^)) (list q:zero q:one)) (q : num^))" "(20 21)")
    ("(let ((nested (compound-unit/sig (import) (link (N : num^ (num@)) (R : arith^ (arith@ N))) (export (open N) (unit R A)))))
       (list (unit-with-signature-exports nested)
             (invoke-unit/sig (compound-unit/sig (import) (link (B : both^ (nested)) (U : () ((unit/sig () (import both^) (list one (A:add 1 1))) B))) (export)))))"
     "((anonymous . #3((a . #6(add make-pt pt-x pt-y pt? struct:pt)) one zero)) (1 2))")
    ("(let ((c (compound-unit/sig (import (I : num^)) (link (R : arith^ (arith@ I))) (export (var (R add)) (var (R pt-x) ))))) (unit-with-signature-imports c))"
     "((num^ . #2(one zero)))")
    ("(let ((u (unit->unit/sig (unit (import one zero) (export s) (define (s) (+ one zero))) (import num^) (s)))) (invoke-unit/sig (compound-unit/sig (import) (link (N : num^ (num@)) (S : (s) (u N)) (M : () ((unit/sig () (import (s)) (s)) S))) (export))))"
     "1")
    ("(let-signature tmp^ (u v) (unit-with-signature-exports (unit/sig tmp^ (import) (define u 1) (define v 2))))" "(tmp^ . #2(u v))")
    ("(unit-with-signature-exports (unit/sig (a b) (import) (rename (inner-a a)) (define inner-a 1) (define b 2)))" "(anonymous . #2(a b))")))

;; the values a unit of num^ exports, as a unit that imports them sees them
(define (exported-num u)
  (invoke-unit/sig (compound-unit/sig (import)
                     (link (N : num^ (u)) (M : () ((unit/sig () (import num^) (list zero one)) N)))
                     (export))))

(check-table "exports defined by define-values"
  '(("(exported-num (unit/sig num^ (import) (define-values (zero one) (values 0 1))))" "(0 1)")
    ("(exported-num (unit/sig num^ (import) (begin (define-values (one) 1)) (define zero 0)))" "(0 1)")
    ("(exported-num (unit/sig num^ (import) (#%define-values (zero one) (values 2 3))))" "(2 3)")
    ("(exported-num (unit/sig num^ (import) (rename (z zero)) (define-values (z one) (values 4 5))))" "(4 5)")
    ("(unit/sig num^ (import) (define-values (zero) 0))"
     error "unit/sig: signature \"num^\" requires variable \"one\" in: (unit/sig num^ (import) (define-values (zero) 0))")))

(check-table "linkage mismatches"
  '(("(compound-unit/sig (import) (link (A : num^ (5))) (export))" error "compound-unit/sig: expression for \"a\" is not a signed unit: 5")
    ("(compound-unit/sig (import) (link (A : arith^ (arith@))) (export))" error "compound-unit/sig: a unit imports 1 units, but 0 units were provided")
    ("(compound-unit/sig (import) (link (N : num^ (num@)) (A : (zap) (arith@ N))) (export))"
     error "compound-unit/sig: export signature for actual a sub-unit is missing a value name `zap', required by specified export signature for a")
    ("(compound-unit/sig (import) (link (N : (one) (num@)) (A : arith^ (arith@ N))) (export))"
     error "compound-unit/sig: 1st linkage (n signature) for a is missing a value name `zero', required by a unit's 1st import (num^ signature)")
    ("(define two@ (unit/sig () (import num^ arith^) 0))
      (compound-unit/sig (import) (link (N : num^ (num@)) (R : arith^ (arith@ N)) (T : () (two@ N N))) (export))"
     error "compound-unit/sig: 2nd linkage (n signature) for t is missing a value name `add', required by t unit's 2nd import (arith^ signature)")
    ("(define three@ (unit/sig () (import (p : num^) (q : num^) (x : (one))) 0))
      (compound-unit/sig (import) (link (N : num^ (num@)) (T : () (three@ N N N))) (export))"
     error "compound-unit/sig: 3rd linkage (n signature) for t contains an extra value name `zero' that is not required by t unit's 3rd import (x signature)")
    ("(unit->unit/sig (unit (import) (export)) (num^) (s))" error "unit->unit/sig: expected `import' clause at: (num^) in: (unit->unit/sig (unit (import) (export)) (num^) (s))")
    ("(define many@ (unit/sig () (import (a : ()) (b : ()) (c : ()) (d : ()) (e : ()) (f : ()) (g : ()) (h : ()) (i : ()) (j : ()) (k : (z))) 0))
      (compound-unit/sig (import) (link (E : () ((unit/sig () (import) 0))) (T : () (many@ E E E E E E E E E E E))) (export))"
     error "compound-unit/sig: 11th linkage (e signature) for t is missing a value name `z', required by t unit's 11th import (k signature)")
    ("(invoke-unit/sig arith@)" error "invoke-unit/sig: invoke unit imports 1 units, but 0 units were provided")
    ("(invoke-unit/sig 5)" error "invoke-unit/sig: expression for \"invoke\" is not a signed unit: 5")))

(check-table "signature syntax"
  '(("(define-signature)" error "define-signature: improper form in: (define-signature)")
    ("(define-signature 5 (a))" error "define-signature: signature name is not an identifier at: 5 in: (define-signature 5 (a))")
    ("(define-signature s^ (a . b))" error "define-signature: improper signature list form at: (a . b) in: (define-signature s^ (a . b))")
    ("(define-signature s^ (5))" error "define-signature: improper signature clause form at: 5 in: (define-signature s^ (5))")
    ("(define-signature s^ ((foo a)))" error "define-signature: improper signature clause type at: (foo a) in: (define-signature s^ ((foo a)))")
    ("(define-signature s^ ((struct 5 ())))" error "define-signature: improper `struct' clause form: struct name not an identifier at: (struct 5 ()) in: (define-signature s^ ((struct 5 ())))")
    ("(define-signature s^ ((struct p (5))))" error "define-signature: improper `struct' clause form: field name not an identifier at: (struct p (5)) in: (define-signature s^ ((struct p (5))))")
    ("(define-signature s^ ((struct p (x) -nothing)))" error "define-signature: improper `struct' clause form: bad omission specifier at: (struct p (x) -nothing) in: (define-signature s^ ((struct p (x) -nothing)))")
    ("(define-signature s^ ((unit 5 : num^)))" error "define-signature: improper `unit' clause form: unit name not an identifier at: (unit 5 : num^) in: (define-signature s^ ((unit 5 : num^)))")
    ("(define-signature s^ ((unit u num^)))" error "define-signature: improper `unit' clause form at: (unit u num^) in: (define-signature s^ ((unit u num^)))")
    ("(define-signature s^ ((open)))" error "define-signature: improper `open' clause form at: (open) in: (define-signature s^ ((open)))")
    ("(define-signature s^ (a a))" error "define-signature: duplicate name \"a\" in signature in: (define-signature s^ (a a))")
    ("(define-signature s^ (zero (open num^)))" error "define-signature: duplicate name \"zero\" in signature in: (define-signature s^ (zero (open num^)))")
    ("(define-signature s^ ((open nothing^)))" error "define-signature: signature \"nothing^\" not defined at: nothing^ in: (define-signature s^ ((open nothing^)))")
    ("(define-signature s^ ((open car)))" error "define-signature: signature \"car\" not defined at: car in: (define-signature s^ ((open car)))")
    ("(define-expansion-time not-sig 5) (define-signature s^ ((open not-sig)))" error "define-signature: \"not-sig\" is not a signature at: not-sig in: (define-signature s^ ((open not-sig)))")
    ("(let-signature 5 () 1)" error "let-signature: signature name is not an identifier at: 5 in: (let-signature 5 () 1)")
    ("(unit/sig num^ (imports))" error "unit/sig: expected `import' clause at: (imports) in: (unit/sig num^ (imports))")
    ("(unit/sig num^ (import) (define zero 0))" error "unit/sig: signature \"num^\" requires variable \"one\" in: (unit/sig num^ (import) (define zero 0))")
    ("(unit/sig num^ (import) (rename (z zero)) (define one 1))" error "unit/sig: signature \"num^\" requires variable \"zero\" renamed \"z\" in: (unit/sig num^ (import) (rename (z zero)) (define one 1))")
    ("(unit/sig both^ (import))" error "unit/sig: signature \"both^\" requires sub-units in: (unit/sig both^ (import))")
    ("(unit/sig () (import) (rename (5 a)))" error "unit/sig: bad `rename' clause: source is not an identifier at: (5 a) in: (unit/sig () (import) (rename (5 a)))")
    ("(unit/sig () (import) (rename (a 5)))" error "unit/sig: bad `rename' clause: destination is not an identifier at: (a 5) in: (unit/sig () (import) (rename (a 5)))")
    ("(unit/sig () (import) (rename (a b) (a c)))" error "unit/sig: id \"a\" renamed twice at: (a b) in: (unit/sig () (import) (rename (a b) (a c)))")
    ("(unit/sig () (import) . 5)" error "macro application: bad syntax (illegal use of `.') in: (unit/sig () (import) . 5)")
    ("(unit/sig () (import) (begin . 5))" error "unit/sig: improper `begin' clause form at: (begin . 5) in: (unit/sig () (import) (begin . 5))")
    ("(unit/sig () (import) (define-values x 1))" error "unit/sig: improper `define-values' clause form at: (define-values x 1) in: (unit/sig () (import) (define-values x 1))")
    ("(unit/sig () (import) (include 5))" error "unit/sig: improper `include' clause form at: (include 5) in: (unit/sig () (import) (include 5))")
    ("(unit/sig () (import) (include \".\"))" error "unit/sig: cannot include a directory \".\" at: (include \".\") in: (unit/sig () (import) (include \".\"))")
    ("(compound-unit/sig (imports))" error "compound-unit/sig: expected `import' clause in: (compound-unit/sig (imports))")
    ("(compound-unit/sig (import) (lnk))" error "compound-unit/sig: expectd `link' clause in: (compound-unit/sig (import) (lnk))")
    ("(compound-unit/sig (import) (link . 5) (export))" error "compound-unit/sig: improper `link' clause form in: (compound-unit/sig (import) (link . 5) (export))")
    ("(compound-unit/sig (import) (link (5 : num^ (num@))) (export))" error "compound-unit/sig: bad `link' element: link tag is not an identifier at: (5 : num^ (num@)) in: (compound-unit/sig (import) (link (5 : num^ (num@))) (export))")
    ("(compound-unit/sig (import) (link (A num^ (num@))) (export))" error "compound-unit/sig: bad `link' element: expected \":\" at: (a num^ (num@)) in: (compound-unit/sig (import) (link (a num^ (num@))) (export))")
    ("(compound-unit/sig (import) (link (A :)) (export))" error "compound-unit/sig: bad `link' element: expected signature at: (a :) in: (compound-unit/sig (import) (link (a :)) (export))")
    ("(compound-unit/sig (import) (link (A : num^)) (export))" error "compound-unit/sig: bad `link' element: expected unit expression and links at: (a : num^) in: (compound-unit/sig (import) (link (a : num^)) (export))")
    ("(compound-unit/sig (import) (link (A : num^ (num@) 5)) (export))" error "compound-unit/sig: bad `link' element: extra expressions in sub-clause at: (a : num^ (num@) 5) in: (compound-unit/sig (import) (link (a : num^ (num@) 5)) (export))")
    ("(compound-unit/sig (import) (link (A : num^ num@)) (export))" error "compound-unit/sig: bad `link' element: unit expression and links not a sub-clause at: (a : num^ num@) in: (compound-unit/sig (import) (link (a : num^ num@)) (export))")
    ("(compound-unit/sig (import) (link (A : num^ (num@)) (A : num^ (num@))) (export))" error "compound-unit/sig: duplicate sub-unit tag \"a\" in: (compound-unit/sig (import) (link (a : num^ (num@)) (a : num^ (num@))) (export))")
    ("(compound-unit/sig (import (A : num^)) (link (A : num^ (num@))) (export))" error "compound-unit/sig: name \"a\" is both import and sub-unit identifier in: (compound-unit/sig (import (a : num^)) (link (a : num^ (num@))) (export))")
    ("(compound-unit/sig (import) (link (A : num^ (num@ B))) (export))" error "compound-unit/sig: bad `link' path: \"b\" not found at: b in: (compound-unit/sig (import) (link (a : num^ (num@ b))) (export))")
    ("(compound-unit/sig (import) (link (A : both^ (num@)) (B : () (num@ (A zero)))) (export))" error "compound-unit/sig: bad `link' path: \"a:zero\" is a variable at: (a zero) in: (compound-unit/sig (import) (link (a : both^ (num@)) (b : () (num@ (a zero)))) (export))")
    ("(compound-unit/sig (import) (link (A : num^ (num@ 5))) (export))" error "compound-unit/sig: bad `link' path at: 5 in: (compound-unit/sig (import) (link (a : num^ (num@ 5))) (export))")
    ("(compound-unit/sig (import) (link))" error "compound-unit/sig: expected `export' clause in: (compound-unit/sig (import) (link))")
    ("(compound-unit/sig (import) (link) (export) 5)" error "compound-unit/sig: another clause follows `export' clause in: (compound-unit/sig (import) (link) (export) 5)")
    ("(compound-unit/sig (import) (link) (export . 5))" error "compound-unit/sig: bad `export' clause form in: (compound-unit/sig (import) (link) (export . 5))")
    ("(compound-unit/sig (import) (link) (export (foo)))" error "compound-unit/sig: bad `export' sub-clause at: (foo) in: (compound-unit/sig (import) (link) (export (foo)))")
    ("(compound-unit/sig (import) (link) (export (open)))" error "compound-unit/sig: bad `open' sub-clause of `export' at: (open) in: (compound-unit/sig (import) (link) (export (open)))")
    ("(compound-unit/sig (import (I : num^)) (link) (export (open I)))" error "compound-unit/sig: cannot export imported variables at: (open i) in: (compound-unit/sig (import (i : num^)) (link) (export (open i)))")
    ("(compound-unit/sig (import (I : num^)) (link) (export (var (I zero))))" error "compound-unit/sig: cannot exported imported variables at: (var (i zero)) in: (compound-unit/sig (import (i : num^)) (link) (export (var (i zero))))")
    ("(compound-unit/sig (import) (link (N : num^ (num@))) (export (var N)))" error "compound-unit/sig: bad `var' sub-clause of `export' at: (var n) in: (compound-unit/sig (import) (link (n : num^ (num@))) (export (var n)))")
    ("(compound-unit/sig (import) (link (B : both^ (num@))) (export (var (B a))))" error "compound-unit/sig: `var' sub-clause path specifies a unit at: (var (b a)) in: (compound-unit/sig (import) (link (b : both^ (num@))) (export (var (b a))))")
    ("(compound-unit/sig (import) (link (N : num^ (num@))) (export (unit)))" error "compound-unit/sig: bad `unit' sub-clause of `export' at: (unit) in: (compound-unit/sig (import) (link (n : num^ (num@))) (export (unit)))")
    ("(compound-unit/sig (import) (link (N : num^ (num@))) (export (open N) (var (N zero))))" error "compound-unit/sig: the name \"zero\" is exported twice in: (compound-unit/sig (import) (link (n : num^ (num@))) (export (open n) (var (n zero))))")))

(report)
