;; Semaphores: counts, waiting threads released in the order they came,
;; breaks and kills of waiting threads.
(load "check.ss")

(define-values (trail) '())
(define-values (note) (lambda (x) (set! trail (cons x trail))))
(define-values (take-trail) (lambda () (let ((t (reverse trail))) (set! trail '()) t)))
;; starts a thread that waits on s and then notes id; returns once the
;; thread is waiting ((sleep) runs every ready thread until it blocks)
(define-values (queue-waiter)
  (lambda (s id) (let ((t (thread (lambda () (semaphore-wait s) (note id))))) (sleep) t)))

(check-table "semaphore primitives"
  '(("(semaphore? (make-semaphore))" "#t")
    ("(semaphore? 5)" "#f")
    ("(semaphore-try-wait? (make-semaphore))" "#f")
    ("(semaphore-try-wait? (make-semaphore 1))" "#t")
    ("(let ((s (make-semaphore 2))) (list (semaphore-try-wait? s) (semaphore-try-wait? s) (semaphore-try-wait? s)))" "(#t #t #f)")
    ("(let ((s (make-semaphore))) (semaphore-post s) (semaphore-wait s) (semaphore-try-wait? s))" "#f")
    ("(let ((s (make-semaphore))) (list (semaphore-post s) (semaphore-wait s)))" "(#<void> #<void>)")
    ("(let ((s (make-semaphore 2147483647))) (semaphore-try-wait? s))" "#t")
    ("(make-semaphore -1)" error "make-semaphore: expects argument of type <non-negative exact integer>; given -1")
    ("(make-semaphore 1.0)" error "make-semaphore: expects argument of type <non-negative exact integer>; given 1.0")
    ("(make-semaphore (- (expt 2 40)))" error "make-semaphore: expects argument of type <non-negative exact integer>; given -1099511627776")
    ("(make-semaphore 2147483648)" error "make-semaphore: starting value 2147483648 is too large")
    ("(make-semaphore (expt 10 20))" error "make-semaphore: starting value 100000000000000000000 is too large")
    ("(with-handlers ((exn:application:mismatch? (lambda (e) 'mismatch))) (make-semaphore 2147483648))" "mismatch")
    ("(semaphore-post (make-semaphore 2147483647))" error "semaphore-post: the maximum post count has already been reached")
    ("(semaphore-post 5)" error "semaphore-post: expects argument of type <semaphore>; given 5")
    ("(semaphore-wait 5)" error "semaphore-wait: expects argument of type <sema>; given 5")
    ("(semaphore-try-wait? 5)" error "semaphore-try-wait?: expects argument of type <sema>; given 5")
    ("(semaphore-wait/enable-break 5)" error "semaphore-wait/enable-break: expects argument of type <sema>; given 5")))

(check-table "waiting"
  '(;; three waiting threads are released in the order they started waiting
    ("(let* ((s (make-semaphore)) (done (make-semaphore))
             (ts (map (lambda (id) (queue-waiter s id)) '(a b c))))
        (for-each (lambda (t) (semaphore-post s) (thread-wait t)) ts)
        (take-trail))" "(a b c)")
    ;; one post wakes one waiter
    ("(let* ((s (make-semaphore)) (t1 (queue-waiter s 1)) (t2 (queue-waiter s 2)))
        (semaphore-post s) (thread-wait t1)
        (let ((r (list (take-trail) (thread-running? t2))))
          (semaphore-post s) (thread-wait t2)
          (append r (take-trail))))" "((1) #t 2)")
    ;; the main thread waits too, and is woken by a post of another thread
    ("(let ((s (make-semaphore))) (thread (lambda () (note 'posting) (semaphore-post s))) (semaphore-wait s) (take-trail))" "(posting)")
    ;; a post with no waiter leaves the count at 1
    ("(let ((s (make-semaphore))) (semaphore-post s) (let ((t (queue-waiter s 'x))) (thread-wait t) (take-trail)))" "(x)")
    ;; killing a thread that a post has just woken hands the unit on
    ("(let* ((s (make-semaphore)) (t1 (queue-waiter s 1)) (t2 (queue-waiter s 2)))
        (semaphore-post s) (kill-thread t1) (thread-wait t2)
        (list (take-trail) (thread-running? t1) (semaphore-try-wait? s)))" "((2) #f #f)")
    ;; killing a waiting thread leaves the queue in order
    ("(let* ((s (make-semaphore)) (t1 (queue-waiter s 1)) (t2 (queue-waiter s 2)) (t3 (queue-waiter s 3)))
        (kill-thread t2) (semaphore-post s) (thread-wait t1) (semaphore-post s) (thread-wait t3)
        (list (take-trail) (semaphore-try-wait? s)))" "((1 3) #f)")
    ;; a break ends semaphore-wait/enable-break; the waiter leaves the queue,
    ;; so a later post is not lost
    ("(let* ((s (make-semaphore)) (r #f)
             (t (thread (lambda () (set! r (call/ec (lambda (k) (with-handlers ((exn:misc:user-break? (lambda (e) (k (list 'broken (break-enabled))))))
                                                    (semaphore-wait/enable-break s) 'got))))))))
        (sleep) (break-thread t) (thread-wait t)
        (semaphore-post s)
        (list r (semaphore-try-wait? s)))" "((broken #f) #t)")
    ;; a break waiting for a thread blocked in a plain semaphore-wait stays
    ;; pending; the post still gets through, then the break arrives
    ("(let* ((s (make-semaphore)) (r '())
             (t (thread (lambda () (call/ec (lambda (k) (with-handlers ((exn:misc:user-break? (lambda (e) (k (set! r (cons 'broken r))))))
                                  (semaphore-wait s) (set! r (cons 'got r)) (break-enabled #t) (set! r (cons 'not-reached r)))))))))
        (sleep) (break-thread t) (sleep) (semaphore-post s) (thread-wait t) (reverse r))" "(got broken)")
    ;; a break with breaks enabled, pending before the wait, arrives at once
    ("(let ((s (make-semaphore 1)))
        (call-in-nested-thread (lambda () (break-thread (current-thread))
          (call/ec (lambda (k) (with-handlers ((exn:misc:user-break? (lambda (e) (k 'broken)))) (semaphore-wait/enable-break s) 'got))))))" "broken")
    ("(let ((s (make-semaphore)))
        (call-in-nested-thread (lambda () (break-enabled #t) (let ((me (current-thread)))
          (thread (lambda () (break-thread me)))
          (call/ec (lambda (k) (with-handlers ((exn:misc:user-break? (lambda (e) (k 'broken)))) (semaphore-wait s) 'got)))))))" "broken")))

(report)
