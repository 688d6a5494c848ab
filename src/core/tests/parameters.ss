;; Parameters: every built-in parameter's initial value and guard error,
;; user parameters, and how new threads inherit parameterizations.
(load "check.ss")

;; value of a thunk run in a fresh thread: it sees the thread's own
;; parameterization, and whatever it sets stays there
(define-values (in-thread)
  (lambda (thunk)
    (let ((r #f))
      (thread-wait (thread (lambda () (set! r (thunk)))))
      r)))
;; the handlers as they were before the checks below install their own
(define-values (initial-handlers)
  (list (error-display-handler) (current-exception-handler) (error-escape-handler)))
(define-values (set-then-get)
  (lambda (p v) (in-thread (lambda () (p v) (p)))))

(check-table "initial values"
  '(("(namespace? (current-namespace))" "#t")
    ("(input-port? (current-input-port))" "#t")
    ("(output-port? (current-output-port))" "#t")
    ("(output-port? (current-error-port))" "#t")
    ("(break-enabled)" "#f")
    ("initial-handlers" "(#<primitive:default-error-display-handler> #<primitive:default-exception-handler> #<primitive:default-error-escape-handler>)")
    ("(error-value->string-handler)" "#<primitive:default-error-value->string-handler>")
    ("(exit-handler)" "#<primitive:default-exit-handler>")
    ("(in-thread current-exception-handler)" "#<primitive:default-exception-handler>")
    ("(initial-exception-handler)" "#<primitive:default-exception-handler>")
    ("(current-eval)" "#<primitive:default-eval-handler>")
    ("(current-load)" "#<primitive:default-load-handler>")
    ("(current-print)" "#<primitive:default-print-handler>")
    ("(current-prompt-read)" "#<primitive:default-prompt-read-handler>")
    ("(list (read-accept-graph) (read-accept-compiled) (read-accept-box) (read-accept-bar-quote) (read-decimal-as-inexact))" "(#t #f #t #t #t)")
    ("(list (print-graph) (print-struct) (print-box) (print-vector-length))" "(#f #f #t #t)")
    ("(list (read-case-sensitive) (read-square-bracket-as-paren) (read-curly-brace-as-paren))" "(#f #t #t)")
    ("(error-print-width)" "40")
    ("(in-thread error-escape-handler)" "#<primitive:default-error-escape-handler>")
    ("(list (compile-allow-set!-undefined) (compile-allow-cond-fallthrough))" "(#f #t)")
    ("(custodian? (current-custodian))" "#t")
    ("(use-compiled-file-kinds)" "all")
    ("(current-library-collection-paths)" "()")
    ("(global-port-print-handler)" "#<primitive:default-global-port-print-handler>")
    ("(current-require-relative-collection)" "#f")
    ("(current-load-extension)" "#<primitive:default-load-extension-handler>")
    ("(let ((d (current-directory))) (and (string? d) (complete-path? d)))" "#t")
    ("(pseudo-random-generator? (current-pseudo-random-generator))" "#t")))

(check-table "guards"
  '(("(current-namespace 'x)" error "current-namespace: expects argument of type <namespace>; given x")
    ("(current-input-port (current-output-port))" error "current-input-port: expects argument of type <input-port>; given #<file-output-port>")
    ("(current-output-port 'x)" error "current-output-port: expects argument of type <output-port>; given x")
    ("(current-error-port 'x)" error "current-error-port: expects argument of type <error port>; given x")
    ("(error-display-handler 'x)" error "error-display-handler: expects argument of type <procedure (arity 1)>; given x")
    ("(error-value->string-handler car)" error "error-value->string-handler: expects argument of type <procedure (arity 2)>; given #<primitive:car>")
    ("(exit-handler 'x)" error "exit-handler: expects argument of type <procedure (arity 1)>; given x")
    ("(current-exception-handler (lambda () 1))" error "current-exception-handler: expects argument of type <procedure (arity 1)>; given #<procedure>")
    ("(initial-exception-handler 'x)" error "initial-exception-handler: expects argument of type <procedure (arity 1)>; given x")
    ("(current-eval 'x)" error "eval-handler: expects argument of type <procedure (arity 1)>; given x")
    ("(current-load 'x)" error "current-load: expects argument of type <procedure (arity 1)>; given x")
    ("(current-print 'x)" error "current-print: expects argument of type <procedure (arity 1)>; given x")
    ("(current-prompt-read car)" error "current-prompt-read: expects argument of type <procedure (arity 0)>; given #<primitive:car>")
    ("(error-print-width 'x)" error "error-print-width: expects argument of type <integer greater than three>; given x")
    ("(error-escape-handler car)" error "error-escape-handler: expects argument of type <procedure (arity 0)>; given #<primitive:car>")
    ("(current-custodian 'x)" error "current-custodian: expects argument of type <custodian>; given x")
    ("(current-custodian (make-will-executor))" error "current-custodian: expects argument of type <custodian>; given #<will-executor>")
    ("(use-compiled-file-kinds 'x)" error "use-compiled-file-kinds: expects argument of type <compiled file kind symbol>; given x")
    ("(current-load-relative-directory 'x)" error "current-load-relative-directory: expects argument of type <string or #f>; given x")
    ("(current-library-collection-paths 'x)" error "current-library-collection-paths: expects argument of type <list of complete path strings>; given x")
    ("(global-port-print-handler 'x)" error "global-port-print-handler: expects argument of type <procedure (arity 2)>; given x")
    ("(current-require-relative-collection 'x)" error "current-require-relative-collection: expects argument of type <non-empty list of relative path strings or #f>; given x")
    ("(current-load-extension 'x)" error "current-load-extension: expects argument of type <procedure (arity 1)>; given x")
    ("(current-directory 'x)" error "current-directory: expects argument of type <complete path string>; given x")
    ("(current-pseudo-random-generator 5)" error "current-pseudo-random-generator: expects argument of type <pseudo-random-generator>; given 5")
    ("(error-print-width 1 2)" error "error-print-width: expects 0 to 1 arguments, given 2: 1 2")
    ;; boolean parameters store #t for any true value
    ("(set-then-get break-enabled 5)" "#t")
    ("(map (lambda (p) (set-then-get p 'yes)) (list read-accept-graph read-accept-compiled read-accept-box read-accept-bar-quote read-decimal-as-inexact print-graph print-struct print-box print-vector-length read-case-sensitive read-square-bracket-as-paren read-curly-brace-as-paren compile-allow-set!-undefined compile-allow-cond-fallthrough))"
     "(#t #t #t #t #t #t #t #t #t #t #t #t #t #t)")
    ("(set-then-get print-box #f)" "#f")
    ("(set-then-get error-print-width 100)" "100")
    ("(let ((c (make-custodian))) (eq? c (set-then-get current-custodian c)))" "#t")
    ("(let ((n (make-namespace))) (eq? n (set-then-get current-namespace n)))" "#t")))

