;; The list and function library.
(require-relative-library "functios.ss")
(unit/sig kvlib:function^
  (import)

  (define (check-procedure who f)
    (unless (procedure? f) (raise-type-error who "procedure" f)))
  (define (check-list who l)
    (unless (list? l) (raise-type-error who "list" l)))

  ;; (foldl f init l ...): f gets the elements then the accumulated value,
  ;; from the left; foldr from the right.
  (define (fold who from-right?)
    (lambda (f init l . ls)
      (check-procedure who f)
      (let ([lists (cons l ls)])
        (for-each (lambda (l) (check-list who l)) lists)
        (unless (andmap (lambda (x) (= (length x) (length l))) lists)
          (raise-mismatch-error who "all lists must have the same length: " lists))
        (if from-right?
            (let loop ([lists lists])
              (if (null? (car lists))
                  init
                  (apply f (append (map car lists) (list (loop (map cdr lists)))))))
            (let loop ([acc init] [lists lists])
              (if (null? (car lists))
                  acc
                  (loop (apply f (append (map car lists) (list acc))) (map cdr lists))))))))
  (define foldl (fold 'foldl #f))
  (define foldr (fold 'foldr #t))

  (define (filter keep? l)
    (check-procedure 'filter keep?)
    (check-list 'filter l)
    (let loop ([l l])
      (cond [(null? l) '()]
            [(keep? (car l)) (cons (car l) (loop (cdr l)))]
            [else (loop (cdr l))])))

  ;; A stable merge sort; less-or-equal? says whether its first argument
  ;; may come before its second.
  (define (mergesort l less-or-equal?)
    (check-list 'mergesort l)
    (check-procedure 'mergesort less-or-equal?)
    (let sort ([l l] [n (length l)])
      (if (< n 2)
          (if (= n 1) (list (car l)) '())
          (let* ([half (quotient n 2)]
                 [a (sort l half)]
                 [b (sort (list-tail l half) (- n half))])
            (let merge ([a a] [b b])
              (cond [(null? a) b]
                    [(null? b) a]
                    [(less-or-equal? (car a) (car b)) (cons (car a) (merge (cdr a) b))]
                    [else (cons (car b) (merge a (cdr b)))]))))))

  ;; Quicksort over a vector copy of the list: Hoare's partition, where a
  ;; comes strictly before b when (less-or-equal? b a) is false.
  (define (quicksort l less-or-equal?)
    (check-list 'quicksort l)
    (check-procedure 'quicksort less-or-equal?)
    (let ([v (list->vector l)]
          [less? (lambda (a b) (not (less-or-equal? b a)))])
      (let sort ([lo 0] [hi (- (vector-length v) 1)])
        (when (< lo hi)
          (let ([pivot (vector-ref v (quotient (+ lo hi) 2))])
            (let loop ([i lo] [j hi])
              (let ([i (let up ([i i]) (if (less? (vector-ref v i) pivot) (up (+ i 1)) i))]
                    [j (let down ([j j]) (if (less? pivot (vector-ref v j)) (down (- j 1)) j))])
                (if (<= i j)
                    (let ([t (vector-ref v i)])
                      (vector-set! v i (vector-ref v j))
                      (vector-set! v j t)
                      (if (<= (+ i 1) (- j 1))
                          (loop (+ i 1) (- j 1))
                          (begin (sort lo (- j 1)) (sort (+ i 1) hi))))
                    (begin (sort lo j) (sort i hi))))))))
      (vector->list v)))

  (define (compose . fs)
    (for-each (lambda (f) (check-procedure 'compose f)) fs)
    (cond [(null? fs) (lambda args (apply values args))]
          [(null? (cdr fs)) (car fs)]
          [else (let ([f (car fs)] [g (apply compose (cdr fs))])
                  (lambda args (call-with-values (lambda () (apply g args)) f)))]))

  (define (identity x) x)

  (define (nth who n)
    (lambda (l)
      (unless (and (pair? l) (list? l)) (raise-type-error who "non-empty list" l))
      (let loop ([rest l] [i n])
        (cond [(null? rest) (raise-mismatch-error who "list contains too few elements: " l)]
              [(= i 0) (car rest)]
              [else (loop (cdr rest) (- i 1))]))))
  (define first (nth 'first 0))
  (define second (nth 'second 1))
  (define third (nth 'third 2))
  (define fourth (nth 'fourth 3))
  (define fifth (nth 'fifth 4))
  (define sixth (nth 'sixth 5))
  (define seventh (nth 'seventh 6))
  (define eighth (nth 'eighth 7))

  (define (rest l)
    (unless (and (pair? l) (list? l)) (raise-type-error 'rest "non-empty list" l))
    (cdr l))

  (define (last-pair l)
    (unless (pair? l) (raise-type-error 'last-pair "pair" l))
    (let loop ([l l]) (if (pair? (cdr l)) (loop (cdr l)) l)))

  (define (last l)
    (unless (and (pair? l) (list? l)) (raise-type-error 'last "non-empty list" l))
    (car (last-pair l)))

  ;; (remove item list [equal?]): the list without the first element equal
  ;; to item; (remove* items list [equal?]) drops every element equal to
  ;; one of the items.
  (define (remover who default-equal? all?)
    (letrec ([remover
              (case-lambda
               [(item l) (remover item l default-equal?)]
               [(item l same?)
                (when all? (check-list who item))
                (check-list who l)
                (check-procedure who same?)
                (let ([drop? (if all?
                                 (lambda (x) (ormap (lambda (i) (same? i x)) item))
                                 (lambda (x) (same? item x)))])
                  (let loop ([l l])
                    (cond [(null? l) '()]
                          [(drop? (car l)) (if all? (loop (cdr l)) (cdr l))]
                          [else (cons (car l) (loop (cdr l)))])))])])
      remover))
  (define remove (remover 'remove equal? #f))
  (define remq (remover 'remq eq? #f))
  (define remv (remover 'remv eqv? #f))
  (define remove* (remover 'remove* equal? #t))
  (define remq* (remover 'remq* eq? #t))
  (define remv* (remover 'remv* eqv? #t))

  (define (assf f l)
    (check-procedure 'assf f)
    (check-list 'assf l)
    (let loop ([l l])
      (cond [(null? l) #f]
            [(not (pair? (car l))) (raise-type-error 'assf "list of pairs" l)]
            [(f (caar l)) (car l)]
            [else (loop (cdr l))])))

  (define (memf f l)
    (check-procedure 'memf f)
    (check-list 'memf l)
    (let loop ([l l])
      (cond [(null? l) #f]
            [(f (car l)) l]
            [else (loop (cdr l))])))

  (define (check-count who n)
    (unless (and (integer? n) (exact? n) (>= n 0)) (raise-type-error who "non-negative exact integer" n)))

  (define (build-list n f)
    (check-count 'build-list n)
    (check-procedure 'build-list f)
    (let loop ([i (- n 1)] [acc '()])
      (if (< i 0) acc (loop (- i 1) (cons (f i) acc)))))

  ;; (build-X n f): a string or vector of the n values of f from 0 up.
  (define (builder who make put! check-element)
    (lambda (n f)
      (check-count who n)
      (check-procedure who f)
      (let ([v (make n)])
        (let loop ([i 0])
          (when (< i n)
            (put! v i (check-element (f i)))
            (loop (+ i 1))))
        v)))
  (define build-string
    (builder 'build-string make-string string-set!
             (lambda (c)
               (unless (char? c) (raise-type-error 'build-string "procedure returning a character" c))
               c)))
  (define build-vector (builder 'build-vector make-vector vector-set! (lambda (x) x)))

  (define cons? pair?)
  (define empty '())
  (define empty? null?)
  (define (nonempty-list? l) (and (pair? l) (list? l)))

  ;; (loop-until start done? next f): f on start, (next start) ... until
  ;; done? holds.
  (define (loop-until start done? next f)
    (let loop ([i start])
      (unless (done? i)
        (f i)
        (loop (next i)))))

  (define (boolean=? a b)
    (unless (boolean? a) (raise-type-error 'boolean=? "boolean" a))
    (unless (boolean? b) (raise-type-error 'boolean=? "boolean" b))
    (eq? a b))

  (define (symbol=? a b)
    (unless (symbol? a) (raise-type-error 'symbol=? "symbol" a))
    (unless (symbol? b) (raise-type-error 'symbol=? "symbol" b))
    (eq? a b))

  ;; The list without later repeats of its elements.
  (define remove-duplicates
    (case-lambda
     [(l) (remove-duplicates l equal?)]
     [(l same?)
      (check-list 'remove-duplicates l)
      (check-procedure 'remove-duplicates same?)
      (let loop ([l l] [seen '()])
        (cond [(null? l) (reverse seen)]
              [(ormap (lambda (s) (same? s (car l))) seen) (loop (cdr l) seen)]
              [else (loop (cdr l) (cons (car l) seen))]))]))

  ;; The number of elements for which the predicate holds.
  (define (count f l)
    (check-procedure 'count f)
    (check-list 'count l)
    (let loop ([l l] [n 0])
      (cond [(null? l) n]
            [(f (car l)) (loop (cdr l) (+ n 1))]
            [else (loop (cdr l) n)]))))
