;; The expression matcher over any parenthesis pairs, quote pairs and
;; line comments: forward and backward matching, balance and whitespace.
;; Pairs are lists of (opener . closer) strings, comments a list of the
;; strings that start a comment running to the end of its line. A
;; backslash escapes the character after it everywhere.
(require-relative-library "frameworks.ss")
(unit/sig framework:paren^
  (import)

  ;; does the string pattern occur in s at i?
  (define (at? s i pattern)
    (let ([n (string-length pattern)])
      (and (<= (+ i n) (string-length s))
           (let loop ([k 0])
             (or (= k n)
                 (and (char=? (string-ref s (+ i k)) (string-ref pattern k))
                      (loop (+ k 1))))))))

  ;; does pattern end at i (occupy [i - length, i))?
  (define (ends-at? s i pattern)
    (let ([n (string-length pattern)])
      (and (>= i n) (at? s (- i n) pattern))))

  ;; the first pair whose side (car or cdr) is at i, going forward
  (define (pair-at s i pairs side)
    (let loop ([l pairs])
      (cond [(null? l) #f]
            [(at? s i (side (car l))) (car l)]
            [else (loop (cdr l))])))

  ;; the first pair whose side ends at i, going backward
  (define (pair-ending s i pairs side)
    (let loop ([l pairs])
      (cond [(null? l) #f]
            [(ends-at? s i (side (car l))) (car l)]
            [else (loop (cdr l))])))

  (define (comment-at s i comments)
    (let loop ([l comments])
      (cond [(null? l) #f]
            [(at? s i (car l)) (car l)]
            [else (loop (cdr l))])))

  (define (line-end s i)
    (let loop ([i i])
      (if (or (= i (string-length s)) (char=? (string-ref s i) #\newline)) i (loop (+ i 1)))))

  (define (line-start s i)
    (let loop ([i i])
      (if (or (= i 0) (char=? (string-ref s (- i 1)) #\newline)) i (loop (- i 1)))))

  (define (escaped? s i) (and (> i 0) (char=? (string-ref s (- i 1)) #\\)))

  ;; The syntax a matcher works with.
  (define-struct syntax (parens quotes comments))

  (define (special-at? s i syn)
    (or (pair-at s i (syntax-parens syn) car)
        (pair-at s i (syntax-parens syn) cdr)
        (pair-at s i (syntax-quotes syn) car)
        (comment-at s i (syntax-comments syn))))

  ;; Forward: from i, whitespace and comments skipped.
  (define (skip-forward s i syn)
    (cond [(= i (string-length s)) i]
          [(char-whitespace? (string-ref s i)) (skip-forward s (+ i 1) syn)]
          [(comment-at s i (syntax-comments syn)) (skip-forward s (line-end s i) syn)]
          [else i]))

  ;; the end of the expression at i (after skipping), or #f
  (define (match-forward s i syn)
    (let ([i (skip-forward s i syn)] [n (string-length s)])
      (cond
        [(= i n) #f]
        [(pair-at s i (syntax-quotes syn) car)
         => (lambda (q)
              (let ([close (cdr q)])
                (let loop ([j (+ i (string-length (car q)))])
                  (cond [(>= j n) #f]
                        [(char=? (string-ref s j) #\\) (loop (+ j 2))]
                        [(at? s j close) (+ j (string-length close))]
                        [else (loop (+ j 1))]))))]
        [(pair-at s i (syntax-parens syn) car)
         => (lambda (p)
              (let loop ([j (+ i (string-length (car p)))])
                (let ([j (skip-forward s j syn)])
                  (cond [(= j n) #f]
                        [(at? s j (cdr p)) (+ j (string-length (cdr p)))]
                        [(pair-at s j (syntax-parens syn) cdr) #f]
                        [else (let ([e (match-forward s j syn)]) (and e (loop e)))]))))]
        [(pair-at s i (syntax-parens syn) cdr) #f]
        [else
         (let loop ([j i])
           (cond [(>= j n) n]
                 [(char=? (string-ref s j) #\\) (loop (min n (+ j 2)))]
                 [(char-whitespace? (string-ref s j)) j]
                 [(and (> j i) (special-at? s j syn)) j]
                 [else (loop (+ j 1))]))])))

  ;; Backward: the start of the comment holding position i, scanning i's
  ;; line from its start past escapes and strings; #f outside comments.
  (define (comment-start-before s i syn)
    (let ([n i])
      (let loop ([j (line-start s i)])
        (cond
          [(>= j n) #f]
          [(char=? (string-ref s j) #\\) (loop (+ j 2))]
          [(comment-at s j (syntax-comments syn)) j]
          [(pair-at s j (syntax-quotes syn) car)
           => (lambda (q)
                (let string-loop ([k (+ j (string-length (car q)))])
                  (cond [(>= k n) #f]
                        [(char=? (string-ref s k) #\\) (string-loop (+ k 2))]
                        [(at? s k (cdr q)) (loop (+ k (string-length (cdr q))))]
                        [else (string-loop (+ k 1))])))]
          [else (loop (+ j 1))]))))

  (define (skip-backward s i syn)
    (cond [(= i 0) i]
          [(comment-start-before s i syn) => (lambda (c) (skip-backward s c syn))]
          [(and (char-whitespace? (string-ref s (- i 1))) (not (escaped? s (- i 1))))
           (skip-backward s (- i 1) syn)]
          [else i]))

  ;; the start of the expression ending at i (after skipping), or #f;
  ;; with containing?, stepping back expression after expression.
  (define (match-backward s i syn)
    (let ([i (skip-backward s i syn)])
      (cond
        [(= i 0) #f]
        [(escaped? s (- i 1)) (token-start s i syn)]
        [(pair-ending s i (syntax-quotes syn) cdr)
         => (lambda (q)
              (let loop ([j (- i (string-length (cdr q)))])
                (cond [(< j (string-length (car q))) #f]
                      [(and (ends-at? s j (car q)) (not (escaped? s (- j (string-length (car q))))))
                       (- j (string-length (car q)))]
                      [else (loop (- j 1))])))]
        [(pair-ending s i (syntax-parens syn) cdr)
         => (lambda (p)
              (let loop ([j (- i (string-length (cdr p)))])
                (let ([j (skip-backward s j syn)])
                  (cond [(= j 0) #f]
                        [(and (ends-at? s j (car p)) (not (escaped? s (- j (string-length (car p))))))
                         (- j (string-length (car p)))]
                        [(and (pair-ending s j (syntax-parens syn) car) (not (escaped? s (- j 1)))) #f]
                        [else (let ([b (match-backward s j syn)]) (and b (loop b)))]))))]
        [(pair-ending s i (syntax-parens syn) car) #f]
        [else (token-start s i syn)])))

  ;; the start of the token whose last character is at i - 1
  (define (token-start s i syn)
    (let loop ([j i])
      (cond [(= j 0) 0]
            [(escaped? s (- j 1)) (loop (- j 2))]
            [(char-whitespace? (string-ref s (- j 1))) j]
            [(or (pair-ending s j (syntax-parens syn) car)
                 (pair-ending s j (syntax-parens syn) cdr)
                 (pair-ending s j (syntax-quotes syn) cdr))
             j]
            [else (loop (- j 1))])))

  ;; remembered answers the backward steps reuse: (known end) is the start
  ;; of the expression ending at end, or #f; (learn! end start)
  (define (no-memory end) #f)
  (define (no-learning end start) (void))

  (define (containing-backward s i syn known learn!)
    (let loop ([i i] [leftmost i])
      (let ([j (skip-backward s i syn)])
        (cond
          [(= j 0) #f]
          [(and (pair-ending s j (syntax-parens syn) car) (not (escaped? s (- j 1)))) leftmost]
          [else (let ([b (or (known j) (let ([b (match-backward s j syn)]) (when b (learn! j b)) b))])
                  (and b (loop b b)))]))))

  ;; the editor's text from base to end, with positions relative to base
  (define (text-of edit base end) (send edit get-text base end))

  (define forward-match
    (case-lambda
     [(edit start end parens quotes comments) (forward-match edit start end parens quotes comments #f)]
     [(edit start end parens quotes comments cache)
      (or (and cache (send cache get start))
          (let* ([s (text-of edit start end)]
                 [e (match-forward s 0 (make-syntax parens quotes comments))]
                 [answer (and e (+ start e))])
            (when (and cache answer) (send cache put start answer))
            answer))]))

  (define backward-match
    (case-lambda
     [(edit end limit parens quotes comments) (backward-match edit end limit parens quotes comments #f #f)]
     [(edit end limit parens quotes comments containing?) (backward-match edit end limit parens quotes comments containing? #f)]
     [(edit end limit parens quotes comments containing? cache)
      (or (and cache (not containing?) (send cache get end))
          (let* ([s (text-of edit limit end)]
                 [syn (make-syntax parens quotes comments)]
                 [b (if containing?
                        ;; the steps over whole expressions go through the cache
                        (containing-backward
                         s (string-length s) syn
                         (if cache (lambda (j) (let ([a (send cache get (+ limit j))]) (and a (- a limit)))) no-memory)
                         (if cache (lambda (j b) (send cache put (+ limit j) (+ limit b))) no-learning))
                        (match-backward s (string-length s) syn))]
                 [answer (and b (+ limit b))])
            (when (and cache answer (not containing?)) (send cache put end answer))
            answer))]))

  (define (skip-whitespace edit position direction)
    (let ([last (send edit last-position)])
      (case direction
        [(forward)
         (let loop ([p position])
           (if (and (< p last) (char-whitespace? (send edit get-character p))) (loop (+ p 1)) p))]
        [(backward)
         (let loop ([p position])
           (if (and (> p 0) (char-whitespace? (send edit get-character (- p 1)))) (loop (- p 1)) p))]
        [else (raise-type-error 'skip-whitespace "symbol in (forward backward)" direction)])))

  (define (balanced? edit start end parens quotes comments)
    (and (<= end (send edit last-position))
         (< start end)
         (let loop ([start start])
           (let ([e (forward-match edit start end parens quotes comments)])
             (and e
                  (<= e end)
                  (let ([w (skip-whitespace edit e 'forward)])
                    (or (>= w end) (loop w)))))))))
