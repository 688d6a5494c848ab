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

  ;; The names of shared parts while a value with sharing is converted: a
  ;; hash table from a part to its name.
  (define names #f)
  (define (name-of v)
    (and names (hash-table-get names v (lambda () #f))))

  (define (convert v)
    (or (name-of v)
        ((current-print-convert-hook) v basic convert)))

  (define (compound? v) (or (pair? v) (vector? v) (box? v)))

  (define (basic v)
    (cond
     [(number? v) (number-expr v)]
     [(boolean? v) (if (booleans-as-true/false) (if v 'true 'false) v)]
     [(null? v) (if (constructor-style-printing) 'empty ''())]
     [(void? v) '(void)]
     [(self-quoting? v) v]
     [(symbol? v) `(quote ,v)]
     [(not (compound? v)) (opaque v)]
     [(constructor-style-printing) (constructor v)]
     [(quasi-read-style-printing) (list 'quasiquote (quasi-parts v))]
     [(quotable-parts? v) (list 'quote v)]
     [else (constructor v)]))

  ;; (list a b), (list* a b rest) or (cons a rest) by abbreviate-cons-as-list;
  ;; the chain of pairs stops at a shared one
  (define (constructor v)
    (cond
     [(pair? v)
      (let loop ([l (cdr v)] [elems (list (car v))])
        (if (and (pair? l) (not (name-of l)))
            (loop (cdr l) (cons (car l) elems))
            (let ([elems (map convert (reverse elems))])
              (cond
               [(not (abbreviate-cons-as-list))
                (let nest ([e elems]) (if (null? e) (convert l) `(cons ,(car e) ,(nest (cdr e)))))]
               [(null? l) `(list ,@elems)]
               [else `(list* ,@elems ,(convert l))]))))]
     [(vector? v) `(vector ,@(map convert (vector->list v)))]
     [else `(box ,(convert (unbox v)))]))

  ;; Data that a quote gives back as it is (the value itself may be shared:
  ;; its parts may not).
  (define (quotable? v) (and (not (name-of v)) (quotable-parts? v)))
  (define (quotable-parts? v)
    (cond [(pair? v) (and (quotable? (car v)) (quotable? (cdr v)))]
          [(vector? v) (andmap quotable? (vector->list v))]
          [(box? v) (quotable? (unbox v))]
          [else (or (null? v) (symbol? v) (number? v) (string? v) (char? v)
                    (and (boolean? v) (not (booleans-as-true/false))))]))

  ;; Data inside a quasiquote: shared parts and parts that are not data are
  ;; unquoted.
  (define (quasi v)
    (cond
     [(name-of v) => (lambda (n) (list 'unquote n))]
     [else (quasi-parts v)]))
  (define (quasi-parts v)
    (cond
     [(pair? v) (cons (quasi (car v)) (quasi (cdr v)))]
     [(vector? v) (list->vector (map quasi (vector->list v)))]
     [(box? v) (box (quasi (unbox v)))]
     [(or (null? v) (symbol? v) (number? v) (string? v) (char? v)) v]
     [else (list 'unquote (convert v))]))

  ;; The parts of a value reached more than once, in the order first met,
  ;; and whether one of them holds itself.
  (define (sharing v)
    (let ([seen (make-hash-table)] [path (make-hash-table)] [shared '()] [cycle? #f])
      (let walk ([v v])
        (when (compound? v)
          (cond
           [(hash-table-get seen v (lambda () #f))
            (when (hash-table-get path v (lambda () #f)) (set! cycle? #t))
            (unless (memq v shared) (set! shared (cons v shared)))]
           [else
            (hash-table-put! seen v #t)
            (hash-table-put! path v #t)
            (cond [(pair? v) (walk (car v)) (walk (cdr v))]
                  [(vector? v) (for-each walk (vector->list v))]
                  [else (walk (unbox v))])
            (hash-table-remove! path v)])))
      (values (reverse shared) cycle?)))

  ;; The expression of a value; with show-sharing, or always for a value
  ;; that holds itself, shared parts are named in a shared form.
  (define (print-convert v)
    (let-values ([(shared cycle?) (sharing v)])
      (if (or (null? shared) (not (or cycle? (show-sharing))))
          (convert v)
          (let ([table (make-hash-table)] [saved names])
            (let loop ([l shared] [i 1])
              (unless (null? l)
                (hash-table-put! table (car l) (string->symbol (format "-~a-" i)))
                (loop (cdr l) (+ i 1))))
            (dynamic-wind
             (lambda () (set! names table))
             (lambda ()
               ;; a part's own definition is not its name
               `(shared ,(map (lambda (part)
                                (list (hash-table-get table part)
                                      ((current-print-convert-hook) part basic convert)))
                              shared)
                  ,(convert v)))
             (lambda () (set! names saved)))))))

  (define (opaque v)
    (cond
     [(procedure? v) (if (primitive? v) (string->symbol (primitive-name v)) '(lambda ...))]
     [(struct? v) (let ([fields (vector->list (struct->vector v))])
                    (cons (string->symbol (string-append "make-" (let ([n (symbol->string (car fields))])
                                                                     (if (and (> (string-length n) 7) (string=? (substring n 0 7) "struct:"))
                                                                         (substring n 7 (string-length n)) n))))
                          (map convert (cdr fields))))]
     [else (string->symbol (let ([p (open-output-string)]) (write v p) (get-output-string p)))]))

  ;; The expression of one part, for a hook's sub-conversions.
  (define (print-convert-expr v) (convert v)))
