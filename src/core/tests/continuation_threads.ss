;; Continuations and escape continuations belong to the thread that made
;; them; a killed thread does not run Scheme post thunks.
(load "check.ss")

(define-values (trail k1) (values '() #f))
(define-values (note) (lambda (x) (set! trail (cons x trail))))
(define-values (trail-of) (lambda () (let ((t (reverse trail))) (set! trail '()) t)))

(check-table "continuations and threads"
  '(("(begin (set! k1 #f)
       (thread-wait (thread (lambda () (call/cc (lambda (k) (set! k1 k))))))
       (k1 1))" error "continuation application: attempted to apply foreign continuation (created in another thread)")
    ("(call/ec (lambda (e)
        (let ((msg #f))
          (thread-wait (thread (lambda ()
            (set! msg (call/ec (lambda (k)
                        (current-exception-handler (lambda (x) (k (exn-message x))))
                        (e 1)))))))
          msg)))" "\"continuation application: attempted to apply foreign escape continuation (created in another thread)\"")
    ;; killing a thread inside a dynamic-wind value thunk skips its post thunk
    ("(let ((t (thread (lambda () (dynamic-wind (lambda () (note 'pre)) (lambda () (sleep 10)) (lambda () (note 'post)))))))
        (sleep 0.1)
        (kill-thread t)
        (sleep 0.1)
        (list (thread-running? t) (trail-of)))" "(#f (pre))")))

(report)
