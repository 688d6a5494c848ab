;; The pattern matcher: expanders of match and its forms, and the run-time
;; support their expansions call.
;;
;; Patterns: _ (anything), an identifier (binds it), a number, string,
;; character or boolean, (quote datum), (pat ...) and (pat ... pat ooo
;; pat ...) where ooo is ... (zero or more, each variable of the repeated
;; pattern bound to the list of its matches), (pat ... . pat), (list pat
;; ...), (list-rest pat ... pat), (cons pat pat), (vector pat ...) and
;; #(pat ...), (box pat) and #&pat, (? predicate pat ...), (= procedure
;; pat), (and pat ...), (or pat ...), (not pat). A clause is (pat body ...)
;; or (pat (=> fail) body ...), where calling fail goes on with the next
;; clause.
(unit/sig (match match-lambda match-lambda* match-let match-let* match-letrec
           match:error-control-param match-failure match-split)
  (import)

  ;; What happens when no clause matches: 'error (the default) raises
  ;; "match: no matching clause for ~e", 'match raises it with the cases
  ;; too, 'fail answers #f and 'unspecified answers void.
  (define match:error-control-param
    (make-parameter 'error
                    (lambda (v)
                      (unless (memq v '(error match fail unspecified))
                        (raise-type-error 'match:error-control-param "one of 'error, 'match, 'fail or 'unspecified" v))
                      v)))

  (define (match-failure v clauses)
    (case (match:error-control-param)
      [(error) (error 'match "no matching clause for ~e" v)]
      [(match) (error 'match "no matching clause for ~e in: ~s" v clauses)]
      [(fail) #f]
      [else (void)]))

  ;; The first (length l) - m elements and the rest, or #f.
  (define (match-split l m)
    (and (list? l)
         (>= (length l) m)
         (let loop ([l l] [k (- (length l) m)] [acc '()])
           (if (= k 0) (cons (reverse acc) l) (loop (cdr l) (- k 1) (cons (car l) acc))))))

  (define (ellipsis? x) (eq? x '...))
  (define (keyword? x) (memq x '(_ ... quote ? = and or not list list-rest cons vector box)))
  (define (literal? p) (or (number? p) (string? p) (char? p) (boolean? p) (null? p)))

  (define (bad form msg . sub) (apply raise-syntax-error 'match msg form sub))

  ;; The variables a pattern binds, in order, without repeats.
  (define (pattern-vars p)
    (let walk ([p p] [acc '()])
      (cond
       [(symbol? p) (if (or (keyword? p) (memq p acc)) acc (append acc (list p)))]
       [(vector? p) (walk (vector->list p) acc)]
       [(box? p) (walk (unbox p) acc)]
       [(pair? p)
        (case (car p)
          [(quote) acc]
          [(?) (if (pair? (cdr p)) (walk (cddr p) acc) acc)]
          [(=) (if (pair? (cdr p)) (walk (cddr p) acc) acc)]
          [(not) acc]
          [(or) (if (pair? (cdr p)) (walk (cadr p) acc) acc)]
          [(and list list-rest cons vector box) (walk (cdr p) acc)]
          [else (walk (cdr p) (walk (car p) acc))])]
       [else acc])))

  ;; Code that matches the value in the variable v against p and then runs
  ;; sk, or runs fk (an expression without side effects on failure).
  (define (gen form p v sk fk)
    (cond
     [(eq? p '_) sk]
     [(ellipsis? p) (bad form "misplaced ..." p)]
     [(symbol? p) `(#%let ([,p ,v]) ,sk)]
     [(literal? p) `(#%if (#%equal? ,v (#%quote ,p)) ,sk ,fk)]
     [(vector? p) `(#%if (#%vector? ,v) ,(with-temp (lambda (t) `(#%let ([,t (#%vector->list ,v)]) ,(gen-list form (vector->list p) t sk fk)))) ,fk)]
     [(box? p) `(#%if (#%box? ,v) ,(with-temp (lambda (t) `(#%let ([,t (#%unbox ,v)]) ,(gen form (unbox p) t sk fk)))) ,fk)]
     [(not (pair? p)) (bad form "bad pattern" p)]
     [else
      (case (car p)
        [(quote) `(#%if (#%equal? ,v ,p) ,sk ,fk)]
        [(?)
         (unless (and (list? p) (>= (length p) 2)) (bad form "bad ? pattern" p))
         `(#%if (,(cadr p) ,v) ,(gen-and form (cddr p) v sk fk) ,fk)]
        [(=)
         (unless (and (list? p) (= (length p) 3)) (bad form "bad = pattern" p))
         (with-temp (lambda (t) `(#%let ([,t (,(cadr p) ,v)]) ,(gen form (caddr p) t sk fk))))]
        [(and) (gen-and form (cdr p) v sk fk)]
        [(not)
         (unless (and (list? p) (= (length p) 2)) (bad form "bad not pattern" p))
         (gen form (cadr p) v fk sk)]
        [(or)
         (unless (and (list? p) (pair? (cdr p))) (bad form "bad or pattern" p))
         (let ([vars (pattern-vars (cadr p))] [succeed (gensym 'succeed)])
           `(#%let ([,succeed (#%lambda ,vars ,sk)])
              ,(let loop ([alts (cdr p)])
                 (if (null? alts)
                     fk
                     (gen form (car alts) v `(,succeed ,@vars) (loop (cdr alts)))))))]
        [(list) (gen-list form (cdr p) v sk fk)]
        [(list-rest)
         (unless (and (list? p) (>= (length p) 2)) (bad form "bad list-rest pattern" p))
         (gen-prefix form (let loop ([l (cdr p)]) (if (null? (cdr l)) '() (cons (car l) (loop (cdr l)))))
                     (let loop ([l (cdr p)]) (if (null? (cdr l)) (car l) (loop (cdr l)))) v sk fk)]
        [(cons)
         (unless (and (list? p) (= (length p) 3)) (bad form "bad cons pattern" p))
         (gen-prefix form (list (cadr p)) (caddr p) v sk fk)]
        [(vector) `(#%if (#%vector? ,v) ,(with-temp (lambda (t) `(#%let ([,t (#%vector->list ,v)]) ,(gen-list form (cdr p) t sk fk)))) ,fk)]
        [(box)
         (unless (and (list? p) (= (length p) 2)) (bad form "bad box pattern" p))
         (gen form (box (cadr p)) v sk fk)]
        [else (gen-list form p v sk fk)])]))

  (define (with-temp f) (f (gensym 'v)))

;; Pairs whose cars match the patterns ps, the last cdr matching the
  ;; pattern rest (a whole pattern, even when it is a list form).
  (define (gen-prefix form ps rest v sk fk)
    (if (null? ps)
        (gen form rest v sk fk)
        (let ([a (gensym 'a)] [d (gensym 'd)])
          `(#%if (#%pair? ,v)
                 (#%let ([,a (#%car ,v)] [,d (#%cdr ,v)])
                   ,(gen form (car ps) a (gen-prefix form (cdr ps) rest d sk fk) fk))
                 ,fk))))

  (define (gen-and form ps v sk fk)
    (if (null? ps) sk (gen form (car ps) v (gen-and form (cdr ps) v sk fk) fk)))

  ;; A list pattern, possibly improper, possibly with one "p ..." in it.
  (define (gen-list form p v sk fk)
    (cond
     [(null? p) `(#%if (#%null? ,v) ,sk ,fk)]
     [(not (pair? p)) (gen form p v sk fk)]
     [(and (pair? (cdr p)) (ellipsis? (cadr p)))
      (let ([tail (cddr p)])
        (unless (list? tail) (bad form "a pattern after ... must be a proper list" p))
        (let ([vars (pattern-vars (car p))]
              [split (gensym 'split)] [loop (gensym 'loop)] [l (gensym 'l)] [x (gensym 'x)]
              [accs (map (lambda (x) (gensym 'acc)) (pattern-vars (car p)))])
          `(#%let ([,split (kvlib:match:match-split ,v ,(length tail))])
             (#%if ,split
                   (#%let ,loop ([,l (#%car ,split)] ,@(map (lambda (a) `[,a (#%quote ())]) accs))
                     (#%if (#%null? ,l)
                           (#%let ,(map (lambda (var a) `[,var (#%reverse ,a)]) vars accs)
                             ,(with-temp (lambda (t) `(#%let ([,t (#%cdr ,split)]) ,(gen-list form tail t sk fk)))))
                           (#%let ([,x (#%car ,l)])
                             ,(gen form (car p) x `(,loop (#%cdr ,l) ,@(map (lambda (var a) `(#%cons ,var ,a)) vars accs)) fk))))
                   ,fk))))]
     [else
      (let ([a (gensym 'a)] [d (gensym 'd)])
        `(#%if (#%pair? ,v)
               (#%let ([,a (#%car ,v)] [,d (#%cdr ,v)])
                 ,(gen form (car p) a (gen-list form (cdr p) d sk fk) fk))
               ,fk))]))

  ;; (match expr clause ...)
  (define (match . args)
    (let ([form (cons 'match args)])
      (unless (and (list? args) (pair? args)) (bad form "bad syntax"))
      (for-each (lambda (c) (unless (and (list? c) (pair? c) (pair? (cdr c))) (bad form "bad clause" c))) (cdr args))
      (let ([v (gensym 'v)])
        `(#%let ([,v ,(car args)])
           ,(let loop ([clauses (cdr args)])
              (if (null? clauses)
                  `(kvlib:match:match-failure ,v (#%quote ,(cdr args)))
                  (let* ([c (car clauses)]
                         [fail (gensym 'fail)]
                         [body (cdr c)]
                         [fail-name (and (pair? (car body)) (eq? (caar body) '=>) (pair? (cdar body)) (cadar body))]
                         [body (if fail-name (cdr body) body)])
                    (when (null? body) (bad form "clause has no body" c))
                    `(#%let ([,fail (#%lambda () ,(loop (cdr clauses)))])
                       ,(gen form (car c) v
                             (if fail-name
                                 `(#%let ([,fail-name ,fail]) ,@body)
                                 `(#%let () ,@body))
                             `(,fail))))))))))

  (define (match-lambda . clauses)
    (let ([x (gensym 'x)]) `(#%lambda (,x) (match ,x ,@clauses))))
  (define (match-lambda* . clauses)
    (let ([x (gensym 'x)]) `(#%lambda ,x (match ,x ,@clauses))))

  (define (check-bindings who bindings form)
    (unless (and (list? bindings) (andmap (lambda (b) (and (list? b) (= (length b) 2))) bindings))
      (raise-syntax-error who "bad bindings" form)))

  (define (match-let bindings . body)
    (check-bindings 'match-let bindings (list* 'match-let bindings body))
    `(match (#%list ,@(map cadr bindings))
       [,(map car bindings) (#%let () ,@body)]))

  (define (match-let* bindings . body)
    (check-bindings 'match-let* bindings (list* 'match-let* bindings body))
    (if (null? bindings)
        `(#%let () ,@body)
        `(match ,(cadar bindings)
           [,(caar bindings) (match-let* ,(cdr bindings) ,@body)])))

  ;; The variables are bound first, so the expressions may refer to them;
  ;; the matched values are then assigned to them.
  (define (match-letrec bindings . body)
    (check-bindings 'match-letrec bindings (list* 'match-letrec bindings body))
    (let ([vars (pattern-vars (map car bindings))]
          [vals (gensym 'vals)])
      `(#%let ,(map (lambda (v) `[,v (#%void)]) vars)
         (#%let ([,vals (match (#%list ,@(map cadr bindings))
                          [,(map car bindings) (#%list ,@vars)])])
           ,@(let loop ([vars vars] [i 0])
               (if (null? vars) '() (cons `(#%set! ,(car vars) (#%list-ref ,vals ,i)) (loop (cdr vars) (+ i 1))))))
         (#%let () ,@body)))))
