(load "check.ss")

(check-table "application and procedures"
  '(("((lambda (x . r) r) 1)" "()")
    ("((lambda (x . r) r) 1 2 3)" "(2 3)")
    ("((lambda r r))" "()")
    ("((lambda (x y) x) 1)" error "#<procedure>: expects 2 arguments, given 1: 1")
    ("(define (f2 x y) x) (f2 1)" error "f2: expects 2 arguments, given 1: 1")
    ("(define (f3 x . r) x) (f3)" error "f3: expects at least 1 argument, given 0")
    ("(5)" error "procedure application: expected procedure, given: 5 (no arguments)")
    ("(5 1 2)" error "procedure application: expected procedure, given: 5; arguments were: 1 2")
    ("(+ (values 1 2) 3)" error "context expected 1 value, received 2 values: 1 2")
    ("(begin (values 1 2) 3)" "3")
    ("(call-with-values (lambda () (values 1 2)) list)" "(1 2)")
    ("((case-lambda ((x) 'one) ((x y) 'two) ((x . r) 'many)) 1 2)" "two")
    ("((case-lambda ((x) 'one) ((x y . r) 'many)) 1 2 3)" "many")
    ("((case-lambda ((x) 'one) ((x y) 'two)))" error "#<case-lambda-procedure>: no clause matching 0 arguments")
    ("(procedure? (case-lambda))" "#t")
    ("(define (loop n) (if (= n 0) 'done (loop (- n 1)))) (loop 1000000)" "done")
    ("(let ((x 1)) (define-values (y) 2) (+ x y))" "3")))

