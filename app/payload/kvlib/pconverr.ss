;; Print conversion: a value as an expression that would produce it.
(require-relative-library "pconvers.ss")
(unit/sig kvlib:print-convert^
  (import)
  (define (flag v) (and v #t))
  ;; constructor style: (list 1 2), (cons 1 2), (vector ...); otherwise
  ;; quasi-read style when quasi-read-style-printing is on: `(1 ,(f) 2),
  ;; else quoted data '(1 2)
  (define constructor-style-printing (make-parameter #f flag))
  (define quasi-read-style-printing (make-parameter #t flag))
  (define abbreviate-cons-as-list (make-parameter #t flag))
  (define booleans-as-true/false (make-parameter #t flag))
  (define whole/fractional-exact-numbers (make-parameter #f flag))
  (define show-sharing (make-parameter #t flag))
  ;; (hook value basic-convert sub-convert): a conversion of its own, or
  ;; the result of basic-convert
  (define current-print-convert-hook
    (make-parameter (lambda (v basic sub) (basic v))
                    (lambda (p) (unless (and (procedure? p) (procedure-arity-includes? p 3))
                                  (raise-type-error 'current-print-convert-hook "procedure (arity 3)" p))
                      p)))

  (define (self-quoting? v)
    (or (number? v) (string? v) (char? v) (void? v)))

  (define (number-expr n)
    (if (and (whole/fractional-exact-numbers) (exact? n) (rational? n) (not (integer? n)) (> (abs n) 1))
        (let ([w (truncate n)]) `(+ ,w ,(- n w)))
        n))

  ;; The expression of a value, and whether it is quoted data (a part
  ;; that can stand inside a quote).
  (define (convert v)
    ((current-print-convert-hook) v basic convert))

  (define (basic v)
    (cond
     [(number? v) (number-expr v)]
     [(boolean? v) (if (booleans-as-true/false) (if v 'true 'false) v)]
     [(null? v) (if (constructor-style-printing) 'empty ''())]
     [(void? v) '(void)]
     [(self-quoting? v) v]
     [(symbol? v) `(quote ,v)]
     [(constructor-style-printing)
      (cond
       [(pair? v)
        (if (and (abbreviate-cons-as-list) (list? v))
            `(list ,@(map convert v))
            `(cons ,(convert (car v)) ,(convert (cdr v))))]
       [(vector? v) `(vector ,@(map convert (vector->list v)))]
       [(box? v) `(box ,(convert (unbox v)))]
       [else (opaque v)])]
     [(or (pair? v) (vector? v) (box? v))
      (let ([q (quasi v)])
        (if (quasi-read-style-printing) (list 'quasiquote q) (list 'quote (unquasi q))))]
     [else (opaque v)]))

  ;; Data inside a quasiquote: parts that are not data are unquoted.
  (define (quasi v)
    (cond
     [(pair? v) (cons (quasi (car v)) (quasi (cdr v)))]
     [(vector? v) (list->vector (map quasi (vector->list v)))]
     [(box? v) (box (quasi (unbox v)))]
     [(or (null? v) (symbol? v) (number? v) (string? v) (char? v) (boolean? v)) v]
     [else (list 'unquote (convert v))]))
  (define (unquasi q) q)

  (define (opaque v)
    (cond
     [(procedure? v) (if (primitive? v) (string->symbol (primitive-name v)) '(lambda ...))]
     [(struct? v) (let ([fields (vector->list (struct->vector v))])
                    (cons (string->symbol (string-append "make-" (let ([n (symbol->string (car fields))])
                                                                     (if (and (> (string-length n) 7) (string=? (substring n 0 7) "struct:"))
                                                                         (substring n 7 (string-length n)) n))))
                          (map convert (cdr fields))))]
     [else (string->symbol (let ([p (open-output-string)]) (write v p) (get-output-string p)))]))

  (define (print-convert v) (convert v))
  (define (print-convert-expr v) (convert v)))
