;; The built-in macro blocks behave the same whether start-up evaluated
;; them from source or read them in the compiled-code format (this table
;; runs under both executables).
(load "check.ss")

(check-table "macro blocks"
  '(("`(1 ,(+ 1 1) ,@(list 3 4) #(5 ,(+ 3 3)) #&,(+ 3 4))" "(1 2 3 4 #2(5 6) #&7)")
    ("`(a `(b ,(c ,(+ 1 2))))" "(a (quasiquote (b (unquote (c 3)))))")
    ("(list (and) (and 1 2) (and #f (car 5)) (or) (or #f 3) (or 4 (car 5)))" "(#t 2 #f #f 3 4)")
    ("(cond ((assq 'b '((a 1) (b 2))) => cadr) (else 'no))" "2")
    ("(cond (#f 1) ((+ 1 1)) (else 3))" "2")
    ("(cond (else))" "#t")
    ("(cond (else 1) (#t 2))" error "cond: bad syntax (`else' clause must be last) at: (else 1) in: (cond (else 1) (#t 2))")
    ("(list (case 3 ((1 2) 'low) ((3 4) 'mid) (else 'high)) (case 'x ((x) 1)) (case 9 ((1) 1) (else 'other)))"
     "(mid 1 other)")
    ("(do ((i 0 (+ i 1)) (s 0 (+ s i))) ((= i 5) s))" "10")
    ("(let ((v (make-vector 3))) (do ((i 0 (+ i 1))) ((= i 3) v) (vector-set! v i (* i i))))" "#3(0 1 4)")
    ("(begin (define cb-x 5) (define (cb-f a . r) (list a r)) (define ((cb-g a) b) (+ a b)) (list cb-x (cb-f 1 2) ((cb-g 1) 2)))"
     "(5 (1 (2)) 3)")
    ("(define)" error "define: bad syntax in: (define)")
    ("(let ((a 1) (b 2)) (set!-values (a b) (values b a)) (list a b))" "(2 1)")
    ("(let ((p (delay (+ 1 2)))) (list (force p) (promise? p)))" "(3 #t)")
    ("(list (let/ec k (+ 1 (k 5))) (let/cc k (+ 1 (k 6))))" "(5 6)")
    ("(list (when 1 2 3) (when #f 2) (unless #f 4) (unless 1 5))" "(3 #<void> 4 #<void>)")
    ("(list (port? (current-output-port)) (port? 5))" "(#t #f)")
    ("(eq? (interaction-environment) (current-namespace))" "#t")
    ("(list (keyword-name? '#%cond) (keyword-name? 'cond) (keyword-name? '#%port?))" "(#t #f #t)")))

(report)
