;; The Logo evaluator: Scheme data evaluated in environments of frames,
;; with the Logo forms beside a subset of Scheme. Reads the flags
;; `show_log?`, `with_debugging?` and `break?` of the application.

(define (tagged-list? exp tag)
  (and (pair? exp) (eq? (car exp) tag)))

(define (self-evaluating? exp)
  (or (number? exp) (string? exp)))

;; Heads that are forms, never procedure names, and their evaluators.
(define special-forms '())

(define (define-special-form! name eval-proc)
  (set! special-forms (cons (cons name eval-proc) special-forms)))

;; With "Allow Break" on, the evaluator gives way to the event loop every
;; so many steps, where a Break click is handled: often enough for a
;; prompt break, seldom enough that a long evaluation keeps its speed (a
;; (yield) costs as much as some hundred steps).
(define steps-between-yields 256)
(define steps-to-yield 0)

(define (eval-step exp)
  (if show_log?
      (begin
        (newline)
        (color-print (string-append "Evaluating: " (converttostring exp 1))
                     "silver")))
  (if with_debugging?
      (if (zero? steps-to-yield)
          (begin
            (set! steps-to-yield steps-between-yields)
            (yield))
          (set! steps-to-yield (- steps-to-yield 1)))
      (set! break? #f))
  (if break? (error "User Break!")))

(define (myeval exp env)
  (eval-step exp)
  (cond ((self-evaluating? exp) exp)
        ((symbol? exp) (lookup-variable-value exp env))
        ((and (pair? exp) (assq (car exp) special-forms))
         => (lambda (form) ((cdr form) exp env)))
        ((pair? exp)
         (myapply (myeval (car exp) env) (list-of-values (cdr exp) env)))
        (else (error "Unknown expression type -- EVAL" exp))))

(define (list-of-values exps env)
  (if (null? exps)
      '()
      (let ((first (myeval (car exps) env)))
        (cons first (list-of-values (cdr exps) env)))))

(define (primitive-procedure? proc) (tagged-list? proc 'primitive))
(define (primitive-implementation proc) (cadr proc))

(define (make-procedure parameters body env)
  (list 'procedure parameters body env))
(define (compound-procedure? proc) (tagged-list? proc 'procedure))
(define (procedure-parameters proc) (cadr proc))
(define (procedure-body proc) (caddr proc))
(define (procedure-environment proc) (cadddr proc))

(define (myapply procedure arguments)
  (cond ((primitive-procedure? procedure)
         (apply (primitive-implementation procedure) arguments))
        ((compound-procedure? procedure)
         (eval-sequence (procedure-body procedure)
                        (extend-environment (procedure-parameters procedure)
                                            arguments
                                            (procedure-environment procedure))))
        (else (error "Unknown procedure type -- APPLY" procedure arguments))))

;; The value of the last expression, evaluated as a tail call: a Logo
;; procedure that calls itself last runs in constant space, however long
;; it goes on. An empty sequence fails on its first.
(define (eval-sequence exps env)
  (let ((first (car exps)))
    (if (null? (cdr exps))
        (myeval first env)
        (begin
          (myeval first env)
          (eval-sequence (cdr exps) env)))))

(define (eval-body body env)
  (myeval (cons 'begin body) env))

;; Scheme forms

(define-special-form! 'quote (lambda (exp env) (cadr exp)))

(define-special-form! 'set!
  (lambda (exp env)
    (set-variable-value! (cadr exp) (myeval (caddr exp) env) env)
    (void)))

(define (definition-variable exp)
  (if (symbol? (cadr exp)) (cadr exp) (caadr exp)))

(define (definition-value exp)
  (if (symbol? (cadr exp))
      (caddr exp)
      (cons 'lambda (cons (cdadr exp) (cddr exp)))))

(define-special-form! 'define
  (lambda (exp env)
    (let ((var (definition-variable exp)))
      (define-variable! var (myeval (definition-value exp) env) env)
      var)))

(define-special-form! 'if
  (lambda (exp env)
    (if (myeval (cadr exp) env)
        (myeval (caddr exp) env)
        (myeval (if (null? (cdddr exp)) 'false (cadddr exp)) env))))

(define-special-form! 'lambda
  (lambda (exp env) (make-procedure (cadr exp) (cddr exp) env)))

(define-special-form! 'begin
  (lambda (exp env) (eval-sequence (cdr exp) env)))

(define-special-form! 'let*
  (lambda (exp env) (myeval (let*->nested-lets (cadr exp) (caddr exp)) env)))

(define (let*->nested-lets bindings body)
  (if (null? bindings)
      body
      (list 'let (list (car bindings)) (let*->nested-lets (cdr bindings) body))))

(define-special-form! 'let
  (lambda (exp env)
    (let ((bindings (cadr exp)))
      (myeval (cons (cons 'lambda (cons (map car bindings) (cddr exp)))
                    (map cadr bindings))
              env))))

(define-special-form! 'and
  (lambda (exp env)
    (let loop ((exps (cdr exp)))
      (cond ((null? exps) #t)
            ((myeval (car exps) env) (loop (cdr exps)))
            (else #f)))))

(define-special-form! 'or
  (lambda (exp env)
    (let loop ((exps (cdr exp)))
      (cond ((null? (cdr exp)) #t)
            ((null? exps) #f)
            ((myeval (car exps) env) #t)
            (else (loop (cdr exps)))))))

(define-special-form! 'cond
  (lambda (exp env) (myeval (cond->if (cdr exp)) env)))

(define (sequence->exp exps)
  (cond ((null? exps) exps)
        ((null? (cdr exps)) (car exps))
        (else (cons 'begin exps))))

(define (cond->if clauses)
  (if (null? clauses)
      'false
      (let ((first (car clauses))
            (rest (cdr clauses)))
        (if (eq? (car first) 'else)
            (if (null? rest)
                (sequence->exp (cdr first))
                (error "ELSE clause isn't last -- COND->IF" clauses))
            (list 'if (car first) (sequence->exp (cdr first)) (cond->if rest))))))
