; The class library's menus as a program sees them, driven from outside by
; windriver: shortcuts, the Alt mnemonic of a menu, clicks on the bar,
; popup menus of a canvas, and the editor menus. Arguments: a directory
; (the program writes menus.txt there, every check on a line) and the path
; of windriver (its window-system build); the program exits with 1 when a
; check failed.

(load-relative "checks.ss")
(open-check-log "menus.txt")

; what the callbacks saw: (name event-type) in order
(define heard '())
(define (hear name) (lambda (item e) (set! heard (append heard (list (list name (send e get-event-type)))))))
(define (heard-after n) (list-tail heard n))
(define (wait-heard n) (wait-for (lambda () (>= (length heard) n))))

; the errors reported from callbacks
(define reported '())
(error-display-handler (lambda (msg) (set! reported (append reported (list msg)))))

; ---------------------------------------------------------------- the frame
(define demanded 0)
(define counting-menu%
  (class menu% args
    (rename [super-on-demand on-demand])
    (override [on-demand (lambda () (set! demanded (+ demanded 1)) (super-on-demand))])
    (sequence (apply super-init args))))

(define frame (make-object frame% "Menus" #f 300 200))
(define canvas (make-object canvas% frame))
(define bar (make-object menu-bar% frame))
(define file-menu (make-object counting-menu% "&File" bar))
(define edit-menu (make-object menu% "&Edit" bar))
(define open-item (make-object menu-item% "Open" file-menu (hear 'open)))
(define save-item (make-object menu-item% "&Save" file-menu (hear 'save) #\s "Saves"))
(define keep-item (make-object menu-item% "Keep" file-menu (hear 'keep) #\k))
(define copy-item (make-object menu-item% "Copy" edit-menu (hear 'copy) #\k))
(define wrap-item (make-object checkable-menu-item% "Wrap" edit-menu (hear 'wrap) #\w))
(make-object separator-menu-item% edit-menu)
(define sub-menu (make-object menu% "More" edit-menu))
(define deep-item (make-object menu-item% "Deep" sub-menu (hear 'deep) #\d))

(define (labels container) (map (lambda (i) (and (is-a? i labelled-menu-item<%>) (send i get-label)))
                                (send container get-items)))

(check-table "construction"
  (list
   (list 'bar-of-frame (lambda () (eq? (send frame get-menu-bar) bar)) #t)
   (list 'bar-frame (lambda () (eq? (send bar get-frame) frame)) #t)
   (list 'bar-menus (lambda () (labels bar)) '("&File" "&Edit"))
   (list 'edit-items (lambda () (labels edit-menu)) '("Copy" "Wrap" #f "More"))
   (list 'parent (lambda () (eq? (send copy-item get-parent) edit-menu)) #t)
   (list 'submenu (lambda () (eq? (send sub-menu get-menu) sub-menu)) #t)
   (list 'help (lambda () (send save-item get-help-string)) "Saves")
   (list 'shortcut (lambda () (send save-item get-shortcut)) #\s)
   (list 'prefix (lambda () (send save-item get-x-shortcut-prefix)) 'meta)
   (list 'plain-label (lambda () (send save-item get-plain-label)) "Save")))

(check-table "argument checks"
  (list
   (list 'item-parent (lambda () (error-text (lambda () (make-object menu-item% "x" 5 void))))
         "initialization for menu-item%: expects argument of type <parent menu% or popup-menu% object>; given 5")
   (list 'item-in-bar (lambda () (error-text (lambda () (make-object checkable-menu-item% "x" bar void))))
         (format "initialization for checkable-menu-item%: expects argument of type <parent menu% or popup-menu% object>; given ~a" bar))
   (list 'item-callback (lambda () (error-text (lambda () (make-object menu-item% "x" file-menu 5))))
         "initialization for menu-item%: expects argument of type <procedure of arity 2>; given 5")
   (list 'item-shortcut (lambda () (error-text (lambda () (make-object menu-item% "x" file-menu void "s"))))
         "initialization for menu-item%: expects argument of type <character or #f>; given \"s\"")
   (list 'menu-parent (lambda () (error-text (lambda () (make-object menu% "x" 5))))
         "initialization for menu%: expects argument of type <built-in menu-item-container<%> object>; given 5")
   (list 'menu-label (lambda () (error-text (lambda () (make-object menu% 'x bar))))
         "initialization for menu%: expects argument of type <string>; given x")
   (list 'separator-parent (lambda () (error-text (lambda () (make-object separator-menu-item% 5))))
         "initialization for separator-menu-item%: expects argument of type <parent menu% or popup-menu% object>; given 5")
   (list 'bar-parent (lambda () (error-text (lambda () (make-object menu-bar% 5))))
         "initialization for menu-bar%: expects argument of type <frame% object>; given 5")
   (list 'second-bar (lambda () (error-text (lambda () (make-object menu-bar% frame))))
         (format "initialization for menu-bar%: the specified frame already has a menu bar: ~a" frame))
   (list 'popdown-callback (lambda () (error-text (lambda () (make-object popup-menu% #f (lambda (m) m)))))
         (format "initialization for popup-menu%: expects argument of type <procedure of arity 2>; given ~a"
                 (lambda (m) m)))
   (list 'prefix (lambda () (error-text (lambda () (send save-item set-x-shortcut-prefix 'hyper))))
         "set-x-shortcut-prefix in selectable-menu-item<%>: expects argument of type <symbol: meta, alt, ctl-m, or ctl>; given hyper")
   (list 'set-label (lambda () (error-text (lambda () (send save-item set-label #f))))
         "set-label in labelled-menu-item<%>: expects argument of type <string>; given #f")
   (list 'set-shortcut (lambda () (error-text (lambda () (send save-item set-shortcut 's))))
         "set-shortcut in selectable-menu-item<%>: expects argument of type <character or #f>; given s")
   ;; nothing was made by a refused constructor
   (list 'nothing-made (lambda () (list (labels file-menu) (send frame get-menu-bar))) (list '("Open" "&Save" "Keep") bar))))

(send frame show #t)
(send canvas focus)
(wait-for (lambda () (send canvas has-focus?)))

; ------------------------------------------------------ labels and entries
; the label the native entry shows
(define (shown-label item) (ivar item display-label))
(define (with-tab . parts) (apply string-append (car parts) (string #\tab) (cdr parts)))
(send open-item set-shortcut #\o)
(check-table "display labels"
  (list
   (list 'shortcut-shown (lambda () (shown-label open-item)) (with-tab "Open" "Ctl+O"))
   (list 'label-kept (lambda () (list (send open-item get-label) (send open-item get-plain-label))) '("Open" "Open"))
   (list 'submenu (lambda () (shown-label sub-menu)) "More")
   (list 'relabelled (lambda () (send keep-item set-label "Keep All") (shown-label keep-item)) (with-tab "Keep All" "Ctl+K"))
   (list 'label-tab-dropped (lambda () (send keep-item set-label (with-tab "Keep" "old"))
                              (list (shown-label keep-item) (send keep-item get-plain-label)))
         (list (with-tab "Keep" "Ctl+K") "Keep"))
   (list 'named-key (lambda () (send wrap-item set-shortcut #\space) (shown-label wrap-item)) (with-tab "Wrap" "Ctl+SPACE"))
   (list 'no-shortcut (lambda () (send wrap-item set-shortcut #f) (shown-label wrap-item)) "Wrap")
   (list 'checkable (lambda () (send wrap-item set-shortcut #\w)
                      (send wrap-item check #t)
                      (begin0 (send wrap-item is-checked?) (send wrap-item check #f)))
         #t)))

(check-table "deleting and restoring"
  (list
   (list 'deleted (lambda () (send open-item delete) (list (send open-item is-deleted?) (labels file-menu)))
         (list #t (list "&Save" (with-tab "Keep" "old"))))
   (list 'deleted-twice (lambda () (send open-item delete) (length (send file-menu get-items))) 2)
   (list 'restored-at-end (lambda () (send open-item restore) (list (send open-item is-deleted?) (labels file-menu)))
         (list #f (list "&Save" (with-tab "Keep" "old") "Open")))
   (list 'separator (lambda () (let ([s (caddr (send edit-menu get-items))])
                                 (send s delete)
                                 (begin0 (labels edit-menu) (send s restore))))
         '("Copy" "Wrap" "More"))
   (list 'separator-restored (lambda () (labels edit-menu)) '("Copy" "Wrap" "More" #f))
   (list 'menu-of-bar (lambda () (send edit-menu delete) (begin0 (labels bar) (send edit-menu restore))) '("&File"))
   (list 'menu-restored (lambda () (labels bar)) '("&File" "&Edit"))))

; ---------------------------------------------------------------- shortcuts
; Control with each key, then Control+O: a key that must run nothing is
; followed by one that runs Open, and the check waits for Open only.
(define (keys-heard-then . keys)
  (let ([n (length heard)])
    (for-each (lambda (k) (drive "ctrl-key" "Menus" k)) keys)
    (drive "ctrl-key" "Menus" "o")
    (wait-for (lambda () (assq 'open (heard-after n))))
    (heard-after n)))

(check-table "shortcuts"
  (list
   (list 'runs-with-menu-event (lambda () (keys-heard-then)) '((open menu)))
   (list 'submenu-item (lambda () (keys-heard-then "d")) '((deep menu) (open menu)))
   (list 'disabled-item (lambda () (send save-item enable #f) (keys-heard-then "s")) '((open menu)))
   (list 'enabled-again (lambda () (send save-item enable #t) (keys-heard-then "s")) '((save menu) (open menu)))
   (list 'deleted-item (lambda () (send save-item delete) (begin0 (keys-heard-then "s") (send save-item restore)))
         '((open menu)))
   (list 'first-menu-wins (lambda () (keys-heard-then "k")) '((keep menu) (open menu)))
   (list 'menu-disabled (lambda () (send edit-menu enable #f) (keys-heard-then "w" "d"))
         '((open menu)))
   (list 'menu-enabled-ahead (lambda () (send edit-menu enable #t) (keys-heard-then "k" "w"))
         '((copy menu) (wrap menu) (open menu)))
   (list 'bar-disabled (lambda () (send bar enable #f) (begin0 (send bar is-enabled?) (send bar enable #t))) #f)
   (list 'new-shortcut (lambda () (send wrap-item set-shortcut #\j) (keys-heard-then "w" "j"))
         '((wrap menu) (open menu)))
   ;; a keystring separator as the shortcut, through the frame's key handling
   (list 'semicolon (lambda ()
                      (let ([n (length heard)] [e (make-object key-event%)])
                        (send open-item set-shortcut #\;)
                        (send e set-key-code #\;)
                        (send e set-control-down #t)
                        (begin0 (list (send frame on-menu-char e) (heard-after n) (shown-label open-item))
                                (send open-item set-shortcut #\o))))
         (list #t '((open menu)) (with-tab "Open" "Ctl+;")))))

; ----------------------------------------------------- opening from outside
; A click on the bar opens "&File" with no entry chosen; Alt+F opens it
; with its first entry chosen. Either way the menus are brought up to date
; first. Opens a menu of the bar by the driver's arguments while another
; driver gives the open menu the keys.
(define (opened-by keys . args)
  (let ([n (length heard)] [d demanded] [keys (drive-async "menu" keys)])
    (apply drive args)
    (keys)
    (wait-heard (+ n 1))
    (list (heard-after n) (> demanded d))))

(check-table "opening menus"
  (list
   ;; a click on the menu bar, just above the client area
   (list 'click-on-bar (lambda () (opened-by "dr" "click-at" "Menus" "15" "-10")) '(((keep menu)) #t))
   (list 'alt-mnemonic (lambda () (opened-by "r" "alt-key" "Menus" "f")) '(((keep menu)) #t))))

; -------------------------------------------------------------- popup menus
(define popdowns '())
(define target-in-callback #f)
(define nested-answer 'none)
(define popup (make-object popup-menu% #f
                (lambda (m e) (set! popdowns (append popdowns (list (list (eq? m popup) (send e get-event-type))))))))
(make-object menu-item% "One" popup (hear 'one))
(make-object menu-item% "Two" popup
             (lambda (item e)
               (set! target-in-callback (send popup get-popup-target))
               (set! nested-answer (send canvas popup-menu popup 5 5))
               ((hear 'two) item e)))
(make-object menu-item% "Boom" popup (lambda (item e) (error 'boom "went off")))

; pops the popup menu up while windriver gives it the keys
(define (popup-with keys)
  (let ([n (length heard)] [p (length popdowns)] [w (drive-async "menu" keys)])
    (let ([shown (send canvas popup-menu popup 10 10)])
      (w)
      (wait-for (lambda () (> (length popdowns) p)))
      (list shown (heard-after n) (list-tail popdowns p)))))

(check-table "popup menus"
  (list
   (list 'chosen (lambda () (popup-with "ddr")) '(#t ((two menu)) ((#t menu-popdown))))
   (list 'target-while-up (lambda () (eq? target-in-callback canvas)) #t)
   (list 'up-once (lambda () nested-answer) #f)
   (list 'free-after (lambda () (send popup get-popup-target)) #f)
   (list 'none-chosen (lambda () (popup-with "e")) '(#t () ((#t menu-popdown-none))))
   (list 'item-raised (lambda () (popup-with "dddr")) '(#t () ((#t menu-popdown))))
   (list 'error-reported (lambda () reported) '("boom: went off"))
   (list 'free-after-error (lambda () (popup-with "dr")) '(#t ((one menu)) ((#t menu-popdown))))
   ;; the editors' administrators take the library's popup menus only
   (list 'admin-menu-test (lambda () (let ([admin (make-object editor-admin%)])
                                       (list (error-text (lambda () (send admin popup-menu popup 0 0)))
                                             (error-text (lambda () (send admin popup-menu file-menu 0 0))))))
         (list 'no-error
               (format "popup-menu in editor-admin%: expects argument of type <popup-menu% object>; given ~a" file-menu)))
   (list 'menu-check (lambda () (error-text (lambda () (send canvas popup-menu file-menu 0 0))))
         (format "popup-menu in canvas<%>: expects argument of type <popup-menu% object>; given ~a" file-menu))))

(send frame show #f)

; ------------------------------------------------------------- editor menus
(define editor (make-object text%))
(send editor set-max-undo-history 10)
(define editing
  (make-object (class frame% args
                 (override [get-edit-target-object (lambda () editor)])
                 (sequence (apply super-init args)))
    "Editing" #f 300 200))
(define editing-canvas (make-object canvas% editing))
(define editing-bar (make-object menu-bar% editing))
(define ops-menu (make-object menu% "&Edit" editing-bar))
(define font-menu (make-object menu% "F&ont" editing-bar))
(append-editor-operation-menu-items ops-menu)
(append-editor-font-menu-items font-menu)
(define full-popup (make-object popup-menu%))
(append-editor-operation-menu-items full-popup #f)

(define (item-labelled container label)
  (let loop ([l (send container get-items)])
    (cond [(null? l) #f]
          [(and (is-a? (car l) labelled-menu-item<%>) (equal? (send (car l) get-label) label)) (car l)]
          [else (loop (cdr l))])))
(define (item-at container . path)
  (if (null? path) container (apply item-at (item-labelled container (car path)) (cdr path))))
(define (enabled-items)
  (send ops-menu on-demand)
  (map (lambda (i) (send i is-enabled?)) (filter-items (send ops-menu get-items))))
(define (filter-items l)
  (cond [(null? l) l] [(is-a? (car l) labelled-menu-item<%>) (cons (car l) (filter-items (cdr l)))] [else (filter-items (cdr l))]))
(define (shortcuts container) (map (lambda (i) (send i get-shortcut)) (filter-items (send container get-items))))
(define (run-item item) (send item command (make-object control-event% 'menu)))
(define (size-at pos) (send (send (send editor find-snip pos 'after) get-style) get-size))

(send editor insert "hello")
(send editor set-position 5)
(send editing show #t)
(send editing-canvas focus)
(wait-for (lambda () (send editing-canvas has-focus?)))

(define (editing-keys . keys)
  (for-each (lambda (k) (drive "ctrl-key" "Editing" k)) keys))

(check-table "editor operation items"
  (list
   (list 'labels (lambda () (labels ops-menu)) '("&Undo" "Redo" #f "&Copy" "Cu&t" "&Paste" "Delete" "Select &All"))
   (list 'labels-all (lambda () (labels full-popup))
         '("&Undo" "Redo" #f "&Copy" "Cu&t" "&Paste" "Delete" "Select &All" #f "Insert Text Box" "Insert Pasteboard Box"
           "Insert Image..."))
   (list 'shortcuts (lambda () (shortcuts ops-menu)) '(#\z #f #\c #\x #\v #f #\a))
   (list 'without-selection (lambda () (enabled-items)) '(#t #f #f #f #t #f #t))
   (list 'select-all (lambda () (editing-keys "a")
                       (wait-for (lambda () (= (send editor get-start-position) 0)))
                       (list (send editor get-start-position) (send editor get-end-position)))
         '(0 5))
   (list 'with-selection (lambda () (enabled-items)) '(#t #f #t #t #t #t #t))
   ;; the copy is handled once the clipboard holds it, not when windriver ends
   (list 'copy-paste (lambda () (send the-clipboard set-clipboard-string "" 0)
                       (editing-keys "c")
                       (wait-for (lambda () (equal? (send the-clipboard get-clipboard-string 0) "hello")))
                       (send editor set-position 5)
                       (editing-keys "v")
                       (wait-for (lambda () (= (send editor last-position) 10)))
                       (send editor get-text))
         "hellohello")
   (list 'undo (lambda () (editing-keys "z")
                 (wait-for (lambda () (= (send editor last-position) 5)))
                 (send editor get-text))
         "hello")
   (list 'no-target (lambda () (let ([p (make-object popup-menu%)])
                                 (append-editor-operation-menu-items p)
                                 (send p on-demand)
                                 (map (lambda (i) (send i is-enabled?)) (filter-items (send p get-items)))))
         '(#f #f #f #f #f #f #f))
   (list 'menu-check (lambda () (error-text (lambda () (append-editor-operation-menu-items editing-bar))))
         (format "append-editor-operation-menu-items: expects argument of type <parent menu% or popup-menu% object>; given ~a"
                 editing-bar))))

(send editor set-position 0 5)
(check-table "editor font items"
  (list
   (list 'submenus (lambda () (labels font-menu))
         '("Font" "Size" "Style" "Weight" "Underline" "Alignment" "Color" "Background"))
   (list 'smaller-groups (lambda () (labels (item-at font-menu "Size" "Smaller")))
         '("-1" "-2" "-4" "-8" "-16" "-32" #f "/2" "/3" "/4" "/5"))
   (list 'absolute (lambda () (run-item (item-at font-menu "Size" "24")) (size-at 0)) 24)
   (list 'one-smaller (lambda () (run-item (item-at font-menu "Size" "Smaller" "-1")) (size-at 0)) 23)
   (list 'bigger (lambda () (run-item (item-at font-menu "Size" "Bigger" "+8")) (size-at 0)) 31)
   (list 'quarter (lambda () (run-item (item-at font-menu "Size" "24")) (run-item (item-at font-menu "Size" "Smaller" "/4"))
                    (size-at 0))
         6)
   (list 'times-3 (lambda () (run-item (item-at font-menu "Size" "Bigger" "x3")) (size-at 0)) 18)
   (list 'bold (lambda () (run-item (item-at font-menu "Weight" "Bold"))
                 (send (send (send editor find-snip 0 'after) get-style) get-weight))
         'bold)
   (list 'italic (lambda () (run-item (item-at font-menu "Style" "Italic"))
                   (send (send (send editor find-snip 0 'after) get-style) get-style))
         'italic)
   (list 'font-check (lambda () (error-text (lambda () (append-editor-font-menu-items 5))))
         "append-editor-font-menu-items: expects argument of type <parent menu% or popup-menu% object>; given 5")))

(send editing show #f)
(end-checks)
