(load "check.ss")

(check-table "fixnum overflow and normal forms"
  '(("(+ 1073741823 1)" "1073741824")
    ("(eq? (- (+ 1073741823 1) 1) 1073741823)" "#t")
    ("(- -1073741824 1)" "-1073741825")
    ("(eq? (+ -1073741825 1) -1073741824)" "#t")
    ("(eq? (- 0 1073741824) -1073741824)" "#t")
    ("(eq? (- 1073741824) -1073741824)" "#t")
    ("(* 65536 65536)" "4294967296")
    ("(* 32768 32768)" "1073741824")
    ("(eq? (* 32768 -32768) -1073741824)" "#t")
    ("(* -1073741824 -1073741824)" "1152921504606846976")
    ("(* 1073741824 1073741824)" "1152921504606846976")
    ("(- (expt 2 40) (expt 2 40))" "0")
    ("(eq? (- (expt 2 40) (expt 2 40)) 0)" "#t")
    ("(+ (expt 2 31) (- (expt 2 31)))" "0")
    ;; short sums and products: results of two and three digits, either sign, at the fixnum edge
    ("(list (+ (expt 2 59) (expt 2 59)) (- (- (expt 2 59)) (expt 2 59)) (+ (- (expt 2 60) 1) 1) (- (expt 2 60) 1))" "(1152921504606846976 -1152921504606846976 1152921504606846976 1152921504606846975)")
    ("(list (eq? (+ (- (expt 2 31)) (expt 2 30)) -1073741824) (eq? (- (expt 2 30) 1) 1073741823) (eq? (+ (- 1 (expt 2 60)) (- (expt 2 60) 1)) 0))" "(#t #t #t)")
    ("(list (- (expt 2 40) (+ (expt 2 40) 5)) (+ (- (expt 2 40)) 3) (* 1073741823 -1073741823) (* -3037000499 3037000499))" "(-5 -1099511627773 -1152921502459363329 -9223372030926249001)")
    ("(let ((x (+ (* 40000 40000) (* 50000 50000)))) (collect-garbage) (list x (- x) (- 0 x) (abs (- x)) (+ x (- x))))" "(4100000000 -4100000000 -4100000000 4100000000 0)")
    ("(add1 1073741823)" "1073741824")
    ("(sub1 -1073741824)" "-1073741825")
    ("(eq? (sub1 1073741824) 1073741823)" "#t")
    ("(abs -1073741824)" "1073741824")
    ("(quotient -1073741824 -1)" "1073741824")
    ("(quotient (* 1073741824 1073741824) 1073741824)" "1073741824")
    ("(eq? (quotient (expt 2 40) (expt 2 20)) 1048576)" "#t")
    ("(/ 4 -6)" "-2/3")
    ("(/ -4 -6)" "2/3")
    ("(eq? (* 2/3 3/2) 1)" "#t")
    ("(+ 1/2 1/2)" "1")
    ("(- 1/3 1/3)" "0")
    ("(* 0+1i 0+1i)" "-1")
    ("(+ 1+2i 1-2i)" "2")
    ("(exact? (+ 1+2i 1-2i))" "#t")))

