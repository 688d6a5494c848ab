;; Exceptions: the 30 types, errors raised by primitives, the raise core
;; and the default handlers.
(load "check.ss")

(define-values (shown caught) (values #f #f))

;; Runs thunk with the default exception handler; gives the text that
;; error-display-handler received before the error escaped.
(define-values (shown-by-default)
  (lambda (thunk)
    (call/ec
     (lambda (k)
       (error-display-handler (lambda (m) (set! shown m)))
       (error-escape-handler (lambda () (k shown)))
       (current-exception-handler (initial-exception-handler))
       (thunk)))))

;; The exception a thunk raises.
(define-values (raised)
  (lambda (thunk)
    (call/ec
     (lambda (k)
       (current-exception-handler (lambda (e) (k e)))
       (thunk)))))

(check-table "exception types"
  '(
    ("(let ((e (make-exn \"m\" #f))) (list (exn? e) #t (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:user \"m\" #f))) (list (exn:user? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:variable \"m\" #f 'v2))) (list (exn:variable? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:variable-id e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:variable:keyword \"m\" #f 'v2))) (list (exn:variable:keyword? e) (exn:variable? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:variable-id e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:application \"m\" #f 'v2))) (list (exn:application? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:application-value e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:application:arity \"m\" #f 'v2 'v3))) (list (exn:application:arity? e) (exn:application? e) (exn? e) (exn:application:type? e) (exn-message e) (exn-continuation-marks e) (exn:application-value e) (exn:application:arity-expected e)))"
     "(#t #t #t #f \"m\" #f v2 v3)")
    ("(let ((e (make-exn:application:type \"m\" #f 'v2 'v3))) (list (exn:application:type? e) (exn:application? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:application-value e) (exn:application:type-expected e)))"
     "(#t #t #t #f \"m\" #f v2 v3)")
    ("(let ((e (make-exn:application:mismatch \"m\" #f 'v2))) (list (exn:application:mismatch? e) (exn:application? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:application-value e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:application:divide-by-zero \"m\" #f 'v2))) (list (exn:application:divide-by-zero? e) (exn:application? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:application-value e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:application:continuation \"m\" #f 'v2))) (list (exn:application:continuation? e) (exn:application? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:application-value e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:else \"m\" #f))) (list (exn:else? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:struct \"m\" #f))) (list (exn:struct? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:object \"m\" #f))) (list (exn:object? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:unit \"m\" #f))) (list (exn:unit? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:syntax \"m\" #f 'v2))) (list (exn:syntax? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:syntax-expr e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:read \"m\" #f 'v2))) (list (exn:read? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:read-port e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:read:eof \"m\" #f 'v2))) (list (exn:read:eof? e) (exn:read? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:read-port e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:i/o \"m\" #f))) (list (exn:i/o? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:i/o:port \"m\" #f 'v2))) (list (exn:i/o:port? e) (exn:i/o? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:i/o:port-port e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:i/o:port:read \"m\" #f 'v2))) (list (exn:i/o:port:read? e) (exn:i/o:port? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:i/o:port-port e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:i/o:port:write \"m\" #f 'v2))) (list (exn:i/o:port:write? e) (exn:i/o:port? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:i/o:port-port e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:i/o:port:closed \"m\" #f 'v2))) (list (exn:i/o:port:closed? e) (exn:i/o:port? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:i/o:port-port e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:i/o:port:user \"m\" #f 'v2))) (list (exn:i/o:port:user? e) (exn:i/o:port? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:i/o:port-port e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:i/o:filesystem \"m\" #f 'v2 'v3))) (list (exn:i/o:filesystem? e) (exn:i/o? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:i/o:filesystem-pathname e) (exn:i/o:filesystem-detail e)))"
     "(#t #t #t #f \"m\" #f v2 v3)")
    ("(let ((e (make-exn:i/o:tcp \"m\" #f))) (list (exn:i/o:tcp? e) (exn:i/o? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:thread \"m\" #f))) (list (exn:thread? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:misc \"m\" #f))) (list (exn:misc? e) (exn? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:misc:unsupported \"m\" #f))) (list (exn:misc:unsupported? e) (exn:misc? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")
    ("(let ((e (make-exn:misc:user-break \"m\" #f 'v2))) (list (exn:misc:user-break? e) (exn:misc? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e) (exn:misc:user-break-continuation e)))"
     "(#t #t #t #f \"m\" #f v2)")
    ("(let ((e (make-exn:misc:out-of-memory \"m\" #f))) (list (exn:misc:out-of-memory? e) (exn:misc? e) (exn? e) (exn:application:arity? e) (exn-message e) (exn-continuation-marks e)))"
     "(#t #t #t #f \"m\" #f)")))

(check-table "exception procedures"
  '(("(make-exn \"m\")" error "make-exn: expects 2 arguments, given 1: \"m\"")
    ("(exn-message 5)" error "exn-message: expects argument of type <struct:exn>; given 5")
    ("(exn:application-value (make-exn \"m\" #f))" error
     "exn:application-value: expects argument of type <struct:exn:application>; given #<struct:exn>")
    ("(procedure? set-exn-message!)" error "reference to undefined identifier: set-exn-message!")
    ("(struct-type? struct:exn:i/o:filesystem)" "#t")
    ("(exn:i/o:filesystem-detail (make-exn:i/o:filesystem \"m\" #f \"p\" 'd))" "d")))

