;; The library's shared machinery: constants, the monitor, the argument
;; checks, and the pairing of area objects with their peers.

(define const-default-spacing 0)
(define const-default-x-margin 2)
(define const-default-y-margin 2)
(define const-default-border 0)
(define const-max-gauge-length 150)
(define max-min 10000)
(define box-width 300)

;; ---------------------------------------------------------------- monitor
;; One re-entrant monitor for the whole library; calls into program code
;; leave it (as-exit). The semaphore is taken and the owner recorded inside
;; an atomic region.

(define monitor-semaphore (make-semaphore 1))
(define monitor-owner #f)
(define monitor-holds 0)
(define saved-exception-handler #f)
(define saved-err-string-handler #f)

(define (entered-err-string-handler v len)
  (as-exit (lambda () (saved-err-string-handler v len))))

(define (begin-atomic)
  (let ([gate (make-semaphore 1)]) (in-atomic-region gate)))
(define (end-atomic) (in-atomic-region #f))

;; Takes the monitor for the current thread. While it waits, a watcher
;; gives the monitor up when its owner dies still holding it (a thread
;; killed inside the library), so the wait ends.
(define (enter-monitor)
  (begin-atomic)
  (unless (semaphore-try-wait? monitor-semaphore)
    (let* ([owner monitor-owner]
           [hold monitor-holds]
           [watcher (and owner
                         (thread
                          (lambda ()
                            (thread-wait owner)
                            (begin-atomic)
                            (when (and (eq? monitor-owner owner) (= hold monitor-holds))
                              (set! monitor-owner #f)
                              (semaphore-post monitor-semaphore))
                            (end-atomic))))])
      (end-atomic)
      (in-atomic-region monitor-semaphore)
      (when watcher (kill-thread watcher))))
  (set! monitor-holds (+ monitor-holds 1))
  (set! monitor-owner (current-thread))
  (end-atomic)
  (set! saved-exception-handler (current-exception-handler))
  (set! saved-err-string-handler (error-value->string-handler))
  (error-value->string-handler entered-err-string-handler))

(define (leave-monitor)
  (set! monitor-owner #f)
  (current-exception-handler saved-exception-handler)
  (error-value->string-handler saved-err-string-handler)
  (semaphore-post monitor-semaphore))

;; Runs the thunk inside the monitor. An exception raised inside escapes
;; out of the monitor first and is raised again outside it, so the caller's
;; handler sees it with the monitor free.
(define (as-entry thunk)
  (if (eq? monitor-owner (current-thread))
      (thunk)
      ((call/ec
        (lambda (k)
          (dynamic-wind
           (lambda ()
             (enter-monitor)
             (current-exception-handler (lambda (e) (k (lambda () (raise e))))))
           (lambda ()
             (call-with-values thunk (lambda results (lambda () (apply values results)))))
           leave-monitor))))))

;; Runs the thunk (program code) outside the monitor, taking it back after.
(define (as-exit thunk)
  (if (eq? monitor-owner (current-thread))
      (let ([handler #f])
        (dynamic-wind
         (lambda ()
           (set! handler (current-exception-handler))
           (leave-monitor))
         thunk
         (lambda ()
           (enter-monitor)
           (current-exception-handler handler))))
      (thunk)))

;; ----------------------------------------------------------------- checks

(define (who->name who)
  (cond
   [(symbol? who) who]
   [(eq? (car who) 'method) (string->symbol (format "~a in ~a" (cadr who) (caddr who)))]
   [else (constructor-name (cadr who))]))

(define (constructor-name class-word)
  (string->symbol (format "initialization for ~a%" class-word)))

(define (check-instance who class class-name false-ok? v)
  (unless (or (and false-ok? (not v)) (is-a? v class))
    (raise-type-error (who->name who) (format "~a object~a" class-name (if false-ok? " or #f" "")) v)))

(define (check-string/false who v)
  (unless (or (not v) (string? v)) (raise-type-error (who->name who) "string or #f" v)))

(define (check-string who v)
  (unless (string? v) (raise-type-error (who->name who) "string" v)))

(define (check-char/false who v)
  (unless (or (not v) (char? v)) (raise-type-error (who->name who) "character or #f" v)))

(define (check-callback who v)
  (unless (and (procedure? v) (procedure-arity-includes? v 2))
    (raise-type-error (who->name who) "procedure of arity 2" v)))

(define (make-range-check low high false-ok?)
  (lambda (who v)
    (unless (or (and false-ok? (not v)) (and (integer? v) (exact? v) (<= low v high)))
      (raise-type-error (who->name who)
                        (format "exact integer in [~a, ~a]~a" low high (if false-ok? " or #f" ""))
                        v))))

(define check-range-integer (make-range-check 0 max-min #f))
(define check-slider-integer (make-range-check (- max-min) max-min #f))
(define check-margin-integer (make-range-check 0 1000 #f))
(define check-gauge-integer (make-range-check 1 max-min #f))
(define check-dimension (make-range-check 0 max-min #t))

(define (check-fraction who v)
  (unless (and (real? v) (<= 0.0 v 1.0)) (raise-type-error (who->name who) "real number in [0.0, 1.0]" v)))

(define (check-non-negative-integer who v)
  (unless (and (integer? v) (exact? v) (>= v 0))
    (raise-type-error (who->name who) "non-negative exact integer" v)))

(define (check-style who required others styles)
  (let ([name (who->name who)])
    (unless (and (list? styles) (andmap symbol? styles))
      (raise-type-error name "list of style symbols" styles))
    (when (and required (not (ormap (lambda (s) (memq s styles)) required)))
      (raise-type-error
       name
       (format "style list including ~a"
               (if (null? (cdr required))
                   (car required)
                   (let loop ([l required])
                     (if (null? (cdr l))
                         (format "or ~a" (car l))
                         (format "~a, ~a" (car l) (loop (cdr l)))))))
       styles))
    (when (and (not required) (null? others) (pair? styles))
      (raise-type-error name "empty style list" styles))
    (let loop ([l styles])
      (unless (null? l)
        (unless (or (memq (car l) others) (and required (memq (car l) required)))
          (raise-type-error name (format "style list, ~e not allowed" (car l)) styles))
        (when (memq (car l) (cdr l))
          (raise-type-error name (format "style list, ~e allowed only once" (car l)) styles))
        (loop (cdr l))))))

(define (check-orientation who styles)
  (check-style who #f '(vertical horizontal) styles))

(define (check-container-ready who parent)
  (unless (tolvin->ny parent)
    (raise-mismatch-error (who->name who) "container is not yet fully initialized: " parent)))

;; ---------------------------------------------------------------- pairing

(define ny<%> (interface () get-tolvin))
(define ny/proxy<%> (interface (ny<%>) get-proxy))

(define (ny->tolvin peer) (send peer get-tolvin))
(define (ny->proxy peer) (send peer get-proxy))

;; area object -> weak box of its peer
(define widget-table (make-hash-table-weak))

(define (tolvin->ny area)
  (let ([b (hash-table-get widget-table area (lambda () #f))])
    (and b (weak-box-value b))))

(define (tolvin->ny-container area) (send (tolvin->ny area) get-container))

(define (make-glue% %)
  (class* % (ny/proxy<%>) (tolvin proxy . args)
    (public [get-tolvin (lambda () tolvin)]
            [get-proxy (lambda () proxy)])
    (sequence (apply super-init args))))

(define (wrap-callback cb)
  (if (and (procedure? cb) (procedure-arity-includes? cb 2))
      (lambda (peer event) (cb (ny->proxy peer) event))
      cb))

(define (param get-peer method)
  (case-lambda
   [() (as-entry (lambda () ((ivar/proc (get-peer) method))))]
   [(v) (as-entry (lambda () ((ivar/proc (get-peer) method) v)))]))

(define (do-command peer event)
  (as-exit (lambda () (send peer command event))))

(define (queue-window-callback peer thunk)
  (parameterize ([current-eventspace (send (send peer get-top-level) get-eventspace)])
    (queue-callback thunk middle-queue-key)))

;; the root of all area classes: enters itself with its peer in the table
(define tolvin%
  (class object% (make-peer)
    (public [peer #f])
    (sequence
      (super-init)
      (set! peer (make-peer this))
      (hash-table-put! widget-table this (make-weak-box peer)))))

(define arrow-cursor (make-object cursor% 'arrow))
(define ibeam-cursor (make-object cursor% 'ibeam))

;; cascade origin of new windows, and the shown top-level windows
(define top-x 1)
(define top-y 1)
(define shown-windows (make-hash-table-weak))
(define last-activated #f)
