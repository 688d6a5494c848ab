;; Expanders of the forms of macro.ss: those of macroxr.ss and class-asi,
;; class*-asi and opt-lambda.
(compound-unit/sig
  (import)
  (link [x : (send* local recur rec evcase nor nand signature->symbols)
           ((require-relative-library "macroxr.ss"))]
        [c : (class-asi class*-asi opt-lambda)
           ((unit/sig (class-asi class*-asi opt-lambda)
              (import)
              ;; (class-asi super clause ...): a class whose
              ;; initialisation arguments are all passed on
              (define (class-asi super . clauses) `(class ,super args ,@clauses))
              (define (class*-asi super interfaces . clauses) `(class* ,super ,interfaces args ,@clauses))
              ;; (opt-lambda (req ... [opt default] ... . rest) body ...)
              (define (opt-lambda formals . body)
                (let loop ([f formals] [req '()])
                  (cond
                   [(and (pair? f) (symbol? (car f))) (loop (cdr f) (cons (car f) req))]
                   [else
                    (let* ([opts (let o ([f f]) (if (pair? f) (cons (car f) (o (cdr f))) '()))]
                           [rest (let r ([f f]) (if (pair? f) (r (cdr f)) f))]
                           [req (reverse req)])
                      (unless (andmap (lambda (o) (and (list? o) (= (length o) 2) (symbol? (car o)))) opts)
                        (raise-syntax-error 'opt-lambda "bad optional argument" (list* 'opt-lambda formals body)))
                      `(case-lambda
                        ,@(let clauses ([given '()] [left opts])
                            (if (null? left)
                                (list `[,(append req (map car given) rest) ,@body])
                                (cons `[,(append req (map car given))
                                        (#%let* (,@left ,@(if (symbol? rest) `([,rest (#%quote ())]) '()))
                                          ,@body)]
                                      (clauses (append given (list (car left))) (cdr left)))))))]))))
            )])
  (export (open x) (open c)))
