;; Compatibility names of other Scheme systems.
(require-relative-library "compats.ss")
(unit/sig kvlib:compat^
  (import)
  (define (1+ x) (+ x 1))
  (define (1- x) (- x 1))
  (define <=? <=)
  (define <? <)
  (define =? =)
  (define >? >)
  (define >=? >=)
  (define (atom? x) (not (pair? x)))
  (define (bound? s)
    (unless (symbol? s) (raise-type-error 'bound? "symbol" s))
    (defined? s))
  (define gentemp gensym)

  ;; Property lists of symbols.
  (define properties (make-hash-table))
  (define (getprop s key . default)
    (unless (symbol? s) (raise-type-error 'getprop "symbol" s))
    (let ([a (assq key (hash-table-get properties s (lambda () '())))])
      (cond [a (cdr a)] [(pair? default) (car default)] [else #f])))
  (define (putprop s key v)
    (unless (symbol? s) (raise-type-error 'putprop "symbol" s))
    (let* ([l (hash-table-get properties s (lambda () '()))]
           [a (assq key l)])
      (if a (set-cdr! a v) (hash-table-put! properties s (cons (cons key v) l)))
      (void)))

  (define (real-time) (current-milliseconds))

  ;; (sort less? list) or (sort list less?): a stable merge sort.
  (define (sort a b)
    (let-values ([(less? l) (if (procedure? a) (values a b) (values b a))])
      (unless (procedure? less?) (raise-type-error 'sort "procedure" less?))
      (unless (list? l) (raise-type-error 'sort "list" l))
      (let loop ([l l] [n (length l)])
        (if (< n 2)
            (if (= n 1) (list (car l)) '())
            (let* ([h (quotient n 2)] [x (loop l h)] [y (loop (list-tail l h) (- n h))])
              (let merge ([x x] [y y])
                (cond [(null? x) y]
                      [(null? y) x]
                      [(less? (car y) (car x)) (cons (car y) (merge x (cdr y)))]
                      [else (cons (car x) (merge (cdr x) y))])))))))

  ;; A read-eval-print loop, with an evaluator of its own when given one.
  (define new-cafe
    (case-lambda
     [() (read-eval-print-loop)]
     [(evaluate)
      (unless (procedure? evaluate) (raise-type-error 'new-cafe "procedure" evaluate))
      (parameterize ([current-eval (lambda (e) (evaluate e))])
        (read-eval-print-loop))])))
