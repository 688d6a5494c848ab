;; parse-command-line: switches of a command line by a table of their
;; kinds, handlers and help texts.
(require-relative-library "cmdlines.ss")
(unit/sig kvlib:command-line^
  (import)

  ;; (parse-command-line program arguments table finish help [unknown])
  ;; table: ((kind clause ...) ...), kind once-each, once-any, multi, final
  ;; or help-labels; a clause is ((flag ...) handler (help arg-name ...)),
  ;; the handler taking the flag and one argument per arg-name (a
  ;; help-labels clause is a list of texts). finish gets the list of the
  ;; handlers' results in order, then the remaining arguments; its arity
  ;; says how many it takes. help gets the help text; unknown gets an
  ;; unknown flag.
  (define parse-command-line
    (case-lambda
     [(program args table finish help)
      (parse-command-line program args table finish help
                          (lambda (flag) (error (string->symbol program) "unknown flag: ~a" flag)))]
     [(program args table finish help unknown)
      (unless (string? program) (raise-type-error 'parse-command-line "program name string" program))
      (unless (and (vector? args) (andmap string? (vector->list args)))
        (raise-type-error 'parse-command-line "vector of argument strings" args))
      (check-table table)
      (unless (procedure? finish) (raise-type-error 'parse-command-line "procedure" finish))
      (let* ([who (string->symbol program)]
             [clauses (apply append
                             (map (lambda (group)
                                    (if (eq? (car group) 'help-labels)
                                        '()
                                        (map (lambda (c) (list (car group) c group)) (cdr group))))
                                  table))]
             [find (lambda (flag)
                     (let loop ([l clauses])
                       (cond [(null? l) #f]
                             [(member flag (car (cadar l))) (car l)]
                             [else (loop (cdr l))])))]
             [used '()]
             [help-text (help-text program table finish)])
        (let loop ([args (expand-combined (vector->list args) find)] [results '()] [final? #f])
          (let ([done (lambda (rest)
                        (let ([n (length rest)])
                          (unless (procedure-arity-includes? finish (+ n 1))
                            (error who "expects ~a on the command line, given ~a argument~a~a"
                                   (arity-text finish) n (if (= n 1) "" "s")
                                   (if (= n 0) "" (apply string-append ": " (map (lambda (a) (string-append a " ")) rest)))))
                          (apply finish (reverse results) rest)))])
            (cond
             [(null? args) (done '())]
             [(or final? (not (flag? (car args)))) (done args)]
             [(string=? (car args) "--") (done (cdr args))]
             [(and (member (car args) '("-h" "--help")) (not (find (car args))))
              (help help-text)
              (loop (cdr args) results final?)]
             [(find (car args))
              => (lambda (entry)
                   (let* ([kind (car entry)] [clause (cadr entry)] [group (caddr entry)]
                          [flag (car args)]
                          [handler (cadr clause)]
                          [names (cdaddr clause)]
                          [n (length names)])
                     (case kind
                       [(once-each)
                        (when (memq clause used)
                          (error who "the ~a flag can only be specified once" flag))]
                       [(once-any)
                        (when (ormap (lambda (c) (memq c used)) (cdr group))
                          (error who "only one instance of one flag from ~s is allowed"
                                 (apply append (map car (cdr group)))))])
                     (set! used (cons clause used))
                     (when (< (length (cdr args)) n)
                       (error who "~a flag needs ~a argument~a: ~a" flag n (if (= n 1) "" "s")
                              (let loop ([l names]) (if (null? l) "" (string-append "<" (car l) ">" (if (null? (cdr l)) "" " ") (loop (cdr l)))))))
                     (let ([v (apply handler flag (list-head (cdr args) n))])
                       (loop (list-tail (cdr args) n) (cons v results) (eq? kind 'final)))))]
             [else (unknown (car args)) (loop (cdr args) results final?)]))))]))

  (define (list-head l n) (if (= n 0) '() (cons (car l) (list-head (cdr l) (- n 1)))))

  ;; "-x", "+x", "--x": a sign and then no digit or point (so "-5" and
  ;; "-.5" are arguments)
  (define (flag? s)
    (and (> (string-length s) 1) (memv (string-ref s 0) '(#\- #\+))
         (not (char-numeric? (string-ref s 1)))
         (not (char=? (string-ref s 1) #\.))))

  ;; "-abc" stands for "-a" "-b" "-c" when it is not a flag itself.
  (define (expand-combined args find)
    (let loop ([args args])
      (cond
       [(null? args) '()]
       [(string=? (car args) "--") args]
       [(and (flag? (car args)) (> (string-length (car args)) 2)
             (not (char=? (string-ref (car args) 1) (string-ref (car args) 0)))
             (not (find (car args))))
        (let ([s (car args)])
          (append (map (lambda (c) (string (string-ref s 0) c)) (cdr (string->list s)))
                  (loop (cdr args))))]
       [else (cons (car args) (loop (cdr args)))])))

  (define (check-table table)
    (let ([bad (lambda (what v) (raise-type-error 'parse-command-line what v))])
      (unless (list? table) (bad "table as a list" table))
      (for-each
       (lambda (group)
         (unless (and (pair? group) (memq (car group) '(once-each once-any multi final help-labels)) (list? group))
           (bad "table entry starting with once-each, once-any, multi, final or help-labels" group))
         (for-each
          (lambda (c)
            (if (eq? (car group) 'help-labels)
                (unless (string? c) (bad "help-labels string" c))
                (unless (and (list? c) (= (length c) 3)
                             (list? (car c)) (pair? (car c)) (andmap flag? (car c))
                             (procedure? (cadr c))
                             (list? (caddr c)) (pair? (caddr c)) (andmap string? (caddr c))
                             (procedure-arity-includes? (cadr c) (length (caddr c))))
                  (bad "clause of flags, a handler and help texts that fit the handler's arity" c))))
          (cdr group)))
       table)))

  (define (arity-text f)
    (let loop ([n 1])
      (cond [(and (procedure-arity-includes? f n) (not (procedure-arity-includes? f (+ n 1))))
             (format "~a argument~a" (- n 1) (if (= n 2) "" "s"))]
            [(procedure-arity-includes? f n) (format "at least ~a argument~a" (- n 1) (if (= n 2) "" "s"))]
            [(> n 20) "arguments"]
            [else (loop (+ n 1))])))

  (define (help-text program table finish)
    (let ([p (open-output-string)])
      (fprintf p "~a [ <flag> ... ]~n" program)
      (fprintf p " where <flag> is one of~n")
      (for-each
       (lambda (group)
         (for-each
          (lambda (c)
            (if (eq? (car group) 'help-labels)
                (fprintf p " ~a~n" c)
                (begin
                  (fprintf p "~a " (if (memq (car group) '(multi)) " *" (if (eq? (car group) 'once-any) " /" "  ")))
                  (let loop ([flags (car c)] [first? #t])
                    (unless (null? flags)
                      (unless first? (display ", " p))
                      (display (car flags) p)
                      (loop (cdr flags) #f)))
                  (for-each (lambda (a) (fprintf p " <~a>" a)) (cdaddr c))
                  (fprintf p " : ~a~n" (caaddr c)))))
          (cdr group)))
       table)
      (fprintf p "  --help, -h : Show this help~n")
      (fprintf p "  -- : Do not treat any remaining argument as a flag (at this level)~n")
      (get-output-string p))))