;; operands of one and two digits beside their limits, results that grow
;; to three and four digits or shrink back to fixnums, and the other kinds
(check-table "two-digit bignums"
  '(("(let ((m (- (expt 2 60) 1))) (list (+ m m) (- (- m) m) (* m m) (* m (- m))))" "(2305843009213693950 -2305843009213693950 1329227995784915870597964051066650625 -1329227995784915870597964051066650625)")
    ("(list (* (expt 2 31) (expt 2 31)) (* (expt 2 30) (- (expt 2 60) 1)) (+ (- 1 (expt 2 60)) (expt 2 30)))" "(4611686018427387904 1237940039285380273825382400 -1152921503533105151)")
    ("(list (eq? (- (expt 2 40) (- (expt 2 40) 7)) 7) (eq? (+ (expt 2 40) (- 1073741823 (expt 2 40))) 1073741823) (eq? (* (- (expt 2 31)) 1/2) -1073741824))" "(#t #t #t)")
    ("(let ((b (expt 2 40))) (list (eq? (+ b 0) b) (eq? (+ 0 b) b) (eq? (- b 0) b) (eq? (* b 0) 0) (eq? (* 0 b) 0)))" "(#t #t #t #t #t)")
    ("(list (add1 (- (expt 2 60) 1)) (sub1 (- 1 (expt 2 60))) (eq? (add1 -1073741825) -1073741824) (eq? (sub1 1073741824) 1073741823))" "(1152921504606846976 -1152921504606846976 #t #t)")
    ("(list (+ (expt 2 40) 0.5) (* (expt 2 59) 1.5) (- (expt 2 40) 1/2) (* (expt 2 40) 1/3))" "(1099511627776.5 8.646911284551352e+017 2199023255551/2 1099511627776/3)")
    ("(list (< (expt 2 40) (+ (expt 2 40) 1)) (< (- (expt 2 40)) -1073741824) (= (expt 2 40) (* 1024 1073741824)) (> (expt 2 40) 1099511627775.5) (< (expt 2 40) 2199023255553/2))" "(#t #t #t #t #t)")
    ("(list (<= (- (expt 2 60) 1) (- (expt 2 60) 1) (expt 2 60)) (>= (- (expt 2 60)) (- 1 (expt 2 60))) (= (expt 2 60) (- (expt 2 60) 1)))" "(#t #f #f)")
    ("(+ (expt 2 40) 'a)" error "+: expects type <number> as 2nd argument, given: a; other arguments were: 1099511627776")
    ("(* \"x\" (expt 2 40))" error "*: expects type <number> as 1st argument, given: \"x\"; other arguments were: 1099511627776")
    ("(- (expt 2 40) #f)" error "-: expects type <number> as 2nd argument, given: #f; other arguments were: 1099511627776")
    ("(< (expt 2 40) 'a)" error "<: expects type <real number> as 2nd argument, given: a; other arguments were: 1099511627776")))

(check-table "exact zero and special doubles"
  '(("(* 0 1.5)" "0")
    ("(* +nan.0 0)" "0")
    ("(+ 0 1.5)" "1.5")
    ("(- 0 0.0)" "-0.0")
    ("(- 0.0)" "-0.0")
    ("(- 0.0 0)" "0.0")
    ("(+ -0.0 0)" "-0.0")
    ("(/ 6 4)" "3/2")
    ("(/ 6 3)" "2")
    ("(/ 0 0.0)" "0")
    ("(/ 1 0.0)" "+inf.0")
    ("(/ 1 -0.0)" "-inf.0")
    ("(/ 0.0 0.0)" "+nan.0")
    ("(/ (expt 10 400) +inf.0)" "0.0")
    ("(/ (- (expt 10 400)) +inf.0)" "-0.0")
    ("(/ 1/3 0.0)" "+inf.0")
    ("(/ -1/3 0.0)" "-inf.0")
    ("(/ 1/3 -0.0)" "-inf.0")
    ("(/ +inf.0 (- (expt 10 400)))" "-inf.0")
    ("(/ 0.0 -1/3)" "-0.0")
    ("(/ +nan.0 1+2i)" "+nan.0")
    ("(+ +inf.0 -inf.0)" "+nan.0")
    ("(* 1e200 1e200)" "+inf.0")
    ("(- (expt 10 400) 1e300)" "+inf.0")))

