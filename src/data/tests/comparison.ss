(load "check.ss")

(check-table "comparison"
  '(("(= 1 1.0)" "#t") ("(= 1/2 0.5)" "#t") ("(= +nan.0 +nan.0)" "#f") ("(< 1 +nan.0)" "#f") ("(>= 1 +nan.0)" "#f")
    ("(<= +nan.0 +nan.0)" "#f") ("(= 1 1 1)" "#t") ("(< 1 2 3)" "#t") ("(< 1 3 2)" "#f") ("(> 3 2 1)" "#t")
    ("(<= 1 1 2)" "#t") ("(>= 2 2 3)" "#f") ("(< 1)" "#t")
    ("(< (expt 2 100) +inf.0)" "#t") ("(= (expt 2 100) +inf.0)" "#f") ("(> -inf.0 (- (expt 2 100)))" "#f")
    ("(< -inf.0 (- (expt 2 100)))" "#t") ("(> (expt 10 400) 1e308)" "#t") ("(< 1/3 +inf.0)" "#t")
    ("(< 0.0 1/3)" "#t") ("(< -0.0 -1/3)" "#f") ("(= 0.0 1/3)" "#f") ("(< 1/3 0.34)" "#t") ("(> 1/3 0.33)" "#t")
    ("(= (expt 2 40) (expt 2 40))" "#t") ("(< (expt 2 40) (expt 2 41))" "#t") ("(< (- (expt 2 41)) (- (expt 2 40)))" "#t")
    ("(< (expt 2 40) 5)" "#f") ("(> (- (expt 2 40)) -5)" "#f") ("(= 1/2 1/2)" "#t") ("(< 1/3 1/2)" "#t")
    ("(< (/ 1 (expt 2 40)) (/ 1 (expt 2 39)))" "#t") ("(= 2 4/2)" "#t") ("(= (expt 2 40) 1099511627776.0)" "#t")
    ("(< 1/2 1)" "#t") ("(> 3/2 1)" "#t") ("(= 0.0 -0.0)" "#t")
    ("(= 1+2i 1+2i)" "#t") ("(= 1+2i 1)" "#f") ("(= (make-rectangular 1.0 0.0) 1)" "#t") ("(= +nan.0 1+2i)" "#f")
    ("(< 1+2i 2)" error "<: expects argument of type <real number>; given 1+2i")
    ("(< 2 1+2i)" error "<: expects type <real number> as 2nd argument, given: 1+2i; other arguments were: 2")
    ("(< 1 3 2 'a)" error "<: expects type <real number> as 4th argument, given: a; other arguments were: 1 3 2")
    ("(< 'a)" error "<: expects argument of type <real number>; given a")
    ("(= 'a)" error "=: expects argument of type <number>; given a")
    ("(= 'a 1)" error "=: expects argument of type <number>; given a")
    ("(< (make-rectangular 1.0 0.0) 2)" "#t")
    ;; two doubles, and a double with a fixnum
    ("(list (< 1.0 +nan.0) (> +nan.0 1) (<= 1 +nan.0) (>= +nan.0 +nan.0) (= +nan.0 1) (= 1.0 +nan.0))"
     "(#f #f #f #f #f #f)")
    ("(list (= 0.0 -0.0) (< -0.0 0.0) (<= -0.0 0) (>= 0 -0.0) (> 0.0 -0.0) (= -0.0 0))" "(#t #f #t #t #f #t)")
    ("(list (< -inf.0 -1e308) (> +inf.0 1073741823) (< -1073741824 -inf.0) (= +inf.0 +inf.0) (< +inf.0 +inf.0))"
     "(#t #t #f #t #f)")
    ("(list (= 2 2.0) (< 1 1.5) (> 2.5 2) (<= 2.0 2) (>= 1.5 2) (< 1.5 2.5) (> 1.5 2.5))" "(#t #t #t #t #f #t #f)")
    ("(< 1.0 'a)" error "<: expects type <real number> as 2nd argument, given: a; other arguments were: 1.0")
    ("(< 2.0 1.0 'a)" error "<: expects type <real number> as 3rd argument, given: a; other arguments were: 2.0 1.0")))

(check-table "signs"
  '(("(zero? -0.0)" "#t") ("(zero? 0)" "#t") ("(zero? +nan.0)" "#f") ("(zero? 1/2)" "#f") ("(zero? (expt 2 40))" "#f")
    ("(zero? 0+1i)" "#f") ("(zero? (make-rectangular 0.0 0.0))" "#t") ("(negative? -0.0)" "#f") ("(positive? +nan.0)" "#f")
    ("(negative? +nan.0)" "#f") ("(positive? 1/2)" "#t") ("(negative? -1/2)" "#t") ("(negative? (- (expt 2 40)))" "#t")
    ("(positive? (expt 2 40))" "#t") ("(positive? -inf.0)" "#f")
    ("(zero? 'a)" error "zero?: expects argument of type <number>; given a")
    ("(positive? 1+2i)" error "positive?: expects argument of type <real number>; given 1+2i")))

(check-table "max min"
  '(("(max 1 2.0)" "2.0") ("(max 3 2.0)" "3.0") ("(max 1/2 1/3)" "1/2") ("(min 1 +nan.0)" "+nan.0") ("(min 1/2 1/3)" "1/3")
    ("(max 1 2 3)" "3") ("(min 1 2 3)" "1") ("(max (expt 2 40) 3)" "1099511627776") ("(min (expt 2 40) 3)" "3")
    ("(max -1/2 (- (expt 2 40)))" "-1/2") ("(max 5)" "5") ("(max (make-rectangular 1.0 0.0) 0)" "1.0")
    ("(max 1 'a)" error "max: expects type <real number> as 2nd argument, given: a; other arguments were: 1")
    ("(min 1+2i)" error "min: expects argument of type <real number>; given 1+2i")))

(report)
