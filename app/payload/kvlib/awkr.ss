;; awk: a loop over records with per-record clauses, and the match
;; procedures its clauses use.
;;   (awk next-record-expr (field-id ...) ((state-id init) ...) clause ...)
;; next-record-expr gives a record's fields as values, the first an end
;; of file object at the end; a clause is (test body ...), where a test
;; text or regexp is matched against the first field, (else body ...) runs
;; when no clause before it ran, and (after body ...) runs at the end and
;; gives the result; without it the result is the state values.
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
             [clauses (let drop ([c clauses]) (cond [(null? c) '()] [(eq? (car c) after) (drop (cdr c))] [else (cons (car c) (drop (cdr c)))]))])
        `(#%let ,(map (lambda (s) `[,(car s) ,(cadr s)]) states)
           (#%let ,loop ()
             (#%call-with-values (#%lambda () ,next)
               (#%lambda ,fields
                 (#%if (#%eof-object? ,(car fields))
                       (#%void)
                       (#%let ([,ran #f])
                         ,@(map (lambda (c)
                                  (unless (and (list? c) (pair? c)) (raise-syntax-error 'awk "bad clause" form c))
                                  (let ([test (car c)] [body (if (null? (cdr c)) '((#%void)) (cdr c))])
                                    (if (eq? test 'else)
                                        `(#%unless ,ran ,@body)
                                        `(#%when ,(if (string? test) `(#%regexp-match ,test ,(car fields)) test)
                                           (#%set! ,ran #t)
                                           ,@body))))
                                clauses)
                         (,loop))))))
           ,(if after `(#%let () ,@(if (null? (cdr after)) '((#%void)) (cdr after))) `(#%values ,@(map car states))))))))
