;; let+: a body under a sequence of binding clauses, each in the scope of
;; the ones before it:
;;   [val id expr]       binds id to the value of expr
;;   [rec id expr]       the same, with id in scope in expr
;;   [vals (id expr) ...] binds every id to its expr at once
;;   [rec* (id expr) ...] the same, the ids in scope in every expr
;;   [_ expr ...]        evaluates the exprs for effect
(unit/sig (let+)
  (import)
  (define (let+ clauses . body)
    (let ([form (list* 'let+ clauses body)])
      (unless (list? clauses) (raise-syntax-error 'let+ "bad clause list" form))
      (let loop ([cs clauses])
        (if (null? cs)
            `(#%let () ,@body)
            (let ([c (car cs)] [rest (loop (cdr cs))])
              (unless (and (list? c) (pair? c)) (raise-syntax-error 'let+ "bad clause" form c))
              (case (car c)
                [(val) (check form c 3) `(#%let ([,(cadr c) ,(caddr c)]) ,rest)]
                [(rec) (check form c 3) `(#%letrec ([,(cadr c) ,(caddr c)]) ,rest)]
                [(vals) `(#%let ,(cdr c) ,rest)]
                [(rec*) `(#%letrec ,(cdr c) ,rest)]
                [(_) `(#%begin ,@(cdr c) ,rest)]
                [else (raise-syntax-error 'let+ "unknown clause kind" form c)]))))))
  (define (check form c n)
    (unless (and (= (length c) n) (symbol? (cadr c))) (raise-syntax-error 'let+ "bad clause" form c))))