(check-table "two doubles, and a double with a fixnum"
  '(("(list (* 0.0 -3) (+ -0.0 -0.0) (+ 0.0 -0.0) (- -0.0 0.0) (- 0.0 0.0) (/ -0.0 2) (/ 3 -0.0))"
     "(-0.0 -0.0 0.0 -0.0 0.0 -0.0 -inf.0)")
    ("(list (/ 0.0 0.0) (* 2 +inf.0) (- +inf.0 +inf.0) (* +nan.0 2) (/ +nan.0 +nan.0) (- 1 +inf.0))"
     "(+nan.0 +inf.0 +nan.0 +nan.0 +nan.0 -inf.0)")
    ("(list (+ 1.5 2) (- 2 0.5) (* 3 0.5) (/ 1 4.0) (/ 1.0 4) (+ 1.5 -2.5) (* 1e308 10))"
     "(3.5 1.5 1.5 0.25 0.25 -1.0 +inf.0)")
    ;; the zeros and NaN that come out are the shared objects
    ("(list (eq? (- 1.5 1.5) 0.0) (eq? (* -1.0 0.0) -0.0) (eq? (+ +nan.0 1.0) +nan.0) (eq? (/ 0.0 2) 0.0))"
     "(#t #t #t #t)")
    ;; an exact 0 keeps its own rules beside a double
    ("(list (+ 0 -0.0) (* 0 1.5) (* 1.5 0) (- 0 0.0) (/ 0 2.0) (+ -0.0 0))" "(-0.0 0 0 -0.0 0 -0.0)")
    ("(+ 1.5 'a)" error "+: expects type <number> as 2nd argument, given: a; other arguments were: 1.5")
    ("(* 'a 1.5)" error "*: expects type <number> as 1st argument, given: a; other arguments were: 1.5")
    ("(/ 1.5 0)" error "/: division by zero")
    ;; the same pairs reached as values, by apply and map, and the exact 0 that keeps its own rules
    ("(list (apply + 1.5 '(2)) (apply - '(1 0.5)) (map * '(1.5 2) '(2 0.25)) (map / '(1.0 3) '(4 0.5)))"
     "(3.5 0.5 (3.0 0.5) (0.25 6.0))")
    ("(let ((x 2.5)) (list (eq? (- x 0) x) (eq? (+ 0 x) x) (eq? (+ x 0) x) (* x 0) (/ 0 x)))" "(#t #t #t 0 0)")
    ("(- 1.5 'a)" error "-: expects type <number> as 2nd argument, given: a; other arguments were: 1.5")
    ("(/ 'a 2.0)" error "/: expects type <number> as 1st argument, given: a; other arguments were: 2.0")
    ("(apply / 2.0 '(0))" error "/: division by zero")))

(check-table "double operations round once, to the nearest double"
  ;; each exact result lies just off a tie between two doubles: rounded
  ;; first to 64 bits, as x87 code does, it lands on the tie and then on
  ;; the wrong neighbour
  '(("(list (+ 1.0 1.1102230246251568e-16) (- 1.0 -1.1102230246251568e-16))" "(1.0000000000000002 1.0000000000000002)")
    ("(list (* 1.677938258355712 1.7091228437123884) (* 1.3052586343812185 1.4943987030616754))"
     "(2.867802607694727 1.9505768103793464)")
    ("(list (/ 1.2233649466546543 1.5457196361883905) (/ 1.980496142373811 1.7924184183056697))"
     "(0.7914533256958328 1.104929586834935)")
    ("(list (sqrt 1.4102568396443633) (sqrt 1.3805272288025014))" "(1.1875423527792022 1.1749583944985036)")
    ;; the same through locals, three operands and apply
    ("(let ((a 1.677938258355712) (b 1.7091228437123884) (c 1.1102230246251568e-16))
        (list (* a b) (* a b 1.0) (apply * (list a b)) (+ 1.0 c) (+ 1 c 0.0) (- (+ 1.0 c) 1.0)))"
     "(2.867802607694727 2.867802607694727 2.867802607694727 1.0000000000000002 1.0000000000000002 2.220446049250313e-016)")))

