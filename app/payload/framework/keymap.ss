;; The framework's keymaps: the augmented keymap class, the canonical form
;; of binding strings, and the shared global, file, search and editor
;; keymaps with their functions and bindings.
(require-relative-library "frameworks.ss")
(unit/sig framework:keymap^
  (import [preferences : framework:preferences^]
          [finder : framework:finder^]
          [handler : framework:handler^]
          [frame : framework:frame^]
          [scheme-paren : framework:scheme-paren^]
          [gui : tolvin^])

  ;; the GUI's names used here (its get-file is not: this unit has its own)
  (define key-event% gui:key-event%)
  (define keymap% gui:keymap%)
  (define text% gui:text%)
  (define editor<%> gui:editor<%>)
  (define window<%> gui:window<%>)
  (define editor-snip% gui:editor-snip%)
  (define editor-snip-editor-admin<%> gui:editor-snip-editor-admin<%>)
  (define popup-menu% gui:popup-menu%)
  (define selectable-menu-item<%> gui:selectable-menu-item<%>)
  (define bell gui:bell)
  (define get-text-from-user gui:get-text-from-user)
  (define message-box gui:message-box)
  (define append-editor-operation-menu-items gui:append-editor-operation-menu-items)
  (define add-editor-keymap-functions gui:add-editor-keymap-functions)
  (define add-pasteboard-keymap-functions gui:add-pasteboard-keymap-functions)
  (define add-text-keymap-functions gui:add-text-keymap-functions)
  (define current-text-keymap-initializer gui:current-text-keymap-initializer)

  ;; Binding strings --------------------------------------------------------

  (define (split s ch)
    (let loop ([i 0] [start 0] [acc '()])
      (cond [(= i (string-length s)) (reverse (cons (substring s start i) acc))]
            [(char=? (string-ref s i) ch) (loop (+ i 1) (+ i 1) (cons (substring s start i) acc))]
            [else (loop (+ i 1) start acc)])))

  (define (join strings sep)
    (if (null? strings)
        ""
        (let loop ([l (cdr strings)] [acc (car strings)])
          (if (null? l) acc (loop (cdr l) (string-append acc sep (car l)))))))

  (define (last-of l) (if (null? (cdr l)) (car l) (last-of (cdr l))))

  (define modifier-letters '("a" "c" "d" "m" "s"))

  (define (canonicalize-key key)
    (let* ([exact? (and (> (string-length key) 1) (char=? (string-ref key 0) #\:))]
           [parts (split (if exact? (substring key 1 (string-length key)) key) #\:)]
           ;; a key named ":" leaves an empty last part behind its colon
           [parts (if (and (>= (length parts) 2) (string=? "" (last-of parts)))
                      (append (let loop ([l parts]) (if (null? (cddr l)) '() (cons (car l) (loop (cdr l))))) '(":"))
                      parts)]
           [name (last-of parts)]
           [mods (let loop ([l parts]) (if (null? (cdr l)) '() (cons (car l) (loop (cdr l)))))])
      (join (append
             (let loop ([letters modifier-letters])
               (if (null? letters)
                   '()
                   (let ([l (car letters)])
                     (cond [(member l mods) (cons l (loop (cdr letters)))]
                           [(member (string-append "~" l) mods) (cons (string-append "~" l) (loop (cdr letters)))]
                           [exact? (cons (string-append "~" l) (loop (cdr letters)))]
                           [else (loop (cdr letters))]))))
             (list name))
            ":")))

  (define (canonicalize-keybinding-string str)
    (join (map canonicalize-key (split (list->string (map char-downcase (string->list str))) #\;)) ";"))

  (define (make-meta-prefix-list key)
    (list (string-append "m:" key) (string-append "ESC;" key)))

  (define (send-map-function-meta keymap key func)
    (for-each (lambda (k) (send keymap map-function k func)) (make-meta-prefix-list key)))

  ;; The augmented keymap --------------------------------------------------

  (define aug-keymap<%>
    (interface ()
      get-chained-keymaps get-map-function-table get-map-function-table/ht
      start-repeat start-recording end-recording run-saved-macro))

  ;; the keys of the binding that runs a function, counted from the first
  ;; binding recorded for it (the keys to leave out of a recording)
  (define (binding-length keymap function)
    (let ([table (send keymap get-map-function-table)] [n 0])
      (hash-table-for-each table (lambda (k v) (when (and (= n 0) (equal? v function))
                                                 (set! n (length (split (symbol->string k) #\;))))))
      n))

  (define (copy-key-event e)
    (let ([c (make-object key-event%)])
      (send c set-key-code (send e get-key-code))
      (send c set-shift-down (send e get-shift-down))
      (send c set-control-down (send e get-control-down))
      (send c set-meta-down (send e get-meta-down))
      (send c set-alt-down (send e get-alt-down))
      (send c set-time-stamp (send e get-time-stamp))
      c))

  (define (plain-digit e)
    (let ([k (send e get-key-code)])
      (and (char? k) (char-numeric? k)
           (not (send e get-control-down)) (not (send e get-meta-down)) (not (send e get-alt-down))
           (- (char->integer k) (char->integer #\0)))))

  (define (in-edit-sequence editor thunk)
    (if (is-a? editor editor<%>)
        (dynamic-wind (lambda () (send editor begin-edit-sequence))
                      thunk
                      (lambda () (send editor end-edit-sequence)))
        (thunk)))

  (define (aug-keymap-mixin %)
    (class* % (aug-keymap<%>) args
      (rename [super-chain-to-keymap chain-to-keymap]
              [super-remove-chained-keymap remove-chained-keymap]
              [super-map-function map-function]
              [super-handle-key-event handle-key-event]
              [super-break-sequence break-sequence])
      (private
        [chained '()]
        [bindings (make-hash-table)]
        [repeat #f]
        [recording #f]
        [saved-macro '()]
        ;; a key handled as usual: its function, else the editor's own handling
        [handle-as-usual
         (lambda (receiver event)
           (or (super-handle-key-event receiver event)
               (and (is-a? receiver editor<%>)
                    (begin (send receiver on-default-char event) #t))))])
      (public
        [get-chained-keymaps (lambda () chained)]
        [get-map-function-table
         (lambda ()
           (let ([table (make-hash-table)])
             (get-map-function-table/ht table)
             table))]
        [get-map-function-table/ht
         (lambda (table)
           (hash-table-for-each
            bindings
            (lambda (k v)
              (let ([key (string->symbol (canonicalize-keybinding-string k))])
                (unless (hash-table-get table key (lambda () #f))
                  (hash-table-put! table key v)))))
           (for-each (lambda (k) (when (is-a? k aug-keymap<%>) (send k get-map-function-table/ht table)))
                     chained)
           table)]
        [start-repeat (lambda (digit) (set! repeat digit))]
        [start-recording (lambda () (set! recording '()))]
        [recording? (lambda () (and recording #t))]
        [end-recording
         (lambda (drop)
           (when recording
             (let ([keys (reverse recording)])
               (set! saved-macro (let loop ([l keys] [n (- (length keys) drop)])
                                   (if (or (<= n 0) (null? l)) '() (cons (car l) (loop (cdr l) (- n 1)))))))
             (set! recording #f)))]
        [run-saved-macro
         (lambda (receiver drop)
           (when recording
             (set! recording (let loop ([l recording] [n drop]) (if (or (= n 0) (null? l)) l (loop (cdr l) (- n 1))))))
           (let ([keys saved-macro])
             (in-edit-sequence
              receiver
              (lambda ()
                (let loop ([l keys])
                  (unless (null? l)
                    (when (handle-as-usual receiver (copy-key-event (car l)))
                      (loop (cdr l)))))))
             (when recording
               (set! recording (append (reverse (map copy-key-event keys)) recording)))))])
      (override
        [chain-to-keymap
         (lambda (keymap prefix?)
           (super-chain-to-keymap keymap prefix?)
           (set! chained (if prefix? (cons keymap chained) (append chained (list keymap)))))]
        [remove-chained-keymap
         (lambda (keymap)
           (super-remove-chained-keymap keymap)
           (set! chained (let loop ([l chained]) (cond [(null? l) '()]
                                                       [(eq? (car l) keymap) (cdr l)]
                                                       [else (cons (car l) (loop (cdr l)))]))))]
        [map-function
         (lambda (key func)
           (super-map-function (canonicalize-keybinding-string key) func)
           (hash-table-put! bindings key func))]
        [break-sequence
         (lambda ()
           (set! repeat #f)
           (super-break-sequence))]
        [handle-key-event
         (lambda (receiver event)
           (cond
             [(and repeat (plain-digit event))
              => (lambda (d) (set! repeat (+ (* 10 repeat) d)) #t)]
             [repeat
              (let ([n repeat])
                (set! repeat #f)
                (in-edit-sequence
                 receiver
                 (lambda ()
                   (if (super-handle-key-event receiver event)
                       (let loop ([i 1])
                         (when (< i n) (super-handle-key-event receiver (copy-key-event event)) (loop (+ i 1))))
                       (when (is-a? receiver editor<%>)
                         (let loop ([i 0])
                           (when (< i n) (send receiver on-default-char (copy-key-event event)) (loop (+ i 1))))))))
                #t)]
             [recording
              (set! recording (cons (copy-key-event event) recording))
              (handle-as-usual receiver event)]
             [else (super-handle-key-event receiver event)]))])
      (sequence (apply super-init args))))

  (define aug-keymap% (aug-keymap-mixin keymap%))

  ;; Helpers of the functions ----------------------------------------------

  (define (text? e) (is-a? e text%))
  (define (empty-selection? e) (= (send e get-start-position) (send e get-end-position)))
  (define (caret e) (send e get-start-position))
  (define (char-at e p) (send e get-character p))
  (define (blank? c) (or (char=? c #\space) (char=? c #\tab)))

  ;; the top keymap of an editor, when it is an augmented one
  (define (editor-aug-keymap e)
    (let ([k (and (is-a? e editor<%>) (send e get-keymap))])
      (and (is-a? k aug-keymap<%>) k)))

  ;; the word around a position: (values start end)
  (define (word-around e p)
    (let ([s (box p)] [t (box p)])
      (send e find-wordbreak s t 'caret)
      (values (unbox s) (unbox t))))
  (define (word-end-after e p)
    (let ([t (box p)]) (send e find-wordbreak #f t 'caret) (unbox t)))
  (define (word-start-before e p)
    (let ([s (box p)]) (send e find-wordbreak s #f 'caret) (unbox s)))

  (define (paragraph-blank? e para)
    (let ([s (send e paragraph-start-position para)] [t (send e paragraph-end-position para)])
      (let loop ([p s]) (or (>= p t) (and (blank? (char-at e p)) (loop (+ p 1)))))))

  ;; deletes whole paragraphs from..to (inclusive) with their line ends
  (define (delete-paragraphs e from to)
    (when (<= from to)
      (let ([s (send e paragraph-start-position from)]
            [t (if (< to (send e last-paragraph))
                   (send e paragraph-start-position (+ to 1))
                   (send e paragraph-end-position to))])
        (send e delete s t))))

  ;; the editor position of a mouse event
  (define (event-position e event)
    (let ([x (box (send event get-x))] [y (box (send event get-y))])
      (let-values ([(ex ey) (send e dc-location-to-editor-location (unbox x) (unbox y))])
        (send e find-position ex ey))))

  (define (click-region e event)
    (let ([p (event-position e event)] [s (send e get-start-position)] [t (send e get-end-position)])
      (if (> p s) (values s p) (values p t))))

  (define (change-word-case first rest)
    (lambda (e event)
      (when (and (text? e) (empty-selection? e))
        (let* ([p (caret e)] [end (word-end-after e p)] [s (send e get-text p end)])
          (let loop ([i 0] [seen? #f])
            (when (< i (string-length s))
              (let ([c (string-ref s i)])
                (if (char-alphabetic? c)
                    (begin (string-set! s i ((if seen? rest first) c)) (loop (+ i 1) #t))
                    (loop (+ i 1) seen?)))))
          (send e insert s p end)
          (send e set-position end)))
      #t))

  (define (find-frame obj)
    (let ([w (cond [(is-a? obj editor<%>)
                    (let ([c (send obj get-active-canvas)]) (and c (send c get-top-level-window)))]
                   [(is-a? obj window<%>) (send obj get-top-level-window)]
                   [else #f])])
      w))

  ;; The global keymap -------------------------------------------------------

  (define (global-functions)
    (list
     (cons "ring-bell" (lambda (e event) (bell) #t))
     (cons "flash-paren-match"
           (lambda (e event)
             (when (text? e)
               (send e insert (string (send event get-key-code)))
               (let* ([p (caret e)] [b (scheme-paren:backward-match e p 0)])
                 (when b (send e flash-on b (+ b 1)))))
             #t))
     (cons "toggle-overwrite" (lambda (e event) (send e set-overwrite-mode (not (send e get-overwrite-mode))) #t))
     (cons "toggle-anchor" (lambda (e event) (send e set-anchor (not (send e get-anchor))) #t))
     (cons "exit"
           (lambda (e event)
             (let ([f (find-frame e)])
               (if (and f (is-a? f frame:standard-menus<%>))
                   (send f file-menu:quit #f event)
                   (bell)))
             #t))
     (cons "left-into-editor-snip" (lambda (e event) (into-editor-snip e #t) #t))
     (cons "right-into-editor-snip" (lambda (e event) (into-editor-snip e #f) #t))
     (cons "up-out-of-editor-snip" (lambda (e event) (up-out-of-editor-snip e) #t))
     (cons "center-view-on-line" (lambda (e event) (center-view-on-line e) #t))
     (cons "collapse-space" (lambda (e event) (collapse-space e #t) #t))
     (cons "remove-space" (lambda (e event) (collapse-space e #f) #t))
     (cons "collapse-newline" (lambda (e event) (collapse-newline e) #t))
     (cons "open-line"
           (lambda (e event)
             (when (and (text? e) (empty-selection? e))
               (let ([p (caret e)]) (send e insert (string #\newline)) (send e set-position p)))
             #t))
     (cons "transpose-chars" (lambda (e event) (transpose-chars e) #t))
     (cons "transpose-words" (lambda (e event) (transpose-words e) #t))
     (cons "capitalize-word" (change-word-case char-upcase char-downcase))
     (cons "upcase-word" (change-word-case char-upcase char-upcase))
     (cons "downcase-word" (change-word-case char-downcase char-downcase))
     (cons "kill-word"
           (lambda (e event)
             (let ([s (send e get-start-position)] [t (word-end-after e (send e get-end-position))])
               (send e kill 0 s t))
             #t))
     (cons "backward-kill-word"
           (lambda (e event)
             (let ([s (word-start-before e (send e get-start-position))] [t (send e get-end-position)])
               (send e kill 0 s t))
             #t))
     (cons "copy-click-region"
           (lambda (e event)
             (let-values ([(s t) (click-region e event)])
               (send e flash-on s t) (send e copy #f 0 s t))
             #t))
     (cons "cut-click-region"
           (lambda (e event) (let-values ([(s t) (click-region e event)]) (send e cut #f 0 s t)) #t))
     (cons "paste-click-region"
           (lambda (e event)
             (let ([p (event-position e event)]) (send e set-position p) (send e paste 0 p))
             #t))
     (cons "copy-clipboard" (lambda (e event) (send e copy #f (send event get-time-stamp)) #t))
     (cons "cut-clipboard" (lambda (e event) (send e cut #f (send event get-time-stamp)) #t))
     (cons "paste-clipboard" (lambda (e event) (send e paste (send event get-time-stamp)) #t))
     (cons "select-click-word"
           (lambda (e event)
             (let-values ([(s t) (word-around e (event-position e event))]) (send e set-position s t))
             #t))
     (cons "select-click-line"
           (lambda (e event)
             (let* ([p (event-position e event)] [line (send e position-line p)])
               (send e set-position (send e line-start-position line) (send e line-end-position line)))
             #t))
     (cons "goto-line" (lambda (e event) (goto-line e) #t))
     (cons "goto-position"
           (lambda (e event)
             (let* ([s (get-text-from-user "Goto Position" "Goto Position:")] [n (and s (string->number s))])
               (when n (send e set-position (- n 1))))
             #t))
     (cons "keyboard-macro-start-record"
           (lambda (e event)
             (let ([k (editor-aug-keymap e)])
               (when k (if (send k recording?) (send k break-sequence) (send k start-recording))))
             #t))
     (cons "keyboard-macro-end-record"
           (lambda (e event)
             (let ([k (editor-aug-keymap e)])
               (when k (send k end-recording (binding-length global "keyboard-macro-end-record"))))
             #t))
     (cons "keyboard-macro-run-saved"
           (lambda (e event)
             (let ([k (editor-aug-keymap e)])
               (when k (send k run-saved-macro e (binding-length global "keyboard-macro-run-saved"))))
             #t))
     (cons "delete-key"
           (lambda (e event)
             (send global call-function
                   (if (preferences:get 'framework:delete-forward?) "delete-next-character" "delete-previous-character")
                   e event)
             #t))
     (cons "mouse-popup-menu" (lambda (e event) (mouse-popup-menu e event) #t))))

  (define (command-repeat-functions)
    (let loop ([d 0])
      (if (= d 10)
          '()
          (cons (cons (string-append "command-repeat-" (number->string d))
                      (lambda (e event)
                        (let ([k (editor-aug-keymap e)]) (when k (send k start-repeat d)))
                        #t))
                (loop (+ d 1))))))

  (define (into-editor-snip e left?)
    (when (and (text? e) (empty-selection? e))
      (let* ([p (caret e)]
             [snip (send e find-snip p (if left? 'before-or-none 'after-or-none))])
        (when (is-a? snip editor-snip%)
          (let ([inner (send snip get-editor)])
            (when inner
              (send e set-caret-owner snip 'display)
              (when (is-a? inner text%)
                (send inner set-position (if left? (send inner last-position) 0)))))))))

  (define (up-out-of-editor-snip e)
    (let ([admin (send e get-admin)])
      (when (is-a? admin editor-snip-editor-admin<%>)
        (let* ([snip (send admin get-snip)]
               [outer (and snip (send (send snip get-admin) get-editor))])
          (when (is-a? outer text%)
            (let ([p (send outer get-snip-position snip)])
              (send outer set-caret-owner #f 'display)
              (send outer set-position (if (= 0 (send e get-end-position)) p (+ p 1)))))))))

  (define (center-view-on-line e)
    (when (text? e)
      (let* ([line (send e position-line (caret e))]
             [top (box 0)] [bottom (box 0)])
        (send e get-visible-line-range top bottom)
        (let* ([half (max 0 (- (quotient (- (unbox bottom) (unbox top)) 2) 1))]
               [last (send e last-line)])
          (send e scroll-to-position (send e line-start-position (max 0 (- line half)))
                #f (send e line-start-position (min last (+ line half))))))))

  (define (collapse-space e one?)
    (when (and (text? e) (empty-selection? e))
      (let* ([p (caret e)] [last (send e last-position)]
             [s (let loop ([s p]) (if (and (> s 0) (blank? (char-at e (- s 1)))) (loop (- s 1)) s))]
             [t (let loop ([t p]) (if (and (< t last) (blank? (char-at e t))) (loop (+ t 1)) t))])
        (cond
          [(and one? (= (- t s) 1) (< t last) (char=? (char-at e t) #\newline))
           (send e delete t (+ t 1))]
          [one? (send e insert " " s t) (send e set-position (+ s 1))]
          [else (send e delete s t) (send e set-position s)]))))

  (define (collapse-newline e)
    (when (and (text? e) (empty-selection? e))
      (let* ([para (send e position-paragraph (caret e))]
             [last (send e last-paragraph)]
             [blank-run (lambda (from step)
                          (let loop ([q from])
                            (if (and (<= 0 q last) (paragraph-blank? e q)) (loop (+ q step)) (- q step))))])
        (send e begin-edit-sequence)
        (if (paragraph-blank? e para)
            (let ([before (blank-run (- para 1) -1)] [after (blank-run (+ para 1) 1)])
              (cond
                [(and (= before (- para 1)) (= after para)) (delete-paragraphs e para para)]
                [(< before (- para 1))
                 (delete-paragraphs e (+ para 1) after)
                 (delete-paragraphs e (+ before 1) (- para 1))]
                [else (delete-paragraphs e (+ para 1) after)]))
            (delete-paragraphs e (+ para 1) (blank-run (+ para 1) 1)))
        (send e end-edit-sequence))))

  (define (transpose-chars e)
    (when (and (text? e) (empty-selection? e))
      (let* ([p (caret e)] [last (send e last-position)])
        (when (and (> p 0) (< p last))
          (let ([p (if (char=? (char-at e p) #\newline) (- p 1) p)])
            (when (> p 0)
              (let ([a (string (char-at e (- p 1)))] [b (string (char-at e p))])
                (send e begin-edit-sequence)
                (send e insert (string-append b a) (- p 1) (+ p 1))
                (send e set-position (+ p 1))
                (send e end-edit-sequence))))))))

  (define (transpose-words e)
    (when (and (text? e) (empty-selection? e))
      (let*-values ([(s1 t1) (word-around e (caret e))]
                    [(t2) (word-end-after e t1)]
                    [(s2) (word-start-before e t2)])
        (when (and (< s1 t1) (<= t1 s2) (< s2 t2))
          (let ([w1 (send e get-text s1 t1)] [mid (send e get-text t1 s2)] [w2 (send e get-text s2 t2)])
            (send e begin-edit-sequence)
            (send e insert (string-append w2 mid w1) s1 t2)
            (send e set-position t2)
            (send e end-edit-sequence))))))

  (define (goto-line e)
    (let ([s (get-text-from-user "Goto Line" "Goto Line:")])
      (when s
        (let ([n (string->number s)] [lines (+ 1 (send e last-paragraph))])
          (if (and n (integer? n) (exact? n) (<= 1 n lines))
              (send e set-position (send e paragraph-start-position (- n 1)))
              (message-box "Goto Line"
                           (format "~a is not a valid line number. It must be an integer between 1 and ~a" s lines)))))))

  (define (mouse-popup-menu e event)
    (let ([admin (send e get-admin)])
      (when admin
        (let ([m (make-object popup-menu%)])
          (append-editor-operation-menu-items m)
          (for-each (lambda (i) (when (is-a? i selectable-menu-item<%>) (send i set-shortcut #f)))
                    (send m get-items))
          (let-values ([(x y) (send e dc-location-to-editor-location (send event get-x) (send event get-y))])
            (send admin popup-menu m (+ x 1) (+ y 1)))))))

  (define global-bindings
    '(("ring-bell" "c:g" (meta "c:g") "c:x;c:g" "c:c;c:g")
      ("flash-paren-match" ")" "]" "}" "\"")
      ("previous-line" "c:p" "up") ("select-up" "s:c:p" "s:up")
      ("next-line" "c:n" "down") ("select-down" "s:c:n" "s:down")
      ("end-of-line" "c:e" "d:RIGHT" "m:RIGHT" "END")
      ("select-to-end-of-line" "d:s:RIGHT" "m:s:RIGHT" "s:END" "s:c:e")
      ("beginning-of-line" "c:a" "d:LEFT" "m:LEFT" "HOME")
      ("select-to-beginning-of-line" "d:s:LEFT" "m:s:LEFT" "s:HOME" "s:c:a")
      ("forward-character" "c:f" "right") ("forward-select" "s:c:f" "s:right")
      ("backward-character" "c:b" "left") ("backward-select" "s:c:b" "s:left")
      ("forward-word" (meta "f") "a:RIGHT" "c:RIGHT") ("forward-select-word" (meta "s:f") "a:s:RIGHT" "c:s:RIGHT")
      ("backward-word" (meta "b") "a:LEFT" "c:left") ("backward-select-word" (meta "s:b") "a:s:LEFT" "c:s:left")
      ("beginning-of-file" (meta "<") "d:UP" "c:HOME") ("select-to-beginning-of-file" "s:c:home" "s:d:up")
      ("end-of-file" (meta ">") "d:DOWN" "c:end") ("select-to-end-of-file" "s:c:end" "s:d:down")
      ("next-page" "c:v" "a:DOWN" "pagedown" "c:DOWN") ("select-page-down" "s:c:v" "a:s:DOWN" "s:pagedown" "s:c:DOWN")
      ("previous-page" (meta "v") "a:up" "pageup" "c:up") ("select-page-up" (meta "s:v") "s:a:up" "s:pageup" "s:c:up")
      ("delete-previous-character" "c:h") ("delete-next-character" "c:d") ("delete-key" "del")
      ("kill-word" (meta "d")) ("backward-kill-word" (meta "del"))
      ("capitalize-word" (meta "c")) ("upcase-word" (meta "u")) ("downcase-word" (meta "l"))
      ("center-view-on-line" "c:l") ("delete-to-end-of-line" "c:k")
      ("paste-clipboard" "c:y" "a:v" "d:v" "s:insert") ("paste-next" (meta "y"))
      ("undo" "c:_" "a:z" "d:z" "c:x;u") ("redo" "c:+")
      ("cut-clipboard" "c:w" "a:x" "d:x" "s:delete") ("copy-clipboard" (meta "w") "a:c" "d:c" "c:insert")
      ("collapse-space" (meta "space")) ("collapse-newline" "c:x;c:o") ("open-line" "c:o")
      ("transpose-chars" "c:t") ("transpose-words" (meta "t"))
      ("toggle-anchor" "c:space") ("toggle-overwrite" "insert" (meta "o"))
      ("left-into-editor-snip" (meta "c:left")) ("right-into-editor-snip" (meta "c:right"))
      ("up-out-of-editor-snip" (meta "c:up"))
      ("goto-line" (meta "g")) ("goto-position" (meta "p"))
      ("command-repeat-0" "c:u")
      ("keyboard-macro-run-saved" "c:x;e") ("keyboard-macro-start-record" "c:x;(")
      ("keyboard-macro-end-record" "c:x;)")
      ("select-click-line" "leftbuttontriple") ("select-click-word" "leftbuttondouble")
      ("paste-click-region" "middlebutton") ("mouse-popup-menu" ":rightbuttonseq")))

  ;; maps a table of (function key ...) with (meta key) for the meta keys
  (define (map-bindings keymap table)
    (for-each (lambda (row)
                (for-each (lambda (key)
                            (if (pair? key)
                                (send-map-function-meta keymap (cadr key) (car row))
                                (send keymap map-function key (car row))))
                          (cdr row)))
              table))

  (define (add-functions keymap functions)
    (for-each (lambda (f) (send keymap add-function (car f) (cdr f))) functions))

  (define (add-standard-functions keymap)
    (add-editor-keymap-functions keymap)
    (add-pasteboard-keymap-functions keymap)
    (add-text-keymap-functions keymap))

  (define (setup-global keymap)
    (add-functions keymap (append (global-functions) (command-repeat-functions)))
    (map-bindings keymap global-bindings)
    (let loop ([d 0])
      (when (< d 10)
        (send-map-function-meta keymap (number->string d) (string-append "command-repeat-" (number->string d)))
        (loop (+ d 1))))
    (add-standard-functions keymap))

  ;; The file keymap -----------------------------------------------------------

  (define (save-file-as e)
    (let ([name (finder:put-file)])
      (when name (send e save-file name))))

  (define (setup-file keymap)
    (add-functions keymap
                   (list (cons "save-file" (lambda (e event)
                                             (if (send e get-filename) (send e save-file) (save-file-as e))
                                             #t))
                         (cons "save-file-as" (lambda (e event) (save-file-as e) #t))
                         (cons "load-file" (lambda (e event) (handler:open-file) #t))))
    (map-bindings keymap '(("save-file" "c:x;c:s" "d:s") ("save-file-as" "c:x;c:w") ("load-file" "c:x;c:f")))
    (add-standard-functions keymap))

  ;; The search keymap ---------------------------------------------------------

  (define search-methods
    (list (cons "move-to-search-or-search" (lambda (f) (send f move-to-search-or-search)))
          (cons "move-to-search-or-reverse-search" (lambda (f) (send f move-to-search-or-reverse-search)))
          (cons "find-string-again" (lambda (f) (send f search-again)))
          (cons "toggle-search-focus" (lambda (f) (send f toggle-search-focus)))
          (cons "hide-search" (lambda (f) (send f hide-search)))))

  (define (setup-search keymap)
    (add-standard-functions keymap)
    (add-functions keymap
                   (map (lambda (m)
                          (cons (car m)
                                (lambda (e event)
                                  (let ([f (find-frame e)])
                                    (if (and f (is-a? f frame:searchable<%>)) ((cdr m) f) (bell)))
                                  #t)))
                        search-methods))
    (map-bindings keymap '(("move-to-search-or-reverse-search" "c:r")
                           ("find-string-again" "f3" "c:g")
                           ("toggle-search-focus" "c:i"))))

  ;; The editor keymap ---------------------------------------------------------

  (define (setup-editor keymap)
    (let ([ops '(("editor-undo" undo "c:z") ("editor-redo" redo "c:y") ("editor-cut" cut "c:x")
                 ("editor-copy" copy "c:c") ("editor-paste" paste "c:v") ("editor-select-all" select-all "c:a"))])
      (add-functions keymap
                     (map (lambda (op)
                            (cons (car op) (lambda (e event) (send e do-edit-operation (cadr op)) #t)))
                          ops))
      (map-bindings keymap (map (lambda (op) (list (car op) (caddr op))) ops))))

  (define global (make-object aug-keymap%))
  (define file (make-object aug-keymap%))
  (define search (make-object aug-keymap%))
  (define editor (make-object aug-keymap%))
  (setup-global global)
  (setup-file file)
  (setup-search search)
  (setup-editor editor)

  (define (get-global) global)
  (define (get-file) file)
  (define (get-search) search)
  (define (get-editor) editor)

  ;; (a GUI without text fields has no initializer to change)
  (define (call/text-keymap-initializer thunk)
    (if current-text-keymap-initializer
        (let ([old (current-text-keymap-initializer)])
          (parameterize ([current-text-keymap-initializer
                          (lambda (keymap)
                            (send keymap chain-to-keymap global #t)
                            (old keymap))])
            (thunk)))
        (thunk))))
