;; The pretty printer: the written form of a value broken into indented
;; lines so that each fits in pretty-print-columns where it can.
(require-relative-library "prettys.ss")
(unit/sig kvlib:pretty-print^
  (import)

  (define (columns-guard v)
    (unless (or (eq? v 'infinity) (and (integer? v) (exact? v) (> v 0)))
      (raise-type-error 'pretty-print-columns "positive exact integer or 'infinity" v))
    v)
  (define (depth-guard v)
    (unless (or (not v) (and (integer? v) (exact? v) (>= v 0)))
      (raise-type-error 'pretty-print-depth "non-negative exact integer or #f" v))
    v)
  (define (procedure-guard who arity)
    (lambda (v)
      (unless (and (procedure? v) (procedure-arity-includes? v arity))
        (raise-type-error who (format "procedure (arity ~a)" arity) v))
      v))

  (define pretty-print-columns (make-parameter 79 columns-guard))
  (define pretty-print-depth (make-parameter #f depth-guard))
  (define pretty-print-show-inexactness (make-parameter #f (lambda (v) (and v #t))))
  (define pretty-print-exact-as-decimal (make-parameter #f (lambda (v) (and v #t))))

  ;; Called at the start of each line after the first (with its number,
  ;; from 1) and once at the end (with #f), with the port, the length of
  ;; the line just finished and the columns; the result is the column
  ;; where the next line starts.
  (define pretty-print-print-line
    (make-parameter (lambda (line port length columns)
                      (newline port)
                      0)
                    (procedure-guard 'pretty-print-print-line 4)))

  ;; The text of an atom: numbers by the inexactness and decimal settings.
  (define (atom-text v display?)
    (cond
     [(and (number? v) (inexact? v) (pretty-print-show-inexactness))
      (string-append "#i" (number->string v))]
     [(and (number? v) (exact? v) (not (integer? v)) (pretty-print-exact-as-decimal) (decimal-text v))
      => (lambda (s) s)]
     [else
      (let ([p (open-output-string)])
        (if display? (display v p) (write v p))
        (get-output-string p))]))

  ;; The finite decimal form of an exact rational, or #f.
  (define (decimal-text q)
    (let loop ([d (denominator q)] [twos 0] [fives 0])
      (cond [(even? d) (loop (quotient d 2) (+ twos 1) fives)]
            [(= 0 (remainder d 5)) (loop (quotient d 5) twos (+ fives 1))]
            [(not (= d 1)) #f]
            [else
             (let* ([digits (max twos fives)]
                    [scaled (abs (* q (expt 10 digits)))]
                    [s (number->string scaled)]
                    [s (if (< (string-length s) (+ digits 1))
                           (string-append (make-string (- (+ digits 1) (string-length s)) #\0) s)
                           s)]
                    [cut (- (string-length s) digits)])
               (string-append (if (negative? q) "-" "") (substring s 0 cut) "." (substring s cut (string-length s))))])))

  (define quote-abbreviations
    '((quote . "'") (quasiquote . "`") (unquote . ",") (unquote-splicing . ",@")))

  (define (abbreviation v)
    (and (pair? v) (symbol? (car v)) (pair? (cdr v)) (null? (cddr v))
         (let ([a (assq (car v) quote-abbreviations)]) (and a (cdr a)))))

  ;; Forms whose first arguments stay on the head's line and whose body is
  ;; indented by two: the count of such arguments.
  (define (head-arguments v)
    (and (symbol? v)
         (case v
           [(lambda define define-values define-macro when unless let-values let*-values letrec-values
             with-handlers parameterize fluid-let unit/sig define-struct let-struct case syntax-rules
             match match-lambda match-let match-let* define-syntax opt-lambda case-lambda set! begin0)
            1]
           [(let let* letrec let+ do) 1]
           [(begin) 0]
           [(if) 1]
           [else #f])))

  ;; The value as a tree of texts: an atom's text, or a node holding the
  ;; opening text, the children and the closing text. The depth limit
  ;; replaces deeper parts with "...".
  (define (layout v display? depth)
    (cond
     [(and (or (pair? v) (vector? v)) (pretty-print-depth) (> depth (pretty-print-depth))) "..."]
     [(abbreviation v) => (lambda (a) (list 'prefix a (layout (cadr v) display? (and depth (+ depth 1)))))]
     [(pair? v)
      (let loop ([l v] [acc '()])
        (cond [(null? l) (list 'list "(" (reverse acc) ")" (car v))]
              [(pair? l) (loop (cdr l) (cons (layout (car l) display? (+ depth 1)) acc))]
              [else (list 'list "(" (reverse (list* (layout l display? (+ depth 1)) "." acc)) ")" #f)]))]
     [(vector? v)
      (list 'list "#(" (map (lambda (x) (layout x display? (+ depth 1))) (vector->list v)) ")" #f)]
     [(box? v) (list 'prefix "#&" (layout (unbox v) display? (+ depth 1)))]
     [else (atom-text v display?)]))

  ;; The length of a tree printed on one line.
  (define (flat-width t)
    (cond [(string? t) (string-length t)]
          [(eq? (car t) 'prefix) (+ (string-length (cadr t)) (flat-width (caddr t)))]
          [else (let ([kids (caddr t)])
                  (+ (string-length (cadr t)) (string-length (cadddr t))
                     (if (null? kids) 0 (- (length kids) 1))
                     (apply + (map flat-width kids))))]))

  (define (print-tree t port display?)
    (let* ([columns (pretty-print-columns)]
           [width (if (eq? columns 'infinity) #f columns)]
           [line 0]
           [col 0]
           [emit (lambda (s) (display s port) (set! col (+ col (string-length s))))]
           [break (lambda (indent)
                    (set! line (+ line 1))
                    (set! col ((pretty-print-print-line) line port col columns))
                    (emit (make-string (max 0 (- indent col)) #\space)))]
           [fits? (lambda (t extra) (or (not width) (<= (+ col (flat-width t) extra) width)))])
      (let out ([t t] [extra 0])
        (cond
         [(string? t) (emit t)]
         [(eq? (car t) 'prefix) (emit (cadr t)) (out (caddr t) extra)]
         [(fits? t extra)
          (emit (cadr t))
          (let loop ([kids (caddr t)] [first? #t])
            (unless (null? kids)
              (unless first? (emit " "))
              (out (car kids) 0)
              (loop (cdr kids) #f)))
          (emit (cadddr t))]
         [else
          (let* ([start col]
                 [kids (caddr t)]
                 [head (list-ref t 4)]
                 [closing (string-length (cadddr t))])
            (emit (cadr t))
            (cond
             [(null? kids) (void)]
             [(head-arguments head)
              => (lambda (n)
                   ;; a named let keeps its name and bindings on the head's line
                   (let ([n (if (and (memq head '(let let+)) (pair? (cdr kids)) (string? (cadr kids))) 2 n)])
                   ;; (head arg ... on the first line, the body indented by two
                   (out (car kids) 0)
                   (let loop ([kids (cdr kids)] [n n])
                     (unless (null? kids)
                       (if (> n 0)
                           (begin (emit " ") (out (car kids) (if (null? (cdr kids)) closing 0)))
                           (begin (break (+ start 2)) (out (car kids) (if (null? (cdr kids)) closing 0))))
                       (loop (cdr kids) (- n 1))))))]
             [(and (string? (car kids)) (symbol? head) (pair? (cdr kids))
                   (fits? (car kids) (+ 1 (flat-width (cadr kids)))))
              ;; (f a
              ;;    b): the arguments under the first one
              (out (car kids) 0)
              (emit " ")
              (let ([indent col])
                (let loop ([kids (cdr kids)] [first? #t])
                  (unless (null? kids)
                    (unless first? (break indent))
                    (out (car kids) (if (null? (cdr kids)) closing 0))
                    (loop (cdr kids) #f))))]
             [else
              (let ([indent (+ start (string-length (cadr t)))])
                (let loop ([kids kids] [first? #t])
                  (unless (null? kids)
                    (unless first? (break indent))
                    (out (car kids) (if (null? (cdr kids)) closing 0))
                    (loop (cdr kids) #f))))])
            (emit (cadddr t)))]))
      ((pretty-print-print-line) #f port col columns)
      (void)))

  ;; Whether the value holds itself: such a value is printed on one line
  ;; by the system's printer, with its graph labels.
  (define (cyclic? v)
    (let ([path (make-hash-table)] [done (make-hash-table)])
      (let walk ([v v])
        (and (or (pair? v) (vector? v) (box? v))
             (not (hash-table-get done v (lambda () #f)))
             (or (hash-table-get path v (lambda () #f))
                 (begin
                   (hash-table-put! path v #t)
                   (let ([found (cond [(pair? v) (or (walk (car v)) (walk (cdr v)))]
                                      [(vector? v) (ormap walk (vector->list v))]
                                      [else (walk (unbox v))])])
                     (hash-table-remove! path v)
                     (hash-table-put! done v #t)
                     found)))))))

  (define (printer who display?)
    (case-lambda
     [(v) ((printer who display?) v (current-output-port))]
     [(v port)
      (unless (output-port? port) (raise-type-error who "output port" port))
      (print-tree (if (cyclic? v) (atom-text v display?) (layout v display? 0)) port display?)]))

  (define pretty-print (printer 'pretty-print #f))
  (define pretty-display (printer 'pretty-display #t))

  ;; A print handler for the read-eval-print loop: void prints nothing.
  (define pretty-print-handler
    (lambda (v)
      (unless (void? v) (pretty-print v)))))
