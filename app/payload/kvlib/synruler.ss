;; define-syntax with syntax-rules: a macro given by patterns and
;; templates. Patterns may use literals and "p ..." (also before further
;; patterns) in lists and vectors; templates repeat "t ..." over the
;; pattern variables under as many ellipses. The names a template binds
;; itself are renamed in each expansion; its free names are not.
(unit/sig (define-syntax syntax-rules-expand)
  (import)

  (define (ellipsis? x) (eq? x '...))

  ;; Bindings: alist of (name . value) or (name . #(depth-1 values)) for
  ;; repeated variables; #f when the form does not match.
  (define (match-pattern p f lits)
    (cond
     [(symbol? p)
      (cond [(memq p lits) (and (eq? p f) '())]
            [(eq? p '_) '()]
            [else (list (cons p f))])]
     [(and (pair? p) (pair? (cdr p)) (ellipsis? (cadr p)))
      (let* ([after (cddr p)]
             [min-after (let count ([a after] [n 0]) (if (pair? a) (count (cdr a) (+ n 1)) n))]
             [items (let collect ([f f] [acc '()])
                      (if (and (pair? f) (> (let len ([x f] [n 0]) (if (pair? x) (len (cdr x) (+ n 1)) n)) min-after))
                          (collect (cdr f) (cons (car f) acc))
                          (cons (reverse acc) f)))])
        (let ([each (map (lambda (x) (match-pattern (car p) x lits)) (car items))])
          (and (andmap (lambda (b) b) each)
               (let ([rest (match-pattern after (cdr items) lits)])
                 (and rest
                      (append (map (lambda (v) (cons v (vector (map (lambda (b) (cdr (assq v b))) each))))
                                   (pattern-vars (car p) lits))
                              rest))))))]
     [(pair? p)
      (and (pair? f)
           (let ([a (match-pattern (car p) (car f) lits)])
             (and a (let ([d (match-pattern (cdr p) (cdr f) lits)]) (and d (append a d))))))]
     [(vector? p) (and (vector? f) (match-pattern (vector->list p) (vector->list f) lits))]
     [(null? p) (and (null? f) '())]
     [else (and (equal? p f) '())]))

  (define (pattern-vars p lits)
    (cond [(symbol? p) (if (or (memq p lits) (ellipsis? p) (eq? p '_)) '() (list p))]
          [(pair? p) (append (pattern-vars (car p) lits) (pattern-vars (cdr p) lits))]
          [(vector? p) (pattern-vars (vector->list p) lits)]
          [else '()]))

  (define (template-vars t b)
    (cond [(symbol? t) (if (assq t b) (list t) '())]
          [(pair? t) (append (template-vars (car t) b) (template-vars (cdr t) b))]
          [(vector? t) (template-vars (vector->list t) b)]
          [else '()]))

  (define (expand-template who form t b)
    (cond
     [(symbol? t) (let ([a (assq t b)])
                    (cond [(not a) t]
                          [(vector? (cdr a)) (raise-syntax-error who (format "pattern variable used without an ellipsis: ~a" t) form)]
                          [else (cdr a)]))]
     [(and (pair? t) (ellipsis? (car t)) (pair? (cdr t)))
      ;; (... ...) stands for the ellipsis itself
      (cadr t)]
     [(and (pair? t) (pair? (cdr t)) (ellipsis? (cadr t)))
      (let* ([vars (filter-repeated (template-vars (car t) b) b)])
        (when (null? vars) (raise-syntax-error who "no pattern variable before ... in template" form))
        (let* ([lists (map (lambda (v) (vector-ref (cdr (assq v b)) 0)) vars)]
               [n (length (car lists))])
          (unless (andmap (lambda (l) (= (length l) n)) lists)
            (raise-syntax-error who "pattern variables under one ellipsis matched different counts" form))
          (let loop ([lists lists] [acc '()])
            (if (null? (car lists))
                (append (reverse acc) (expand-template who form (cddr t) b))
                (loop (map cdr lists)
                      (cons (expand-template who form (car t)
                                             (append (map (lambda (v l) (cons v (car l))) vars lists) b))
                            acc))))))]
     [(pair? t) (cons (expand-template who form (car t) b) (expand-template who form (cdr t) b))]
     [(vector? t) (list->vector (expand-template who form (vector->list t) b))]
     [else t]))

  (define (filter-repeated vars b)
    (let loop ([l vars] [acc '()])
      (cond [(null? l) (reverse acc)]
            [(and (vector? (cdr (assq (car l) b))) (not (memq (car l) acc))) (loop (cdr l) (cons (car l) acc))]
            [else (loop (cdr l) acc)])))

  ;; The names a template binds itself (not pattern variables) with
  ;; lambda, let, let*, letrec and do: each expansion gives them fresh
  ;; names, so that they never capture the names of the macro's user.
  (define (template-binders t b)
    (let ([own (lambda (names) (filter-by (lambda (n) (and (symbol? n) (not (assq n b)) (not (ellipsis? n)))) names))]
          [formals (lambda (f) (let loop ([f f]) (cond [(pair? f) (cons (car f) (loop (cdr f)))] [(symbol? f) (list f)] [else '()])))]
          [heads (lambda (l) (if (list? l) (map (lambda (x) (if (pair? x) (car x) x)) l) '()))])
      (let walk ([t t])
        (cond
         [(not (pair? t)) '()]
         [else
          (append
           (case (car t)
             [(lambda #%lambda) (if (pair? (cdr t)) (own (formals (cadr t))) '())]
             [(let #%let)
              (cond [(and (pair? (cdr t)) (symbol? (cadr t)) (pair? (cddr t)))
                     (own (cons (cadr t) (heads (caddr t))))]
                    [(pair? (cdr t)) (own (heads (cadr t)))]
                    [else '()])]
             [(let* letrec #%let* #%letrec do) (if (pair? (cdr t)) (own (heads (cadr t))) '())]
             [else '()])
           (walk (car t))
           (walk (cdr t)))]))))

  (define (filter-by keep? l)
    (cond [(null? l) '()] [(keep? (car l)) (cons (car l) (filter-by keep? (cdr l)))] [else (filter-by keep? (cdr l))]))

  ;; Expands the form by the first rule whose pattern matches it; the
  ;; keyword position of each pattern is ignored.
  (define (syntax-rules-expand name lits rules form)
    (let loop ([rules rules])
      (if (null? rules)
          (raise-syntax-error name "bad syntax" form)
          (let* ([pattern (caar rules)]
                 [b (and (pair? pattern) (match-pattern (cdr pattern) (cdr form) lits))])
            (if b
                (let ([renames (map (lambda (n) (cons n (gensym n))) (unique (template-binders (cadar rules) b)))])
                  (expand-template name form (cadar rules) (append b renames)))
                (loop (cdr rules)))))))

  (define (unique l)
    (cond [(null? l) '()] [(memq (car l) (cdr l)) (unique (cdr l))] [else (cons (car l) (unique (cdr l)))]))

  ;; (define-syntax name (syntax-rules (literal ...) (pattern template) ...))
  (define (define-syntax . args)
    (let* ([form (cons 'define-syntax args)]
           [bad (lambda (msg) (raise-syntax-error 'define-syntax msg form))])
      (unless (and (list? args) (= (length args) 2) (symbol? (car args))) (bad "bad syntax"))
      (let ([rules-form (cadr args)])
        (unless (and (list? rules-form) (>= (length rules-form) 2) (eq? (car rules-form) 'syntax-rules)) (bad "expected a syntax-rules form"))
        (let ([lits (cadr rules-form)] [rules (cddr rules-form)])
          (unless (and (list? lits) (andmap symbol? lits)) (bad "literals are not a list of identifiers"))
          (for-each (lambda (r) (unless (and (list? r) (= (length r) 2) (pair? (car r))) (bad "bad rule")))
                    rules)
          `(#%define-macro ,(car args)
             (#%lambda form
               (kvlib:synrule:syntax-rules-expand (#%quote ,(car args)) (#%quote ,lits) (#%quote ,rules)
                                    (#%cons (#%quote ,(car args)) form)))))))))
