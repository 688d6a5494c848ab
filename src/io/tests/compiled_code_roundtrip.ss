;; Compiled code written by `write` and read back by `read`: every kind of
;; compiled node evaluates as before, compiled code is read only when
;; read-accept-compiled is on, and bad bodies raise read errors.
(load "check.ss")

(define-values (cfmt-bytes)
  (lambda (expr)
    (let ((p (open-output-string)))
      (write (compile expr) p)
      (get-output-string p))))

(define-values (cfmt-read)
  (lambda (text)
    (let ((old (read-accept-compiled)))
      (dynamic-wind
       (lambda () (read-accept-compiled #t))
       (lambda () (read (open-input-string text)))
       (lambda () (read-accept-compiled old))))))

;; eval of the code read back from its written bytes
(define-values (rt) (lambda (expr) (eval (cfmt-read (cfmt-bytes expr)))))

(define-values (bytes) (lambda (l) (list->string (map integer->char l))))

(check-table "compiled round trips"
  '(("(rt '(let ((x 1) (y 2)) (+ x y)))" "3")
    ("(rt '(let loop ((i 0) (acc '())) (if (< i 5) (loop (+ i 1) (cons i acc)) acc)))" "(4 3 2 1 0)")
    ("(rt '(let ((f (lambda (x y) (if (> x 0) (list (car (list x)) 'arm) y)))) (list (f 1 'y) (f 0 'y))))" "((1 arm) y)")
    ("(rt '(let ((f (lambda (x y) (if (> x 0) (list (car (list x))) (begin (set! y (+ y 1)) y))))) (list (f 1 5) (f 0 5))))" "((1) 6)")
    ("(rt '((lambda (x . r) (list x r)) 1 2 3))" "(1 (2 3))")
    ("(rt '(let ((f (lambda (a) (set! a (+ a 1)) a))) (f 41)))" "42")
    ("(rt '(let ((x 1) (y 2)) (set! x 5) (list x y)))" "(5 2)")
    ("(rt '(let-values (((a b) (values 1 2)) ((c) 3)) (list a b c)))" "(1 2 3)")
    ("(rt '(letrec ((ev? (lambda (n) (if (= n 0) #t (od? (- n 1))))) (od? (lambda (n) (if (= n 0) #f (ev? (- n 1)))))) (ev? 10)))" "#t")
    ("(rt '(letrec ((x 1) (f (lambda () x))) (set! x 2) (f)))" "2")
    ("(rt '(let ((f (case-lambda ((x) (list 'one x)) ((x y) (list 'two x y)) ((x . r) (list 'many x r))))) (list (f 1) (f 1 2) (f 1 2 3))))"
     "((one 1) (two 1 2) (many 1 (2 3)))")
    ("(rt '(call-with-values (lambda () (begin0 (values 1 2) 'ignored)) list))" "(1 2)")
    ("(rt '(with-continuation-mark 'k 5 (continuation-mark-set->list (current-continuation-marks) 'k)))" "(5)")
    ("(rt '(let ((x 0)) (set! x (+ x 1)) (set! x (* x 10)) x))" "10")
    ("(rt ''(1 2.5 \"s\" #\\a #(a b c) #&7 (x . y)))" "(1 2.5 \"s\" #\\a #3(a b c) #&7 (x . y))")
    ("(rt ''(123456789012345678901234567890 2/3 -0.5 1+2i))" "(123456789012345678901234567890 2/3 -0.5 1+2i)")
    ("(let ((v (rt ''#0=(a b . #0#)))) (eq? v (cddr v)))" "#t")
    ("(let ((v (rt ''(#1=(x) #1#)))) (eq? (car v) (cadr v)))" "#t")
    ("(let ((v ((rt '(lambda () '#2=(#2# . #2#)))))) (and (eq? v (car v)) (eq? v (cdr v))))" "#t")
    ("(let ((v (rt ''(#(p q) #(p q))))) (list v (eq? (car v) (cadr v))))" "((#2(p q) #2(p q)) #f)")
    ("(rt '(define cfmt-g 10))" "#<void>")
    ("(begin (rt '(set! cfmt-g (+ cfmt-g 1))) cfmt-g)" "11")
    ("(begin (rt '(define-values (cfmt-a cfmt-b) (values 1 2))) (list cfmt-a cfmt-b))" "(1 2)")
    ("(rt '(define-macro cfmt-swap! (lambda (a b) (list 'let (list (list 't a)) (list 'set! a b) (list 'set! b 't))))) (let ((p 1) (q 2)) (cfmt-swap! p q) (list p q))"
     "(2 1)")
    ("(rt '(define-id-macro cfmt-idm (lambda (id) (list 'quote (list id 'x))))) cfmt-idm" "(cfmt-idm x)")
    ("(rt '(define-expansion-time cfmt-et 5))" "#<void>")
    ("(begin (rt '(define-values (struct:cfmt-pt make-cfmt-pt cfmt-pt? cfmt-pt-x set-cfmt-pt-x!) (struct cfmt-pt (x)))) (let ((p (make-cfmt-pt 1))) (set-cfmt-pt-x! p 5) (list (cfmt-pt-x p) (cfmt-pt? p))))"
     "(5 #t)")
    ("(rt '(#%car '(a b)))" "a")
    ("(rt '(list (void) (if #f #f)))" "(#<void> #<void>)")
    ("(rt '(let ((a 1) (b 2) (c 3) (d 4) (e 5) (f 6) (g 7) (h 8) (i 9) (j 10) (k 11) (l 12) (m 13) (n 14) (o 15) (p 16) (q 17)) ((lambda () (list q p o n m l k j i h g f e d c b a)))))"
     "(17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1)")
    ("(rt '(list 1 2 3 4 5 6 7 8 9 10 11 12))" "(1 2 3 4 5 6 7 8 9 10 11 12)")
    ("(rt ''|mixed case sym|)" "|mixed case sym|")
    ("(rt '(car 5))" error "car: expects argument of type <pair>; given 5")
    ("(let ((old (compile-allow-cond-fallthrough))) (compile-allow-cond-fallthrough #f) (let ((c (cfmt-read (cfmt-bytes '(cond))))) (compile-allow-cond-fallthrough old) (eval c)))"
     error "cond or case: no matching clause")
    ("(compiled-expression? (cfmt-read (cfmt-bytes '(lambda (x) x))))" "#t")
    ("(let ((c (compile '(+ 1 2)))) (eq? c (compile c)))" "#t")
    ;; a file name of the run's own: both modes of this test run at once
    ("(let* ((f (build-path (find-system-path 'temp-dir) (string-append \"cfmt-roundtrip-\" (number->string (random 1000000000)) \".zo\"))) (w (call-with-output-file f (lambda (p) (write (compile '(define cfmt-loaded (list 'from 'file))) p)) 'truncate))) (load f) (delete-file f) cfmt-loaded)"
     "(from file)")))

