;; Environments of the Logo evaluator: a list of frames, innermost first.
;; A frame is a pair of the list of variables and the list of their values.

(define the-empty-environment '())

(define (make-frame variables values) (cons variables values))
(define (frame-variables frame) (car frame))
(define (frame-values frame) (cdr frame))

(define (add-binding-to-frame! var val frame)
  (set-car! frame (cons var (car frame)))
  (set-cdr! frame (cons val (cdr frame))))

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
    (if (null? env)
        (missing)
        (let scan ((vars (frame-variables (car env)))
                   (vals (frame-values (car env))))
          (cond ((null? vars) (env-loop (cdr env)))
                ((eq? var (car vars)) (found vals))
                (else (scan (cdr vars) (cdr vals))))))))

(define (lookup-variable-value var env)
  (scan-environment var env car
                    (lambda () (error "Unbound variable" var))))

(define (set-variable-value! var val env)
  (scan-environment var env
                    (lambda (vals) (set-car! vals val))
                    (lambda () (error "Unbound variable -- SET!" var))))

(define (define-variable! var val env)
  (let ((frame (car env)))
    (let scan ((vars (frame-variables frame))
               (vals (frame-values frame)))
      (cond ((null? vars) (add-binding-to-frame! var val frame))
            ((eq? var (car vars)) (set-car! vals val))
            (else (scan (cdr vars) (cdr vals)))))))

(define (setup-environment)
  ;; fresh lists, so that redefining a primitive leaves the table as it is
  (let ((initial-env (extend-environment (append primitive-procedure-names '())
                                         (append primitive-procedure-objects '())
                                         the-empty-environment)))
    (define-variable! 'true #t initial-env)
    (define-variable! 'false #f initial-env)
    initial-env))

(define the-global-environment '())

(define (setup-global-environment)
  (set! the-global-environment (setup-environment)))
