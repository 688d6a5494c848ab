;; Custodians: shutdown closes the ports and kills the threads a custodian
;; and its descendants own, and only those.
(load "check.ss")

(define-values (tmp-file)
  (lambda (name) (build-path (find-system-path 'temp-dir) name)))
(define-values (closed?)
  (lambda (p)
    (with-handlers ((exn:i/o:port:closed? (lambda (e) #t)))
      (if (input-port? p) (char-ready? p) (write-char #\x p))
      #f)))
;; a thread under custodian c that waits forever
(define-values (waiter)
  (lambda (c) (parameterize ((current-custodian c)) (thread (lambda () (semaphore-wait (make-semaphore)))))))
(define-values (out-port)
  (lambda (c name) (parameterize ((current-custodian c)) (open-output-file (tmp-file name) 'truncate))))

(check-table "custodian primitives"
  '(("(custodian? (make-custodian))" "#t")
    ("(custodian? 5)" "#f")
    ("(custodian? (make-custodian (make-custodian)))" "#t")
    ("(make-custodian 5)" error "make-custodian: expects argument of type <custodian>; given 5")
    ("(custodian-shutdown-all 'c)" error "custodian-shutdown-all: expects argument of type <custodian>; given c")
    ("(custodian-shutdown-all (make-custodian))" "#<void>")
    ("(let ((c (make-custodian))) (parameterize ((current-custodian c)) (eq? c (current-custodian))))" "#t")))

(check-table "shutdown"
  '(;; ports and threads of the custodian and of its children, and only those
    ("(let* ((c (make-custodian)) (child (make-custodian c)) (other (make-custodian))
             (t1 (waiter c)) (t2 (waiter child)) (t3 (waiter other))
             (p1 (out-port c \"thr-c1.txt\")) (p2 (out-port child \"thr-c2.txt\")) (p3 (out-port other \"thr-c3.txt\")))
        (custodian-shutdown-all c)
        (let ((r (list (thread-running? t1) (thread-running? t2) (thread-running? t3)
                       (closed? p1) (closed? p2) (closed? p3))))
          (custodian-shutdown-all other)
          (append r (list (thread-running? t3) (closed? p3)))))" "(#f #f #t #t #t #f #f #t)")
    ("(let* ((c (make-custodian)) (p (parameterize ((current-custodian c)) (open-input-file (tmp-file \"thr-c1.txt\")))))
        (custodian-shutdown-all c) (closed? p))" "#t")
    ;; a port closed before the shutdown is left alone
    ("(let* ((c (make-custodian)) (p (out-port c \"thr-c1.txt\"))) (close-output-port p) (custodian-shutdown-all c) (closed? p))" "#t")
    ;; the custodian stays usable after a shutdown
    ("(let ((c (make-custodian)))
        (waiter c) (custodian-shutdown-all c)
        (let ((t (waiter c)) (p (out-port c \"thr-c1.txt\")))
          (let ((before (list (thread-running? t) (closed? p))))
            (custodian-shutdown-all c)
            (list before (thread-running? t) (closed? p)))))" "((#t #f) #f #t)")
    ;; a thread made by a thread under c is under c as well
    ("(let* ((c (make-custodian)) (inner #f) (ready (make-semaphore))
             (t (parameterize ((current-custodian c))
                  (thread (lambda () (set! inner (thread (lambda () (semaphore-wait (make-semaphore))))) (semaphore-post ready) (semaphore-wait (make-semaphore)))))))
        (semaphore-wait ready) (custodian-shutdown-all c)
        (list (thread-running? t) (thread-running? inner)))" "(#f #f)")
    ;; shutting down the current thread's own custodian ends the thread after
    ;; everything else it manages has been closed
    ("(let* ((c (make-custodian)) (p (out-port c \"thr-c1.txt\")) (trail '())
             (t (parameterize ((current-custodian c))
                  (thread (lambda () (custodian-shutdown-all (current-custodian)) (set! trail 'survived))))))
        (thread-wait t) (list (closed? p) trail))" "(#t ())")
    ;; a nested thread under a shut-down custodian is killed; its caller is not
    ("(let ((c (make-custodian)))
        (list (with-handlers ((exn:thread? (lambda (e) 'nested-killed)))
                (call-in-nested-thread (lambda () (custodian-shutdown-all c) 'survived) c))
              (thread-running? (current-thread))))" "(nested-killed #t)")
    ;; a child custodian that became unreachable hands its port to its parent
    ("(let* ((c (make-custodian)) (p #f) (wb #f))
        ((lambda () (let ((child (make-custodian c))) (set! wb (make-weak-box child)) (set! p (out-port child \"thr-c2.txt\")))))
        (collect-garbage) (collect-garbage)
        (let ((before (list (weak-box-value wb) (closed? p))))
          (custodian-shutdown-all c)
          (list before (closed? p))))" "((#f #f) #t)")
    ;; ... and its thread, which made itself independent of the child
    ("(let* ((c (make-custodian)) (t #f) (wb #f) (ready (make-semaphore)))
        ((lambda () (let ((child (make-custodian c)))
          (set! wb (make-weak-box child))
          (set! t (parameterize ((current-custodian child))
                    (thread (lambda () (current-custodian c) (semaphore-post ready) (semaphore-wait (make-semaphore)))))))))
        (semaphore-wait ready)
        (collect-garbage) (collect-garbage)
        (let ((before (list (weak-box-value wb) (thread-running? t))))
          (custodian-shutdown-all c)
          (list before (thread-running? t))))" "((#f #t) #f)")
    ("(begin (for-each (lambda (n) (delete-file (tmp-file n))) '(\"thr-c1.txt\" \"thr-c2.txt\" \"thr-c3.txt\")) 'cleaned)" "cleaned")))

(report)