(check-table "reading compiled code"
  '(("(read (open-input-string (cfmt-bytes 1)))" error "read: #` expressions not currently enabled")
    ("(eval (cfmt-read (cfmt-bytes '(#%+ 1 2))))" "3")
    ("(map char->integer (string->list (cfmt-bytes ''885)))" "(35 96 8 126 21 4 253 117 3 0 0)")
    ("(map char->integer (string->list (cfmt-bytes -256)))" "(35 96 8 126 21 4 255 0 1 0 0)")
    ("(cfmt-read (bytes '(35 96 1 240)))" error "read (compiled): bad #` contents: 240 at 4")
    ("(cfmt-read (bytes '(35 96 1 255)))" error "read (compiled): bad #` contents: 255 at 4")
    ("(cfmt-read (bytes '(35 96 1 64)))" error "read (compiled): bad #` type number: 14 at 4")
    ("(cfmt-read (bytes '(35 96 2 20 0)))" error "read (compiled): bad symbol vector reuse index: 0 at 5")
    ("(cfmt-read (bytes '(35 96 7 126 21 53 76 33 122 122)))" error "unknown compiled syntax: zz")
    ("(cfmt-read (bytes '(35 96 5 126 21 1 9 97)))" error "read (compiled): bad #` contents: 1 at 7")
    ("(cfmt-read (bytes '(35 96 253 0 0 0 1 65)))" error "read (compiled): bad count: 1 != 16777216")
    ("(cfmt-read (bytes '(35 96 254 3)))" error "read (compiled): bad count: 0 != -3")
    ("(let ((s (cfmt-bytes 7))) (list (map char->integer (string->list s)) (cfmt-read (substring s 0 5))))"
     error "read (compiled): bad count: 2 != 3")))

(report)