(check-table "each operation over each pair of kinds"
  '(("(+ 3 3)" "6") ("(+ 3 (expt 2 40))" "1099511627779") ("(+ 3 1/2)" "7/2") ("(+ 3 0.5)" "3.5")
    ("(+ 3 1+2i)" "4+2i") ("(+ (expt 2 40) 1/2)" "2199023255553/2") ("(+ (expt 2 40) 0.5)" "1099511627776.5")
    ("(+ (expt 2 40) 1+2i)" "1099511627777+2i") ("(+ 1/2 0.5)" "1.0") ("(+ 1/2 1+2i)" "3/2+2i")
    ("(+ 0.5 1.0+2.0i)" "1.5+2.0i") ("(+ 1+2i 1/2+1/3i)" "3/2+7/3i")
    ("(- 3 (expt 2 40))" "-1099511627773") ("(- (expt 2 40) 3)" "1099511627773") ("(- 1/2 3)" "-5/2")
    ("(- 1/2 0.5)" "0.0") ("(- 0.5 1/4)" "0.25") ("(- 1+2i 1)" "0+2i") ("(- 3 1+2i)" "2-2i")
    ("(- (expt 2 40) 1.0)" "1099511627775.0")
    ("(* 3 (expt 2 40))" "3298534883328") ("(* 3 1/2)" "3/2") ("(* 3 0.5)" "1.5") ("(* 3 1+2i)" "3+6i")
    ("(* (expt 2 40) 1/2)" "549755813888") ("(* (expt 2 40) 0.5)" "549755813888.0")
    ("(* (expt 2 40) (expt 2 40))" "1208925819614629174706176") ("(* 1/2 1+2i)" "1/2+1i")
    ("(* 1.0+2.0i 3.0+4.0i)" "-5.0+10.0i") ("(* 2/3 0.75)" "0.5")
    ("(/ 3 (expt 2 40))" "3/1099511627776") ("(/ (expt 2 40) 3)" "1099511627776/3")
    ("(/ (expt 2 40) (expt 2 38))" "4") ("(/ 1/2 0.5)" "1.0") ("(/ 3 0.5)" "6.0") ("(/ 1/2 1/4)" "2")
    ("(/ 1+2i 3+4i)" "11/25+2/25i") ("(/ 2 1+1i)" "1-1i") ("(/ 1.0+2.0i 2)" "0.5+1.0i")
    ("(/ (expt 2 40) 2.0)" "549755813888.0")))

;; Inexact complex parts near the ends of the double range: no overflow or
;; underflow in between where the result is representable.
(check-table "inexact complex magnitude and division"
  '(("(magnitude 1e300+1e300i)" "1.4142135623730952e+300") ("(= (magnitude 3e-320+4e-320i) 5e-320)" "#t")
    ("(magnitude -3e200-4e200i)" "4.9999999999999995e+200") ("(magnitude -1e200-1e200i)" "1.414213562373095e+200") ("(magnitude 3e-200+4e-200i)" "5e-200")
    ("(/ 1e-300+1e-300i 4e-300+4e-300i)" "0.25+0.0i") ("(/ 1e300+2e300i 3e300-1e300i)" "0.1+0.7i")
    ("(/ 1e300+1e300i 1e300+1e300i)" "1.0+0.0i") ("(/ 2 1e300+1e300i)" "1e-300-1e-300i")
    ("(/ 1e300+1e300i 2)" "5e+299+5e+299i") ("(/ 1.0+2.0i 0.0+1.0i)" "2.0-1.0i")))