(check-table "errors raised by primitives"
  '(("(let ((e (raised (lambda () (car 5)))))
        (list (exn:application:type? e) (exn:application? e) (exn? e) (exn:application:arity? e)
              (exn:application-value e) (exn:application:type-expected e)
              (continuation-mark-set? (exn-continuation-marks e)) (exn-message e)))"
     "(#t #t #t #f 5 pair #t \"car: expects argument of type <pair>; given 5\")")
    ("(let ((e (raised (lambda () ((lambda (x) x))))))
        (list (exn:application:arity? e) (exn:application-value e)))" "(#t 0)")
    ("(let ((e (raised (lambda () no-such-variable))))
        (list (exn:variable? e) (exn:variable-id e) (exn-message e)))"
     "(#t no-such-variable \"reference to undefined identifier: no-such-variable\")")
    ("(let ((e (raised (lambda () (call/ec (lambda (k) k))))))
        (exn? e))" "#f")
    ("(let ((e (raised (lambda () ((call/ec (lambda (k) k)) 1)))))
        (list (exn:application:continuation? e) (exn-message e)))"
     "(#t \"continuation application: attempt to jump into an escape continuation\")")
    ("(raised (lambda () (raise 'sym)))" "sym")
    ("(raised (lambda () (raise (make-exn:user \"x\" 5))))" "#<struct:exn:user>")
    ;; raise leaves the marks field alone; error and primitives fill it
    ("(exn-continuation-marks (raised (lambda () (raise (make-exn:user \"x\" 5)))))" "5")
    ("(continuation-mark-set? (exn-continuation-marks (raised (lambda () (error 'x)))))" "#t")
    ("(car 5)" error "car: expects argument of type <pair>; given 5")))

(check-table "raise and the default handlers"
  '(("(shown-by-default (lambda () (raise 5)))" "\"uncaught exception: 5\"")
    ("(shown-by-default (lambda () (raise (make-exn \"m itself\" (current-continuation-marks)))))" "\"m itself\"")
    ("(shown-by-default (lambda () (raise (make-exn 'not-a-string #f))))"
     "\"exception raised [message field is not a string]\"")
    ("(shown-by-default (lambda () (car 5)))" "\"car: expects argument of type <pair>; given 5\"")
    ;; a handler that returns
    ("(call/ec (lambda (k)
        (error-display-handler (lambda (m) (set! shown m)))
        (error-escape-handler (lambda () (k shown)))
        (current-exception-handler (lambda (e) 'returned))
        (raise 1)))" "\"exception handler did not escape\"")
    ;; a handler that raises
    ("(call/ec (lambda (k)
        (error-display-handler (lambda (m) (set! shown m)))
        (error-escape-handler (lambda () (k shown)))
        (current-exception-handler (lambda (e) (raise 7)))
        (raise 1)))" "\"raise called (with non-exception value) by exception handler: 7\"")
    ("(call/ec (lambda (k)
        (error-display-handler (lambda (m) (set! shown m)))
        (error-escape-handler (lambda () (k shown)))
        (current-exception-handler (lambda (e) (car 1)))
        (raise 1)))" "\"exception raised by exception handler: car: expects argument of type <pair>; given 1\"")
    ;; after an escape the handler state is back to normal
    ("(begin (raised (lambda () (raise 1))) (raised (lambda () (raise 2))))" "2")
    ("(current-exception-handler (lambda () 1))" error
     "current-exception-handler: expects argument of type <procedure (arity 1)>; given #<procedure>")
    ("(raise)" error "raise: expects 1 argument, given 0")))

(report)
