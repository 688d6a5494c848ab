;; Expanders of class/d, class/d* and class/d*/names: a class written as
;; definitions and expressions, with a clause naming which definitions are
;; public, overriding, inherited or renamed:
;;   (class/d super-expr init-vars ((public id ...) (override id ...)
;;            (inherit id ...) (rename (local inherited) ...)) body ...)
(unit/sig (class/d class/d* class/d*/names)
  (import)
  (define (convert who form head clauses body)
    (unless (and (list? clauses) (andmap (lambda (c) (and (list? c) (pair? c) (memq (car c) '(public override inherit rename)))) clauses))
      (raise-syntax-error who "bad clause list" form))
    (let* ([names (lambda (kind) (apply append (map cdr (filter-kind kind clauses))))]
           [public (names 'public)] [override (names 'override)]
           [defs (filter-defs body)]
           [def-name (lambda (d) (if (pair? (cadr d)) (caadr d) (cadr d)))]
           [def-expr (lambda (d) (if (pair? (cadr d)) `(#%lambda ,(cdadr d) ,@(cddr d)) (caddr d)))]
           [kind-of (lambda (n) (cond [(memq n public) 'public] [(memq n override) 'override] [else 'private]))]
           [group (lambda (k) (map (lambda (d) `[,(def-name d) ,(def-expr d)])
                                   (filter-by (lambda (d) (eq? (kind-of (def-name d)) k)) defs)))])
      `(,@head
        (inherit ,@(names 'inherit))
        (rename ,@(names 'rename))
        (public ,@(group 'public))
        (override ,@(group 'override))
        (private ,@(group 'private))
        (sequence ,@(filter-by (lambda (e) (not (definition? e))) body) (#%void)))))
  (define (definition? e) (and (pair? e) (eq? (car e) 'define) (pair? (cdr e))))
  (define (filter-by keep? l) (cond [(null? l) '()] [(keep? (car l)) (cons (car l) (filter-by keep? (cdr l)))] [else (filter-by keep? (cdr l))]))
  (define (filter-defs body) (filter-by definition? body))
  (define (filter-kind kind clauses) (filter-by (lambda (c) (eq? (car c) kind)) clauses))
  (define (class/d super init . rest)
    (let ([form (list* 'class/d super init rest)])
      (unless (pair? rest) (raise-syntax-error 'class/d "bad syntax" form))
      (convert 'class/d form `(class ,super ,init) (car rest) (cdr rest))))
  (define (class/d* super interfaces init . rest)
    (let ([form (list* 'class/d* super interfaces init rest)])
      (unless (pair? rest) (raise-syntax-error 'class/d* "bad syntax" form))
      (convert 'class/d* form `(class* ,super ,interfaces ,init) (car rest) (cdr rest))))
  (define (class/d*/names names super interfaces init . rest)
    (let ([form (list* 'class/d*/names names super interfaces init rest)])
      (unless (pair? rest) (raise-syntax-error 'class/d*/names "bad syntax" form))
      (convert 'class/d*/names form `(class*/names ,names ,super ,interfaces ,init) (car rest) (cdr rest)))))