(check-table "primitives"
  '(("(+)" "0") ("(*)" "1") ("(/ 2)" "1/2") ("(- 5)" "-5") ("(- 1/2)" "-1/2") ("(- 1+2i)" "-1-2i")
    ("(+ 1 2 3 4)" "10") ("(- 10 1 2 3)" "4") ("(* 1 2 3 4)" "24") ("(/ 60 2 3)" "10")
    ("(/ 1 0)" error "/: division by zero")
    ("(/ 0)" error "/: division by zero")
    ("(/ 1 2 0)" error "/: division by zero")
    ("(+ 1 'a)" error "+: expects type <number> as 2nd argument, given: a; other arguments were: 1")
    ("(- 'a)" error "-: expects argument of type <number>; given a")
    ("(* 2 \"x\")" error "*: expects type <number> as 2nd argument, given: \"x\"; other arguments were: 2")
    ("(/ 'a 0)" error "/: expects type <number> as 1st argument, given: a; other arguments were: 0")
    ("(add1 'x)" error "add1: expects argument of type <number>; given x")
    ("(sub1 1/2)" "-1/2") ("(add1 1/2)" "3/2") ("(add1 1.5)" "2.5") ("(add1 1+2i)" "2+2i")
    ("(sub1 (expt 2 40))" "1099511627775")
    ("(abs -5)" "5") ("(abs -1/2)" "1/2") ("(abs -2.5)" "2.5") ("(abs -0.0)" "0.0")
    ("(abs (- (expt 2 40)))" "1099511627776") ("(abs (make-rectangular -2.0 0.0))" "2.0")
    ("(abs 1+2i)" error "abs: expects argument of type <real number>; given 1+2i")))

(check-table "quotient remainder modulo"
  '(("(quotient 7 -2)" "-3") ("(quotient -7 2)" "-3") ("(remainder -7 2)" "-1") ("(remainder 7 -2)" "1")
    ("(modulo -7 2)" "1") ("(modulo 7 -2)" "-1") ("(modulo -7 -2)" "-1") ("(modulo 7 2)" "1")
    ("(modulo 6.0 4)" "2.0") ("(remainder -6.0 3)" "0.0") ("(modulo -7.0 2)" "1.0") ("(remainder -7.0 2)" "-1.0")
    ("(quotient 7.0 2)" "3.0") ("(quotient -7 2.0)" "-3.0") ("(quotient 0 2.0)" "0")
    ("(quotient (expt 10 30) (expt 10 10))" "100000000000000000000")
    ("(remainder (+ 7 (expt 10 30)) (expt 10 10))" "7")
    ("(remainder (- -7 (expt 10 30)) (expt 10 10))" "-7")
    ("(modulo (- -7 (expt 10 30)) (expt 10 10))" "9999999993")
    ("(modulo (+ 7 (expt 10 30)) (- (expt 10 10)))" "-9999999993")
    ("(modulo (expt 10 30) (expt 10 10))" "0")
    ("(quotient (- (expt 2 62)) 3)" "-1537228672809129301")
    ("(remainder (expt 2 62) -3)" "1")
    ("(quotient 1 0.0)" error "quotient: undefined for 0.0")
    ("(quotient 1 0)" error "quotient: undefined for 0")
    ("(modulo 1 -0.0)" error "modulo: undefined for -0.0")
    ("(remainder 1 0.0)" error "remainder: undefined for 0.0")
    ("(remainder 1 0)" error "remainder: undefined for 0")
    ("(quotient 1.5 1)" error "quotient: expects type <integer> as 1st argument, given: 1.5; other arguments were: 1")
    ("(modulo 1 1/2)" error "modulo: expects type <integer> as 2nd argument, given: 1/2; other arguments were: 1")
    ("(remainder 5 +inf.0)" "5.0") ("(remainder +inf.0 2)" "0.0")))

