;; The framework's editors from the payload's registrations: the Scheme
;; mode's indenting, matching, highlighting and commands; the keymaps'
;; bindings and a few keys run on an editor in a frame; edit sequences;
;; backups and autosave.
;;   tolvin -mv -f framework-text.ss -- PAYLOAD-SOURCE-DIR PAYLOAD WORK-DIR
;; WORK-DIR is made fresh: the private preferences folder (HOMEDRIVE and
;; HOMEPATH), the collection directories, and the files saved.
(load "check.ss")
(load-relative "framework-support.ss")
(define source-dir (vector-ref argv 0))
(define payload (vector-ref argv 1))
(define work (path->complete-path (vector-ref argv 2)))
(define home (fresh-folders work))
(define files (build-path work "files"))
(make-directory files)
(current-directory files)
(parameterize ([read-accept-compiled #t]) (load payload))

;; The framework takes the GUI's get-text-from-user and message-box when it
;; is invoked: these answer from a list of texts and record each box.
(define answers '())
(define asked '())
(define boxes '())
(set! get-text-from-user
      (lambda (title prompt . rest)
        (set! asked (append asked (list (list title prompt))))
        (and (pair? answers) (let ([a (car answers)]) (set! answers (cdr answers)) a))))
(set! message-box
      (lambda (title text . rest)
        (set! boxes (append boxes (list (list title text))))
        'ok))
;; the value of thunk, the questions asked and the boxes shown meanwhile,
;; the questions answered with texts
(define (answering texts thunk)
  (set! answers texts)
  (set! asked '())
  (set! boxes '())
  (let ([v (thunk)]) (list v asked boxes)))
(current-library-collection-paths (list (build-path work "collects")))
(require-library "framework.ss" "framework")

;; ticks one second apart, set before the first editor registers
(preferences:set 'framework:autosave-delay 1)

(define nl (string #\newline))
(define tab (string #\tab))
;; the written text of a value, for expected texts holding line ends
(define (shown v) (let ([p (open-output-string)]) (write v p) (get-output-string p)))
(define (lines . l) (if (null? (cdr l)) (car l) (string-append (car l) nl (apply lines (cdr l)))))

;; a Scheme-mode text holding the text, the caret at pos (default: the end)
(define (scheme-text text . pos)
  (let ([t (make-object scheme:text%)])
    (send t insert text)
    (send t set-position (if (null? pos) (send t last-position) (car pos)))
    t))

(define (indented . source)
  (let ([t (scheme-text (apply lines source))])
    (send t tabify-all)
    (send t get-text)))

;; An editor in a frame: keys go through its canvas as typed keys do.
(define frame (make-object frame% "Framework Editors" #f 400 300))
(define holder% (class vertical-panel% args
                  (inherit peer)
                  (public [native-panel (lambda () peer)])
                  (sequence (apply super-init args))))
(define (show-in-canvas t)
  (or (with-handlers ([void (lambda (e) #f)]) (make-object editor-canvas% frame t))
      (make-object editor-canvas% (send (make-object holder% frame) native-panel) 0 0 380 250 "" '() 100 t)))

;; a key event: the key code, then any of c, m, s, a for the modifiers
(define (key code . mods)
  (let ([e (make-object key-event%)])
    (send e set-key-code code)
    (for-each (lambda (m)
                (case m
                  [(c) (send e set-control-down #t)]
                  [(m) (send e set-meta-down #t)]
                  [(s) (send e set-shift-down #t)]
                  [(a) (send e set-alt-down #t)]))
              mods)
    e))
(define escape (integer->char 27))

;; a Scheme-mode editor shown in a canvas that records its flashes
(define flashing-text%
  (class scheme:text% args
    (rename [super-flash-on flash-on])
    (public [flashes '()] [clear-flashes (lambda () (set! flashes '()))])
    (override [flash-on (lambda (start end . more)
                          (set! flashes (cons (list start end) flashes))
                          (apply super-flash-on start end more))])
    (sequence (apply super-init args))))
(define typed (make-object flashing-text%))
(define typed-canvas (show-in-canvas typed))
;; the text after the keys, typed into text with the caret at pos
(define (typing text pos . keys)
  (send typed erase)
  (send typed insert text)
  (send typed set-position pos)
  (send typed clear-flashes)
  (for-each (lambda (k) (send typed-canvas on-char k)) keys)
  (list (send typed get-text) (send typed get-start-position)))

(define (binding keymap string)
  (hash-table-get (send keymap get-map-function-table)
                  (string->symbol (keymap:canonicalize-keybinding-string string))
                  (lambda () #f)))

(check-table "indenting"
  (map (lambda (row) (list (string-append "(indented " (apply string-append (map (lambda (l) (string-append (shown l) " ")) (car row))) ")")
                           (shown (apply lines (cadr row)))))
       '((("(define (f x)" "(+ x 1))") ("(define (f x)" "  (+ x 1))"))
         (("(foo a" "b)") ("(foo a" "     b)"))
         (("(let" "((x 1))" "x)") ("(let" "    ((x 1))" "  x)"))
         (("(begin" "a" "b)") ("(begin" "  a" "  b)"))
         (("(lambda (x)" "x)") ("(lambda (x)" "  x)"))
         (("(frob" "     a" "b)") ("(frob" " a" " b)"))
         (("(f (g x" "y))") ("(f (g x" "      y))"))
         (("(cond [a" "b])") ("(cond [a" "       b])"))
         (("(" "x)") ("(" " x)"))
         ;; strings, comments and character constants do not count as parentheses
         (("(define x \"(\"" "y)") ("(define x \"(\"" "  y)"))
         (("(x #\\( " "y)") ("(x #\\( " "   y)"))
         (("(a ; (" "b)") ("(a ; (" " b)"))
         ;; a line starting with ;; keeps its indentation; top-level lines go to 0
         (("(a" "      ;; kept" "b)") ("(a" "      ;; kept" " b)"))
         (("(a)" "   (b)") ("(a)" "(b)")))))
;; tabs count to the next multiple of 8
(check-table "indenting after a tab"
  '(("(let ([t (scheme-text (lines \"(x\" (string-append tab \"(foo a\") \"b)\"))]) (send t tabify 12) (send t get-text 11 'eof))"
     "\"             b)\"")))

(check-table "tabify keeps the caret and returns"
  `(("(let ([t (scheme-text (lines \"(let ((x 1))\" \"x)\") 13)]) (send t tabify-selection) (list (send t get-text) (send t get-start-position)))"
     ,(shown (list (lines "(let ((x 1))" "  x)") 15)))
    ("(let ([t (scheme-text \"(define (f x)\")]) (send t insert-return) (list (send t get-text) (send t get-start-position)))"
     ,(shown (list (lines "(define (f x)" "  ") 16)))))

(define (forward text start) (scheme-paren:forward-match (scheme-text text) start (string-length text)))
(define (backward text end) (scheme-paren:backward-match (scheme-text text) end 0))
(define (containing text end) (scheme-paren:backward-containing-sexp (scheme-text text) end 0))
(define (balanced text start end) (scheme-paren:balanced? (scheme-text text) start end))

(check-table "matching"
  '(("(forward \"(a (b) c) d\" 0)" "9")
    ("(forward \"  [a {b}] x\" 0)" "9")
    ("(forward \"(a (b c\" 0)" "#f")
    ("(forward \"(a ]\" 0)" "#f")
    ("(forward \") a\" 0)" "#f")
    ("(forward \"abc(d)\" 0)" "3")
    ("(forward \"\\\"a ) b\\\" c\" 0)" "7")
    ("(forward \"\\\"a \\\\\\\" b\\\" c\" 0)" "8")
    ("(forward \"\\\"open\" 0)" "#f")
    ("(forward (lines \"; (x\" \"foo\") 0)" "8")
    ("(forward (lines \"#! (x\" \"(y)\") 0)" "9")
    ("(forward \"(a #\\\\) b)\" 0)" "9")
    ("(forward (lines \"(a ; )\" \" b)\") 0)" "10")
    ("(forward \"  \" 0)" "#f")
    ("(backward \"(a (b) c)\" 9)" "0")
    ("(backward \"x (a (b) c)  \" 13)" "2")
    ("(backward \"(a (b c\" 7)" "6")
    ("(backward \"(a (b c)\" 8)" "3")
    ("(backward \"a)\" 2)" "#f")
    ("(backward \"(x \\\"a ( b\\\")\" 12)" "0")
    ("(backward (lines \"(x ; (\" \")\") 8)" "0")
    ("(backward \"(a #\\\\( b)\" 9)" "0")
    ("(backward \"foo #\\\\)\" 7)" "4")
    ("(backward \"(a b) ; c)\" 10)" "0")
    ("(containing \"(a b c\" 6)" "1")
    ("(containing \"(a (b c) d\" 10)" "1")
    ("(containing \"(\" 1)" "1")
    ("(containing \"a b)\" 4)" "#f")
    ("(balanced \"(a b) (c\" 0 8)" "#f")
    ("(balanced \"(a b) c  \" 0 9)" "#t")
    ("(balanced \"(a b)\" 0 5)" "#t")
    ("(balanced \"(a b)\" 2 2)" "#f")
    ("(balanced \"(a b)\" 0 6)" "#f")
    ("(balanced \"\\\"(\\\" ; )\" 0 7)" "#f")
    ("(balanced \"(a #\\\\)) x\" 0 9)" "#t")))

(check-table "match cache"
  '(("(let ([c (make-object match-cache:%)]) (send c put 5 9) (send c put 2 3) (list (send c get 5) (send c get 2) (send c get 4)))"
     "(9 3 #f)")
    ;; an insert of 4 at 3: entries up to 3 go, the later ones shift with their answers
    ("(let ([c (make-object match-cache:%)]) (send c put 2 3) (send c put 5 9) (send c put 7 8) (send c forward-invalidate 3 4) (list (send c get 2) (send c get 5) (send c get 9) (send c get 11)))"
     "(#f #f 13 12)")
    ("(let ([c (make-object match-cache:%)]) (send c put 2 3) (send c put 5 9) (send c invalidate 5) (list (send c get 2) (send c get 5)))"
     "(3 #f)")
    ;; many entries put in no order come back; deleted ones go
    ("(let ([c (make-object match-cache:%)]) (for-each (lambda (p) (send c put p (* 10 p))) '(50 20 80 10 30 70 90 25 5 60)) (let ([got (map (lambda (p) (send c get p)) '(5 10 20 25 30 50 60 70 80 90 15))]) (send c delete 25) (send c delete 80) (list got (map car (send c entries)))))"
     "((50 100 200 250 300 500 600 700 800 900 #f) (5 10 20 30 50 60 70 90))")
    ;; cuts at positions held and not held, after lookups that reshaped the tree
    ("(let ([c (make-object match-cache:%)]) (for-each (lambda (p) (send c put p (+ p 1))) '(50 20 80 10 30 70 90 25 5 60)) (send c get 90) (send c get 5) (send c invalidate 55) (let ([a (map car (send c entries))]) (send c invalidate 25) (list a (map car (send c entries)))))"
     "((5 10 20 25 30 50) (5 10 20))")
    ("(let ([c (make-object match-cache:%)]) (for-each (lambda (p) (send c put p (+ p 1))) '(50 20 80 10 30 70 90 25 5 60)) (send c get 25) (send c forward-invalidate 45 100) (let ([a (send c entries)]) (send c forward-invalidate 160 -100) (list a (send c entries))))"
     "(((150 . 151) (160 . 161) (170 . 171) (180 . 181) (190 . 191)) ((70 . 71) (80 . 81) (90 . 91)))")))

;; the highlighted ranges as (start end red green blue)
(define (highlights text . pos)
  (let ([t (apply scheme-text text pos)])
    (send t highlight-parens)
    (map (lambda (r) (let ([c (caddr r)]) (list (car r) (cadr r) (send c red) (send c green) (send c blue))))
         (send t get-highlighted-ranges))))

(check-table "highlighting"
  '(("(highlights \"(a (b) c)\")" "((0 9 192 192 192))")
    ("(highlights \"(a (b c\")" "()")
    ("(highlights \"x )\")" "((2 3 255 192 203))")
    ("(highlights \"(a)(b\" 3)" "((0 3 192 192 192) (3 4 255 192 203))")
    ("(highlights \"; (a)\")" "()")
    ("(highlights \"#\\\\)\")" "()")
    ("(let ([t (scheme-text \"(a)\")]) (send t highlight-parens) (send t highlight-parens #t) (send t get-highlighted-ranges))" "()")
    ("(send (make-object text:basic%) highlight-range 0 1 \"RED\" #f #f 'middle)"
     error "highlight-range: expected last argument to be either 'high or 'low, got: middle")
    ("(let ([t (make-object text:basic%)]) (send t insert \"abc\") (send t highlight-range 0 1 \"RED\") (let ([r (send t highlight-range 1 2 \"BLUE\" #f #f 'high)]) (let ([both (map car (send t get-highlighted-ranges))]) (r) (list both (map car (send t get-highlighted-ranges))))))"
     "((1 0) (0))")))

(check-table "parentheses typed"
  '(("(list (typing \"(list 1 2\" 9 (key #\\])) (ivar typed flashes))" "((\"(list 1 2)\" 10) ((0 1)))")
    ("(typing \"[a (b\" 5 (key #\\)) (key #\\)))" "(\"[a (b)]\" 7)")
    ("(list (typing \"; (x\" 4 (key #\\]))  (ivar typed flashes))" "((\"; (x]\" 5) ())")
    ("(typing \"(a ; (x\" 7 (key #\\]))" "(\"(a ; (x]\" 8)")
    ("(typing \"a\" 1 (key #\\)))" "(\"a)\" 2)")
    ("(list (typing \"(a \\\"b\" 5 (key #\\\")) (ivar typed flashes))" "((\"(a \\\"b\\\"\" 6) ((3 4)))")
    ("(begin (preferences:set 'framework:fixup-parens #f) (let ([r (typing \"(a\" 2 (key #\\]))]) (preferences:set 'framework:fixup-parens #t) (list r (ivar typed flashes))))"
     "((\"(a]\" 3) ((0 1)))")))

(check-table "commands"
  `(("(let ([t (scheme-text (lines \"a\" \"b\" \"c\" \"d\"))]) (send t comment-out-selection 0 6) (send t get-text))"
     ,(shown (lines ";a" ";b" ";c" "d")))
    ("(let ([t (scheme-text (lines \";a\" \"  ;b\" \"c\"))]) (send t uncomment-selection 0 9) (send t get-text))"
     ,(shown (lines "a" "  b" "c")))
    ("(let ([t (scheme-text (lines \"a\" \"b\"))]) (send t calc-last-para 2))" "0")
    ("(let ([t (scheme-text \"(a (b c) d)\" 3)]) (list (send t get-forward-sexp 3) (send t get-backward-sexp 8) (send t find-up-sexp 4) (send t find-down-sexp 0)))"
     "(8 3 3 1)")
    ("(let ([t (scheme-text \"(a b) (c d)\" 5)]) (send t transpose-sexp 5) (list (send t get-text) (send t get-start-position)))"
     "(\"(c d) (a b)\" 11)")
    ("(let ([t (scheme-text \"x ((a) b)\" 0)]) (send t remove-parens-forward 1) (send t get-text))" "\"x (a) b\"")
    ("(let ([t (scheme-text \"(a b) c\" 0)]) (send t select-forward-sexp) (list (send t get-start-position) (send t get-end-position)))" "(0 5)")
    ("(let ([t (scheme-text \"(a (b c))\" 5)]) (send t up-sexp 5) (send t get-start-position))" "3")
    ("(let ([t (scheme-text \"(a\" 0)]) (send t forward-sexp 0))" "#t")))

(check-table "keymap strings"
  '(("(map keymap:canonicalize-keybinding-string '(\":c:x\" \"s:c:f\" \"C:X;c:G\" \"~s:a\" \"m:s:RIGHT\" \"c:c;c:b\"))"
     "(\"~a:c:~d:~m:~s:x\" \"c:s:f\" \"c:x;c:g\" \"~s:a\" \"m:s:right\" \"c:c;c:b\")")
    ("(keymap:make-meta-prefix-list \"f\")" "(\"m:f\" \"ESC;f\")")
    ;; the thunk runs also while the GUI has no text fields to initialise
    ("(keymap:call/text-keymap-initializer (lambda () 'ran))" "ran")))

;; key -> function name in each shared keymap
(check-table "bindings"
  '(("(map (lambda (k) (binding (keymap:get-global) k)) '(\"c:g\" \"m:c:g\" \"esc;c:g\" \"c:x;c:g\" \")\" \"c:e\" \"end\" \"s:c:e\" \"m:f\" \"esc;f\" \"a:s:right\" \"m:<\" \"del\" \"m:del\" \"c:y\" \"c:_\" \"c:+\" \"m:space\" \"c:x;c:o\" \"c:t\" \"m:t\" \"insert\" \"m:c:left\" \"m:g\" \"c:u\" \"m:7\" \"c:x;e\" \"c:x;(\" \"c:x;)\" \"leftbuttontriple\" \"middlebutton\" \":rightbuttonseq\"))"
     "(\"ring-bell\" \"ring-bell\" \"ring-bell\" \"ring-bell\" \"flash-paren-match\" \"end-of-line\" \"end-of-line\" \"select-to-end-of-line\" \"forward-word\" \"forward-word\" \"forward-select-word\" \"beginning-of-file\" \"delete-key\" \"backward-kill-word\" \"paste-clipboard\" \"undo\" \"redo\" \"collapse-space\" \"collapse-newline\" \"transpose-chars\" \"transpose-words\" \"toggle-overwrite\" \"left-into-editor-snip\" \"goto-line\" \"command-repeat-0\" \"command-repeat-7\" \"keyboard-macro-run-saved\" \"keyboard-macro-start-record\" \"keyboard-macro-end-record\" \"select-click-line\" \"paste-click-region\" \"mouse-popup-menu\")")
    ("(map (lambda (k) (binding (keymap:get-file) k)) '(\"c:x;c:s\" \"d:s\" \"c:x;c:w\" \"c:x;c:f\"))"
     "(\"save-file\" \"save-file\" \"save-file-as\" \"load-file\")")
    ("(map (lambda (k) (binding (keymap:get-search) k)) '(\"c:r\" \"f3\" \"c:g\" \"c:i\"))"
     "(\"move-to-search-or-reverse-search\" \"find-string-again\" \"find-string-again\" \"toggle-search-focus\")")
    ("(map (lambda (k) (binding (keymap:get-editor) k)) '(\"c:z\" \"c:y\" \"c:x\" \"c:c\" \"c:v\" \"c:a\"))"
     "(\"editor-undo\" \"editor-redo\" \"editor-cut\" \"editor-copy\" \"editor-paste\" \"editor-select-all\")")
    ("(map (lambda (k) (binding (scheme:get-keymap) k)) '(\"tab\" \"return\" \"s:c:a:return\" \"m:c:return\" \"esc;return\" \"]\" \"|\" \"m:c:u\" \"a:up\" \"m:c:space\" \"esc;c:semicolon\" \"m:c:=\" \"m:c:k\" \"m:c:t\" \"c:c;c:b\"))"
     "(\"tabify-at-caret\" \"do-return\" \"do-return\" \"do-return\" \"do-return\" \"balance-parens\" \"balance-quotes\" \"up-sexp\" \"up-sexp\" \"select-forward-sexp\" \"comment-out\" \"uncomment\" \"remove-sexp\" \"transpose-sexp\" \"remove-parens-forward\")")
    ;; an editor's keymap chains the file, search and global keymaps, the first one's names first
    ("(let ([t (make-object text:info%)]) (list (map (lambda (k) (eq? k (keymap:get-global))) (send (send t get-keymap) get-chained-keymaps)) (binding (send t get-keymap) \"c:g\") (binding (send t get-keymap) \"c:x;c:s\")))"
     "((#f #f #t) \"find-string-again\" \"save-file\")")))

(define delete-char (integer->char 127))
(check-table "keys run on an editor"
  `(("(typing \"hello world\" 0 (key #\\f 'c))" "(\"hello world\" 1)")
    ("(typing \"hello world\" 0 (key escape) (key #\\f))" "(\"hello world\" 5)")
    ("(typing \"hello world\" 0 (key #\\f 'm))" "(\"hello world\" 5)")
    ;; the prefix ends with the bell: the next key is typed
    ("(typing \"ab\" 1 (key #\\x 'c) (key #\\g 'c) (key #\\z))" "(\"azb\" 2)")
    ("(typing \"hello world\" 0 (key #\\u 'c) (key #\\3) (key #\\f 'c))" "(\"hello world\" 3)")
    ("(list (typing \"\" 0 (key #\\u 'c) (key #\\1) (key #\\2) (key #\\a)) (begin (send typed undo) (send typed get-text)))"
     "((\"aaaaaaaaaaaa\" 12) \"\")")
    ("(typing \"\" 0 (key #\\x 'c) (key #\\() (key #\\a) (key #\\b) (key #\\x 'c) (key #\\)) (key #\\x 'c) (key #\\e))"
     "(\"abab\" 4)")
    ("(typing \"abc\" 1 (key #\\t 'c))" "(\"bac\" 2)")
    ("(typing \"ab\" 1 (key delete-char))" "(\"a\" 1)")
    ("(begin (preferences:set 'framework:delete-forward? #f) (let ([r (typing \"ab\" 1 (key delete-char))]) (preferences:set 'framework:delete-forward? #t) r))"
     "(\"b\" 0)")
    ("(typing (string-append \"a  \" tab \"  b\") 3 (key #\\space 'm))" "(\"a b\" 2)")
    ("(typing \"ab\" 1 (key #\\o 'c))" ,(shown (list (lines "a" "b") 1)))
    ("(typing \"hello world\" 0 (key #\\c 'm))" "(\"Hello world\" 5)")
    ("(typing \"hello world\" 6 (key #\\u 'm))" "(\"hello WORLD\" 11)")
    ("(typing \"(define (f x)\" 13 (key #\\return))" ,(shown (list (lines "(define (f x)" "  ") 16)))))

(check-table "classes"
  '(;; Return calls the procedure, which consumes it; other keys go on
    ("(let* ([n 0] [t (make-object text:return% (lambda () (set! n (+ n 1)) #t))]) (send t on-local-char (key #\\return)) (send t on-local-char (key #\\a)) n)" "1")
    ("(map (lambda (type) (let ([s (send (make-object text:basic%) on-new-box type)]) (list (is-a? s editor-snip%) (is-a? (send s get-editor) text%) (is-a? (send s get-editor) editor:basic<%>)))) '(text pasteboard))"
     "((#t #t #t) (#t #f #t))")
    ("(let ([p (make-object pasteboard:info%)]) (list (is-a? p editor:basic<%>) (send p editing-this-file?) (send (make-object text:basic%) editing-this-file?) (length (send (send p get-keymap) get-chained-keymaps))))"
     "(#t #t #f 2)")
    ;; the hyphen belongs to words for line breaking only
    ("(let ([t (make-object scheme:text%)]) (send t insert \"(a-b c)\" 0) (map (lambda (reason) (let ([s (box 3)] [e (box 3)]) (send t find-wordbreak s e reason) (list (unbox s) (unbox e)))) '(line selection)))"
     "((0 4) (3 4))")))

(check-table "goto"
  `(("(answering '(\"2\") (lambda () (typing (lines \"a\" \"b\" \"\") 0 (key #\\g 'm))))"
     ,(shown (list (list (lines "a" "b" "") 2) '(("Goto Line" "Goto Line:")) '())))
    ;; the last line's number (an empty last line) goes to the end of the text
    ("(answering '(\"3\") (lambda () (typing (lines \"a\" \"b\" \"\") 0 (key #\\g 'm))))"
     ,(shown (list (list (lines "a" "b" "") 4) '(("Goto Line" "Goto Line:")) '())))
    ("(map (lambda (answer) (caddr (answering (list answer) (lambda () (typing (lines \"a\" \"b\") 0 (key #\\g 'm)))))) '(\"0\" \"1.5\" \"3\" \"x\"))"
     ,(shown (map (lambda (a) (list (list "Goto Line" (string-append a " is not a valid line number. It must be an integer between 1 and 2"))))
                  '("0" "1.5" "3" "x"))))
    ;; a cancelled question does nothing
    ("(answering '() (lambda () (typing \"abc\" 1 (key #\\g 'm))))" "((\"abc\" 1) ((\"Goto Line\" \"Goto Line:\")) ())")
    ("(answering '(\"3\") (lambda () (typing \"abcdef\" 0 (key #\\p 'm))))" "((\"abcdef\" 2) ((\"Goto Position\" \"Goto Position:\")) ())")))

(check-table "edit sequences"
  `(("(let ([t (make-object text:basic%)]) (send t begin-edit-sequence) (send t end-edit-sequence) (send t end-edit-sequence))"
     error "end-edit-sequence: extra end-edit-sequence")
    ("(send (make-object text:basic%) run-after-edit-sequence (lambda (x) x))"
     error ,(string-append "media-buffer::run-after-edit-sequence: expected procedure of arity zero, got: #<procedure>" nl))
    ("(send (make-object text:basic%) run-after-edit-sequence void \"tag\")"
     error ,(string-append "media-buffer::run-after-edit-sequence: expected second argument to be a symbol, got: \"tag\"" nl))
    ;; inside a shown editor's sequence: tagged ones once, first; then the untagged, the latest first
    ("(let ([log '()] [t typed]) (send t begin-edit-sequence) (for-each (lambda (x) (send t run-after-edit-sequence (lambda () (set! log (cons x log))) (and (symbol? x) x))) '(1 a 2 a)) (let ([before log]) (send t end-edit-sequence) (list before (reverse log))))"
     "(() (a 2 1))")
    ("(let ([log '()]) (send (make-object text:basic%) run-after-edit-sequence (lambda () (set! log 'now))) log)" "now")))

;; The "Indenting" panel of the preferences dialog, added while the dialog
;; shows: a keyword added under each kind, the questions and refusals, a
;; keyword removed, and what indenting does with them, in new editors and
;; in one made before.
(preferences:add-general-panel)
(preferences:show-dialog)
(scheme:add-preferences-panel)
(define prefs-window
  (let loop ([l (get-top-level-windows)])
    (cond [(null? l) #f]
          [(equal? (send (car l) get-label) "Preferences") (car l)]
          [else (loop (cdr l))])))
(define (prefs-areas class) (filter-rows (lambda (a) (is-a? a class)) (areas-below prefs-window)))
(define (keyword-box kind)
  (let loop ([l (prefs-areas list-box%)])
    (and (pair? l) (if (equal? (send (car l) get-label) (string-append kind "-like Keywords")) (car l) (loop (cdr l))))))
(define (keywords kind)
  (let ([b (keyword-box kind)]) (build-list (send b get-number) (lambda (i) (send b get-string i)))))
;; presses the button of that label beside the kind's list
(define (press-beside kind label)
  (let loop ([l (areas-below (send (keyword-box kind) get-parent))])
    (if (and (is-a? (car l) button%) (equal? (send (car l) get-label) label))
        (send (car l) command (make-object control-event% 'button))
        (loop (cdr l)))))
;; the questions asked and the boxes shown
(define (add-keyword kind text) (cdr (answering (list text) (lambda () (press-beside kind "Add")))))
(define (remove-keyword kind word)
  (let ([b (keyword-box kind)])
    (let loop ([i 0])
      (when (< i (send b get-number))
        (if (equal? (send b get-string i) word) (send b select i) (loop (+ i 1)))))
    (press-beside kind "Remove")))
(define (kind-of word) (hash-table-get (preferences:get 'framework:tabify) word (lambda () #f)))
(define made-before (scheme-text (lines "(my-let" "((x 1))" "x)")))

(check-table "the Indenting panel"
  `(;; made at once and chosen: its lists are the panel shown
    ("(let ([c (car (prefs-areas choice%))]) (list (send prefs-window is-shown?) (build-list (send c get-number) (lambda (i) (send c get-string i))) (send c get-selection) (map (lambda (b) (send b get-label)) (prefs-areas list-box%)) (prefs-areas check-box%)))"
     "(#t (\"General\" \"Indenting\") 1 (\"Begin-like Keywords\" \"Define-like Keywords\" \"Lambda-like Keywords\") ())")
    ("(list (and (member \"cond\" (keywords \"Begin\")) #t) (and (member \"define-values\" (keywords \"Define\")) #t) (and (member \"let\" (keywords \"Lambda\")) #t) (member \"let\" (keywords \"Begin\")))"
     "(#t #t #t #f)")))

;; kind, keyword, a form using it: indented before and after the keyword is added
(define kind-rows
  '((begin "Begin" "my-begin" ("(my-begin" "a" "b)") ("(my-begin" " a" " b)") ("(my-begin" "  a" "  b)"))
    (define "Define" "my-def" ("(my-def x" "y)") ("(my-def x" "        y)") ("(my-def x" "  y)"))
    (lambda "Lambda" "my-let" ("(my-let" "((x 1))" "x)") ("(my-let" " ((x 1))" " x)") ("(my-let" "    ((x 1))" "  x)"))))
(define (source-of form) (apply string-append (map (lambda (l) (string-append (shown l) " ")) form)))
(check-table "keywords added in the Indenting panel"
  (map (lambda (row)
         (apply (lambda (symbol kind word form before after)
                  (list (format "(let* ([before (indented ~a)] [added (add-keyword ~s ~s)]) (list before (indented ~a) added (kind-of '~a) (and (member ~s (keywords ~s)) #t)))"
                                (source-of form) kind word (source-of form) word word kind)
                        (shown (list (apply lines before) (apply lines after)
                                     (list (list (list (string-append kind " Keyword")
                                                       (string-append "Enter new " kind "-like keyword:")))
                                           '())
                                     symbol #t))))
                row))
       kind-rows))

(check-table "the Indenting panel's refusals and removal"
  `(;; an editor made before the keyword was added follows the preference
    ("(begin (send made-before tabify-all) (send made-before get-text))" ,(shown (lines "(my-let" "    ((x 1))" "  x)")))
    ("(cadr (add-keyword \"Begin\" \"let\"))" "((\"Begin Keyword\" \"\\\"let\\\" is already a specially indented keyword\"))")
    ("(map (lambda (t) (cadr (add-keyword \"Define\" t))) '(\"12\" \"(x\"))"
     "(((\"Define Keyword\" \"expected a symbol, found: 12\")) ((\"Define Keyword\" \"expected a symbol, found: (x\")))")
    ("(list (kind-of 'let) (member \"let\" (keywords \"Begin\")))" "(lambda #f)")
    ;; a cancelled question adds nothing
    ("(let ([before (preferences:get 'framework:tabify)]) (answering '() (lambda () (press-beside \"Lambda\" \"Add\"))) (eq? before (preferences:get 'framework:tabify)))" "#t")
    ("(remove-keyword \"Lambda\" \"my-let\") (list (kind-of 'my-let) (member \"my-let\" (keywords \"Lambda\")) (indented \"(my-let\" \"((x 1))\" \"x)\"))"
     ,(shown (list #f #f (lines "(my-let" " ((x 1))" " x)"))))
    ("(preferences:hide-dialog) (send prefs-window is-shown?)" "#f")))

;; Backups and autosave, in the folder files/ (the current directory).
(define (file-text path)
  (cond [(not (file-exists? path)) 'none]
        [(= 0 (file-size path)) ""]
        [else (with-input-from-file path (lambda () (read-string (file-size path))))]))
(define prog (build-path files "prog.scm"))
(define prog-bak (build-path files "prog.bak"))
(define program (make-object scheme:text%))
(define (save-with e text . format)
  (send e insert text (send e last-position))
  (send e save-file (send e get-filename) (if (null? format) 'same (car format))))

(check-table "backups"
  `(("(begin (send program set-filename prog) (list (save-with program \"(one)\") (file-text prog) (file-text prog-bak)))"
     "(#t \"(one)\" none)")
    ("(list (save-with program \" (two)\") (file-text prog) (file-text prog-bak))"
     "(#t \"(one) (two)\" \"(one)\")")
    ;; within seven days the backup stays as the first save of the period left it
    ("(list (save-with program \" (three)\") (file-text prog) (file-text prog-bak))"
     "(#t \"(one) (two) (three)\" \"(one)\")")
    ;; only text, format same: plain text without a question
    ("(list (send program get-file-format) (file-text prog))" "(text \"(one) (two) (three)\")")
    ("(map path-utils:generate-backup-name (list \"a.b.scm\" \"prog\" (build-path \"dir\" \"x.scm\")))"
     ,(shown (list "a.bak" "prog.bak" (build-path "dir" "x.bak"))))
    ("(list (path-utils:generate-autosave-name \"a.b.scm\") (path-utils:generate-autosave-name #f))"
     ,(shown (list (build-path files "a.1") (build-path files "tolvinauto.1"))))))

;; a backup older than seven days is made again from the file
(define old (build-path (vector-ref argv 3) "old.scm"))
(check-table "an old backup"
  '(("(let ([e (make-object scheme:text%)]) (send e load-file old) (send e insert \"(new) \" 0) (list (send e save-file old 'text) (file-text old) (file-text (build-path (vector-ref argv 3) \"old.bak\"))))"
     "(#t \"(new) (old)\" \"(old)\")")))

;; a box in the text: the standard format, without a question
(check-table "file formats"
  '(("(let ([e (make-object scheme:text%)]) (send e insert \"(a)\") (send e insert (make-object editor-snip%)) (send e set-file-format 'text) (list (send e save-file (build-path files \"boxed.scm\") 'same) (send e get-file-format)))"
     "(#t standard)")))

;; a save into a read-only file fails and leaves the file and its backup as
;; they were; loading it locks the editor
(define fixture (vector-ref argv 3))
(define read-only (build-path fixture "kept.scm"))
(check-table "a failed save"
  '(("(let ([e (make-object scheme:text%)]) (send e load-file read-only) (list (send e get-text) (send e locked?) (send e is-locked?)))"
     "(\"(kept)\" #t #t)")
    ("(let ([e (make-object scheme:text%)]) (send e insert \"(lost)\") (list (send e save-file read-only 'text) (file-text read-only) (file-exists? (build-path fixture \"kept.bak\"))))"
     "(#f \"(kept)\" #f)")))

;; ticks are one second apart here; wait for a condition with a generous deadline
(define (wait-until ready?)
  (let loop ([n 0])
    (cond [(ready?) #t]
          [(> n 600) #f]
          [else (sleep 0.1) (yield) (loop (+ n 1))])))
(define untitled-1 (build-path files "Untitled.1"))
(define untitled-2 (build-path files "Untitled.2"))
(define (untitled-editor text)
  (let ([e (make-object scheme:text%)])
    (send e set-filename "Untitled")
    (send e insert text)
    e))
(define first-untitled (untitled-editor "(first)"))

;; an autosave that fails warns once and stops until the next save
(define unsaved (make-object scheme:text%))
(define lost (build-path files "missing" "lost.scm"))
(check-table "a failed autosave"
  `(("(begin (send unsaved set-filename lost) (send unsaved insert \"(lost)\") (send unsaved get-filename))" ,(shown lost))
    ("(answering '() (lambda () (send unsaved do-autosave) (send unsaved do-autosave)))"
     ,(shown (list (void) '()
                   (list (list "Warning" (format "Error autosaving ~s.~n~a~n~a" lost
                                                 "Autosaving is turned off" "until the file is saved."))))))
    ("(directory-exists? (build-path files \"missing\"))" "#f")))

(check-table "autosave"
  '(("(list (wait-until (lambda () (file-exists? untitled-1))) (file-text untitled-1) (send first-untitled is-modified?))"
     "(#t \"(first)\" #t)")
    ("(let ([e (untitled-editor \"(second)\")]) (list (wait-until (lambda () (file-exists? untitled-2))) (file-text untitled-2) (equal? (send e get-filename) (build-path files \"Untitled\"))))"
     "(#t \"(second)\" #t)")
    ;; saving deletes the autosave file
    ("(list (send first-untitled save-file (build-path files \"Untitled\") 'text) (file-exists? untitled-1))" "(#t #f)")
    ;; the smallest free number again; closing deletes the file and ends autosaving
    ("(let ([e (untitled-editor \"(third)\")]) (list (wait-until (lambda () (file-exists? untitled-1))) (file-text untitled-1) (begin (send e on-close) (file-exists? untitled-1)) (send e autosave?)))"
     "(#t \"(third)\" #f #f)")))

(send frame show #f)
(report)
(exit 0)