(check-table "operands: primitive applications and lambdas"
  '(("(define (po n) (list (+ n 1) (- n 1) (< n 2) (not n) (add1 n))) (po 5)" "(6 4 #f #f 6)")
    ("(let ((x 1)) (set! x 2) (list (+ x 1) (* x x)))" "(3 4)")
    ("(define (po0) (list (void))) (po0)" "(#<void>)")
    ("(define (po-arity n) (list (not n n))) (po-arity 1)" error "not: expects 1 argument, given 2: 1 1")
    ("(define (po-type n) (list (+ n 'a))) (po-type 1)" error "+: expects type <number> as 2nd argument, given: a; other arguments were: 1")
    ("(define (po-unbound) (list (+ 1 po-no-such-variable))) (po-unbound)" error "reference to undefined identifier: po-no-such-variable")
    ("(define po-op +) (define (po-call n) (list (po-op n 1))) (po-call 1)" "(2)")
    ("(set! po-op (lambda (a b) 'closure)) (po-call 1)" "(closure)")
    ("(define (po-mk n) (let ((m (* n 2))) (list (lambda () (list n m)) (lambda () n)))) (map (lambda (f) (f)) (po-mk 7))" "((7 14) 7)")
    ;; a global that holds no primitive: such operands go to the loop at once
    ("(define (pg x) x) (define (pc n) (list (pg n) (pg (+ n 1)) (pg (pg (- n 1))))) (pc 5)" "(5 6 4)")
    ("(define five 5) (define (np x) (list (five x))) (np 1)"
     error "procedure application: expected procedure, given: 5; arguments were: 1")
    ("(define (np2 x) (list (five (+ x 1)))) (np2 1)"
     error "procedure application: expected procedure, given: 5; arguments were: 2")
    ("(define (pa x) (list (pg x x))) (pa 1)" error "pg: expects 1 argument, given 2: 1 1")
    ("(define (pu x) (list (pu-no-such (+ x 1)))) (pu 1)" error "reference to undefined identifier: pu-no-such")
    ;; the same operand while its global holds a closure, a primitive, a
    ;; closure of another arity and no procedure
    ("(define (pk x) (- x)) (define (pw x) (+ 1 (pk (+ x 1)))) (list (pw 1) (begin (set! pk add1) (pw 1)) (begin (set! pk (lambda (y) (* y 10))) (pw 1)))"
     "(-1 4 21)")
    ("(set! pk (lambda (a b) a)) (pw 1)" error "pk: expects 2 arguments, given 1: 2")
    ("(set! pk 'none) (pw 1)" error "procedure application: expected procedure, given: none; arguments were: 2")
    ("(define (pr x) (+ 1 (pr-later (- x 1)))) (define (pr-later y) (if (< y 1) 0 (pr y))) (pr 100000)" "100000")
    ;; a constant operator (a #% name's primitive), in operand position and before a body's last
    ("(define (kc n) (list (#%+ n 1) (#%car (#%cons n 2)) (#%apply + (#%list n n)))) (kc 5)" "(6 5 10)")
    ("(define (kb v) (#%vector-set! v 0 (#%+ 1 2)) (#%vector-ref v 0)) (kb (vector 0))" "3")
    ("(define (ka n) (list (#%car n n))) (ka 1)" error "car: expects 1 argument, given 2: 1 1")
    ("(define (kt n) (#%car n) n) (kt 5)" error "car: expects argument of type <pair>; given 5")
    ("(define k-op #f) (define (kid x) (call/cc (lambda (k) (if (not k-op) (set! k-op k)) x)))
      (define (kop m) (list (kid (+ m 1)) m))
      (let ((n 0)) (let ((r (kop 1))) (set! n (+ n 1)) (if (< n 3) (k-op (* 10 n)) (list r n))))" "((20 1) 3)")))

(check-table "operations in place on pairs and any values"
  '(("(define (pq x) (list (car x) (cdr x) (null? x) (pair? x) (not x) (eq? x x) (eq? x '())))
      (define (tq x) (if (null? x) 'n (if (pair? x) (if (car x) 'a 'f) 'o)))
      (define (tc x) (if (car x) 1 2))
      (define (lt x) (if (< x 'a) 1 2))
      (define (ut x) (if (eq? x ut-no-such) 1 2))
      (define kar car) (define (uk x) (kar x))
      (define (vr v i) (if (< i (vector-length v)) (vector-ref v i) 'out))
      #t" "#t")
    ("(pq '(1 . 2))" "(1 2 #f #t #f #t #f)")
    ("(list (tq '()) (tq '(#f)) (tq '(1)) (tq 5))" "(n f a o)")
    ("(list (vr (vector 1 2) 1) (vr (vector 1 2) 2))" "(2 out)")
    ("(list (uk '(1 2)) (begin (set! kar cdr) (uk '(1 2))) (begin (set! kar (lambda (x) 'mine)) (uk '(1 2))))"
     "(1 (2) mine)")
    ("(let ((car cdr)) (car '(1 2)))" "(2)")
    ("(pq '())" error "car: expects argument of type <pair>; given ()")
    ("(tc 5)" error "car: expects argument of type <pair>; given 5")
    ("(define (cq x) (cdr x)) (cq 'a)" error "cdr: expects argument of type <pair>; given a")
    ("(vr '(1) 0)" error "vector-length: expects argument of type <vector>; given (1)")
    ("(lt 1)" error "<: expects type <real number> as 2nd argument, given: a; other arguments were: 1")
    ("(ut 1)" error "reference to undefined identifier: ut-no-such")
    ("(define (ur x) (if (ur-no-such x) 1 2)) (ur 1)" error "reference to undefined identifier: ur-no-such")
    ("(define (ur2 x) (list (car (ur-no-such2 x)))) (ur2 1)" error "reference to undefined identifier: ur-no-such2")
    ("(define (nq x) (not x x)) (nq 1)" error "not: expects 1 argument, given 2: 1 1")
    ;; operations on such operations: the inner one gives nothing, or the outer
    ("(define (nt y x) (if (not (< y x)) 'ge 'lt)) (list (nt 1 2) (nt 2 1) (nt 1.5 2) (nt (expt 2 40) 1))"
     "(lt ge lt ge)")
    ("(define (nc x y) (if (= (car x) (+ y 1)) 'eq 'ne)) (list (nc '(2) 1) (nc '(3) 1) (nc '(2.0) 1) (nc '(2) 1.0))"
     "(eq ne eq eq)")
    ("(define (nv v) (list (not (vector-set! v 0 'x)) (vector-ref v 0))) (nv (vector 1))" "(#f x)")
    ("(define (nn x) (not (null? (cdr x)))) (list (nn '(1)) (nn '(1 2)))" "(#f #t)")
    ("(define (d3 l r) (not (= (car l) (+ r 1)))) (list (d3 '(2) 1) (d3 '(3) 1) (d3 '(2.0) 1))" "(#f #t #f)")
    ("(define (d4 l) (not (null? (cdr (cdr l))))) (list (d4 '(1 2)) (d4 '(1 2 3)))" "(#f #t)")
    ("(define (d5 x) (+ 1 (+ 1 (+ 1 (+ 1 (+ 1 x)))))) (list (d5 1) (d5 1073741820))" "(6 1073741825)")
    ("(define (vs v i) (vector-set! v i 'y) v) (vs (vector 1 2) 1)" "#2(1 y)")
    ("(d4 '(1))" error "cdr: expects argument of type <pair>; given ()")
    ("(vs (vector) 0)" error "vector-set!: bad index 0 for empty vector")
    ("(nc 5 1)" error "car: expects argument of type <pair>; given 5")
    ("(nc '(1) 'a)" error "+: expects type <number> as 1st argument, given: a; other arguments were: 1")
    ("(nv (vector))" error "vector-set!: bad index 0 for empty vector")
    ("(nn '())" error "cdr: expects argument of type <pair>; given ()")
    ;; a body's expressions before its last: each operation done once
    ("(define (sv v) (vector-set! v 0 (+ (vector-ref v 0) 1)) (vector-set! v 1 (cons 'a (vector-ref v 1))) v)
      (list (sv (vector 1 '())) (let ((w (vector 5 '(b)))) (sv w) (sv w)))" "(#2(2 (a)) #2(7 (a a b)))")
    ("(define (se v) (vector-ref v 5) 'never) (se (vector 1))" error "vector-ref: index 5 out of range [0, 0] for vector: #1(1)")
    ("(define (sq x) (car x) 'never) (sq 5)" error "car: expects argument of type <pair>; given 5")))

;; Operands read in place: globals (unbound ones raise as in a full
;; evaluation, in the operands' order), boxed locals, and the two fixnums of
;; arithmetic and comparisons, whose other cases fall back.
(check-table "operands read in place"
  '(("(define gv (vector 1 2 3)) (define gn 2)
      (define (gr i) (list (vector-ref gv i) (vector-length gv) (+ gn 1) (< i gn) (if (< i (vector-length gv)) 'in 'out)))
      (gr 0)" "(1 3 3 #t in)")
    ("(set! gv (vector 'a)) (set! gn 'x) (list (gr 0) (vector-length gv))" error "+: expects type <number> as 1st argument, given: x; other arguments were: 1")
    ("(define (late i) (+ i late-g)) (define late-g 5) (late 1)" "6")
    ("(define (gu i) (+ gu-none (car i))) (gu 5)" error "reference to undefined identifier: gu-none")
    ("(define (gu2 i) (+ (car i) gu-none)) (gu2 5)" error "car: expects argument of type <pair>; given 5")
    ("(define (gu3 i) (if (< i (vector-length gu-none)) 1 2)) (gu3 0)" error "reference to undefined identifier: gu-none")
    ("(define (bx n) (set! n (+ n 1)) (list (+ n 1) (< n 10) (vector-ref (vector n) 0) (car (cons n 1)))) (bx 4)"
     "(6 #t 5 5)")
    ("(define (ov a) (list (+ a 1) (- a 1) (- 1 a) (< a 1.5) (= a 1073741823)))
      (list (ov 1073741823) (ov -1073741824))"
     "((1073741824 1073741822 -1073741822 #f #t) (-1073741823 -1073741825 1073741825 #t #f))")
    ("(define add +) (define (ra n) (add n 1))
      (list (ra 1) (begin (set! add -) (ra 1)) (begin (set! add (lambda (a b) 'mine)) (ra 1)) (begin (set! add <) (ra 1)))"
     "(2 0 mine #f)")
    ("(define gbig 1073741824) (define (nb x) (list (not (= (+ x 1) gbig)) (not (< x gbig)) (not (< (* x 2) 3))))
      (list (nb 1073741823) (nb 0))" "((#f #f #t) (#t #f #f))")
    ("(define (qo a b) (list (quotient a b) (* a b) (remainder a b) (modulo a b))) (qo -7 2)" "(-3 -14 -1 1)")
    ("(qo 7 0)" error "quotient: undefined for 0")
    ("(define (ct a) (list (< a 'b))) (ct 1)" error "<: expects type <real number> as 2nd argument, given: b; other arguments were: 1")))

;; Operations of one operand in operand position and as tests, alone and
;; nested in others, on every kind of operand: their fixnum edges, and the
;; primitive's own error for another kind of value.
(check-table "operations of one operand"
  '(("(define g1 '(7 . 8))
      (define (u1 x) (let ((b x)) (set! b (cons b b)) (list (car '(1 2)) (cdr b) (car g1) (sub1 x) (zero? x) (add1 x) (null? g1) (pair? b) (not g1))))
      (u1 5)" "(1 5 7 4 #f 6 #f #t #f)")
    ("(define (u2 x) (list (add1 x) (sub1 x) (zero? x)))
      (list (u2 1073741823) (u2 -1073741824) (u2 0) (u2 1.5) (u2 (expt 2 40)))"
     "((1073741824 1073741822 #f) (-1073741823 -1073741825 #f) (1 -1 #t) (2.5 0.5 #f) (1099511627777 1099511627775 #f))")
    ("(define (u3 x) (list (add1 x))) (u3 'a)" error "add1: expects argument of type <number>; given a")
    ("(define (u3b x) (list (sub1 x))) (u3b \"s\")" error "sub1: expects argument of type <number>; given \"s\"")
    ("(define (u4 x) (list (vector-length x))) (u4 \"v\")" error "vector-length: expects argument of type <vector>; given \"v\"")
    ("(define (u5) (list (car u5-none))) (u5)" error "reference to undefined identifier: u5-none")
    ("(define (u6 x) (list (zero? x))) (u6 #f)" error "zero?: expects argument of type <number>; given #f")
    ("(define (u6b x) (if (cdr x) 1 2)) (u6b 3)" error "cdr: expects argument of type <pair>; given 3")
    ("(define one car) (define (u7 x) (list (one x) (if (one x) 't 'f)))
      (list (u7 '(1 2)) (begin (set! one cdr) (u7 '(1 2))) (begin (set! one vector-length) (u7 (vector 1)))
            (begin (set! one (lambda (x) 'mine)) (u7 1)))" "((1 t) ((2) t) (1 t) (mine t))")
    ("(set! one 5) (u7 1)" error "procedure application: expected procedure, given: 5; arguments were: 1")
    ;; the same nested in another operation
    ("(define (w1 x) (let ((b x)) (set! b (+ b 0))
        (list (+ 1 (add1 x)) (< (sub1 x) 0) (not (zero? b)) (= 7 (car g1)) (if (not (pair? g1)) 'n 'p) (- (sub1 b) 1))))
      (list (w1 1073741823) (w1 -1073741824) (w1 0))"
     "((1073741825 #f #t #t p 1073741821) (-1073741822 #t #t #t p -1073741826) (2 #t #f #t p -2))")
    ("(define (w2 v) (if (< 0 (vector-length v)) (vector-ref v (sub1 (vector-length v))) 'none)) (list (w2 (vector 1 2)) (w2 (vector)))"
     "(2 none)")
    ("(define (w3 x) (list (+ 1 (add1 x)))) (w3 'a)" error "add1: expects argument of type <number>; given a")
    ("(define (w4 x) (if (not (zero? x)) 1 2)) (w4 \"z\")" error "zero?: expects argument of type <number>; given \"z\"")
    ("(w2 '(1))" error "vector-length: expects argument of type <vector>; given (1)")
    ("(define (w5 v i) (+ 1 (vector-ref v i))) (list (w5 (vector 1 2) 1) (w5 (vector 1.5) 0))" "(3 2.5)")
    ("(w5 (vector 1) 5)" error "vector-ref: index 5 out of range [0, 0] for vector: #1(1)")
    ("(w5 (vector 1) 'a)" error "vector-ref: expects type <non-negative exact integer> as 2nd argument, given: a; other arguments were: #1(1)")
    ("(w5 (vector 'x) 0)" error "+: expects type <number> as 2nd argument, given: x; other arguments were: 1")
    ("(define (w6 x) (list (car (car x)))) (w6 '(5))" error "car: expects argument of type <pair>; given 5")))

;; even? and odd? in place: a fixnum by its low bit, at either end of the
;; range; other numbers and what is no integer through the primitive, in
;; the loop, in operand position, nested, as a test and before a body's last.
(check-table "parity in place"
  '(("(define (pe x) (even? x)) (define (pd x) (odd? x))
      (define (po x) (list (even? x) (odd? x)))
      (define (pn x) (list (not (even? x)) (not (odd? x))))
      (define (pif x) (if (odd? x) 'o 'e))
      (define (pb x) (odd? x) (even? x))
      #t" "#t")
    ("(map (lambda (x) (list (pe x) (pd x) (po x) (pn x) (pif x) (pb x))) '(0 1 -1 -2 1073741823 -1073741824))"
     "((#t #f (#t #f) (#f #t) e #t) (#f #t (#f #t) (#t #f) o #f) (#f #t (#f #t) (#t #f) o #f) (#t #f (#t #f) (#f #t) e #t) (#f #t (#f #t) (#t #f) o #f) (#t #f (#t #f) (#f #t) e #t))")
    ("(map po (list 1073741824 -1073741825 (expt 2 70) (- 1 (expt 2 70)) 4.0 -3.0))"
     "((#t #f) (#f #t) (#t #f) (#f #t) (#t #f) (#f #t))")
    ("(pe 'a)" error "even?: expects argument of type <integer>; given a")
    ("(pd 1.5)" error "odd?: expects argument of type <integer>; given 1.5")
    ("(po \"s\")" error "even?: expects argument of type <integer>; given \"s\"")
    ("(pn 'b)" error "even?: expects argument of type <integer>; given b")
    ("(pif #f)" error "odd?: expects argument of type <integer>; given #f")
    ("(pb '())" error "odd?: expects argument of type <integer>; given ()")
    ("(define (p2 x) (even? x x)) (p2 1)" error "even?: expects 1 argument, given 2: 1 1")
    ("(define (p0 x) (list (odd?))) (p0 1)" error "odd?: expects 1 argument, given 0")
    ("(define ev even?) (define (pr x) (list (ev x) (if (ev x) 'y 'n)))
      (list (pr 2) (begin (set! ev odd?) (pr 2)) (begin (set! ev (lambda (x) 'mine)) (pr 2)) (let ((even? odd?)) (even? 2)))"
     "((#t y) (#f n) (mine y) #f)")))

;; A branch on arithmetic or a comparison of two operands: two fixnums are
;; compared in place; other numbers, other values of the global, and
;; operands that are not plain fall back to the full application.
(check-table "branches on comparisons"
  '(("(define (bt x y) (if (< x y) 'lt 'ge))
      (list (bt 1 2) (bt 2 1) (bt 1 1) (bt 1.5 2) (bt (expt 2 40) 1) (bt 1 (expt 2 40)) (bt -1073741824 1073741823))"
     "(lt ge ge lt ge lt lt)")
    ("(define (ba x) (if (+ x 1) 'yes 'no)) (list (ba 1073741823) (ba -1))" "(yes yes)")
    ("(define lt? <) (define (br x) (if (lt? x 1) 'a 'b))
      (list (br 0) (begin (set! lt? >) (br 0)) (begin (set! lt? (lambda (a b) #f)) (br 0)) (begin (set! lt? +) (br 0)))"
     "(a b b a)")
    ("(define (bb n) (set! n (+ n 1)) (if (< n 5) 'small 'big)) (list (bb 3) (bb 4))" "(small big)")
    ("(define bg 3) (define (bgt x) (if (< x bg) 'in 'out)) (list (bgt 2) (bgt 3) (begin (set! bg 2.5) (bgt 2)))"
     "(in out in)")
    ("(define (bq x) (if (= x 'a) 1 2)) (bq 1)" error "=: expects type <number> as 2nd argument, given: a; other arguments were: 1")
    ("(define (bu x) (if (< x bu-none) 1 2)) (bu 1)" error "reference to undefined identifier: bu-none")
    ("(define (bc x) (if (< (car x) 1) 1 2)) (bc 5)" error "car: expects argument of type <pair>; given 5")
    ;; operations of one operand as tests
    ("(define (bz x) (if (zero? x) 'z 'nz)) (list (bz 0) (bz 1) (bz 0.0) (bz (expt 2 40)) (bz -1073741824))" "(z nz z nz nz)")
    ("(define (b1 x) (if (add1 x) 'y 'n)) (define (bp x) (if (pair? x) (if (null? (cdr x)) 'one 'more) 'none))
      (list (b1 1073741823) (bp '()) (bp '(1)) (bp '(1 2)))" "(y none one more)")
    ("(bz 'a)" error "zero?: expects argument of type <number>; given a")
    ("(define (bv v) (if (< 0 (vector-length v)) 'some 'none)) (bv '(1))" error "vector-length: expects argument of type <vector>; given (1)")
    ;; the same under not, which takes the other arm
    ("(define (bn a y x) (if (not (< y x)) (list a 'ge) (list a 'lt)))
      (list (bn 'p 1 2) (bn 'q 2 1) (bn 'r 1.5 2) (bn 's (expt 2 40) 1) (bn 't 1 1))"
     "((p lt) (q ge) (r lt) (s ge) (t ge))")
    ("(define nt2 not) (define (bnr x) (if (nt2 (< x 1)) 'a 'b)) (list (bnr 0) (begin (set! nt2 (lambda (v) v)) (bnr 0)))"
     "(b a)")
    ("(define (bn2 l r) (if (not (= (car l) (+ r 1))) 'ne 'eq)) (list (bn2 '(2) 1) (bn2 '(3) 1) (bn2 '(2.0) 1) (bn2 '(2) 1.0))"
     "(eq ne eq eq)")
    ("(bn2 5 1)" error "car: expects argument of type <pair>; given 5")
    ("(define (bne x) (if (not (< x 'a)) 1 2)) (bne 1)" error "<: expects type <real number> as 2nd argument, given: a; other arguments were: 1")
    ("(define (bnu x) (if (not (< x bnu-none)) 1 2)) (bnu 1)" error "reference to undefined identifier: bnu-none")))

;; Pairs made in place: every pair is fresh and mutable, and a pair made by
;; one operand survives the collections that the next operand's pair starts.
(check-table "pairs made in place"
  '(("(define (cp n acc) (if (= n 0) acc (cp (- n 1) (cons (cons n (cons n (cons n n))) acc))))
      (define (cp-ok? l i) (or (null? l) (and (equal? (car l) (cons i (cons i (cons i i)))) (cp-ok? (cdr l) (+ i 1)))))
      (cp-ok? (cp 300000 '()) 1)" "#t")
    ("(define (cs x) (list (car (cons x 1)) (cdr (cons 1 x)) (eq? (cons x x) (cons x x)) (pair? (cons x '()))))
      (cs 'a)" "(a a #f #t)")
    ("(define (cm x) (let ((p (cons x x))) (set-car! p 2) p)) (list (cm 1) (cm 1))" "((2 . 1) (2 . 1))")
    ("(define (cb n acc) (if (= n 0) acc (cb (- n 1) (car (cons (cons n acc) acc))))) (length (cb 100000 '()))"
     "100000")
    ("(list (let ((cons list)) (cons 1 2)) (apply cons '(1 2)) (map cons '(1 2) '(3 4)))" "((1 2) (1 . 2) ((1 . 3) (2 . 4)))")
    ("(define (c1 x) (car (cons x))) (c1 1)" error "cons: expects 2 arguments, given 1: 1")
    ("(define (c3 x) (cons x x x)) (c3 1)" error "cons: expects 2 arguments, given 3: 1 1 1")
    ("(define (cf x) (cons (car x) 1)) (cf 5)" error "car: expects argument of type <pair>; given 5")
    ("(define (cv x) (+ (car (cons x 1)) 1)) (cv 'a)" error "+: expects type <number> as 1st argument, given: a; other arguments were: 1")))

;; Arguments of a call that are plain applications of every operation of
;; two operands, and of three: each read once, the primitive's own error
;; for another kind of value or an index out of range.
(check-table "plain applications as arguments"
  '(("(define (id x) x)
      (define (lo v i x l)
        (list (id (cons x l)) (id (vector-ref v i)) (id (eq? x l)) (id (remainder i 3)) (id (vector-set! v i x)) (id (+ i i i)) (id (modulo x 3))))
      (list (lo (vector 1 2) 1 -7 '(a)) (lo (vector 1 2) 1 1073741823 1073741823))"
     "(((-7 a) 2 #f 1 #<void> 3 2) ((1073741823 . 1073741823) 2 #t 1 #<void> 3 0))")
    ("(lo (vector 1 2) 2 1 '())" error "vector-ref: index 2 out of range [0, 1] for vector: #2(1 2)")
    ("(lo (vector 1 2) -1 1 '())" error "vector-ref: expects type <non-negative exact integer> as 2nd argument, given: -1; other arguments were: #2(1 2)")
    ("(lo 'v 0 1 '())" error "vector-ref: expects type <vector> as 1st argument, given: v; other arguments were: 0")
    ("(lo (vector 1 2) 1 'x '())" error "modulo: expects type <integer> as 1st argument, given: x; other arguments were: 3")
    ("(define (lq x y) (id (quotient x y))) (lq -1073741824 -1)" "1073741824")
    ("(lq 1 0)" error "quotient: undefined for 0")
    ("(define (cz k acc) (if (= k 0) acc (cz (- k 1) (cons k acc)))) (let ((l (cz 100000 '()))) (list (length l) (car l)))"
     "(100000 1)")))

;; A body's expressions before its last whose operands are plain
;; applications of their own, as (vector-set! v i (remainder i k)): the
;; inner operation's edges and errors come first, in the operands' order,
;; then the outer one's; a count of three is done in place only for
;; vector-set!.
(check-table "body expressions on plain applications"
  '(("(define (vr! v i k) (vector-set! v i (remainder i k)) v)
      (define (vq! v i k) (vector-set! v 1 (quotient i k)) (vector-set! v 0 (modulo i k)) v)
      (define (vl! v i) (vector-set! v i (vector-length v)) v)
      (list (vr! (vector 1 2 3) 2 2) (vr! (vector 1 2 3.5) 2 2.0) (vl! (vector 1 2) 1))" "(#3(1 2 0) #3(1 2 0.0) #2(1 2))")
    ("(map (lambda (a) (vq! (vector 1 2 3) (car a) (cadr a))) '((2 -4) (-7 2) (-1073741824 -1) (1073741823 1)))"
     "(#3(-2 0 3) #3(1 -3 3) #3(0 1073741824 3) #3(0 1073741823 3))")
    ("(vr! (vector 1 2 3) 2 0)" error "remainder: undefined for 0")
    ("(vr! 'v 0 0)" error "remainder: undefined for 0")
    ("(vq! (vector 1 2 3) 7 'k)" error "quotient: expects type <integer> as 2nd argument, given: k; other arguments were: 7")
    ("(vr! (vector 1 2 3) 2.0 2)" error "vector-set!: expects type <non-negative exact integer> as 2nd argument, given: 2.0; other arguments were: #3(1 2 3) 0.0")
    ("(vr! 'v 1 2)" error "vector-set!: expects type <vector> as 1st argument, given: v; other arguments were: 1 1")
    ("(vr! (vector 1 2 3) 3 2)" error "vector-set!: index 3 out of range [0, 2] for vector: #3(1 2 3)")
    ("(vr! (vector 1 2 3) 1073741823 2)" error "vector-set!: index 1073741823 out of range [0, 2] for vector: #3(1 2 3)")
    ("(vr! (vector 1) -1 2)" error "vector-set!: expects type <non-negative exact integer> as 2nd argument, given: -1; other arguments were: #1(1) -1")
    ("(vl! (vector 1 2) 2)" error "vector-set!: index 2 out of range [0, 1] for vector: #2(1 2)")
    ("(define (s3 a b c) (+ a b c) (list (+ a b c) (- a b c))) (s3 1 2 3)" "(6 -4)")
    ("(s3 1 2 'x)" error "+: expects type <number> as 3rd argument, given: x; other arguments were: 1 2")
    ("(define (vn v i) (+ 1 (vector-ref v (+ i 1)))) (vn (vector 1 2) 0)" "3")
    ("(vn (vector 1 2) 1073741823)" error "vector-ref: index 1073741824 out of range [0, 1] for vector: #2(1 2)")
    ("(define (rb! v i) (vector-set! v i (remainder i 3)) v) (set! remainder (lambda (a b) 'mine)) (rb! (vector 0) 0)"
     "#1(mine)")))

;; Tail calls of a procedure to itself reuse its frame; these are the cases
;; where the frame or the arguments are not what the plain case expects.
(check-table "tail calls and their arguments"
  '(("(define (al n) (if (= n 0) 'done (apply al (list (- n 1))))) (al 300000)" "done")
    ("(define (rs n . acc) (if (= n 0) acc (apply rs (- n 1) n acc))) (rs 3)" "(1 2 3)")
    ("(define (rl n . r) (if (= n 0) r (rl (- n 1) n))) (list (rl 3) (rl 0))" "((1) ())")
    ("(define cz (case-lambda ((n) (cz n 0)) ((n acc) (if (= n 0) acc (cz (- n 1) (+ acc n)))))) (cz 100000)"
     "5000050000")
    ("(define (cap n) (let loop ((i 0) (fs '())) (if (< i n) (loop (+ i 1) (cons (lambda () (* i n)) fs)) (map (lambda (f) (f)) fs)))) (cap 3)"
     "(6 3 0)")
    ("(define (cw1) (let loop ((i 0)) (if (< i 3) (loop (+ i 1)) i)))
      (define (cw3 a b) (let loop ((i 0)) (if (< i 3) (loop (+ i 1)) (list a b i))))
      (define (cw6 a b c d e) (let loop ((i 0) (acc '())) (if (< i 2) (loop (+ i 1) (cons (list a b c d e i) acc)) acc)))
      (list (cw1) (cw3 'a 'b) (cw6 1 2 3 4 5))" "(3 (a b 3) ((1 2 3 4 5 1) (1 2 3 4 5 0)))")
    ("(define (big n acc) (if (= n 0) acc (big (- n 1) (* acc 2)))) (list (big 40 1) (big 3 -536870912))"
     "(1099511627776 -4294967296)")
    ("(define (dsum n) (if (= n 0) 0 (+ n (dsum (- n 1))))) (dsum 200000)" "20000100000")
    ("(let ((k-saved #f) (n 0))
        (let ((r (let loop ((i 0) (acc '()))
                   (if (< i 3)
                       (loop (+ i 1) (cons (call/cc (lambda (k) (if (= i 1) (set! k-saved k)) i)) acc))
                       (reverse acc)))))
          (set! n (+ n 1))
          (if (< n 3) (k-saved (* 10 n)) (list r n))))" "((0 20 2) 3)")
    ("(define (ar n) (if (= n 0) (ar) (ar (- n 1)))) (ar 3)" error "ar: expects 1 argument, given 0")
    ("(define (ar2 n) (if (= n 0) (ar2 1 2) (ar2 (- n 1)))) (ar2 3)" error "ar2: expects 1 argument, given 2: 1 2")
    ("(define (arr n . r) (if (= n 0) (arr) (arr (- n 1)))) (arr 3)" error "arr: expects at least 1 argument, given 0")
    ("(define (mv n) (if (< n 1) (values 1 2) n)) (+ (mv 0) 1)" error "context expected 1 value, received 2 values: 1 2")
    ;; a break and a kill reach a loop that only calls itself, a named let's
    ;; and a global procedure's
    ("(define (spin-on i) (if (< i 1) (spin-on i) i))
      (define (broken-spin spin)
        (let* ((r #f)
               (t (thread (lambda ()
                            (set! r (with-handlers ((exn:misc:user-break? (lambda (e) 'broken)))
                                      (break-enabled #t)
                                      (spin)))))))
          (sleep 0.01) (break-thread t) (thread-wait t) r))
      (list (broken-spin (lambda () (let loop ((i 0)) (if (< i 1) (loop i) i)))) (broken-spin (lambda () (spin-on 0))))"
     "(broken broken)")
    ("(let ((t (thread (lambda () (let loop ((i 0)) (if (< i 1) (loop i) i)))))) (sleep 0.01) (kill-thread t) (thread-wait t) (thread-running? t))"
     "#f")))

;; A call in tail position of the procedure that runs, with its parameter
;; count, reuses the frame; any other procedure there, one of the same code
;; among them, is applied in full.
(check-table "calls of the running procedure"
  '(("(define (peers tag) (letrec ((f (lambda (n peer) (if (= n 0) tag (peer (- n 1) f))))) f))
      (list ((peers 'a) 3 (peers 'b)) ((peers 'a) 4 (peers 'b)))" "(b a)")
    ("(define (chain v) (lambda (x) (if (= x 0) (list 'end v) (v (- x 1)))))
      ((chain (chain (lambda (x) (list 'last x)))) 5)" "(last 3)")
    ("(define (rd n) (if (= n 0) 'old (rd (- n 1)))) (define rd-old rd) (define (rd n) 'new) (rd-old 3)" "new")
    ("(let loop ((i 0))
        (if (= i 2) (set! loop (lambda (j) (list 'replaced j))))
        (if (< i 5) (loop (+ i 1)) i))" "(replaced 3)")
    ("(let loop ((i 0) (acc '())) (if (< i 3) (apply loop (list (+ i 1) (cons i acc))) acc))" "(2 1 0)")
    ("(define (sa n acc) (if (= n 0) acc (apply sa (- n 1) (list (+ acc n))))) (sa 200000 0)" "20000100000")
    ("(define (cnt n) (let ((total 0)) (let loop ((i 0)) (if (< i n) (begin (set! total (+ total i)) (loop (+ i 1))) total)))) (cnt 5)"
     "10")
    ("(let loop ((i 0) (acc '())) (set! i (+ i 1)) (if (< i 4) (loop i (cons i acc)) acc))" "(3 2 1)")
    ("(let loop ((i 0) (fs '()))
        (if (< i 3) (loop (+ i 1) (cons (lambda () (set! i (* (+ i 1) 10)) i) fs)) (map (lambda (f) (f)) fs)))"
     "(30 20 10)")
    ("(define (lf n acc) (let ((m (- n 1))) (if (< m 0) acc (lf m (cons m acc))))) (lf 3 '())" "(0 1 2)")
    ("(define (lr n) (letrec ((g (lambda () n))) (if (= n 0) (g) (lr (- n 1))))) (lr 100000)" "0")
    ("(define (sw a b n) (if (= n 0) (list a b) (sw b a (- n 1)))) (list (sw 1 2 3) (sw 1 2 4))" "((2 1) (1 2))")
    ("(let loop ((i 0))
        (with-continuation-mark 'k i
          (if (< i 3) (loop (+ i 1)) (continuation-mark-set->list (current-continuation-marks) 'k))))" "(3)")
    ("(let loop ((i 0)) (if (< i 2) (loop (+ i 1) 'extra) i))" error "loop: expects 1 argument, given 2: 1 extra")))

;; A running closure keeps what it captured, so its body in memory leaves
;; the slots of captured values in place; the written form clears them as
;; it always has, before a call in an arm that does not read them.
(define (written-bytes e)
  (let ((p (open-output-string))) (write (compile e) p) (map char->integer (string->list (get-output-string p)))))
(check-table "written procedures"
  '(("(written-bytes '(lambda (n) (let loop ((i 0)) (if (< i n) (loop (+ i 1)) i))))"
     "(35 96 55 126 21 57 81 21 22 25 5 205 231 59 127 22 7 60 78 22 175 57 81 21 22 27 35 108 111 111 112 207 2 0 56 78 232 50 32 60 179 178 58 129 22 22 7 21 231 176 232 50 32 43 180 22 177 21)")
    ("(written-bytes '(lambda (a b) (let loop ((i 0)) (if (< i 3) (loop (+ i 1)) (list a b i)))))"
     "(35 96 71 126 21 57 81 21 23 26 5 205 231 59 127 22 7 60 78 22 175 57 81 21 22 28 35 108 111 111 112 208 3 2 0 56 78 232 50 32 60 180 24 58 129 22 22 7 21 58 129 22 23 7 21 231 176 232 50 32 43 181 22 233 50 35 108 105 115 116 179 180 181 21)")
    ("(written-bytes '(lambda (x y) (set! x (+ x 1)) (let ((g (lambda (k) (if (> k 0) (car (list k x)) y)))) g)))"
     "(35 96 69 126 21 57 81 21 23 25 5 205 53 127 33 98 101 21 58 129 22 21 6 232 50 32 43 192 22 61 126 57 81 21 22 27 32 103 207 2 1 56 78 232 50 32 62 179 21 58 129 22 22 7 21 231 50 34 99 97 114 232 50 35 108 105 115 116 180 193 176 175)")
    ;; under the boxing of a parameter
    ("(written-bytes '(lambda (q r) (lambda (a b) (if (> b 0) (car (list b (lambda () (set! a q)))) (list a r)))))"
     "(35 96 81 126 21 57 81 21 23 23 5 205 57 81 21 23 28 5 207 1 0 53 127 33 98 101 23 56 78 232 50 32 62 180 21 58 129 22 22 7 21 231 50 34 99 97 114 232 50 35 108 105 115 116 181 57 81 21 21 23 5 207 3 5 58 129 22 21 6 176 53 76 33 45 118 232 50 35 108 105 115 116 194 178)")
    ("(let ((f ((lambda (q r) (lambda (a b) (if (> b 0) (cadr (list b (lambda () (set! a q) a))) (list a r)))) 1 2)))
        (list (f 0 0) ((f 0 5))))"
     "((0 2) 1)")))

;; Applications of a global primitive linked while the global held it: the
;; loop keeps to the global's current value, and operands that are not
;; fixnums, or a result out of the fixnum range, take the full application.
(check-table "primitives linked into loops"
  '(("(define (pl-loop i n) (if (< i n) (pl-loop (+ i 1) n) i)) (define pl-lt <) (define pl-plus +)
      (list (pl-loop 0 5)
            (begin (set! + (lambda (a b) (pl-plus a b b))) (pl-loop 0 5))
            (begin (set! + pl-plus) (set! < (lambda (a b) #f)) (pl-loop 0 5))
            (begin (set! < pl-lt) (pl-loop 0 5)))"
     "(5 6 0 5)")
    ("(define (pl-count i n) (if (<= i n) (pl-count (- i -1) n) i)) (define pl-le <=) (define pl-minus -)
      (define (<= a b) (pl-le a (pl-minus b 1)))
      (define pl-redefined (pl-count 0 5))
      (define <= pl-le)
      (list pl-redefined (pl-count 0 5))"
     "(5 6)")
    ("(define (pl-first l) (list (car l) (cdr l))) (define pl-car car)
      (list (pl-first '(1 2)) (begin (set! car (lambda (l) (list 'closure l))) (pl-first '(1 2))) (begin (set! car pl-car) (pl-first '(1 2))))"
     "((1 (2)) ((closure (1 2)) (2)) (1 (2)))")
    ("(define (pl-up i k) (if (= k 0) i (pl-up (+ i 1) (- k 1))))
      (define (pl-down i k) (if (= k 0) i (pl-down (- i 1) (- k 1))))
      (list (pl-up 1073741821 4) (pl-down -1073741822 4) (pl-up 1.5 2) (pl-down (expt 2 40) 1) (pl-up 1073741823 0))"
     "(1073741825 -1073741826 3.5 1099511627775 1073741823)")
    ("(define (pl-cmp x) (list (if (< x 2) 'lt 'no) (if (<= x 2) 'le 'no) (if (= x 2) 'eq 'no) (if (> x 2) 'gt 'no) (if (>= x 2) 'ge 'no)))
      (map pl-cmp (list 1 2 3 2.0 1.5 (expt 2 40) (- (expt 2 40)) -1073741824 1073741823))"
     "((lt le no no no) (no le eq no ge) (no no no gt ge) (no le eq no ge) (lt le no no no) (no no no gt ge) (lt le no no no) (lt le no no no) (no no no gt ge))")
    ("(define (pl-cmp2 x y) (if (< x y) 'lt 'ge))
      (list (pl-cmp2 1073741823 -1073741824) (pl-cmp2 -1073741824 1073741823) (pl-cmp2 (expt 2 40) 1073741823) (pl-cmp2 1.0 2) (pl-cmp2 2 2))"
     "(ge lt ge lt ge)")
    ("(define (pl-sum v i s) (if (< i (vector-length v)) (pl-sum v (+ i 1) (+ s (vector-ref v i))) s)) (pl-sum (vector 1 2 3) 0 0)" "6")
    ("(define (pl-t1 x) (if (< x 2) 1 2)) (pl-t1 'a)" error "<: expects argument of type <real number>; given a")
    ("(define (pl-t2 x y) (if (>= x y) 1 2)) (pl-t2 1 'b)" error ">=: expects type <real number> as 2nd argument, given: b; other arguments were: 1")
    ("(define (pl-t3 x) (pl-t3 (- x 'q))) (pl-t3 1)" error "-: expects type <number> as 2nd argument, given: q; other arguments were: 1")
    ;; a plain application as the operand of another
    ("(define (pn-churn k acc) (if (= k 0) acc (pn-churn (- k 1) (car (cons k acc))))) (define pn-cons cons)
      (list (pn-churn 3 'x) (begin (set! cons (lambda (a b) (pn-cons b a))) (pn-churn 3 'x)) (begin (set! cons pn-cons) (pn-churn 3 'x)))"
     "(1 x 1)")
    ("(define (pn-sum v i s) (if (< i (vector-length v)) (pn-sum v (+ i 1) (+ s (vector-ref v i))) s))
      (list (pn-sum (vector 1 2 3) 0 0) (pn-sum (vector 1 2.5 (expt 2 40)) 0 0) (pn-sum (vector 1073741823 1) 0 0))"
     "(6 1099511627779.5 1073741824)")
    ("(define pn-len vector-length)
      (set! vector-length (lambda (v) 1)) (define pn-one (pn-sum (vector 5 6 7) 0 0)) (set! vector-length pn-len)
      (list pn-one (pn-sum (vector 5 6 7) 0 0))"
     "(5 18)")
    ("(pn-sum '(1) 0 0)" error "vector-length: expects argument of type <vector>; given (1)")
    ("(define (pn-ref v i s) (pn-ref v (+ i 1) (+ s (vector-ref v i)))) (pn-ref (vector 1 2) 0 0)"
     error "vector-ref: index 2 out of range [0, 1] for vector: #2(1 2)")
    ("(define (pn-s2 v i s) (if (< i 3) (pn-s2 v (+ i 1) (+ s (vector-ref v i))) s)) (pn-s2 (vector 1 'a 2) 0 0)"
     error "+: expects type <number> as 2nd argument, given: a; other arguments were: 1")
    ("(define (pn-c l) (list (car (cdr l)))) (pn-c '(1))" error "car: expects argument of type <pair>; given ()")
    ("(define (pq-ok row dist placed) (and (not (= (car placed) (+ row dist))) (not (= (car placed) row)))) (define pq-car car)
      (list (pq-ok 1 1 '(3)) (pq-ok 1 2 '(3)) (pq-ok 3 1 '(3)) (pq-ok 1.5 1.5 '(3)) (pq-ok 1073741823 1 (list (expt 2 30)))
            (begin (set! car cadr) (let ((r (pq-ok 1 1 '(3 2)))) (set! car pq-car) r)) (pq-ok 1 1 '(3 2)))"
     "(#t #f #f #f #f #f #t)")
    ("(pq-ok 1 1 '(a))" error "=: expects argument of type <number>; given a")))

(check-table "quote, if, begin, begin0"
  '(("(quote (1 . 2))" "(1 . 2)")
    ("(quote)" error "quote: bad syntax (wrong number of parts) in: (quote)")
    ("(quote 1 2)" error "quote: bad syntax (wrong number of parts) in: (quote 1 2)")
    ("(if 1 2 3)" "2")
    ("(if #f 2)" "#<void>")
    ("(if #f 2 3)" "3")
    ("(if 1)" error "if: bad syntax (has 1 part after keyword) in: (if 1)")
    ("(if 1 2 3 4)" error "if: bad syntax (has 4 parts after keyword) in: (if 1 2 3 4)")
    ("(if . 1)" error "if: bad syntax (illegal use of `.') in: (if . 1)")
    ("(begin)" "#<void>")
    ("(begin 1 2 3)" "3")
    ("(lambda () (begin))" error "begin: bad syntax (empty form) in: (begin)")
    ("(call-with-values (lambda () (begin0 (values 1 2) 3)) list)" "(1 2)")
    ("(let ((x 1)) (begin0 x (set! x 2)))" "1")
    ("(begin0)" error "begin0: bad syntax (empty form) in: (begin0)")))

(check-table "lambda"
  '(("(lambda (x x) x)" error "lambda: duplicate argument name at: x in: (lambda (x x) x)")
    ("(lambda (x . 5) x)" error "lambda: bad identifier at: 5 in: (lambda (x . 5) x)")
    ("(lambda (x))" error "lambda: bad syntax in: (lambda (x))")
    ("(lambda () (define x 1))" error "begin (possibly implicit): no expression after a sequence of internal definitions in: (begin (define x 1))")
    ("((lambda () (define x 1) (define (g) x) (g)))" "1")
    ("(let () (define-values (x) 1) (begin (define-values (y) 2)) (+ x y))" "3")
    ("((lambda (x y) (+ x y)) 1 2)" "3")
    ("(define (mk) (let ((n 0)) (lambda () (set! n (+ n 1)) n))) (define c (mk)) (c) (c)" "2")
    ("(define (mk2 n) (lambda () (set! n (+ n 1)) n)) (define c2 (mk2 10)) (c2) (c2)" "12")
    ("(((lambda (x) (lambda (y) (lambda (z) (list x y z)))) 1) 2)" "#<procedure>")
    ("((((lambda (x) (lambda (y) (lambda (z) (list x y z)))) 1) 2) 3)" "(1 2 3)")))

(check-table "set! and define-values"
  '(("(define sv 1) (set! sv 5) sv" "5")
    ("(set! undefined-thing-xyz 5)" error "set!: cannot set undefined identifier: undefined-thing-xyz")
    ("(set! #%car 5)" error "set!: illegal use of keyword at: #%car in: (set! #%car 5)")
    ("(set! car car)" "#<void>")
    ("(set! x)" error "set!: bad syntax (has 1 part after keyword) in: (set! x)")
    ("(set! 5 1)" error "set!: not an identifier at: 5 in: (set! 5 1)")
    ("(let ((x 1)) (set! x x) x)" "1")
    ("(define-values (a b) (values 1 2)) (list a b)" "(1 2)")
    ("(define-values (a b) (values 1))" error "define-values: context (defining \"a\", ...) expected 2 values, received 1 value: 1")
    ("(define-values () (values 1))" error "define-values: context (0 names) expected 0 values, received 1 value: 1")
    ("(define-values (a a) 1)" error "define-values: duplicate argument name at: a in: (define-values (a a) 1)")
    ("(define-values a 1)" error "define-values: bad variable list at: a in: (define-values a 1)")
    ("(lambda () (define-values (a) 1) (begin))" error "begin (possibly implicit): no expression after a sequence of internal definitions in: (begin (define-values (a) 1) (begin))")
    ("(let () 1 (define-values (a) 1) a)" error "define-values: illegal use (not at top-level) in: (define-values (a) 1)")
    ("(define #%car 5)" error "define-values: illegal use of keyword at: #%car in: (#%define-values (#%car) 5)")
    ("(define string-fill! 5) string-fill!" "5")))

(check-table "let family"
  '(("(let ((x 1) (x 2)) x)" error "let: duplicate binding name at: x in: (let ((x 1) (x 2)) x)")
    ("(let* ((x 1) (x 2)) x)" "2")
    ("(let* ((x 1) (y (+ x 1))) (list x y))" "(1 2)")
    ("(letrec ((ev? (lambda (n) (if (= n 0) #t (od? (- n 1))))) (od? (lambda (n) (if (= n 0) #f (ev? (- n 1)))))) (ev? 100))" "#t")
    ("(letrec ((x 1) (f (lambda () x))) (f))" "1")
    ("(letrec ((x (list 1)) (y (car x))) y)" "1")
    ("(let-values (((a b) (values 1 2)) ((c) 3)) (list a b c))" "(1 2 3)")
    ("(let-values (((a b) (values 1))) a)" error "lexical binding: context expected 2 values, received 1 value: 1")
    ("(let-values (((a a) (values 1 2))) a)" error "let-values: multiple bindings of `a' in the same clause at: a in: (let-values (((a a) (values 1 2))) a)")
    ("(let*-values (((a) 1) ((b) (+ a 1))) b)" "2")
    ("(letrec-values (((f g) (values (lambda () (g)) (lambda () 7)))) (f))" "7")
    ("(let loop ((i 0)) (if (< i 3) (loop (+ i 1)) i))" "3")
    ("(let loop ((i 0) (acc '())) (if (= i 3) acc (loop (+ i 1) (cons i acc))))" "(2 1 0)")
    ("(let loop)" error "named let: bad syntax in: (let loop)")
    ("(let loop (5) 1)" error "named let: bad syntax (non-symbol-value-pair) at: 5 in: (let loop (5) 1)")
    ("(let loop ((5 1)) 1)" error "named let: bad syntax (name not an identifier) at: (5 1) in: (let loop ((5 1)) 1)")
    ("(let ((x 1)))" error "let: bad syntax in: (let ((x 1)))")
    ("(let ((x 1) . 2) x)" error "let: bad syntax at: ((x 1) . 2) in: (let ((x 1) . 2) x)")
    ("(let ((x 1)) (set! x (+ x 1)) x)" "2")
    ("(let ((x 1) (y 2)) (set! y 5) (list x y))" "(1 5)")
    ("(let () 5)" "5")
    ("(let ((car 1)) car)" "1")
    ("(let ((if list)) (if 1 2 3))" "(1 2 3)")))

(check-table "with-continuation-mark"
  '(("(with-continuation-mark 'k 1 (with-continuation-mark 'k 2 (continuation-mark-set->list (current-continuation-marks) 'k)))" "(2)")
    ("(with-continuation-mark 'k 1 (car (list (with-continuation-mark 'k 2 (continuation-mark-set->list (current-continuation-marks) 'k)))))" "(2 1)")
    ("(with-continuation-mark 1 2)" error "with-continuation-mark: bad syntax (has 2 parts after keyword) in: (with-continuation-mark 1 2)")))

(check-table "macro forms"
  '(("(define-macro swap! (lambda (a b) (list 'let (list (list 'tmp a)) (list 'set! a b) (list 'set! b 'tmp)))) (define p 1) (define q 2) (swap! p q) (list p q)" "(2 1)")
    ("(define-macro m 5)" error "define-macro: not a procedure")
    ("(define-id-macro m5 5) 'ok" "ok")
    ("(define-id-macro seven (lambda (id) 7)) (+ seven 1)" "8")
    ("(let-macro twice (lambda (e) (list 'begin e e)) (let ((n 0)) (twice (set! n (+ n 1))) n))" "2")
    ("(let-macro m 5 1)" error "let-macro: not a procedure")
    ("(let-id-macro ten (lambda (id) 10) (* ten 2))" "20")
    ("(define-macro mm (lambda () 1)) mm" error "compile: illegal use of a macro name in: mm")
    ("if" error "compile: illegal use of a syntactic form name in: if")
    ("(define-macro two-args (lambda (a b) a)) (two-args 1)" error "macro application: bad syntax (wrong number of parts) in: (two-args 1)")
    ("(lambda () (define-macro lm (lambda () 1)))" error "begin (possibly implicit): no expression after a macro or expansion-time definition in: (begin (define-macro lm (lambda () 1)))")
    ("((lambda () (define-macro lm (lambda () 42)) (lm)))" "42")
    ("(lambda () (define-macro))" error "define-macro (internal): bad syntax in: (define-macro)")
    ("(define-expansion-time et 5) (define-macro get-et (lambda () (global-expansion-time-value 'et))) (get-et)" "5")
    ("(let-expansion-time et2 6 (let-macro get (lambda () (local-expansion-time-value 'et2)) (get)))" "6")
    ("(global-expansion-time-value 'x)" error "global-expansion-time-value: illegal at run-time")
    ("(local-expansion-top-level?)" error "local-expansion-top-level?: illegal at run-time")
    ("(local-expand-defmacro 'x)" error "local-expand-defmacro: illegal at run-time")
    ("(define-macro when2 (lambda (t . b) (list 'if t (cons 'begin b)))) (expand-defmacro-once '(when2 1 2))" "(if 1 (begin 2))")
    ("(expand-defmacro '(let ((x 1)) x))" "(#%let-values (((x) 1)) x)")
    ("(unquote x)" error "unquote: not in quasiquote in: (unquote x)")
    ("(unquote)" error "unquote: bad syntax (has 0 parts after keyword) in: (unquote)")))

(check-table "built-in macro blocks"
  '(("(and)" "#t")
    ("(and 1 2)" "2")
    ("(and 1 #f 3)" "#f")
    ("(or)" "#f")
    ("(or #f 2)" "2")
    ("(let ((t 5)) (or #f t))" "5")
    ("(cond (#f 1) (else 2))" "2")
    ("(cond ((assq 'b '((a 1) (b 2))) => cadr) (else 'no))" "2")
    ("(cond (3))" "3")
    ("(cond (#f 1))" "#<void>")
    ("(cond (else 1) (#t 2))" error "cond: bad syntax (`else' clause must be last) at: (else 1) in: (cond (else 1) (#t 2))")
    ("(cond 5)" error "cond: bad syntax (clause is not a test-value pair) at: 5 in: (cond 5)")
    ("(cond (1 =>))" error "cond: bad syntax (bad clause form with =>) at: (1 =>) in: (cond (1 =>))")
    ("(compile-allow-cond-fallthrough #f) (cond)" error "cond or case: no matching clause")
    ("(compile-allow-cond-fallthrough #t) (cond)" "#<void>")
    ("(case 3 ((1 2) 'low) ((3 4) 'mid) (else 'high))" "mid")
    ("(case 'x ((a) 1) (else 2))" "2")
    ("(case 1 (5))" error "case: bad syntax (improper datum list) at: (5) in: (case 1 (5))")
    ("(do ((i 0 (+ i 1)) (acc '() (cons i acc))) ((= i 3) acc))" "(2 1 0)")
    ("(do ((i 0 (+ i 1))) ((= i 3)))" "#<void>")
    ("(do (5) (#t))" error "do: bad syntax (bad binding) at: 5 in: (do (5) (#t))")
    ("(define (sq x) (* x x)) (sq 5)" "25")
    ("(define ((adder n) m) (+ n m)) ((adder 1) 2)" "3")
    ("(define x)" error "define: bad syntax (zero or multiple expressions after identifier) in: (define x)")
    ("(define (f))" error "define: bad syntax (no definition body) in: (define (f))")
    ("(define 5 1)" error "define: not an identifier at: 5 in: (define 5 1)")
    ("`(1 ,(+ 1 1) ,@(list 3 4))" "(1 2 3 4)")
    ("`(1 `(2 ,(3 ,(+ 1 3))))" "(1 (quasiquote (2 (unquote (3 4)))))")
    ("`#(1 ,(+ 1 1))" "#2(1 2)")
    ("`,@(list 1)" error "unquote-splicing: invalid context within quasiquote in: (unquote-splicing (list 1))")
    ("(when 1 2 3)" "3")
    ("(when #f 2)" "#<void>")
    ("(unless #f 2)" "2")
    ("(define sa 1) (define sb 2) (set!-values (sa sb) (values 10 20)) (list sa sb)" "(10 20)")
    ("(force (delay (+ 1 2)))" "3")
    ("(let/ec k (+ 1 (k 5)))" "5")))

(check-table "protected twins and shadowing"
  '(("(defined? 'car)" "#t")
    ("(defined? '#%car)" "#t")
    ("(keyword-name? '#%car)" "#t")
    ("(keyword-name? 'car)" "#f")
    ("(keyword-name? '#%lambda)" "#t")
    ("(keyword-name? '#%and)" "#t")
    ("(undefine '#%car)" error "undefine: can't undefine keyword #%car")
    ("(let ((car (lambda (x) 'mine))) (list (car '(1)) (#%car '(1))))" "(mine 1)")
    ("(define vector-fill! (lambda (x) 'mine)) (list (vector-fill! 1) (procedure? #%vector-fill!))" "(mine #t)")
    ("(let ((if list)) (list (if 1 2 3) (#%if #t 'yes 'no)))" "((1 2 3) yes)")
    ("(define (unless . x) 'mine) (list (unless #f 2) (#%unless #f 2))" "(mine 2)")
    ("(let ((#%car 1)) 2)" error "let: illegal use of keyword at: #%car in: (let ((#%car 1)) 2)")
    ("(global-defined-value 'no-such-name-here)" error "global-defined-value: no-such-name-here is not defined")
    ("(global-defined-value 'gdv 7) gdv" "7")
    ("(built-in-name 'car)" "#%car")
    ("(built-in-name 'no-such-name-here)" "#f")))

(check-table "promises, parameters, eval"
  '(("(call-with-values (lambda () (force (make-promise (lambda () (values 1 2))))) list)" "(1 2)")
    ("(define pr (make-promise (lambda () (values 1 2)))) (call-with-values (lambda () (force pr)) list) (call-with-values (lambda () (force pr)) list)" "(1 2)")
    ("(force 5)" error "force: expects argument of type <promise>; given 5")
    ("(make-promise car)" error "make-promise: expects argument of type <procedure (arity 0)>; given #<primitive:car>")
    ("(promise? (delay 1))" "#t")
    ("(break-enabled 5) (break-enabled)" "#t")
    ("(define pp (make-parameter 1 (lambda (x) (* x 2)))) (pp 5) (pp)" "10")
    ("(parameter-procedure=? (make-parameter 1) (make-parameter 1))" "#f")
    ("(parameter? current-eval)" "#t")
    ("(parameter? car)" "#f")
    ("(current-namespace 5)" error "current-namespace: expects argument of type <namespace>; given 5")
    ("(eval '(+ 1 2))" "3")
    ("(eval '(+ 1 2) 5)" error "eval: expects type <namespace> as 2nd argument, given: 5; other arguments were: (+ 1 2)")
    ("(compiled-expression? (compile '(+ 1 2)))" "#t")
    ("(let ((c (compile 1))) (eq? c (compile c)))" "#t")
    ("(eval (compile '(* 6 7)))" "42")
    ("(call-with-values (lambda () (time-apply + (list 1 2))) (lambda (r a b c) (list r (number? a) (>= b 0))))" "((3) #t #t)")
    ("(call-with-values (lambda () (time-apply values (list 1 2))) (lambda (r a b c) r))" "(1 2)")
    ("(time-apply car (list 1 2))" error "time-apply: arity mismatch for car: expects 1 argument, given 2: 1 2")))

(check-table "sequences and bodies"
  '(("(define b0 0) (begin0 (begin (set! b0 1) 2) 3)" "2")
    ("(define b1 0) (list (begin0 (begin (set! b1 (+ b1 1)) b1) (set! b1 10)) b1)" "(1 10)")
    ("(define (b0f) (let ((x 1)) (begin0 x (set! x 2) (set! x 3)))) (b0f)" "1")
    ("(let ((n 0)) (set! n (+ n 1)) (set! n (* n 10)) (list n (begin (set! n 5) n)))" "(10 5)")
    ("(define (cnt) (let ((a 0) (b 0)) (set! a 1) (set! b (+ a 1)) (set! a (+ a b)) (list a b))) (cnt)" "(3 2)")
    ("(define (sf x) (define (g) (set! x (+ x 1)) x) (define (h) x) (g) (list (g) (h))) (sf 0)" "(2 2)")
    ("(define (sg a . r) (set! a (length r)) (lambda () (list a r))) ((sg 9 8 7))" "(2 (8 7))")
    ("(let ((k #f) (n 0)) (let-values (((a b) (call/cc (lambda (c) (set! k c) (values 1 2))))) (set! a (+ a 10)) (set! n (+ n 1)) (if (< n 3) (k 1 2) (list a b n))))" "(11 2 3)")
    ("(define (cf x) (case-lambda (() x) ((y) (set! x y) x))) (let ((g (cf 1))) (g 5) (g))" "5")
    ("(lambda () (define-values (x)) 1)" error "letrec-values: bad syntax at: ((x)) in: (#%letrec-values (((x))) 1)")
    ("(lambda () (define-values (x) . 1) 1)" error "define-values (internal): bad syntax (illegal use of `.') in: (define-values (x) . 1)")
    ("(define mcount 0) (define-macro countme (lambda () (set! mcount (+ mcount 1)) ''v)) ((lambda () (define-values (y) 1) (countme))) mcount" "1")
    ("(define mcount2 0) (define-macro defme (lambda () (set! mcount2 (+ mcount2 1)) '(define-values (z) 5))) (list ((lambda () (defme) z)) mcount2)" "(5 1)")
    ("(expand-defmacro '(let-values (((a a) 1)) a))" error "let-values: duplicate clause binding name at: a in: (let-values (((a a) 1)) a)")
    ("(define-macro m2a (lambda () '(m2b))) (define-macro m2b (lambda () 5)) (list (expand-defmacro-once '(m2a)) (expand-defmacro '(m2a)))" "((m2b) 5)")
    ("(lambda () (define-values (if) 1) if)" error "define-values (in unit or internal): unit/internal binding cannot shadow syntax or macro names at: if in: (define-values (if) 1)")
    ("(compile-allow-set!-undefined #t) (set! sud-thing 5) (compile-allow-set!-undefined #f) sud-thing" "5")
    ("(let ((order '())) ((begin (set! order (cons 'f order)) list) (begin (set! order (cons 1 order)) 1) (begin (set! order (cons 2 order)) 2)) (reverse order))" "(f 1 2)")
    ("(let ((order '())) (let-values (((a) (begin (set! order (cons 'a order)) 1)) ((b c) (begin (set! order (cons 'b order)) (values 2 3)))) (list (reverse order) a b c)))" "((a b) 1 2 3)")
    ("(let-values (((a b) ((lambda () (values 1 2))))) (list a b))" "(1 2)")
    ("(call-with-values (lambda () (values)) list)" "()")
    ("(compiled-expression? (compile '(#%car 5)))" "#t")
    ("(eval (compile '(#%car 5)))" error "car: expects argument of type <pair>; given 5")))

(check-table "unit bodies"
  '(("(invoke-unit (unit (import) (export) (car (list 7))))" "7")
    ("(invoke-unit (unit (import) (export) (#%car (list 8))))" "8")
    ("(let ((car cdr)) (invoke-unit (unit (import) (export) (car (list 1 2)))))" "(2)")
    ("(unit (import) (export) (no-such-global-here))" error "unit: used an unbound or non-primitive global in: no-such-global-here")
    ("(define ub-g 5) (unit (import) (export) ub-g)" error "unit: used an unbound or non-primitive global in: ub-g")
    ("(unit (import) (export) (set! car 1))" error "set!: cannot mutate a global from within a unit at: car in: (set! car 1)")))

(check-table "promises and eval handlers"
  '(("(define pr-n 0) (define pr2 #f) (set! pr2 (make-promise (lambda () (set! pr-n (+ pr-n 1)) (if (= pr-n 1) (begin (force pr2) 'outer) 'inner)))) (list (force pr2) (force pr2) pr-n)" "(inner inner 2)")
    ("(define pe-n 0) (define pe (make-promise (lambda () (set! pe-n (+ pe-n 1)) (if (= pe-n 1) (car 5) 'ok)))) (call/ec (lambda (k) (current-exception-handler (lambda (e) (k 0))) (force pe))) (list (force pe) pe-n)" "(ok 2)")
    ("(call-with-values (lambda () (force (make-promise (lambda () (values))))) list)" "()")
    ("(make-promise (lambda (x) x))" error "make-promise: expects argument of type <procedure (arity 0)>; given #<procedure>")
    ("(let ((old (current-eval))) (current-eval (lambda (x) (old (list 'quote x)))) (let ((r (eval '(+ 1 2)))) (current-eval old) r))" "(+ 1 2)")
    ("(current-eval 5)" error "eval-handler: expects argument of type <procedure (arity 1)>; given 5")
    ("(let ((k0 #f) (n 0)) (call/cc (lambda (k) (set! k0 k))) (set! n (+ n 1)) (if (< n 3) (eval (list k0 1)) n))" "3")
    ("(define ek #f) (let ((n 0)) (eval '(call/cc (lambda (k) (set! ek k)))) (set! n (+ n 1)) (if (< n 3) (ek 1) n))" "3")
    ("(let ((b (box #f)) (n 0) (ns (make-namespace)) (here (current-namespace))) (eval (list 'call/cc (lambda (k) (set-box! b k))) ns) (set! n (+ n 1)) (if (< n 3) ((unbox b) 1) (list n (eq? here (current-namespace)))))" "(3 #t)")
    ("(call-with-values (lambda () (eval '(values 1 2) (make-namespace))) list)" "(1 2)")))

(report)
