;; The expanders of the forms that invoke a unit and define its exports as
;; variables: define-values/invoke-unit, define-values/invoke-unit/sig and
;; their global- twins.
(unit/sig (define-values/invoke-unit define-values/invoke-unit/sig
           global-define-values/invoke-unit global-define-values/invoke-unit/sig
           signature->symbols)
  (import)

  (define (bad who form msg) (raise-syntax-error who msg form))

  (define (prefixed prefix name)
    (if prefix (string->symbol (string-append (symbol->string prefix) ":" (symbol->string name))) name))

  ;; The variables of a signature vector: value names and, for a sub-unit
  ;; u, u's variables with "u:" in front.
  (define (flatten prefix elems)
    (apply append
           (map (lambda (e)
                  (if (pair? e)
                      (flatten (prefixed prefix (car e)) (cdr e))
                      (list (prefixed prefix e))))
                (vector->list elems))))

  ;; The names of a signature given by name or as a list of names.
  (define (signature-variables who form sig)
    (cond
     [(symbol? sig)
      (let ([v (with-handlers ([exn:misc? (lambda (e) #f)]) (local-expansion-time-value sig))])
        (unless (and (vector? v) (= (vector-length v) 3) (eq? (vector-ref v 0) '#%signature))
          (bad who form (format "\"~s\" is not a signature" sig)))
        (flatten #f (vector-ref v 2)))]
     [(and (list? sig) (andmap symbol? sig)) sig]
     [else (bad who form "bad signature")]))

  (define (split-options who form rest)
    (cond
     [(null? rest) (values #f '())]
     [(or (symbol? (car rest)) (not (car rest))) (values (car rest) (cdr rest))]
     [else (bad who form "prefix is not an identifier or #f")]))

  (define (check who form args n)
    (unless (and (list? args) (>= (length args) n)) (bad who form "bad syntax")))

  ;; (who (name ...) unit-expr [prefix] import ...): the exports of a unit
  ;; without signature, read by a unit linked after it.
  (define (unit-values who form args)
    (check who form args 2)
    (let ([names (car args)])
      (unless (and (list? names) (andmap symbol? names)) (bad who form "export list is not a list of identifiers"))
      (let-values ([(prefix imports) (split-options who form (cddr args))])
        (unless (andmap symbol? imports) (bad who form "import is not an identifier"))
        (values (map (lambda (n) (prefixed prefix n)) names)
                `(#%invoke-unit
                  (#%compound-unit
                   (import ,@imports)
                   (link [u (,(cadr args) ,@imports)]
                         [v ((#%unit (import ,@names) (export) (#%values ,@names))
                             ,@(map (lambda (n) `(u ,n)) names))])
                   (export))
                  ,@imports)))))

  ;; (who signature unit-expr [prefix] import-signature ...)
  (define (signed-unit-values who form args)
    (check who form args 2)
    (let ([names (signature-variables who form (car args))])
      (let-values ([(prefix imports) (split-options who form (cddr args))])
        (let ([tags (map (lambda (i) (gensym)) imports)])
          (values (map (lambda (n) (prefixed prefix n)) names)
                  `(#%invoke-unit/sig
                    (#%compound-unit/sig
                     (import ,@(map (lambda (t i) `(,t : ,i)) tags imports))
                     (link [u : ,(car args) (,(cadr args) ,@tags)]
                           [v : () ((#%unit/sig () (import ,(car args)) (#%values ,@names)) u)])
                     (export))
                    ,@imports))))))

  (define (local-definition values-of who)
    (lambda args
      (let-values ([(names expr) (values-of who (cons who args) args)])
        `(#%define-values ,names ,expr))))

  (define (global-definition values-of who)
    (lambda args
      (let-values ([(names expr) (values-of who (cons who args) args)])
        (let ([temps (map (lambda (n) (gensym)) names)])
          `(#%let-values ([,temps ,expr])
             ,@(map (lambda (n t) `(#%global-defined-value (#%quote ,n) ,t)) names temps)
             (#%void))))))

  (define define-values/invoke-unit (local-definition unit-values 'define-values/invoke-unit))
  (define define-values/invoke-unit/sig (local-definition signed-unit-values 'define-values/invoke-unit/sig))
  (define global-define-values/invoke-unit (global-definition unit-values 'global-define-values/invoke-unit))
  (define global-define-values/invoke-unit/sig
    (global-definition signed-unit-values 'global-define-values/invoke-unit/sig))

  ;; (signature->symbols name): the quoted list of a signature's variables.
  (define (signature->symbols . args)
    (let ([form (cons 'signature->symbols args)])
      (unless (and (= (length args) 1) (symbol? (car args))) (bad 'signature->symbols form "bad syntax"))
      `(#%quote ,(signature-variables 'signature->symbols form (car args))))))
