;; Threads and the scheduler: thread primitives, fairness, kills and
;; dynamic-wind, breaks and the break-enabled rules, nested threads.
;; Threads wait for each other on semaphores or by thread-wait, never by
;; sleeping a guessed time.
(load "check.ss")

(define-values (trail) '())
(define-values (note) (lambda (x) (set! trail (cons x trail))))
(define-values (take-trail) (lambda () (let ((t (reverse trail))) (set! trail '()) t)))
(define-values (main-thread) (current-thread))
;; runs thunk in a nested thread with breaks enabled, so that breaks aimed
;; at the main thread land there and the main thread's settings stay
(define-values (with-breaks)
  (lambda (thunk) (call-in-nested-thread (lambda () (break-enabled #t) (thunk)))))
(define-values (break-text)
  (lambda (thunk)
    (call/ec (lambda (k)
      (with-handlers ((exn:misc:user-break? (lambda (e) (k (list 'break (exn-message e))))))
        (thunk))))))

(check-table "thread primitives"
  '(("(thread? (thread void))" "#t")
    ("(thread? 5)" "#f")
    ("(eq? (current-thread) main-thread)" "#t")
    ("(thread? (current-thread))" "#t")
    ("(let ((t #f)) (thread-wait (thread (lambda () (set! t (current-thread))))) (and (thread? t) (not (eq? t main-thread))))" "#t")
    ("(let ((t (thread (lambda () 1)))) (thread-wait t) (list (thread-running? t) (thread-wait t)))" "(#f #<void>)")
    ("(let* ((s (make-semaphore)) (t (thread (lambda () (semaphore-wait s))))) (let ((r (thread-running? t))) (semaphore-post s) (thread-wait t) (list r (thread-running? t))))" "(#t #f)")
    ("(thread-running? (current-thread))" "#t")
    ("(thread 5)" error "thread: expects argument of type <procedure (arity 0)>; given 5")
    ("(thread (lambda (x) x))" error "thread: expects argument of type <procedure (arity 0)>; given #<procedure>")
    ("(thread-running? 5)" error "thread-running?: expects argument of type <thread>; given 5")
    ("(thread-wait 'x)" error "thread-wait: expects argument of type <thread>; given x")
    ("(kill-thread \"t\")" error "kill-thread: expects argument of type <thread>; given \"t\"")
    ("(break-thread 1.5)" error "break-thread: expects argument of type <thread>; given 1.5")
    ("(sleep -1)" error "sleep: expects argument of type <non-negative real number>; given -1")
    ("(sleep 'a)" error "sleep: expects argument of type <non-negative real number>; given a")
    ("(sleep 1+2i)" error "sleep: expects argument of type <non-negative real number>; given 1+2i")
    ("(sleep 0 1)" error "sleep: expects 0 to 1 arguments, given 2: 0 1")
    ("(list (sleep) (sleep 0) (sleep 1/100) (sleep 0.01))" "(#<void> #<void> #<void> #<void>)")
    ;; an error in a thread is handled there and ends only that thread
    ("(let ((t (thread (lambda () (error-display-handler void) (car 1) (note 'after))))) (thread-wait t) (list (thread-running? t) (take-trail)))" "(#f ())")))

(check-table "scheduling"
  '(;; (sleep) lets every ready thread run before it returns
    ("(begin (thread (lambda () (note 1))) (thread (lambda () (note 2))) (sleep) (let ((t (take-trail))) (list (length t) (if (memv 1 t) #t #f) (if (memv 2 t) #t #f))))" "(2 #t #t)")
    ;; two busy threads both make progress: each loops until both have
    ;; counted far, which only a fair scheduler lets happen
    ("(let* ((a 0) (b 0)
             (ta (thread (lambda () (let loop () (set! a (+ a 1)) (if (or (< a 20000) (< b 20000)) (loop))))))
             (tb (thread (lambda () (let loop () (set! b (+ b 1)) (if (or (< a 20000) (< b 20000)) (loop)))))))
        (thread-wait ta) (thread-wait tb)
        (list (>= a 20000) (>= b 20000)))" "(#t #t)")
    ;; while every thread waits or sleeps the process uses almost no CPU
    ("(let* ((s (make-semaphore)) (t (thread (lambda () (semaphore-wait s))))
             (u (thread (lambda () (sleep 100))))
             (c0 (current-process-milliseconds)) (w0 (current-milliseconds)))
        (sleep 0.5)
        (let ((cpu (- (current-process-milliseconds) c0)) (wall (- (current-milliseconds) w0)))
          (kill-thread t) (kill-thread u)
          (list (>= wall 490) (< (* 4 cpu) wall))))" "(#t #t)")
    ;; a sleeping thread wakes up by itself
    ("(let ((t (thread (lambda () (sleep 0.05) (note 'woke))))) (thread-wait t) (take-trail))" "(woke)")
    ;; sleep of a real number of any kind
    ("(let ((t (thread (lambda () (sleep 1/50) (sleep 0.01) (sleep 0) (note 'ok))))) (thread-wait t) (take-trail))" "(ok)")))

(check-table "killing"
  '(("(let* ((s (make-semaphore)) (t (thread (lambda () (semaphore-wait s) (note 'ran))))) (kill-thread t) (semaphore-post s) (sleep) (list (thread-running? t) (take-trail) (semaphore-try-wait? s)))" "(#f () #t)")
    ("(let ((t (thread void))) (thread-wait t) (kill-thread t) (thread-running? t))" "#f")
    ("(let ((t (thread void))) (kill-thread t) (kill-thread t) (thread-wait t) (thread-running? t))" "#f")
    ;; killed inside a dynamic-wind value thunk: the post thunk does not run
    ("(let* ((s (make-semaphore)) (in (make-semaphore))
             (t (thread (lambda () (dynamic-wind (lambda () (note 'pre)) (lambda () (semaphore-post in) (semaphore-wait s)) (lambda () (note 'post)))))))
        (semaphore-wait in) (kill-thread t) (thread-wait t) (take-trail))" "(pre)")
    ;; ... nor when the thread kills itself, nor when its custodian is shut down
    ("(let ((t (thread (lambda () (dynamic-wind (lambda () (note 'pre)) (lambda () (kill-thread (current-thread)) (note 'after)) (lambda () (note 'post)))))))
        (thread-wait t) (take-trail))" "(pre)")
    ("(let* ((c (make-custodian)) (in (make-semaphore))
             (t (parameterize ((current-custodian c)) (thread (lambda () (dynamic-wind void (lambda () (semaphore-post in) (semaphore-wait (make-semaphore))) (lambda () (note 'post))))))))
        (semaphore-wait in) (custodian-shutdown-all c) (thread-wait t) (list (thread-running? t) (take-trail)))" "(#f ())")
    ;; an escape out of a dynamic-wind does run the post thunk (not a kill)
    ("(let ((t (thread (lambda () (call/ec (lambda (k) (dynamic-wind void (lambda () (k 1)) (lambda () (note 'post)))))))))
        (thread-wait t) (take-trail))" "(post)")
    ;; a killed nested thread: its post thunk does not run, the caller hears of it
    ("(let ((r (with-handlers ((exn:thread? exn-message))
                 (call-in-nested-thread (lambda () (dynamic-wind void (lambda () (kill-thread (current-thread))) (lambda () (note 'post))))))))
        (list r (take-trail)))" "(\"call-in-nested-thread: the thread was killed, or it exited via the default error escape handler\" ())")
    ("(let* ((c2 (make-custodian)) (s (make-semaphore)) (t (parameterize ((current-custodian c2)) (thread (lambda () (semaphore-wait s))))))
        (parameterize ((current-custodian (make-custodian))) (kill-thread t)))" error "kill-thread: the current custodian does not manage the specified thread")
    ;; a parent custodian may kill the thread of a child
    ("(let* ((c2 (make-custodian)) (t (parameterize ((current-custodian c2)) (thread (lambda () (semaphore-wait (make-semaphore)))))))
        (kill-thread t) (thread-wait t) (thread-running? t))" "#f")))

(check-table "breaks"
  '(;; a break waits while breaks are disabled and arrives when they are enabled
    ("(let* ((in (make-semaphore)) (go (make-semaphore)) (r #f)
             (t (thread (lambda () (set! r (break-text (lambda () (semaphore-post in) (semaphore-wait go) (note 'still-running) (break-enabled #t) (note 'not-reached))))))))
        (semaphore-wait in) (break-thread t) (semaphore-post go) (thread-wait t) (list r (take-trail)))" "((break \"user break\") (still-running))")
    ("(let ((r #f)) (thread-wait (thread (lambda () (break-enabled 5) (set! r (break-enabled))))) r)" "#t")
    ("(let ((r #f)) (thread-wait (thread (lambda () (break-enabled 5) (break-enabled #f) (set! r (break-enabled))))) r)" "#f")
    ("(break-enabled)" "#f")
    ;; the exception is exn:misc:user-break with a continuation
    ("(with-breaks (lambda () (call/ec (lambda (k) (with-handlers ((void (lambda (e) (k (list (exn:misc:user-break? e) (procedure? (exn:misc:user-break-continuation e)))))))
        (break-thread (current-thread)) 'no-break)))))" "(#t #t)")
    ;; a handler that goes on through the continuation lets the thread go on
    ("(with-breaks (lambda () (let ((h (current-exception-handler)))
        (current-exception-handler (lambda (e) (if (exn:misc:user-break? e) ((exn:misc:user-break-continuation e) (void)) (h e))))
        (break-thread (current-thread))
        'continued)))" "continued")
    ;; breaks are held while dynamic-wind pre and post thunks run
    ("(with-breaks (lambda () (break-text (lambda ()
        (dynamic-wind (lambda () (break-thread (current-thread)) (note 'pre-done)) void void)))))" "(break \"user break\")")
    ("(take-trail)" "(pre-done)")
    ("(with-breaks (lambda () (break-text (lambda ()
        (dynamic-wind void (lambda () (note 'body)) (lambda () (break-thread (current-thread)) (note 'post-done)))
        (note 'after)))))" "(break \"user break\")")
    ("(take-trail)" "(body post-done)")
    ;; ... and while the exception handler runs
    ("(with-breaks (lambda () (break-text (lambda () (let ((h (current-exception-handler))) (call/ec (lambda (k)
        (current-exception-handler (lambda (e) (current-exception-handler h) (break-thread (current-thread)) (note 'handled) (k 1)))
        (car 0))))))))" "(break \"user break\")")
    ("(take-trail)" "(handled)")
    ;; a break ends a sleep and a blocking wait when breaks are enabled
    ("(with-breaks (lambda () (let ((me (current-thread)) (go (make-semaphore)))
        (thread (lambda () (semaphore-wait go) (break-thread me)))
        (break-text (lambda () (semaphore-post go) (sleep 100) 'slept)))))" "(break \"user break\")")
    ("(with-breaks (lambda () (let ((me (current-thread)) (go (make-semaphore)))
        (thread (lambda () (semaphore-wait go) (break-thread me)))
        (break-text (lambda () (semaphore-post go) (semaphore-wait (make-semaphore)) 'waited)))))" "(break \"user break\")")
    ;; break-thread on the main thread, which waits for a nested thread,
    ;; breaks the innermost nested thread
    ("(with-breaks (lambda () (call-in-nested-thread (lambda () (let ((go (make-semaphore)))
        (thread (lambda () (semaphore-wait go) (break-thread main-thread)))
        (break-text (lambda () (semaphore-post go) (semaphore-wait (make-semaphore)))))))))" "(break \"user break\")")
    ;; a break of a thread that has ended does nothing
    ("(let ((t (thread void))) (thread-wait t) (break-thread t) (thread-running? t))" "#f")))

(check-table "nested threads"
  '(("(call-in-nested-thread (lambda () 5))" "5")
    ("(call-with-values (lambda () (call-in-nested-thread (lambda () (values 1 2)))) list)" "(1 2)")
    ("(call-in-nested-thread (lambda () (car 5)))" error "car: expects argument of type <pair>; given 5")
    ("(with-handlers ((exn:user? exn-message)) (call-in-nested-thread (lambda () (error \"boom\"))))" "\"boom\"")
    ("(call-in-nested-thread (lambda () (raise 'v)))" error "v")
    ("(call-in-nested-thread 5)" error "call-in-nested-thread: expects argument of type <procedure (arity 0)>; given 5")
    ("(call-in-nested-thread void 5)" error "call-in-nested-thread: expects type <custodian> as 2nd argument, given: 5; other arguments were: #<primitive:void>")
    ("(call-in-nested-thread (lambda () ((error-escape-handler))))" error "call-in-nested-thread: the thread was killed, or it exited via the default error escape handler")
    ("(call-in-nested-thread (lambda () (eq? (current-thread) main-thread)))" "#f")
    ("(call-in-nested-thread (lambda () (call-in-nested-thread (lambda () (+ 1 2)))))" "3")
    ;; the nested thread has its own parameterization
    ("(begin (call-in-nested-thread (lambda () (print-box #f))) (print-box))" "#t")
    ;; shutting the nested thread's custodian down from another thread kills
    ;; it; the caller's custodian is untouched
    ("(let* ((c (make-custodian)) (in (make-semaphore)) (other (thread (lambda () (semaphore-wait in) (custodian-shutdown-all c)))))
        (list (with-handlers ((exn:thread? (lambda (e) 'killed)))
                (call-in-nested-thread (lambda () (semaphore-post in) (semaphore-wait (make-semaphore))) c))
              (thread-running? (current-thread))))" "(killed #t)")
    ;; the nested thread runs while other threads keep running
    ("(let* ((s (make-semaphore)) (t (thread (lambda () (semaphore-post s)))))
        (call-in-nested-thread (lambda () (semaphore-wait s) 'got-it)))" "got-it")))

(report)
