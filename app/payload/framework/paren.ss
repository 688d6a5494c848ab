;; The expression matcher over any parenthesis pairs, quote pairs and
;; line comments: forward and backward matching, balance and whitespace.
;; Pairs are lists of (opener . closer) strings, comments a list of the
;; strings that start a comment running to the end of its line. A
;; backslash escapes the character after it everywhere.
(require-relative-library "frameworks.ss")
(unit/sig framework:paren^
  (import)

  ;; A window on an editor's text: the characters of [lo, hi) are read in
  ;; blocks that grow around the positions asked for, so a match reads
  ;; about as much text as it walks, not the text from the limit on.
  ;; Positions are the editor's own. line, line-end and comment remember
  ;; the last line whose comments were looked for: its first position, the
  ;; position of its line end (or hi) and its first comment start, or #f.
  (define-struct window (edit lo hi base text line line-end comment))

  ;; the smallest block read at once; a window at least doubles when it grows
  (define block 256)

  ;; a window on [lo, hi) clipped to the text, first read around from
  (define (open-window edit lo hi from)
    (let ([lo (max 0 lo)] [hi (min hi (send edit last-position))])
      (make-window edit lo hi (max lo (min from hi)) "" #f #f #f)))

  (define (grow! w i)
    (let* ([base (window-base w)] [t (window-text w)] [n (max block (string-length t))]
           [edit (window-edit w)])
      (unless (and (<= (window-lo w) i) (< i (window-hi w)))
        (error 'paren "position ~a is outside the text matched, ~a to ~a" i (window-lo w) (window-hi w)))
      (if (< i base)
          (let ([from (max (window-lo w) (min i (- base n)))])
            (set-window-text! w (string-append (send edit get-text from base) t))
            (set-window-base! w from))
          (let* ([top (+ base (string-length t))] [to (min (window-hi w) (max (+ i 1) (+ top n)))])
            (set-window-text! w (string-append t (send edit get-text top to)))))))

  ;; the character at i, lo <= i < hi
  (define (ref w i)
    (let ([k (- i (window-base w))] [t (window-text w)])
      (if (and (>= k 0) (< k (string-length t)))
          (string-ref t k)
          (begin (grow! w i) (ref w i)))))

  ;; does the string pattern occur at i?
  (define (at? w i pattern)
    (let ([n (string-length pattern)])
      (and (<= (+ i n) (window-hi w))
           (let loop ([k 0])
             (or (= k n)
                 (and (char=? (ref w (+ i k)) (string-ref pattern k))
                      (loop (+ k 1))))))))

  ;; does pattern end at i (occupy [i - length, i))?
  (define (ends-at? w i pattern)
    (let ([n (string-length pattern)])
      (and (>= (- i n) (window-lo w)) (at? w (- i n) pattern))))

  ;; the first pair whose side (car or cdr) is at i, going forward
  (define (pair-at w i pairs side)
    (let loop ([l pairs])
      (cond [(null? l) #f]
            [(at? w i (side (car l))) (car l)]
            [else (loop (cdr l))])))

  ;; the first pair whose side ends at i, going backward
  (define (pair-ending w i pairs side)
    (let loop ([l pairs])
      (cond [(null? l) #f]
            [(ends-at? w i (side (car l))) (car l)]
            [else (loop (cdr l))])))

  (define (comment-at w i comments)
    (let loop ([l comments])
      (cond [(null? l) #f]
            [(at? w i (car l)) (car l)]
            [else (loop (cdr l))])))

  (define (line-end w i)
    (let ([hi (window-hi w)])
      (let loop ([i i])
        (if (or (= i hi) (char=? (ref w i) #\newline)) i (loop (+ i 1))))))

  (define (escaped? w i) (and (> i (window-lo w)) (char=? (ref w (- i 1)) #\\)))

  ;; The syntax a matcher works with; firsts are the characters that begin
  ;; a paren, a quote or a comment, lasts those that end a paren or a
  ;; closing quote, so that most characters are passed over at one test.
  (define-struct syntax (parens quotes comments firsts lasts))

  (define (new-syntax parens quotes comments)
    (let ([first (lambda (s) (string-ref s 0))]
          [last (lambda (s) (string-ref s (- (string-length s) 1)))])
      (make-syntax parens quotes comments
                   (map first (append (map car parens) (map cdr parens) (map car quotes) comments))
                   (map last (append (map car parens) (map cdr parens) (map cdr quotes))))))

  (define (may-begin? w i syn) (memv (ref w i) (syntax-firsts syn)))

  (define (special-at? w i syn)
    (and (may-begin? w i syn)
         (or (pair-at w i (syntax-parens syn) car)
             (pair-at w i (syntax-parens syn) cdr)
             (pair-at w i (syntax-quotes syn) car)
             (comment-at w i (syntax-comments syn)))))

  ;; Forward: from i, whitespace and comments skipped.
  (define (skip-forward w i syn)
    (cond [(= i (window-hi w)) i]
          [(char-whitespace? (ref w i)) (skip-forward w (+ i 1) syn)]
          [(comment-at w i (syntax-comments syn)) (skip-forward w (line-end w i) syn)]
          [else i]))

  ;; the end of the expression at i (after skipping), or #f
  (define (match-forward w i syn)
    (let ([i (skip-forward w i syn)] [n (window-hi w)])
      (cond
        [(= i n) #f]
        [(pair-at w i (syntax-quotes syn) car)
         => (lambda (q)
              (let ([close (cdr q)])
                (let loop ([j (+ i (string-length (car q)))])
                  (cond [(>= j n) #f]
                        [(char=? (ref w j) #\\) (loop (+ j 2))]
                        [(at? w j close) (+ j (string-length close))]
                        [else (loop (+ j 1))]))))]
        [(pair-at w i (syntax-parens syn) car)
         => (lambda (p)
              (let loop ([j (+ i (string-length (car p)))])
                (let ([j (skip-forward w j syn)])
                  (cond [(= j n) #f]
                        [(at? w j (cdr p)) (+ j (string-length (cdr p)))]
                        [(pair-at w j (syntax-parens syn) cdr) #f]
                        [else (let ([e (match-forward w j syn)]) (and e (loop e)))]))))]
        [(pair-at w i (syntax-parens syn) cdr) #f]
        [else
         (let loop ([j i])
           (cond [(>= j n) n]
                 [(char=? (ref w j) #\\) (loop (min n (+ j 2)))]
                 [(char-whitespace? (ref w j)) j]
                 [(and (> j i) (special-at? w j syn)) j]
                 [else (loop (+ j 1))]))])))

  ;; The first comment start of the line from start, scanning past escapes
  ;; and strings, or #f.
  (define (first-comment w start syn)
    (let ([n (window-hi w)])
      (let loop ([j start])
        (if (>= j n)
            #f
            (let ([c (ref w j)])
              (cond
                [(char=? c #\newline) #f]
                [(char=? c #\\) (loop (+ j 2))]
                [(not (memv c (syntax-firsts syn))) (loop (+ j 1))]
                [(comment-at w j (syntax-comments syn)) j]
                [(pair-at w j (syntax-quotes syn) car)
                 => (lambda (q)
                      (let string-loop ([k (+ j (string-length (car q)))])
                        (cond [(>= k n) #f]
                              [(char=? (ref w k) #\\) (string-loop (+ k 2))]
                              [(at? w k (cdr q)) (loop (+ k (string-length (cdr q))))]
                              [else (string-loop (+ k 1))])))]
                [else (loop (+ j 1))]))))))

  ;; Backward: the start of the comment holding position i, or #f. A
  ;; scan of i's line from its start up to i finds the comment that a scan
  ;; of the whole line finds first, when that one starts before i; so each
  ;; line is scanned once while the matcher walks back over it.
  (define (comment-start-before w i syn)
    (unless (and (window-line w) (<= (window-line w) i) (<= i (window-line-end w)))
      (let* ([edit (window-edit w)] [para (send edit position-paragraph i)]
             [start (max (window-lo w) (send edit paragraph-start-position para))])
        (set-window-line! w start)
        (set-window-line-end! w (min (window-hi w) (send edit paragraph-end-position para)))
        (set-window-comment! w (first-comment w start syn))))
    (let ([c (window-comment w)]) (and c (< c i) c)))

  (define (skip-backward w i syn)
    (cond [(= i (window-lo w)) i]
          [(comment-start-before w i syn) => (lambda (c) (skip-backward w c syn))]
          [(and (char-whitespace? (ref w (- i 1))) (not (escaped? w (- i 1))))
           (skip-backward w (- i 1) syn)]
          [else i]))

  ;; the start of the expression ending at i (after skipping), or #f
  (define (match-backward w i syn)
    (let ([i (skip-backward w i syn)] [lo (window-lo w)])
      (cond
        [(= i lo) #f]
        [(escaped? w (- i 1)) (token-start w i syn)]
        [(pair-ending w i (syntax-quotes syn) cdr)
         => (lambda (q)
              (let loop ([j (- i (string-length (cdr q)))])
                (cond [(< (- j lo) (string-length (car q))) #f]
                      [(and (ends-at? w j (car q)) (not (escaped? w (- j (string-length (car q))))))
                       (- j (string-length (car q)))]
                      [else (loop (- j 1))])))]
        [(pair-ending w i (syntax-parens syn) cdr)
         => (lambda (p)
              (let loop ([j (- i (string-length (cdr p)))])
                (let ([j (skip-backward w j syn)])
                  (cond [(= j lo) #f]
                        [(and (ends-at? w j (car p)) (not (escaped? w (- j (string-length (car p))))))
                         (- j (string-length (car p)))]
                        [(and (pair-ending w j (syntax-parens syn) car) (not (escaped? w (- j 1)))) #f]
                        [else (let ([b (match-backward w j syn)]) (and b (loop b)))]))))]
        [(pair-ending w i (syntax-parens syn) car) #f]
        [else (token-start w i syn)])))

  ;; the start of the token whose last character is at i - 1
  (define (token-start w i syn)
    (let ([lo (window-lo w)])
      (let loop ([j i])
        (if (= j lo)
            lo
            (let ([c (ref w (- j 1))])
              (cond [(escaped? w (- j 1)) (loop (- j 2))]
                    [(char-whitespace? c) j]
                    [(and (memv c (syntax-lasts syn))
                          (or (pair-ending w j (syntax-parens syn) car)
                              (pair-ending w j (syntax-parens syn) cdr)
                              (pair-ending w j (syntax-quotes syn) cdr)))
                     j]
                    [else (loop (- j 1))]))))))

  ;; The start of the leftmost expression between i and the opener of the
  ;; list around it (i itself when there is none), or #f: the steps back go
  ;; expression after expression. Every position stepped from has the same
  ;; answer, so a cache keeps it for each of them (no-list where it is #f),
  ;; and a later walk over the same list stops where an earlier one passed.
  (define no-list 'no-list)
  (define (containing-backward w i syn cache)
    (let loop ([i i] [passed '()])
      (let* ([known (and cache (send cache get i))]
             [finish (lambda (answer passed)
                       (when cache
                         (for-each (lambda (p) (send cache put p (or answer no-list))) passed))
                       answer)])
        (if known
            (finish (and (not (eq? known no-list)) known) passed)
            (let ([j (skip-backward w i syn)] [passed (cons i passed)])
              (cond
                [(= j (window-lo w)) (finish #f passed)]
                [(and (pair-ending w j (syntax-parens syn) car) (not (escaped? w (- j 1)))) (finish i passed)]
                [(match-backward w j syn) => (lambda (b) (loop b passed))]
                [else (finish #f passed)]))))))

  (define forward-match
    (case-lambda
     [(edit start end parens quotes comments) (forward-match edit start end parens quotes comments #f)]
     [(edit start end parens quotes comments cache)
      (or (and cache (send cache get start))
          (let* ([w (open-window edit start end start)]
                 [answer (and (< start (window-hi w))
                              (match-forward w start (new-syntax parens quotes comments)))])
            (when (and cache answer) (send cache put start answer))
            answer))]))

  ;; With containing?, the cache given holds the answers of containing
  ;; walks only.
  (define backward-match
    (case-lambda
     [(edit end limit parens quotes comments) (backward-match edit end limit parens quotes comments #f #f)]
     [(edit end limit parens quotes comments containing?) (backward-match edit end limit parens quotes comments containing? #f)]
     [(edit end limit parens quotes comments containing? cache)
      (let* ([syn (new-syntax parens quotes comments)]
             [w (open-window edit limit end end)]
             [from (window-hi w)])
        (cond
          [(> (window-lo w) from) #f]
          [containing? (containing-backward w from syn cache)]
          [(and cache (send cache get end))]
          [else
           (let ([answer (match-backward w from syn)])
             (when (and cache answer) (send cache put end answer))
             answer)]))]))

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
