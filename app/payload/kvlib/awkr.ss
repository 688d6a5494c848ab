;; awk: a loop over records with per-record clauses, and the match
;; procedures its clauses use.
;;   (awk next-record-expr (field-id ...) ((state-id init) ...) clause ...)
;; next-record-expr gives a record's fields as values, the first an end
;; of file object at the end; a clause is (test body ...), where a test
;; text or regexp is matched against the first field, (else body ...) runs
;; when no clause before it ran, (/ regexp / (id ...) body ...) binds the
;; ids to the submatches of the first field, (range start end body ...)
;; runs from a record where start holds to the next where end holds, and
;; (after body ...) runs at the end and gives the result; without it the
;; result is the state values.
(unit/sig (awk match:start match:end match:substring regexp-exec)
  (import)
  ;; A match: the string and the list of position pairs.
  (define (regexp-exec re s)
    (let ([m (regexp-match-positions re s)]) (and m (cons s m))))
  (define (position who m i)
    (unless (and (pair? m) (string? (car m))) (raise-type-error who "match" m))
    (let ([p (list-ref (cdr m) i)]) (and p p)))
  (define match:start (case-lambda [(m) (match:start m 0)] [(m i) (let ([p (position 'match:start m i)]) (and p (car p)))]))
  (define match:end (case-lambda [(m) (match:end m 0)] [(m i) (let ([p (position 'match:end m i)]) (and p (cdr p)))]))
  (define match:substring
    (case-lambda [(m) (match:substring m 0)]
                 [(m i) (let ([p (position 'match:substring m i)]) (and p (substring (car m) (car p) (cdr p))))]))
  (define (awk next fields states . clauses)
    (let ([form (list* 'awk next fields states clauses)]
          [loop (gensym 'loop)] [ran (gensym 'ran)])
      (unless (and (list? fields) (pair? fields) (andmap symbol? fields)) (raise-syntax-error 'awk "bad field list" form))
      (unless (and (list? states) (andmap (lambda (s) (and (list? s) (= (length s) 2) (symbol? (car s)))) states))
        (raise-syntax-error 'awk "bad state list" form))
      (let* ([after (let find ([c clauses]) (cond [(null? c) #f] [(and (pair? (car c)) (eq? (caar c) 'after)) (car c)] [else (find (cdr c))]))]
             [clauses (let drop ([c clauses]) (cond [(null? c) '()] [(eq? (car c) after) (drop (cdr c))] [else (cons (car c) (drop (cdr c)))]))]
             [field (car fields)]
             [test-expr (lambda (t) (if (string? t) `(#%regexp-match ,t ,field) t))]
             [body-of (lambda (b) (if (null? b) '((#%void)) b))]
             ;; one flag per range clause: inside the range
             [ranges (map (lambda (c) (and (pair? c) (eq? (car c) 'range) (gensym 'in-range))) clauses)])
        `(#%let ,(append (map (lambda (s) `[,(car s) ,(cadr s)]) states)
                         (map (lambda (r) `[,r #f]) (filter-flags ranges)))
           (#%let ,loop ()
             (#%call-with-values (#%lambda () ,next)
               (#%lambda ,fields
                 (#%if (#%eof-object? ,field)
                       (#%void)
                       (#%let ([,ran #f])
                         ,@(map (lambda (c flag)
                                  (unless (and (list? c) (pair? c)) (raise-syntax-error 'awk "bad clause" form c))
                                  (cond
                                   [(eq? (car c) 'else) `(#%unless ,ran ,@(body-of (cdr c)))]
                                   ;; (/ regexp / (id ...) body ...): the ids bound to its submatches
                                   [(eq? (car c) '/)
                                    (unless (and (>= (length c) 4) (eq? (caddr c) '/) (list? (cadddr c)) (andmap symbol? (cadddr c)))
                                      (raise-syntax-error 'awk "bad regexp clause" form c))
                                    (let ([m (gensym 'm)] [ids (cadddr c)])
                                      `(#%let ([,m (#%regexp-match ,(cadr c) ,field)])
                                         (#%when ,m
                                           (#%set! ,ran #t)
                                           (#%let ,(let bind ([ids ids] [k 1])
                                                     (if (null? ids) '() (cons `[,(car ids) (#%list-ref ,m ,k)] (bind (cdr ids) (+ k 1)))))
                                             ,@(body-of (cddddr c))))))]
                                   ;; (range start end body ...): from a record where start
                                   ;; holds to the next where end holds, both included
                                   [(eq? (car c) 'range)
                                    (unless (>= (length c) 3) (raise-syntax-error 'awk "bad range clause" form c))
                                    `(#%when (#%or ,flag ,(test-expr (cadr c)))
                                       (#%set! ,flag #t)
                                       (#%set! ,ran #t)
                                       ,@(body-of (cdddr c))
                                       (#%when ,(test-expr (caddr c)) (#%set! ,flag #f)))]
                                   [else
                                    `(#%when ,(test-expr (car c))
                                       (#%set! ,ran #t)
                                       ,@(body-of (cdr c)))]))
                                clauses ranges)
                         (,loop))))))
           ,(if after `(#%let () ,@(body-of (cdr after))) `(#%values ,@(map car states)))))))

  (define (filter-flags l) (cond [(null? l) '()] [(car l) (cons (car l) (filter-flags (cdr l)))] [else (filter-flags (cdr l))])))
