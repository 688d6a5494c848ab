;; make-namespace and its options; will executors.
(load "check.ss")

(define-values (ns-eval)
  (lambda (expr . flags)
    (with-handlers ((exn? exn-message)) (eval expr (apply make-namespace flags)))))
;; registers a will for a fresh pair that nothing else holds
(define-values (register-fresh)
  (lambda (we proc) (will-register we (list 'fresh) proc) 'registered))

(check-table "make-namespace"
  '(("(namespace? (make-namespace))" "#t")
    ("(namespace? 5)" "#f")
    ("(eq? (make-namespace) (make-namespace))" "#f")
    ("(ns-eval '(car '(1 2)))" "1")
    ("(ns-eval 'car 'empty)" "\"reference to undefined identifier: car\"")
    ("(ns-eval '#%car 'empty)" "\"reference to undefined identifier: #%car\"")
    ("(make-namespace 'bogus)" error "make-namespace: expects argument of type <symbol-flag>; given bogus")
    ("(make-namespace 'empty 5)" error "make-namespace: expects type <symbol-flag> as 2nd argument, given: 5; other arguments were: empty")
    ;; definitions stay in their namespace
    ("(let ((n (make-namespace))) (eval '(define thr-ns-x 5) n) (list (eval 'thr-ns-x n) (defined? 'thr-ns-x)))" "(5 #f)")
    ;; keywords: without them a core form name can be rebound
    ("(ns-eval '(let ((if 1)) if) 'no-keywords)" "1")
    ("(ns-eval '(let ((#%if 1)) #%if) 'keywords)" "\"let: illegal use of keyword at: #%if in: (let ((#%if 1)) #%if)\"")
    ;; call/cc=call/ec binds call/cc to the escape-only procedure
    ("(ns-eval '(eq? call/cc call/ec) 'call/cc=call/ec)" "#t")
    ("(ns-eval '(eq? call-with-current-continuation call/ec) 'call/cc=call/ec)" "#t")
    ("(ns-eval '(eq? call/cc call/ec) 'call/cc!=call/ec)" "#f")
    ;; hash-percent-globals: only the #% names of the primitives
    ("(ns-eval '(#%car '(1)) 'hash-percent-globals)" "1")
    ("(ns-eval 'car 'hash-percent-globals)" "\"reference to undefined identifier: car\"")
    ("(ns-eval '(car '(1)) 'hash-percent-globals 'all-globals)" "1")
    ;; hash-percent-syntax: only the #% names of the syntactic forms
    ("(ns-eval '(#%if #t 1 2) 'hash-percent-syntax)" "1")
    ("(ns-eval '(car (#%quote (3))) 'hash-percent-syntax)" "3")
    ("(ns-eval 'lambda 'hash-percent-syntax)" "\"reference to undefined identifier: lambda\"")
    ;; the settings apply only to the namespace being made
    ("(begin (make-namespace 'no-keywords 'call/cc=call/ec 'hash-percent-globals) (list (ns-eval '(car '(1))) (ns-eval '(eq? call/cc call/ec))))" "(1 #f)")
    ("(namespace? (current-namespace))" "#t")))

(check-table "will executors"
  '(("(will-executor? (make-will-executor))" "#t")
    ("(will-executor? 5)" "#f")
    ("(will-try-execute (make-will-executor))" "#f")
    ("(will-register 5 'v void)" error "will-register: expects type <will-executor> as 1st argument, given: 5; other arguments were: v #<primitive:void>")
    ("(will-register (make-will-executor) 'v cons)" error "will-register: expects type <procedure (arity 1)> as 3rd argument, given: #<primitive:cons>; other arguments were: #<will-executor> v")
    ("(will-try-execute 5)" error "will-try-execute: expects argument of type <will-executor>; given 5")
    ("(will-execute 5)" error "will-execute: expects argument of type <will-executor>; given 5")
    ;; a will for a value that stays reachable never becomes ready
    ("(let ((we (make-will-executor)) (v (list 1))) (will-register we v car) (collect-garbage) (list (will-try-execute we) v))" "(#f (1))")
    ;; a will for an unreachable value runs once, after a collection
    ("(let ((we (make-will-executor)))
        (register-fresh we (lambda (v) (list 'will v)))
        (collect-garbage)
        (list (will-try-execute we) (will-try-execute we)))" "((will (fresh)) #f)")
    ;; its result may be several values
    ("(let ((we (make-will-executor)))
        (register-fresh we (lambda (v) (values 1 2)))
        (collect-garbage)
        (call-with-values (lambda () (will-try-execute we)) list))" "(1 2)")
    ;; a will of a fixnum or a constant never becomes ready
    ("(let ((we (make-will-executor))) (will-register we 5 car) (will-register we #t car) (collect-garbage) (will-try-execute we))" "#f")
    ;; two wills for one value: the later one first, in successive collections
    ("(let ((we (make-will-executor)) (r '()))
        ((lambda () (let ((v (list 'x))) (will-register we v (lambda (v) 'first)) (will-register we v (lambda (v) 'second)))))
        (collect-garbage)
        (let* ((a (will-try-execute we)) (b (will-try-execute we)))
          (collect-garbage)
          (list a b (will-try-execute we) (will-try-execute we))))" "(second #f first #f)")
    ;; a will that stores its argument brings the value back
    ("(let ((we (make-will-executor)) (saved #f) (wb #f))
        ((lambda () (let ((v (list 'kept))) (set! wb (make-weak-box v)) (will-register we v (lambda (v) (set! saved v) 'ran)))))
        (collect-garbage)
        (let ((r (will-try-execute we)))
          (collect-garbage) (collect-garbage)
          (list r saved (weak-box-value wb))))" "(ran (kept) (kept))")
    ;; will-execute blocks its thread until a collection makes a will ready
    ("(let* ((we (make-will-executor)) (r #f)
             (t (thread (lambda () (set! r (will-execute we))))))
        (sleep)
        (let ((waiting (thread-running? t)))
          (register-fresh we (lambda (v) 'done))
          (collect-garbage)
          (thread-wait t)
          (list waiting r)))" "(#t done)")))

(report)
