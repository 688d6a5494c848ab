;; The expander of the command-line form:
;;   (command-line program arguments clause ...)
;; clause: (once-each flag-clause ...), (once-any ...), (multi ...),
;; (final ...), (help-labels text ...), and last (args formals body ...);
;; flag-clause: (flags id ... help body ...), flags a text or a list of
;; texts, help a text or a list of a text and the arguments' names.
(unit/sig (command-line)
  (import)
  (define (command-line . args)
    (let* ([form (cons 'command-line args)]
           [bad (lambda (msg . sub) (apply raise-syntax-error 'command-line msg form sub))])
      (unless (and (list? args) (>= (length args) 2)) (bad "bad syntax"))
      (let loop ([clauses (cddr args)] [groups '()])
        (cond
         [(or (null? clauses) (and (pair? (car clauses)) (eq? (caar clauses) 'args)))
          (let ([finish (if (null? clauses)
                            '(lambda (flags) (void))
                            (let ([c (car clauses)])
                              (unless (null? (cdr clauses)) (bad "args clause must be last" c))
                              (unless (pair? (cdr c)) (bad "bad args clause" c))
                              `(lambda (flags . ,(cadr c)) ,@(if (null? (cddr c)) '((void)) (cddr c)))))])
            `(parse-command-line ,(car args) ,(cadr args)
                                 (list ,@(reverse groups))
                                 ,finish
                                 (lambda (help) (display help) (exit 0))))]
         [else
          (let ([c (car clauses)])
            (unless (and (list? c) (pair? c) (memq (car c) '(once-each once-any multi final help-labels)))
              (bad "bad clause" c))
            (loop (cdr clauses)
                  (cons (if (eq? (car c) 'help-labels)
                            `(list 'help-labels ,@(cdr c))
                            `(list ',(car c) ,@(map (lambda (fc) (flag-clause bad fc)) (cdr c))))
                        groups)))]))))

  (define (flag-clause bad fc)
    (unless (and (list? fc) (pair? fc)) (bad "bad flag clause" fc))
    (let* ([flags (if (string? (car fc)) (list (car fc)) (car fc))]
           [_ (unless (and (list? flags) (andmap string? flags)) (bad "flags are not strings" fc))]
           [ids (let loop ([l (cdr fc)]) (if (and (pair? l) (symbol? (car l))) (cons (car l) (loop (cdr l))) '()))]
           [rest (list-tail (cdr fc) (length ids))])
      (unless (and (pair? rest) (or (string? (car rest)) (and (list? (car rest)) (pair? (car rest)) (andmap string? (car rest)))))
        (bad "missing help text" fc))
      (let ([help (if (string? (car rest))
                      (cons (car rest) (map symbol->string ids))
                      (car rest))])
        (unless (= (length help) (+ 1 (length ids))) (bad "help text names a different number of arguments" fc))
        `(list ',flags
               (lambda (flag ,@ids) ,@(if (null? (cdr rest)) '((void)) (cdr rest)))
               ',help)))))