;; The evaluator computes + - * add1 sub1 and the comparisons of fixnums
;; itself, in operand position (o...), in tail position (t...) and for
;; arguments that come from apply's buffer (ap); everything else, and a
;; result outside the fixnum range, goes to the primitive.
(check-table "fixnum operations in the evaluator"
  '(("(define (t+ a b) (+ a b)) (define (o+ a b) (car (list (+ a b))))
      (define (t- a b) (- a b)) (define (o- a b) (car (list (- a b))))
      (define (t* a b) (* a b)) (define (o* a b) (car (list (* a b))))
      (define (t< a b) (< a b)) (define (o< a b) (car (list (< a b))))
      (define (t<= a b) (<= a b)) (define (t= a b) (= a b)) (define (o= a b) (car (list (= a b))))
      (define (t> a b) (> a b)) (define (t>= a b) (>= a b)) (define (o>= a b) (car (list (>= a b))))
      (define (tadd1 a) (add1 a)) (define (oadd1 a) (car (list (add1 a))))
      (define (tsub1 a) (sub1 a)) (define (osub1 a) (car (list (sub1 a))))
      (define (tzero? a) (zero? a)) (define (ozero? a) (car (list (zero? a))))
      (define (call f a b) (f a b))
      (define (ap a b) (apply + a (list b)))
      #t" "#t")
    ("(list (t+ 1073741822 1) (o+ 1073741822 1) (eq? (t+ 1073741822 1) 1073741823))" "(1073741823 1073741823 #t)")
    ("(list (t+ 1073741823 1) (o+ 1073741823 1) (t+ -1073741824 -1) (o+ -1073741824 -1))"
     "(1073741824 1073741824 -1073741825 -1073741825)")
    ("(list (t- -1073741824 1) (o- -1073741824 1) (t- 0 -1073741824) (o- 0 -1073741824) (t- 5 7))"
     "(-1073741825 -1073741825 1073741824 1073741824 -2)")
    ("(list (t* 32768 32768) (o* 32768 32768) (eq? (t* 32768 -32768) -1073741824) (eq? (o* -32768 32768) -1073741824))"
     "(1073741824 1073741824 #t #t)")
    ("(list (t* -1073741824 -1) (o* -1073741824 -1) (t* 46341 46341) (o* 46341 -46341) (t* -7 6) (o* 0 -5))"
     "(1073741824 1073741824 2147488281 -2147488281 -42 0)")
    ("(list (t< 1 2) (o< -1073741824 1073741823) (t< 1073741823 -1073741824) (t<= 3 3) (t<= 4 3)
            (t= 3 3) (o= 3 4) (t> -1 -2) (t>= -2 -1) (o>= -1 -1))"
     "(#t #t #f #t #f #t #f #t #f #t)")
    ("(list (t< 1 1.5) (o< 1.5 1) (t+ 1 1/2) (o* 2 0.5) (t= 1 1.0) (o- 1 (expt 2 40)) (eq? (t- 1073741824 1) 1073741823))"
     "(#t #f 3/2 1.0 #t -1099511627775 #t)")
    ("(list (tadd1 1073741823) (oadd1 1073741822) (tsub1 -1073741824) (osub1 0) (tadd1 -1) (tadd1 1/2))"
     "(1073741824 1073741823 -1073741825 -1 0 3/2)")
    ("(list (tzero? 0) (ozero? 1) (tzero? 0.0) (ozero? (expt 2 40)))" "(#t #f #t #f)")
    ("(list (call + 1073741823 1) (call < 2 1) (call * 3 4) (ap 1073741823 1) (ap 2 3))"
     "(1073741824 #f 12 1073741824 5)")
    ("(let loop ((i 0) (s 0)) (if (= i 1000) s (loop (+ i 1) (ap s i))))" "499500")
    ("(t+ 1 'a)" error "+: expects type <number> as 2nd argument, given: a; other arguments were: 1")
    ("(o* 'a 2)" error "*: expects type <number> as 1st argument, given: a; other arguments were: 2")
    ("(tadd1 'x)" error "add1: expects argument of type <number>; given x")
    ("(ozero? 'x)" error "zero?: expects argument of type <number>; given x")))