(check-table "user parameters"
  '(("(let ((p (make-parameter 1 (lambda (x) (* x 2))))) (p 5) (p))" "10")
    ("(let ((p (make-parameter 1))) (list (p) (begin (p 2) (p))))" "(1 2)")
    ("(parameter? (make-parameter 1))" "#t")
    ("(list (parameter? print-box) (parameter? car) (parameter? 5))" "(#t #f #f)")
    ("(parameter-procedure=? (make-parameter 1) (make-parameter 1))" "#f")
    ("(let ((p (make-parameter 1))) (parameter-procedure=? p p))" "#t")
    ("(parameter-procedure=? print-box print-box)" "#t")
    ("(parameter-procedure=? 5 print-box)" error "parameter-procedure=?: expects type <parameter-procedure> as 1st argument, given: 5; other arguments were: #<primitive:print-box>")
    ("(make-parameter 1 cons)" error "make-parameter: expects type <procedure (arity 1)> as 2nd argument, given: #<primitive:cons>; other arguments were: 1")
    ("((make-parameter 1) 1 2)" error "parameter-procedure: expects 0 to 1 arguments, given 2: 1 2")))

(check-table "inheritance by new threads"
  '(;; a user parameter set in one thread keeps its default in other threads
    ("(let ((p (make-parameter 'default)))
        (list (in-thread (lambda () (p 'child) (p))) (p) (in-thread p)))" "(child default default)")
    ;; a child copies the parent's user table when it starts ...
    ("(let ((p (make-parameter 'default)))
        (in-thread (lambda () (p 'parent) (list (in-thread p) (in-thread (lambda () (p 'child) (p))) (p)))))" "(parent child parent)")
    ;; ... and its built-in slots; what it sets stays with it
    ("(let ((tmp (find-system-path 'temp-dir)))
        (in-thread (lambda ()
          (current-directory tmp)
          (let ((seen (in-thread (lambda () (let ((d (current-directory))) (current-directory (build-path tmp \"..\")) d)))))
            (list (equal? seen (current-directory)) (equal? (current-directory) (in-thread current-directory)))))))" "(#t #t)")
    ("(begin (in-thread (lambda () (print-box #f))) (print-box))" "#t")
    ;; the copy is made at the start: later changes in the parent are not seen
    ("(let ((p (make-parameter 0)) (go (make-semaphore)))
        (in-thread (lambda ()
          (p 1)
          (let* ((seen #f) (t (thread (lambda () (semaphore-wait go) (set! seen (p))))))
            (p 2) (print-box #f) (semaphore-post go) (thread-wait t) seen))))" "1")
    ;; the custodian goes to the child
    ("(let ((c (make-custodian))) (eq? c (parameterize ((current-custodian c)) (in-thread current-custodian))))" "#t")
    ;; a child's exception handler is its initial handler; its error escape
    ;; handler is the default one, whatever the parent had
    ("(in-thread (lambda () (current-exception-handler (lambda (e) 'mine)) (error-escape-handler void)
        (list (in-thread current-exception-handler) (in-thread error-escape-handler))))" "(#<primitive:default-exception-handler> #<primitive:default-error-escape-handler>)")
    ("(in-thread (lambda () (initial-exception-handler (lambda (e) ((error-escape-handler)))) (eq? (initial-exception-handler) (in-thread current-exception-handler))))" "#t")
    ;; a nested thread copies its caller's parameterization too
    ("(let ((p (make-parameter 'a))) (in-thread (lambda () (p 'b) (call-in-nested-thread p))))" "b")
    ("(let ((p (make-parameter 'a))) (call-in-nested-thread (lambda () (p 'b))) (p))" "a")))

(report)
