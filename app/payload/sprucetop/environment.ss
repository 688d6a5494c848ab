;; Environments of the Logo evaluator: a list of frames, innermost first.
;; A frame is a pair of the list of variables and the list of their values.

(define the-empty-environment '())

(define (make-frame variables values) (cons variables values))
(define (frame-variables frame) (car frame))
(define (frame-values frame) (cdr frame))

(define (add-binding-to-frame! var val frame)
  (set-car! frame (cons var (car frame)))
  (set-cdr! frame (cons val (cdr frame)))
  (if (eq? frame indexed-frame)
      (hash-table-put! frame-index var (cdr frame))))

;; The global frame holds the whole primitive table: its bindings are also
;; found through a table from each variable to its place in the value list,
;; so that a name far down the frame costs no longer scan than a near one.
;; New bindings come only at the front and a place never moves, so a place
;; once put stays the first for its variable.
(define indexed-frame #f)
(define frame-index #f)
(define (no-place) #f)

(define (index-frame! frame)
  (let ((index (make-hash-table)))
    (let loop ((vars (frame-variables frame)) (vals (frame-values frame)))
      (if (pair? vars)
          (begin
            (if (not (hash-table-get index (car vars) no-place))
                (hash-table-put! index (car vars) vals))
            (loop (cdr vars) (cdr vals)))))
    (set! frame-index index)
    (set! indexed-frame frame)))

(define (extend-environment vars vals base-env)
  (if (= (length vars) (length vals))
      (cons (make-frame vars vals) base-env)
      (if (< (length vars) (length vals))
          (error "Too many arguments supplied" vars vals)
          (error "Too few arguments supplied" vars vals))))

;; Calls found with the value list at the variable's place in the first
;; frame that binds it; past the last frame, calls missing.
(define (scan-environment var env found missing)
  (let env-loop ((env env))
    (cond
     ((null? env) (missing))
     ((eq? (car env) indexed-frame)
      (let ((vals (hash-table-get frame-index var no-place)))
        (if vals (found vals) (env-loop (cdr env)))))
     (else
      (let scan ((vars (frame-variables (car env)))
                 (vals (frame-values (car env))))
        (cond ((null? vars) (env-loop (cdr env)))
              ((eq? var (car vars)) (found vals))
              (else (scan (cdr vars) (cdr vals)))))))))

(define (lookup-variable-value var env)
  (scan-environment var env car
                    (lambda () (error "Unbound variable" var))))

(define (set-variable-value! var val env)
  (scan-environment var env
                    (lambda (vals) (set-car! vals val))
                    (lambda () (error "Unbound variable -- SET!" var))))

(define (define-variable! var val env)
  (let ((frame (car env)))
    (if (eq? frame indexed-frame)
        (let ((vals (hash-table-get frame-index var no-place)))
          (if vals
              (set-car! vals val)
              (add-binding-to-frame! var val frame)))
        (let scan ((vars (frame-variables frame))
                   (vals (frame-values frame)))
          (cond ((null? vars) (add-binding-to-frame! var val frame))
                ((eq? var (car vars)) (set-car! vals val))
                (else (scan (cdr vars) (cdr vals))))))))

(define (setup-environment)
  ;; fresh lists, so that redefining a primitive leaves the table as it is
  (let ((initial-env (extend-environment (append primitive-procedure-names '())
                                         (append primitive-procedure-objects '())
                                         the-empty-environment)))
    (define-variable! 'true #t initial-env)
    (define-variable! 'false #f initial-env)
    (index-frame! (car initial-env))
    initial-env))

(define the-global-environment '())

(define (setup-global-environment)
  (set! the-global-environment (setup-environment)))