;; Operands that are locals and constants are read where they are, below the
;; slots the application reserves: in a test, among other operands, under
;; let-bound locals, beside a boxed local (set!) and a local operator.
(check-table "fixnum operations on locals in place"
  '(("(define (b< a b) (if (< a b) 'lo 'hi)) (define (bz a) (if (zero? a) 'z 'nz))
      (define (mix a b) (let ((x (* a 2))) (let ((y 3)) (list (+ x y) (- y x) (< x a) (+ b 1) (add1 a)))))
      (define (boxed a) (set! a (+ a 1)) (list (+ a 1) (< a 2)))
      (define (shadow a) (let ((+ -)) (list (+ a 1) (* a a))))
      #t" "#t")
    ("(list (b< 1 2) (b< 2 1) (b< -1073741824 1073741823) (b< 1.5 2) (b< 1 1/2) (b< (expt 2 40) 1))"
     "(lo hi lo lo hi hi)")
    ("(list (bz 0) (bz 5) (bz 0.0) (bz (expt 2 40)))" "(z nz z nz)")
    ("(mix 5 9)" "(13 -7 #f 10 6)")
    ("(mix 536870912 1073741823)" "(1073741827 -1073741821 #f 1073741824 536870913)")
    ("(mix 1/2 1.5)" "(4 2 #f 2.5 3/2)")
    ("(list (boxed 1) (boxed 1073741822))" "((3 #f) (1073741824 #f))")
    ("(shadow 4)" "(3 16)")
    ("(b< 'a 1)" error "<: expects argument of type <real number>; given a")
    ("(mix 1 'q)" error "+: expects type <number> as 1st argument, given: q; other arguments were: 1")))

;; Quotient, remainder and modulo of fixnum locals keep the signs and the
;; range of the generic ones; a divisor of 0 and other numbers go to them.
(check-table "division of fixnum locals in place"
  '(("(define (qrm a b) (list (quotient a b) (remainder a b) (modulo a b)))
      (define (steps a b) (+ 1 (modulo a b)))
      #t" "#t")
    ("(list (qrm 7 2) (qrm -7 2) (qrm 7 -2) (qrm -7 -2) (qrm 6 3) (qrm -6 3) (qrm 0 -5))"
     "((3 1 1) (-3 -1 1) (-3 1 -1) (3 -1 -1) (2 0 0) (-2 0 0) (0 0 0))")
    ("(list (qrm -1073741824 -1) (qrm -1073741824 1) (qrm 1073741823 -1073741824))"
     "((1073741824 0 0) (-1073741824 0 0) (0 1073741823 -1))")
    ("(list (qrm 7.0 2) (qrm (expt 2 40) 3))" "((3.0 1.0 1.0) (366503875925 1 1))")
    ("(list (steps 10 4) (steps -10 4) (steps 10 -4))" "(3 3 -1)")
    ("(qrm 1 0)" error "quotient: undefined for 0")
    ("(steps 1 0)" error "modulo: undefined for 0")
    ("(qrm 'x 2)" error "quotient: expects type <integer> as 1st argument, given: x; other arguments were: 2")))

(check-table "flonum operations on locals in place"
  ;; two doubles, or a double and a fixnum other than 0, take the flonum
  ;; path; an exact 0 keeps the exact rules of the generic operations
  '(("(define (ops a b) (list (+ a b) (- a b) (* a b) (/ a b) (< a b) (<= a b) (= a b) (> a b) (>= a b)))
      #t" "#t")
    ("(list (ops 2.0 0.5) (ops 3 1.5) (ops -1.5 2))"
     "((2.5 1.5 1.0 4.0 #f #f #f #t #t) (4.5 1.5 4.5 2.0 #f #f #f #t #t) (0.5 -3.5 -3.0 -0.75 #t #t #f #f #f))")
    ("(list (ops 0 2.0) (ops 2.0 0.0) (ops 0.0 -1))"
     "((2.0 -2.0 0 0 #t #t #f #f #f) (2.0 2.0 0.0 +inf.0 #f #f #f #t #t) (-1.0 1.0 -0.0 -0.0 #f #f #f #t #t))")
    ("(let ((n (ops +nan.0 1.0))) (list (list-ref n 4) (list-ref n 6) (list-ref n 8)))" "(#f #f #f)")
    ("(list (ops 1.5 1/2) (ops 0.5 (expt 2 40)))"
     "((2.0 1.0 0.75 3.0 #f #f #f #t #t) (1099511627776.5 -1099511627775.5 549755813888.0 4.547473508864641e-013 #t #t #f #f #f))")
    ("(ops 2.0 0)" error "/: division by zero")
    ("(ops 2.0 'x)" error "+: expects type <number> as 2nd argument, given: x; other arguments were: 2.0")))

(report)
