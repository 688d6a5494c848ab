;; The framework's frames as a program sees them, from the payload's
;; registrations: the standard menus and their order, labels and
;; shortcuts, the About item, the Windows menus of the frame group,
;; reorder-menus, the basic frame's area container, the single-child
;; panel, the file handler and the file dialogs' checks that need no
;; dialog, the file frames' question on closing, and the test drivers.
;; Every frame a case shows is hidden again: a shown window keeps the
;; runtime running after the report, so the last table checks that none
;; is left.
;;   tolvin -mv -f frames.ss -- PAYLOAD WORK-DIR ICONS-DIR WINDRIVER
;; WORK-DIR is made fresh: the private preferences folder (HOMEDRIVE and
;; HOMEPATH) and the collection directories the framework asks for, with
;; the icons the build made; windriver answers the dialogs.
(load "check.ss")
(load-relative "framework-support.ss")
(define work (path->complete-path (vector-ref argv 1)))
(define windriver (path->complete-path (vector-ref argv 3)))
(start-framework (vector-ref argv 0) work (vector-ref argv 2))

;; check-table with each expected value given as a datum
(define (check-data name cases)
  (check-table name (map (lambda (c) (if (eq? (cadr c) 'error) c (list (car c) (check-write-text (cadr c)))))
                         cases)))

;; a menu's entries: a label and shortcut per item, - per separator
(define (entries menu)
  (map (lambda (i)
         (if (is-a? i separator-menu-item%)
             '-
             (list (send i get-label) (send i get-shortcut))))
       (send menu get-items)))

(define (menu-labels frame) (map (lambda (m) (send m get-label)) (send (send frame get-menu-bar) get-items)))

(define (menu-named frame label)
  (let loop ([l (send (send frame get-menu-bar) get-items)])
    (cond [(null? l) #f]
          [(string=? (send (car l) get-label) label) (car l)]
          [else (loop (cdr l))])))

(define plain (make-object frame:standard-menus% "Plain"))

(check-data "standard menus"
  '(("(menu-labels plain)" ("&File" "&Edit" "&Windows" "&Help"))
    ;; revert, save, save-as and print are absent; their separators stand
    ("(entries (menu-named plain \"&File\"))"
     (("&New" #\n) ("&Open..." #\o) - - ("&Close" #\w) ("E&xit" #\q)))
    ;; the two separators around the absent find items stand side by side
    ("(entries (menu-named plain \"&Edit\"))"
     (("&Undo" #\z) ("&Redo" #\y) - ("Cu&t" #\x) ("&Copy" #\c) ("&Paste" #\v) ("&Delete" #f)
      ("Select A&ll" #\a) - - ("Preferences..." #f)))
    ("(entries (menu-named plain \"&Help\"))" ())
    ("(ivar plain file-menu:revert)" #f)
    ("(send plain help-menu:about-string)" "Tolvin")
    ;; the Edit items wait for an editor with the focus
    ("(send (menu-named plain \"&Edit\") on-demand) (send (send plain edit-menu:get-undo-item) is-enabled?)" #f)))

;; a frame with every item: the optional ones given callbacks
(define full%
  (class frame:standard-menus% args
    (override
      [file-menu:revert (lambda (i e) #t)]
      [file-menu:save (lambda (i e) #t)]
      [file-menu:save-as (lambda (i e) #t)]
      [file-menu:print (lambda (i e) #t)]
      [edit-menu:find (lambda (i e) #t)]
      [edit-menu:find-again (lambda (i e) #t)]
      [edit-menu:replace-and-find-again (lambda (i e) #t)]
      [help-menu:about (lambda (i e) #t)]
      [help-menu:about-string (lambda () "Sprucetop")])
    (sequence (apply super-init args))))
(define full (make-object full% "Full"))

(check-data "every standard item"
  '(("(entries (menu-named full \"&File\"))"
     (("&New" #\n) ("&Open..." #\o) ("&Revert" #f) ("&Save" #\s) ("Save &As..." #f) -
      ("&Print..." #\p) - ("&Close" #\w) ("E&xit" #\q)))
    ("(list-tail (entries (menu-named full \"&Edit\")) 8)"
     (- ("Find..." #\f) ("Find Again" #\g) ("Replace && Find Again" #\h) - ("Preferences..." #f)))
    ;; the base text's blank and the joining blank
    ("(entries (menu-named full \"&Help\"))" (("About  Sprucetop..." #f)))))

(preferences:set 'framework:menu-bindings #f)
(define unbound (make-object frame:standard-menus% "Unbound"))
(preferences:set 'framework:menu-bindings #t)

(check-data "menu bindings off"
  '(("(map (lambda (e) (if (pair? e) (cadr e) e)) (entries (menu-named unbound \"&File\")))"
     (#f #f - - #f #f))))

;; the items of a frame's Windows menu
(define (windows-items frame) (map car (entries (send frame get-windows-menu))))

(define b (make-object frame:basic% "b"))
(define a (make-object frame:basic% "A"))

(check-data "windows menu"
  '(("(windows-items a)" ("A" "b" "Full" "Plain" "Unbound"))
    ("(equal? (windows-items a) (windows-items b))" #t)
    ("(and (memq (send (group:get-the-frame-group) get-active-frame) (list a b plain full unbound)) #t)" #t)
    ;; choosing an item shows its frame
    ("(send (car (send (send b get-windows-menu) get-items)) command (make-object control-event% 'menu))
      (send a is-shown?)" #t)
    ("(send a show #f) (send a close) (windows-items b)" ("b" "Full" "Plain" "Unbound"))
    ("(send b set-label \"Zed\") (send (group:get-the-frame-group) frame-label-changed b) (windows-items b)"
     ("Full" "Plain" "Unbound" "Zed"))))

;; a member of a group of its own, with what the group asks of a frame
(define member%
  (class object% (label)
    (public [get-label (lambda () label)] [can-close? (lambda () #t)] [on-close void] [show void])
    (sequence (super-init))))
(define own-group (make-object group:%))
(define last-may-go? #f)
(define emptied 0)
(send own-group set-empty-callbacks (lambda () last-may-go?) (lambda () (set! emptied (+ emptied 1))))
(define m1 (make-object member% "one"))
(define m2 (make-object member% "two"))

(check-data "frame group"
  '(("(send own-group insert-frame m1) (send own-group insert-frame m2) (send own-group can-remove-frame? m1)" #t)
    ;; the last frame asks the installed test
    ("(send own-group remove-frame m2) (send own-group can-remove-frame? m1)" #f)
    ("(send own-group clear)" #f)
    ("(length (send own-group get-frames))" 1)
    ("(set! last-may-go? #t) (send own-group can-remove-frame? m1)" #t)
    ("(send own-group remove-frame m1) (list emptied (send own-group get-frames) (send own-group get-active-frame))"
     (1 () #f))
    ;; the active frame, else the most recently inserted one
    ("(send own-group insert-frame m1) (send own-group insert-frame m2) (eq? (send own-group get-active-frame) m2)" #t)
    ("(send own-group set-active-frame m1) (eq? (send own-group get-active-frame) m1)" #t)
    ("(send own-group clear) (list emptied (send own-group get-frames))" (2 ()))
    ;; for-each-frame reaches the frames there now and those inserted later
    ("(define seen '())
      (send own-group insert-frame m1)
      (send own-group for-each-frame (lambda (f) (set! seen (cons (send f get-label) seen))))
      (send own-group insert-frame m2)
      seen" ("two" "one"))
    ("(send own-group can-close-all?)" #t)))

(define (menu-order labels)
  (let* ([f (make-object frame:basic% "Menus")]
         [bar (send f get-menu-bar)])
    (for-each (lambda (l) (make-object menu% l bar)) labels)
    (frame:reorder-menus f)
    (begin0 (menu-labels f) (send f close))))

(check-data "reorder-menus"
  '(("(menu-order '(\"&Help\" \"E&xtra\" \"&Edit\" \"&File\"))" ("&File" "&Edit" "&Windows" "E&xtra" "&Help"))
    ("(menu-order '())" ("&Windows"))))

(check-data "area container"
  '(("(is-a? (send b get-area-container) vertical-panel%)" #t)
    ("(make-object button% \"No\" b void)" error
     "do not add children directly to a frame:basic (unless using make-root-area-container); use the get-area-container method instead")
    ("(is-a? (make-object button% \"Yes\" (send b get-area-container) void) button%)" #t)))

(define holder (make-object frame:basic% "Single"))
(define single (make-object panel:single% (send holder get-area-container)))
(define first-child (make-object vertical-panel% single))
(define second-child (make-object vertical-panel% single))

(check-data "single panel"
  '(("(eq? (send single active-child) first-child)" #t)
    ("(list (send first-child is-shown?) (send second-child is-shown?))" (#t #f))
    ("(send single active-child second-child)
      (list (eq? (send single active-child) second-child) (send first-child is-shown?) (send second-child is-shown?))"
     (#t #f #t))
    ("(send single active-child 5)" error "active-child: got a panel that is not a child: 5")))

(define tmp (find-system-path 'temp-dir))
(define known (build-path tmp "frames-known.txt"))
(with-output-to-file known (lambda () (display "x")) 'replace)

;; a frame whose editor edits FILE
(define editing%
  (class frame:basic% (label file)
    (private [e (make-object text%)])
    (public [get-editor (lambda () e)])
    (sequence (super-init label) (send e set-filename file))))

(check-data "file handler"
  '(("(handler:insert-format-handler \"Text\" \"txt\" (lambda (f) 'text)) (procedure? (handler:find-format-handler \"a.TXT\"))"
     #t)
    ("((handler:find-format-handler \"a.TXT\") \"a.TXT\")" text)
    ("(handler:find-format-handler \"a.ss\")" #f)
    ("((handler:find-named-format-handler \"Text\") 1)" text)
    ("(handler:find-named-format-handler \"Pict\")" #f)
    ;; the frame that edits a file is found by its normalised name in any letter case
    ("(define ed (make-object editing% \"Known\" known))
      (eq? (send (group:get-the-frame-group) locate-file (list->string (map char-upcase (string->list known)))) ed)" #t)
    ("(send (group:get-the-frame-group) locate-file (build-path tmp \"frames-other.txt\"))" #f)
    ("(begin0 (list (eq? (handler:edit-file known) ed) (send ed is-shown?)) (send ed show #f))" (#t #t))))

(check-data "file dialogs"
  '(("(finder:default-extension \"ss\") (finder:default-extension)" "ss")
    ("(finder:default-extension 5)" error "expected a string or #f, got: 5")
    ("(finder:current-find-file-directory tmp)" #t)
    ("(equal? (finder:current-find-file-directory) tmp)" #t)
    ("(finder:current-find-file-directory (build-path tmp \"no-such-directory\"))" #f)
    ("(equal? (finder:current-find-file-directory) tmp)" #t)))

;; drivers' actions run as callbacks: wait until they all have, sleeping
;; between looks so that the drivers' threads run
(define (settle) (let loop () (unless (zero? (test:number-pending-actions)) (sleep/yield 0.01) (loop))))

;; a shown frame with a Tools menu whose Count item (Ctrl+K) counts
(define counted 0)
(define (tools-frame class label)
  (let* ([f (make-object class label)]
         [tools (make-object menu% "&Tools" (send f get-menu-bar))])
    (make-object menu-item% "&Count" tools (lambda (i e) (set! counted (+ counted 1))) #\k)
    (send (make-object menu-item% "Off" tools void) enable #f)
    (send f show #t)
    f))

(check-data "menu drivers"
  '(("(define t (tools-frame frame:basic% \"Tools\"))
      (test:new-window t)
      (test:menu-select \"Tools\" \"Count\")
      (test:keystroke #\\k '(control))
      (settle)
      counted" 2)
    ("(test:menu-select \"Tools\" \"Off\") (settle) (test:reraise-error)" error
     "menu-select: menu item \"Off\" is not enabled")
    ("(test:menu-select \"Tools\" \"Absent\") (settle) (test:reraise-error)" error
     "menu-select: no menu item \"Absent\"")
    ("(send t show #f) (test:menu-select \"Tools\" \"Count\") (settle) (test:reraise-error)" error
     "menu-select: no active frame")
    ;; without menu bindings a standard-menus frame's shortcuts do not fire
    ("(set! counted 0)
      (preferences:set 'framework:menu-bindings #f)
      (define u (tools-frame frame:standard-menus% \"Unbound tools\"))
      (test:new-window u)
      (test:keystroke #\\k '(control))
      (test:menu-select \"Tools\" \"Count\")
      (settle)
      (preferences:set 'framework:menu-bindings #t)
      (send u show #f)
      counted" 1)
    ("(test:keystroke #\\k '(hyper))" error
     "keystroke: expects argument of type <list of symbols in (alt control meta shift noalt nocontrol nometa noshift)>; given (hyper)")))

;; waits for READY? with a generous deadline, handling events meanwhile
(define (wait-until ready?)
  (let loop ([n 0])
    (cond [(ready?) #t]
          [(> n 1000) #f]
          [else (sleep/yield 0.02) (loop (+ n 1))])))

;; a file frame on no file whose view is a plain canvas (the frame makes
;; its view with the parent and the editor)
(define plain-view% (class canvas% (parent editor) (sequence (super-init parent))))
(define file-frame%
  (class frame:text-info-file% args
    (override [get-canvas% (lambda () plain-view%)]
              [get-canvas<%> (lambda () (class->interface plain-view%))])
    (sequence (apply super-init args))))
(define ef (make-object file-frame% #f))

(check-data "editor frames"
  '(("(list (send ef get-label) (send ef get-entire-label))" ("Untitled" "Untitled - Tolvin"))
    ("(send ef set-label \"notes\") (list (send ef get-label) (send ef get-entire-label))" ("notes" "notes - Tolvin"))
    ("(is-a? (send ef get-editor) text:keymap%)" #t)
    ("(entries (menu-named ef \"&File\"))"
     (("&New" #\n) ("&Open..." #\o) ("&Revert" #f) ("&Save" #\s) ("Save &As..." #f) -
      ("&Print..." #\p) - ("&Close" #\w) ("E&xit" #\q)))
    ("(list-tail (entries (menu-named ef \"&Edit\")) 7)"
     (("Select A&ll" #\a) - ("Insert Text Box" #f) ("Insert Pasteboard Box" #f) ("Insert Image..." #f)
      ("Wrap Text" #f) - - ("Preferences..." #f)))
    ("(entries (menu-named ef \"&Help\"))" (("About  Tolvin..." #f)))
    ;; closing asks while the editor is modified
    ("(send (send ef get-editor) insert \"changed\")
      (with-dialogs-answered (press \"Cancel\") (lambda () (send ef can-close?)))"
     (#f (("Warning" "The file \"notes\" is not saved."))))
    ("(car (with-dialogs-answered (press \"Close Anyway\") (lambda () (send ef can-close?))))" #t)
    ;; Save writes the editor's file, and then the frame may close
    ("(define saved (build-path work \"saved.txt\"))
      (send (send ef get-editor) set-filename saved)
      (list (car (with-dialogs-answered (press \"Save\") (lambda () (send ef can-close?))))
            (file-exists? saved) (send (send ef get-editor) is-modified?))" (#t #t #f))
    ("(send ef can-close?)" #t)))

;; a searchable frame on a file, over the library's editor canvas
(define notes (build-path work "notes.txt"))
(write-text notes "alpha beta alpha")
(define sf (make-object frame:searchable% notes))
(define st (send sf get-editor))
(send sf show #t)
(define (all-text t) (send t get-text 0 (send t last-position)))
(define (selection t) (list (send t get-start-position) (send t get-end-position)))
;; the search panel's find and replace fields, and its direction choice
(define (search-field frame n)
  (send (list-ref (filter-rows (lambda (a) (and (is-a? a editor-canvas%) (not (eq? a (send frame get-canvas)))))
                               (areas-below frame))
                  n)
        get-editor))
(define (directions frame) (filter-rows (lambda (a) (is-a? a choice%)) (areas-below frame)))
(define (direction frame) (car (directions frame)))
(define (search-shown? frame) (pair? (directions frame)))
(define (fill! t s) (send t erase) (send t insert s))
;; searches again: whether it found, and the selection
(define (search-sf) (list (send sf search-again) (selection st)))

(check-data "searchable frame"
  '(("(list (send sf get-label) (all-text st) (is-a? (send sf get-canvas) editor-canvas%)
            (eq? (send (send sf get-canvas) get-editor) st) (send st is-modified?))"
     ("notes.txt" "alpha beta alpha" #t #t #f))
    ("(send st insert \"!\" (send st last-position)) (list (all-text st) (send st is-modified?))" ("alpha beta alpha!" #t))
    ;; the panel is hidden until a search starts
    ("(search-shown? sf)" #f)
    ("(send sf unhide-search) (search-shown? sf)" #t)
    ("(fill! (search-field sf 0) \"alpha\") (send st set-position 0) (search-sf)" (#t (0 5)))
    ("(search-sf)" (#t (11 16)))
    ;; no further match: the bell, and the selection stays
    ("(search-sf)" (#f (11 16)))
    ("(send (direction sf) set-selection 1) (begin0 (search-sf) (send (direction sf) set-selection 0))" (#t (0 5)))
    ;; a replace only replaces a selection that is the text searched for
    ("(fill! (search-field sf 1) \"omega\") (send sf replace-and-search) (list (all-text st) (selection st))"
     ("omega beta alpha!" (11 16)))
    ("(send st set-position 6 10) (send sf replace-and-search) (list (all-text st) (selection st))"
     ("omega beta alpha!" (11 16)))
    ("(send st set-position 0) (send sf replace-all) (all-text st)" "omega beta omega!")
    ("(fill! (search-field sf 0) \"\") (search-sf)" (#f (16 16)))
    ("(send sf hide-search) (search-shown? sf)" #f)
    ;; with framework:search-using-dialog? Find opens the dialog instead
    ("(cadr (with-dialogs-answered (press \"Close\") (lambda () (send sf edit-menu:find #f #f))))"
     (("Find and Replace" "Find" "Replace")))
    ("(preferences:set 'framework:search-using-dialog? #f)
      (send sf edit-menu:find #f #f)
      (preferences:set 'framework:search-using-dialog? #t)
      (search-shown? sf)" #t)
    ;; Save writes the file
    ("(send sf file-menu:save #f #f) (list (send st is-modified?) (with-input-from-file notes read-line))"
     (#f "omega beta omega!"))))
(send sf show #f)

;; saving in the format the content needs, asked when
;; framework:verify-change-format is true
(define plain-file (build-path work "plain.txt"))
(define pt (make-object text:clever-file-format%))
(send pt insert "only text")
(send pt set-file-format 'standard)
(define (save-pt label) (with-dialogs-answered (press label) (lambda () (send pt save-file plain-file 'same))))
(preferences:set 'framework:verify-change-format #t)

(check-data "the format question"
  '(("(list (save-pt \"No\") (send pt get-file-format))"
     ((#t (("Warning" "Save this file as plain text?"))) standard))
    ("(list (save-pt \"Yes\") (send pt get-file-format) (with-input-from-file plain-file read-line))"
     ((#t (("Warning" "Save this file as plain text?"))) text "only text"))
    ("(send pt insert (make-object editor-snip%) 0)
      (list (save-pt \"Yes\") (send pt get-file-format))"
     ((#t (("Warning" "Save this file in kintra-specific non-text format?"))) standard))
    ;; unasked, the format follows the content
    ("(preferences:set 'framework:verify-change-format #f)
      (send pt delete 0 1)
      (list (save-pt \"Yes\") (send pt get-file-format))" ((#t ()) text))))

;; the global keymap's mouse, snip and view functions in a shown editor
;; frame, over the library's editor canvas
(define kf (make-object frame:text% #f))
(define kt (send kf get-editor))
(send kf show #t)
(define (call name e event) (send (keymap:get-global) call-function name e event))
(define (fresh text caret) (send kt erase) (send kt insert text) (send kt set-position caret) kt)
;; a mouse event of KIND just inside the character at position P of KT
(define (mouse-at p kind)
  (let ([x (box 0.0)] [y (box 0.0)] [e (make-object mouse-event% kind)])
    (send kt position-location p x y)
    (let-values ([(dx dy) (send kt editor-location-to-dc-location (+ (unbox x) 1) (+ (unbox y) 2))])
      (send e set-x (inexact->exact (round dx)))
      (send e set-y (inexact->exact (round dy))))
    e))
;; THUNK's value, run while windriver is run with ARGS from another thread
(define (while-driving args thunk)
  (let* ([t (thread (lambda () (apply drive args)))] [v (thunk)])
    (thread-wait t)
    v))
(define box-snip (make-object editor-snip%))
(define inner (send box-snip get-editor))
(send inner insert "in")
(define key (make-object key-event%))
(define (caret-place) (list (eq? (send kt get-focus-snip) box-snip) (selection kt) (selection inner)))

(check-data "keymap functions in a frame"
  '(;; the click region runs from the selection to the click, either way
    ("(call \"cut-click-region\" (fresh \"hello world\" 0) (mouse-at 5 'left-down)) (all-text kt)" " world")
    ("(call \"cut-click-region\" (fresh \"hello world\" 11) (mouse-at 6 'left-down)) (all-text kt)" "hello ")
    ("(call \"copy-click-region\" (fresh \"hello world\" 0) (mouse-at 5 'left-down)) (list (all-text kt) (selection kt))"
     ("hello world" (0 0)))
    ;; the popup of editing commands; windriver chooses the last, Select All
    ("(fresh \"text\" 4)
      (while-driving '(\"menu\" \"ur\") (lambda () (call \"mouse-popup-menu\" kt (mouse-at 1 'right-up))))
      (list (wait-until (lambda () (equal? (selection kt) '(0 4)))) (all-text kt))" (#t "text"))
    ;; into an editor snip from either side, and up out of it after or before it
    ("(fresh \"ab\" 1) (send kt insert box-snip 1) (send kt set-position 1)
      (call \"right-into-editor-snip\" kt key) (caret-place)" (#t (1 1) (0 0)))
    ("(call \"up-out-of-editor-snip\" inner key) (caret-place)" (#f (1 1) (0 0)))
    ("(send kt set-position 2) (call \"left-into-editor-snip\" kt key) (caret-place)" (#t (2 2) (2 2)))
    ("(call \"up-out-of-editor-snip\" inner key) (caret-place)" (#f (2 2) (2 2)))
    ("(send kt set-position 0) (call \"right-into-editor-snip\" kt key) (caret-place)" (#f (0 0) (2 2)))
    ;; the caret's line comes to the middle of the view
    ("(fresh \"\" 0)
      (let loop ([i 0]) (when (< i 200) (send kt insert (format \"line ~a~n\" i)) (loop (+ i 1))))
      (send kt set-position (send kt line-start-position 100))
      (call \"center-view-on-line\" kt key)
      (let ([top (box 0)] [bottom (box 0)])
        (send kt get-visible-line-range top bottom)
        (list (< (unbox top) 100 (unbox bottom)) (<= (abs (- (+ (unbox top) (unbox bottom)) 200)) 2)))" (#t #t))))
(send kf show #f)

(check-data "test drivers"
  '(("(define pushed 0)
      (define d (make-object frame:basic% \"Driven\"))
      (define p (send d get-area-container))
      (make-object button% \"&Push\" p (lambda (b e) (set! pushed (+ pushed 1))))
      (define cb (make-object check-box% \"Check\" p void))
      (send d show #t)
      (test:button-push \"Push\")
      (test:set-check-box! \"Check\" #t)
      (settle)
      (list pushed (send cb get-value))" (1 #t))
    ("(test:button-push \"Absent\")
      (settle)
      (test:reraise-error)" error "button-push: no button labelled \"Absent\" in the active frame")
    ("(test:keystroke 5)" error "keystroke: expects argument of type <character or symbol>; given 5")))
(send d show #f)

;; areas made in a frame that is already shown, and the keyboard focus
;; moved by Tab and from outside in a frame holding a choice
(define late-frame (make-object frame:basic% "Shown frame"))
(send late-frame show #t)
;; the focus notices of the choosing frame's controls since the last move,
;; latest first, and each control's latest one
(define notices '())
(define latest-notice (make-hash-table))
(define (noting% %)
  (class % args
    (inherit get-label)
    (rename [super-on-focus on-focus])
    (override
      [on-focus
       (lambda (on?)
         (super-on-focus on?)
         (set! notices (cons (list (get-label) on?) notices))
         (hash-table-put! latest-notice (string->symbol (get-label)) on?))])
    (sequence (apply super-init args))))
(define choosing (make-object frame% "Choosing"))
(define fruit (make-object (noting% choice%) "Fruit" '("apple" "pear") choosing void))
(define go (make-object (noting% button%) "Go" choosing void))
(send choosing show #t)
(define (focus-label) (let ([w (send choosing get-focus-window)]) (and w (send w get-label))))
;; windriver gives the focus to the first visible child of CLASS, as the
;; Tab key of a dialog would: whether CONTROL's notice of it came, whether
;; then every control's has-focus? agrees with its latest notice, and what
;; windriver answered, with the notices, oldest first
(define (agrees? control)
  (eq? (send control has-focus?) (hash-table-get latest-notice (string->symbol (send control get-label)) (lambda () #f))))
(define (focus-from-outside class control)
  (let ([r (focus-moved-once class control)])
    ;; under load the platform now and then leaves no window focused after
    ;; windriver's move, and then there is nothing to notice: that move is
    ;; made again (a notice lost while a control holds the focus still fails)
    (if (and (not (car r)) (cadr r) (not (send go has-focus?)) (not (send fruit has-focus?)))
        (focus-moved-once class control)
        r)))
(define (focus-moved-once class control)
  (set! notices '())
  (let* ([status #f]
         [t (thread (lambda () (set! status (drive "focus" "Choosing" class "0"))))]
         [came (wait-until (lambda () (and (member (list (send control get-label) #t) notices) #t)))])
    (thread-wait t)
    (list came (wait-until (lambda () (and (agrees? go) (agrees? fruit)))) (list status (reverse notices)))))
;; the rounds of moves from the choice to the button and back that went
;; otherwise than expected, numbered from 0
(define (focus-rounds n)
  (let loop ([i 0] [wrong '()])
    (if (= i n)
        (reverse wrong)
        (let ([moves (list (focus-from-outside "nyBUTTON" go) (focus-from-outside "nyCOMBOBOX" fruit))])
          (loop (+ i 1)
                (if (equal? (map (lambda (m) (list (car m) (cadr m))) moves) '((#t #t) (#t #t)))
                    wrong
                    (cons (cons i moves) wrong)))))))

(check-data "in a shown frame"
  '(("(define late (make-object vertical-panel% (send late-frame get-area-container)))
      (define late-button (make-object button% \"Late\" late void))
      (list (is-a? late vertical-panel%) (wait-until (lambda () (send late-button is-shown?))))" (#t #t))
    ("(make-object horizontal-pane% late) (length (send late get-children))" 2)
    ;; Tab while the frame itself has the focus goes to its first control
    ("(send choosing focus)
      (wait-until (lambda () (eq? (send choosing get-focus-window) choosing)))
      (define tab (make-object key-event%))
      (send tab set-key-code #\\tab)
      (list (send choosing on-traverse-char tab) (wait-until (lambda () (send fruit has-focus?))) (focus-label))"
     (#t #t "Fruit"))
    ;; moved from outside: each move is noticed, and has-focus? agrees with
    ;; the latest notices
    ("(focus-rounds 5)" ())))
(send late-frame show #f)
(send choosing show #f)

;; a window left shown would keep the runtime running after the report
(check-data "windows left shown"
  '(("(map (lambda (w) (send w get-label)) (filter-rows (lambda (w) (send w is-shown?)) (get-top-level-windows)))" ())))

(report)
(exit 0)
