;; The Scheme editing mode: a fixed-width style, highlighting of the
;; parenthesis pair at the caret, correction of closing parentheses,
;; indentation by keyword kind, commenting of regions and movement by
;; whole expressions; its keymap, style list and word-break map, and the
;; "Indenting" preferences panel.
(require-relative-library "frameworks.ss")
(unit/sig framework:scheme^
  (import [preferences : framework:preferences^]
          [match-cache : framework:match-cache^]
          [paren : framework:paren^]
          [scheme-paren : framework:scheme-paren^]
          [icon : framework:icon^]
          [keymap : framework:keymap^]
          [text : framework:text^]
          [editor : framework:editor^]
          [gui : tolvin^])

  ;; Shared resources --------------------------------------------------------

  (define style-list (make-object gui:style-list%))
  (let ([delta (make-object gui:style-delta% 'change-normal)])
    (send delta set-delta 'change-family 'modern)
    (let ([standard (send style-list find-named-style "Standard")])
      (if standard
          (send standard set-delta delta)
          (send style-list new-named-style "Standard"
                (send style-list find-or-create-style (send style-list basic-style) delta)))))
  (define (get-style-list) style-list)

  (define wordbreak-map (make-object gui:editor-wordbreak-map%))
  (define (init-wordbreak-map map) (send map set-map #\- '(line)))
  (init-wordbreak-map wordbreak-map)
  (define (get-wordbreak-map) wordbreak-map)

  (define tab-size 8)
  (define highlight-grey (make-object gui:color% 192 192 192))

  ;; characters of an indentation keyword
  (define (keyword-char? c)
    (or (char-alphabetic? c) (char-numeric? c)
        (memv c '(#\+ #\- #\. #\* #\/ #\< #\= #\> #\! #\? #\: #\$ #\% #\_ #\& #\^ #\~))))

  (define text<%>
    (interface (text:basic<%>)
      highlight-parens balance-parens balance-quotes
      tabify tabify-selection tabify-all insert-return tabify-on-return? get-limit
      get-tab-size set-tab-size comment-out-selection uncomment-selection calc-last-para
      get-forward-sexp get-backward-sexp find-up-sexp find-down-sexp
      forward-sexp backward-sexp up-sexp down-sexp flash-forward-sexp flash-backward-sexp
      remove-sexp remove-parens-forward transpose-sexp
      select-forward-sexp select-backward-sexp select-up-sexp select-down-sexp))

  (define (text-mixin %)
    (class* % (text<%>) args
      (inherit get-character get-text insert delete last-position get-start-position get-end-position
               set-position position-paragraph paragraph-start-position paragraph-end-position last-paragraph
               begin-edit-sequence end-edit-sequence local-edit-sequence? has-focus? highlight-range
               flash-on kill set-tabs set-style-list set-styles-fixed set-wordbreak-map
               set-load-overwrites-styles get-keymap set-keymap find-snip)
      (rename [super-on-focus on-focus]
              [super-after-insert after-insert]
              [super-after-delete after-delete]
              [super-after-change-style after-change-style]
              [super-after-set-size-constraint after-set-size-constraint]
              [super-after-set-position after-set-position]
              [super-after-edit-sequence after-edit-sequence]
              [super-on-close on-close])
      (private
        [tabify-table (preferences:get 'framework:tabify)]
        [highlight? (preferences:get 'framework:highlight-parens)]
        [remove-highlights void]
        [highlighting? #f]
        [backward-cache (make-object match-cache:%)]
        [forward-cache (make-object match-cache:%)]
        ;; the answers of the walks to the start of the containing expression,
        ;; dropped from an edit on as the backward ones are
        [containing-cache (make-object match-cache:%)]
        [removers '()]
        [char (lambda (p) (and (>= p 0) (< p (last-position)) (get-character p)))]
        [closer? (lambda (c) (and c (memv c '(#\) #\] #\}))))]
        [opener? (lambda (c) (and c (memv c '(#\( #\[ #\{))))]
        [closer-of (lambda (c) (case c [(#\() #\)] [(#\[) #\]] [else #\}]))]
        [paragraph-start (lambda (para) (if (= para 0) 0 (paragraph-start-position para)))]
        [line-start-of (lambda (pos) (paragraph-start-position (position-paragraph pos)))]
        ;; the visual column of a position, tabs to the next multiple of 8
        [visual-column
         (lambda (pos)
           (let loop ([p (line-start-of pos)] [col 0])
             (if (>= p pos)
                 col
                 (loop (+ p 1) (if (char=? (get-character p) #\tab) (* 8 (+ 1 (quotient col 8))) (+ col 1))))))]
        ;; is p inside a single-line comment of its line?
        [in-single-line-comment?
         (lambda (p)
           (let ([start (line-start-of p)])
             (let loop ([comments scheme-paren:comments])
               (and (pair? comments)
                    (or (let search ([q (- p (string-length (car comments)))])
                          (and (>= q start)
                               (if (string=? (get-text q (+ q (string-length (car comments)))) (car comments))
                                   (if (or (= q start) (not (eqv? (char (- q 1)) #\\)))
                                       #t
                                       (search (- q 1)))
                                   (search (- q 1)))))
                        (loop (cdr comments)))))))]
        ;; the nearest opener before p, past a ";" between its line's start and it
        [enclosing-opener
         (lambda (p)
           (let loop ([q (- p 1)])
             (cond [(< q 0) #f]
                   [(and (opener? (char q)) (not (eqv? (char (- q 1)) #\\)))
                    (let ([semi (let find ([r (line-start-of q)]) (cond [(>= r q) #f]
                                                                         [(eqv? (char r) #\;) r]
                                                                         [else (find (+ r 1))]))])
                      (if semi (loop (- semi 1)) q))]
                   [else (loop (- q 1))])))]
        [containing (lambda (p) (scheme-paren:backward-containing-sexp this p (send this get-limit p) containing-cache))]
        [backward (lambda (p) (scheme-paren:backward-match this p (send this get-limit p) backward-cache))]
        [forward (lambda (p) (scheme-paren:forward-match this p (last-position) forward-cache))]
        [keyword-at
         (lambda (c)
           (let ([end (paragraph-end-position (position-paragraph c))])
             (let loop ([p c])
               (if (and (< p end) (keyword-char? (get-character p))) (loop (+ p 1)) (get-text c p)))))]
        [kind-of (lambda (word) (hash-table-get tabify-table (string->symbol word) (lambda () #f)))]
        [whitespace-width
         (lambda (p)
           (let loop ([p p] [n 0])
             (let ([c (char p)])
               (if (and c (memv c '(#\space #\tab))) (loop (+ p 1) (+ n 1)) n))))]
        [replace-indentation
         (lambda (s end n)
           (insert (make-string n #\space) s end))]
        [try-command
         (lambda (target action)
           (if target (action target) (gui:bell))
           #t)])
      (public
        [get-limit (lambda (pos) 0)]
        [get-tab-size (lambda () tab-size)]
        [set-tab-size (lambda (n) (set! tab-size n))]
        [tabify-on-return? (lambda () #t)]

        [highlight-parens
         (case-lambda
          [() (highlight-parens #f)]
          [(just-clear?)
           (when highlight?
             (set! highlighting? #t)
             (begin-edit-sequence)
             (remove-highlights)
             (set! remove-highlights void)
             (let ([p (get-start-position)])
               (when (and (not just-clear?) (= p (get-end-position)))
                 (let* ([before
                         (and (> p 0) (closer? (char (- p 1))) (not (in-single-line-comment? p))
                              (not (eqv? (char (- p 2)) #\\))
                              (let ([s (backward p)]) (if s (list s p #t) (list (- p 1) p #f))))]
                        [after
                         (and (opener? (char p)) (not (in-single-line-comment? p))
                              (not (eqv? (char (- p 1)) #\\))
                              (let ([e (forward p)]) (if e (list p e #t) (list p (+ p 1) #f))))]
                        [removers
                         (map (lambda (r)
                                (highlight-range (car r) (cadr r) (if (caddr r) highlight-grey "PINK")
                                                 (icon:get-paren-highlight-bitmap) (= (car r) p)))
                              (append (if before (list before) '()) (if after (list after) '())))])
                   (set! remove-highlights (lambda () (for-each (lambda (r) (r)) removers))))))
             (end-edit-sequence)
             (set! highlighting? #f))])]

        [balance-parens
         (lambda (key)
           (let* ([ch (send key get-key-code)] [p (get-start-position)])
             (if (or (in-single-line-comment? p) (eqv? (char (- p 1)) #\\)
                     (not (or (preferences:get 'framework:paren-match) (preferences:get 'framework:fixup-parens))))
                 (insert (string ch))
                 (let* ([c (containing p)] [opener (and c (enclosing-opener c))])
                   (if opener
                       (begin
                         (insert (string (if (preferences:get 'framework:fixup-parens) (closer-of (char opener)) ch)))
                         (when (preferences:get 'framework:paren-match) (flash-on opener (+ opener 1))))
                       (insert (string ch)))))
             #t))]

        [balance-quotes
         (lambda (key)
           (insert (string (send key get-key-code)))
           (let ([b (backward (get-start-position))])
             (when b (flash-on b (+ b 1))))
           #t)]

        [tabify
         (case-lambda
          [() (tabify (get-start-position))]
          [(q)
           (let* ([para (position-paragraph q)]
                  [s (paragraph-start para)])
             (when (and (> para 0) (not (eqv? (char (- s 1)) #\newline)))
               (insert (string #\newline) s))
             (let* ([end (let loop ([p s]) (let ([c (char p)]) (if (and c (char-whitespace? c) (not (char=? c #\newline))) (loop (+ p 1)) p)))]
                    [current (visual-column end)])
               (unless (and (<= (+ end 3) (last-position)) (string=? (get-text end (+ end 2)) ";;"))
                 (let ([n
                        (let ([c (and (> para 0) (containing s))])
                          (cond
                            [(or (= para 0) (not c)) 0]
                            [else
                             (let ([before (backward s)])
                               (cond
                                 [(not before)
                                  (let ([o (enclosing-opener q)]) (if o (+ 1 (visual-column o)) 0))]
                                 [else
                                  (let* ([word (keyword-at c)] [kind (kind-of word)])
                                    (cond
                                      [(= before c)
                                       (+ (visual-column c) (case kind [(define begin) 1] [(lambda) 3] [else 0]))]
                                      [(memq kind '(define lambda)) (+ 1 (visual-column c))]
                                      [(= (position-paragraph before) (position-paragraph c))
                                       (+ (visual-column c) (string-length word)
                                          (whitespace-width (+ c (string-length word))))]
                                      [else (visual-column (line-start-after-blanks before))]))]))]))])
                   (unless (= n current) (replace-indentation s end n))))))])]

        [line-start-after-blanks
         (lambda (pos)
           (let loop ([p (line-start-of pos)])
             (let ([c (char p)]) (if (and c (memv c '(#\space #\tab))) (loop (+ p 1)) p))))]

        [tabify-selection
         (case-lambda
          [() (tabify-selection (get-start-position) (get-end-position))]
          [(start) (tabify-selection start (get-end-position))]
          [(start end)
           (let* ([first (position-paragraph start)] [last (position-paragraph end)]
                  [caret-in-blanks? (let ([p (get-start-position)])
                                      (and (= first last) (<= p (line-start-after-blanks p))))]
                  [run (lambda ()
                         (begin-edit-sequence)
                         (let loop ([para first])
                           (when (<= para last)
                             (tabify (paragraph-start para))
                             (loop (+ para 1))))
                         (end-edit-sequence))])
             (with-handlers ([exn:misc:user-break? void])
               (if (> last first) (begin (gui:begin-busy-cursor) (run) (gui:end-busy-cursor)) (run)))
             (when caret-in-blanks?
               (set-position (line-start-after-blanks (paragraph-start first)))))])]

        [tabify-all (lambda () (tabify-selection 0 (last-position)))]

        [insert-return
         (lambda ()
           (begin-edit-sequence)
           (insert (string #\newline))
           (when (send this tabify-on-return?) (tabify (get-start-position)))
           (set-position (line-start-after-blanks (get-start-position)))
           (end-edit-sequence))]

        [calc-last-para
         (lambda (e)
           (let ([para (position-paragraph e)])
             (if (and (> e 0) (eqv? (char (- e 1)) #\newline) (> para 0)) (- para 1) para)))]

        [comment-out-selection
         (case-lambda
          [() (comment-out-selection (get-start-position) (get-end-position))]
          [(start) (comment-out-selection start (get-end-position))]
          [(start end)
           (let ([first (position-paragraph start)] [last (calc-last-para end)]
                 [at-start? (= start (paragraph-start (position-paragraph start)))])
             (begin-edit-sequence)
             (let loop ([para last])
               (when (>= para first)
                 (insert ";" (paragraph-start para))
                 (loop (- para 1))))
             (when at-start? (set-position (paragraph-start first) (get-end-position)))
             (end-edit-sequence))])]

        [uncomment-selection
         (case-lambda
          [() (uncomment-selection (get-start-position) (get-end-position))]
          [(start) (uncomment-selection start (get-end-position))]
          [(start end)
           (let ([first (position-paragraph start)] [last (calc-last-para end)])
             (begin-edit-sequence)
             (let loop ([para last])
               (when (>= para first)
                 (let ([p (let skip ([p (paragraph-start para)])
                            (let ([c (char p)]) (if (and c (char-whitespace? c) (not (char=? c #\newline))) (skip (+ p 1)) p)))])
                   (when (eqv? (char p) #\;) (delete p (+ p 1))))
                 (loop (- para 1))))
             (end-edit-sequence))])]

        [get-forward-sexp (lambda (q) (forward q))]
        [get-backward-sexp
         (lambda (q)
           (let ([b (backward q)] [c (containing q)])
             (and b (or (not c) (>= b c)) b)))]
        [find-up-sexp
         (lambda (q)
           (let ([c (containing q)])
             (and c (> c 0) (enclosing-opener c))))]
        [find-down-sexp
         (lambda (q)
           (let loop ([p q])
             (let ([e (forward p)])
               (and e
                    (let* ([start (paren:skip-whitespace this p 'forward)])
                      (if (opener? (char start))
                          (+ start 1)
                          (loop e)))))))]
        [forward-sexp (lambda (q) (try-command (get-forward-sexp q) set-position))]
        [backward-sexp (lambda (q) (try-command (get-backward-sexp q) set-position))]
        [up-sexp (lambda (q) (try-command (find-up-sexp q) set-position))]
        [down-sexp (lambda (q) (try-command (find-down-sexp q) set-position))]
        [flash-forward-sexp (lambda (q) (try-command (get-forward-sexp q) (lambda (p) (flash-on (- p 1) p))))]
        [flash-backward-sexp (lambda (q) (try-command (get-backward-sexp q) (lambda (p) (flash-on p (+ p 1)))))]
        [remove-sexp (lambda (q) (try-command (get-forward-sexp q) (lambda (p) (kill 0 q p))))]
        [remove-parens-forward
         (lambda (q)
           (let* ([p (paren:skip-whitespace this q 'forward)]
                  [e (and (memv (char p) '(#\( #\[)) (forward p))])
             (try-command e (lambda (e)
                              (begin-edit-sequence)
                              (delete (- e 1) e)
                              (delete p (+ p 1))
                              (end-edit-sequence)))))]
        [transpose-sexp
         (lambda (q)
           (let* ([b-start (get-backward-sexp q)]
                  [b-end (and b-start (forward b-start))]
                  [a-end (forward q)]
                  [a-start (and a-end (scheme-paren:backward-match this a-end (send this get-limit a-end)))])
             (if (and b-start b-end a-end a-start (<= b-end a-start))
                 (let ([first (get-text b-start b-end)] [middle (get-text b-end a-start)] [second (get-text a-start a-end)])
                   (begin-edit-sequence)
                   (insert (string-append second middle first) b-start a-end)
                   (set-position a-end)
                   (end-edit-sequence))
                 (gui:bell))
             #t))]
        [select-forward-sexp
         (lambda () (let ([t (get-forward-sexp (get-end-position))])
                      (if t (set-position (get-start-position) t) (gui:bell)) #t))]
        [select-down-sexp
         (lambda () (let ([t (find-down-sexp (get-end-position))])
                      (if t (set-position (get-start-position) t) (gui:bell)) #t))]
        [select-backward-sexp
         (lambda () (let ([t (get-backward-sexp (get-start-position))])
                      (if t (set-position t (get-end-position)) (gui:bell)) #t))]
        [select-up-sexp
         (lambda () (let ([t (find-up-sexp (get-start-position))])
                      (if t (set-position t (get-end-position)) (gui:bell)) #t))])
      (private
        [after-edit
         (lambda ()
           (when (and (has-focus?) (not (local-edit-sequence?)) (not highlighting?))
             (highlight-parens)))])
      (override
        [on-focus (lambda (on?) (super-on-focus on?) (highlight-parens (not on?)))]
        [after-insert
         (lambda (start len)
           (send backward-cache invalidate start)
           (send containing-cache invalidate start)
           (send forward-cache forward-invalidate start len)
           (super-after-insert start len)
           (after-edit))]
        [after-delete
         (lambda (start len)
           (send backward-cache invalidate start)
           (send containing-cache invalidate start)
           (send forward-cache forward-invalidate (+ start len) (- len))
           (super-after-delete start len)
           (after-edit))]
        [after-change-style (lambda (start len) (super-after-change-style start len) (after-edit))]
        [after-set-size-constraint (lambda () (super-after-set-size-constraint) (after-edit))]
        [after-set-position (lambda () (super-after-set-position) (after-edit))]
        [after-edit-sequence (lambda () (super-after-edit-sequence) (after-edit))]
        [on-close
         (lambda ()
           (for-each (lambda (r) (r)) removers)
           (super-on-close))])
      (sequence
        (apply super-init args)
        (highlight-parens #t)
        (set-load-overwrites-styles #f)
        (set-wordbreak-map wordbreak-map)
        (set-tabs '() tab-size #f)
        (set-style-list style-list)
        (set-styles-fixed #t)
        (let ([k (get-keymap)])
          (if k
              (send k chain-to-keymap scheme-keymap #t)
              (let ([k (make-object keymap:aug-keymap%)])
                (send k chain-to-keymap scheme-keymap #t)
                (set-keymap k))))
        (set! removers
              (list (preferences:add-callback 'framework:tabify (lambda (key v) (set! tabify-table v) #t))
                    (preferences:add-callback 'framework:highlight-parens
                                              (lambda (key v)
                                                (set! highlight? v)
                                                (unless v (remove-highlights) (set! remove-highlights void))
                                                #t)))))))

  (define text% (text-mixin text:info%))

  ;; The Scheme keymap ---------------------------------------------------------

  (define (prefix-combinations prefixes)
    (if (null? prefixes)
        '("")
        (let ([rest (prefix-combinations (cdr prefixes))])
          (append rest (map (lambda (r) (string-append (car prefixes) r)) rest)))))

  (define return-keys (map (lambda (p) (string-append p "return")) (prefix-combinations '("s:" "c:" "a:"))))

  (define keymap-bindings
    `(("tabify-at-caret" "TAB")
      ("do-return" ,@return-keys "d:return" ,@(map (lambda (k) (list 'meta k)) return-keys))
      ("balance-parens" ")" "]" "}")
      ("balance-quotes" "\"" "|")
      ("up-sexp" (meta "up") (meta "c:u") "a:up")
      ("select-up-sexp" (meta "s:up") "a:s:up" (meta "s:c:u"))
      ("down-sexp" (meta "down") "a:down" (meta "c:down"))
      ("select-down-sexp" (meta "s:down") "a:s:down" (meta "s:c:down"))
      ("forward-sexp" (meta "right") "a:right" (meta "c:f"))
      ("select-forward-sexp" (meta "s:right") "a:s:right" (meta "s:c:f") (meta "c:space"))
      ("backward-sexp" (meta "left") "a:left" (meta "c:b"))
      ("select-backward-sexp" (meta "s:left") "a:s:left" (meta "s:c:b"))
      ("comment-out" (meta "c:semicolon"))
      ("uncomment" (meta "c:="))
      ("remove-sexp" (meta "c:k"))
      ("flash-backward-sexp" (meta "c:p"))
      ("flash-forward-sexp" (meta "s:c:n"))
      ("transpose-sexp" (meta "c:t"))
      ("remove-parens-forward" "c:c;c:b")))

  ;; a function that calls a mode method of a Scheme-mode editor
  (define (mode-function call)
    (lambda (e event) (when (is-a? e text<%>) (call e event)) #t))

  (define (at-start method) (mode-function (lambda (e event) (method e (send e get-start-position)))))

  (define (setup-keymap keymap)
    (for-each
     (lambda (f) (send keymap add-function (car f) (cdr f)))
     (list (cons "tabify-at-caret" (mode-function (lambda (e event) (send e tabify-selection))))
           (cons "do-return" (mode-function (lambda (e event) (send e insert-return))))
           (cons "balance-parens" (mode-function (lambda (e event) (send e balance-parens event))))
           (cons "balance-quotes" (mode-function (lambda (e event) (send e balance-quotes event))))
           (cons "comment-out" (mode-function (lambda (e event) (send e comment-out-selection))))
           (cons "uncomment" (mode-function (lambda (e event) (send e uncomment-selection))))
           (cons "select-forward-sexp" (mode-function (lambda (e event) (send e select-forward-sexp))))
           (cons "select-backward-sexp" (mode-function (lambda (e event) (send e select-backward-sexp))))
           (cons "select-up-sexp" (mode-function (lambda (e event) (send e select-up-sexp))))
           (cons "select-down-sexp" (mode-function (lambda (e event) (send e select-down-sexp))))
           (cons "remove-sexp" (at-start (lambda (e q) (send e remove-sexp q))))
           (cons "forward-sexp" (at-start (lambda (e q) (send e forward-sexp q))))
           (cons "backward-sexp" (at-start (lambda (e q) (send e backward-sexp q))))
           (cons "up-sexp" (at-start (lambda (e q) (send e up-sexp q))))
           (cons "down-sexp" (at-start (lambda (e q) (send e down-sexp q))))
           (cons "flash-backward-sexp" (at-start (lambda (e q) (send e flash-backward-sexp q))))
           (cons "flash-forward-sexp" (at-start (lambda (e q) (send e flash-forward-sexp q))))
           (cons "remove-parens-forward" (at-start (lambda (e q) (send e remove-parens-forward q))))
           (cons "transpose-sexp" (at-start (lambda (e q) (send e transpose-sexp q))))))
    (for-each (lambda (row)
                (for-each (lambda (key)
                            (if (pair? key)
                                (keymap:send-map-function-meta keymap (cadr key) (car row))
                                (send keymap map-function key (car row))))
                          (cdr row)))
              keymap-bindings))

  (define scheme-keymap (make-object keymap:aug-keymap%))
  (setup-keymap scheme-keymap)
  (define (get-keymap) scheme-keymap)

  ;; The "Indenting" panel -----------------------------------------------------

  (define (sort-strings l)
    (let insert-all ([l l] [sorted '()])
      (if (null? l)
          sorted
          (insert-all (cdr l)
                      (let insert ([s sorted])
                        (cond [(null? s) (list (car l))]
                              [(string<? (car l) (car s)) (cons (car l) s)]
                              [else (cons (car s) (insert (cdr s)))]))))))

  (define kinds '((begin "Begin") (define "Define") (lambda "Lambda")))

  (define (add-preferences-panel)
    (preferences:add-panel
     "Indenting"
     (lambda (parent)
       (let* ([main (make-object gui:horizontal-panel% parent)]
              [table (lambda () (preferences:get 'framework:tabify))]
              [keywords-of (lambda (kind)
                             (let ([acc '()])
                               (hash-table-for-each (table) (lambda (k v) (when (eq? v kind) (set! acc (cons (symbol->string k) acc)))))
                               (sort-strings acc)))]
              [boxes '()]
              [refresh (lambda ()
                         (for-each (lambda (b) (send (cdr b) clear)
                                     (for-each (lambda (k) (send (cdr b) append k)) (keywords-of (car b))))
                                   boxes))]
              [set-kind! (lambda (word kind)
                           (let ([t (make-hash-table)])
                             (hash-table-for-each (table) (lambda (k v) (hash-table-put! t k v)))
                             (if kind (hash-table-put! t word kind) (hash-table-remove! t word))
                             (preferences:set 'framework:tabify t)
                             (refresh)))])
         (for-each
          (lambda (k)
            (let* ([kind (car k)] [name (cadr k)]
                   [panel (make-object gui:vertical-panel% main)]
                   [box (make-object gui:list-box% (string-append name "-like Keywords") '() panel void)]
                   [buttons (make-object gui:horizontal-panel% panel)])
              (set! boxes (cons (cons kind box) boxes))
              (make-object gui:button% "Add" buttons
                           (lambda (b e)
                             (let ([s (gui:get-text-from-user (string-append name " Keyword")
                                                              (string-append "Enter new " name "-like keyword:"))])
                               (when s
                                 (let ([word (with-handlers ([void (lambda (x) #f)]) (read (open-input-string s)))])
                                   (cond [(not (symbol? word))
                                          (gui:message-box (string-append name " Keyword")
                                                           (format "expected a symbol, found: ~a" s))]
                                         [(hash-table-get (table) word (lambda () #f))
                                          (gui:message-box (string-append name " Keyword")
                                                           (string-append "\"" s "\" is already a specially indented keyword"))]
                                         [else (set-kind! word kind)]))))))
              (make-object gui:button% "Remove" buttons
                           (lambda (b e)
                             (for-each (lambda (i) (set-kind! (string->symbol (send box get-string i)) #f))
                                       (send box get-selections))))))
          kinds)
         (refresh)
         main)))))
