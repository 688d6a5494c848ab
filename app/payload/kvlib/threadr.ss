;; The thread library: a consumer thread, break control around a thunk,
;; single-threaded sections, merged input ports and waits on several
;; semaphores.
(require-relative-library "threads.ss")
(unit/sig kvlib:thread^
  (import)

  (define (check-thunk who f)
    (unless (and (procedure? f) (procedure-arity-includes? f 0))
      (raise-type-error who "procedure (arity 0)" f)))

  ;; (consumer-thread f [init]): a thread that runs init, then applies f to
  ;; the arguments given to the enqueueing procedure, one call at a time in
  ;; the order they came; the results are the thread and that procedure.
  (define consumer-thread
    (case-lambda
     [(f) (consumer-thread f void)]
     [(f init)
      (unless (procedure? f) (raise-type-error 'consumer-thread "procedure" f))
      (check-thunk 'consumer-thread init)
      (let ([lock (make-semaphore 1)]
            [ready (make-semaphore 0)]
            [head '()]
            [tail '()])
        (let ([t (thread
                  (lambda ()
                    (init)
                    (let loop ()
                      (semaphore-wait ready)
                      (semaphore-wait lock)
                      (let ([args (car head)])
                        (set! head (cdr head))
                        (when (null? head) (set! tail '()))
                        (semaphore-post lock)
                        (apply f args))
                      (loop))))])
          (values t
                  (lambda args
                    (unless (procedure-arity-includes? f (length args))
                      (raise-mismatch-error 'consumer-thread "the procedure does not accept this many arguments: " args))
                    (semaphore-wait lock)
                    (let ([cell (list args)])
                      (if (null? head)
                          (set! head cell)
                          (set-cdr! tail cell))
                      (set! tail cell))
                    (semaphore-post lock)
                    (semaphore-post ready)))))]))

  (define (breaks who on?)
    (lambda (thunk)
      (check-thunk who thunk)
      (parameterize ([break-enabled on?]) (thunk))))
  (define dynamic-enable-break (breaks 'dynamic-enable-break #t))
  (define dynamic-disable-break (breaks 'dynamic-disable-break #f))

  ;; Runs the thunk holding the semaphore; it is posted again however the
  ;; thunk ends.
  (define (with-semaphore s thunk)
    (unless (semaphore? s) (raise-type-error 'with-semaphore "semaphore" s))
    (check-thunk 'with-semaphore thunk)
    (semaphore-wait s)
    (dynamic-wind void thunk (lambda () (semaphore-post s))))

  ;; A procedure that runs thunks one at a time.
  (define (make-single-threader)
    (let ([s (make-semaphore 1)])
      (lambda (thunk) (with-semaphore s thunk))))

  ;; (semaphore-wait-multiple semaphores [timeout-seconds [allow-break?]]):
  ;; waits until one of the semaphores can be taken and answers it, or #f
  ;; when the timeout passes first.
  (define semaphore-wait-multiple
    (case-lambda
     [(l) (semaphore-wait-multiple l #f #f)]
     [(l timeout) (semaphore-wait-multiple l timeout #f)]
     [(l timeout allow-break?)
      (unless (and (list? l) (andmap semaphore? l)) (raise-type-error 'semaphore-wait-multiple "list of semaphores" l))
      (unless (or (not timeout) (and (real? timeout) (>= timeout 0)))
        (raise-type-error 'semaphore-wait-multiple "non-negative real number or #f" timeout))
      (let ([deadline (and timeout (+ (current-milliseconds) (* 1000 timeout)))])
        (parameterize ([break-enabled (or allow-break? (break-enabled))])
          (let loop ([pause 0])
            (or (ormap (lambda (s) (and (semaphore-try-wait? s) s)) l)
                (if (and deadline (>= (current-milliseconds) deadline))
                    #f
                    (begin (sleep pause) (loop (min 0.01 (+ pause 0.001)))))))))]))

  ;; An input port that gives the characters of both ports as they come;
  ;; it ends when both have ended. (The limit, for callers that give one,
  ;; is not needed: characters are passed on one at a time.)
  (define merge-input
    (case-lambda
     [(a b) (merge-input a b 4096)]
     [(a b limit)
      (unless (input-port? a) (raise-type-error 'merge-input "input port" a))
      (unless (input-port? b) (raise-type-error 'merge-input "input port" b))
      (let-values ([(in out) (make-pipe)])
        (let* ([lock (make-semaphore 1)]
               [open 2]
               [copy (lambda (from)
                       (thread
                        (lambda ()
                          (let loop ()
                            (let ([s (read-char from)])
                              (if (eof-object? s)
                                  (with-semaphore lock
                                    (lambda ()
                                      (set! open (- open 1))
                                      (when (= open 0) (close-output-port out))))
                                  (begin
                                    (with-semaphore lock (lambda () (write-char s out)))
                                    (loop))))))))])
          (copy a)
          (copy b)
          in))])))
