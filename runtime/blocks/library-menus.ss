;; Menus: menu bars of frames, menus, popup menus, plain and checkable items
;; and separators; deleting and restoring entries, bringing menus up to
;; date before they show, and the shortcut keymaps.
;;
;; Shortcuts: every selectable item with a shortcut has a keymap of its
;; own; a menu's keymap is chained to the keymaps of its shown, enabled
;; entries (a submenu entry contributes its menu's keymap), and a bar's
;; keymap to those of its enabled menus. So the bar's keymap sees exactly
;; the shortcuts that can run.

(define menu-item<%> (interface () get-parent delete restore is-deleted?))
(define labelled-menu-item<%>
  (interface (menu-item<%>) get-label set-label get-plain-label get-help-string set-help-string enable
             is-enabled? on-demand))
(define submenu-item<%> (interface (labelled-menu-item<%>) get-menu))
(define selectable-menu-item<%>
  (interface (labelled-menu-item<%>) command get-shortcut set-shortcut get-x-shortcut-prefix
             set-x-shortcut-prefix))
(define menu-item-container<%> (interface () get-items on-demand))

;; ------------------------------------------------------------------ peers

;; The peer of an entry: its id names the native entry; it keeps the
;; entry's keymap (for a menu, its menu peer's keymap).
(define ny-menu-item%
  (class (make-glue% primitive-menu-item%) (area keymap)
    (public
      [get-keymap (lambda () keymap)]
      [set-keymap (lambda (k) (set! keymap k))])
    (sequence (super-init area area))))

;; the list without the first occurrence of x
(define (remove-item x l)
  (cond [(null? l) l] [(eq? (car l) x) (cdr l)] [else (cons (car l) (remove-item x (cdr l)))]))

(define (string-map f s) (list->string (map f (string->list s))))

(define (item-id item) (send (ivar item item-peer) id))
(define (item-keymap item) (send (ivar item item-peer) get-keymap))

;; What menu peers and the bar peer share: the entries in order and the
;; keymap chained to the shown and enabled ones.
(define (make-menu-container% %)
  (class % args
    (public
      [items '()]
      [keymap (make-object keymap%)]
      [get-keymap (lambda () keymap)]
      [get-entries (lambda () items)]
      [add-item! (lambda (item) (set! items (append items (list item))))]
      [drop-item! (lambda (item) (set! items (remove-item item items)))]
      [position-of (lambda (item) (let loop ([l items] [i 0]) (if (eq? (car l) item) i (loop (cdr l) (+ i 1)))))]
      [chain (lambda (k front?) (when k (send keymap chain-to-keymap k front?)))]
      [unchain (lambda (k) (when k (send keymap remove-chained-keymap k)))])
    (sequence (apply super-init args))))

;; A menu peer: a native popup menu; the grabber is the canvas or editor
;; for which a popup menu is up.
(define ny-menu%
  (class (make-menu-container% (make-glue% primitive-menu%)) args
    (inherit append append-separator delete delete-by-position enable set-label set-help-string number
             add-item! drop-item! position-of chain unchain get-entries)
    (public
      [grabber #f]
      [set-grabber (lambda (g) (set! grabber g))]
      [append-entry
       (lambda (item)
         (cond
          [(is-a? item separator-menu-item%) (append-separator)]
          [(is-a? item menu%)
           (append (item-id item) (ivar item display-label) (ivar item menu-peer) (send item get-help-string))]
          [else
           (append (item-id item) (ivar item display-label) (send item get-help-string)
                   (is-a? item checkable-menu-item%))])
         (add-item! item)
         (unless (is-a? item separator-menu-item%)
           (unless (send item is-enabled?) (enable (item-id item) #f))
           (when (send item is-enabled?) (chain (item-keymap item) #f))))]
      [remove-entry
       (lambda (item)
         (if (is-a? item separator-menu-item%)
             ;; a popup menu's title and its separator come before the items
             (delete-by-position (+ (- (number) (length (get-entries))) (position-of item)))
             (begin (delete (item-id item)) (unchain (item-keymap item))))
         (drop-item! item))]
      [enable-entry
       (lambda (item on?)
         (enable (item-id item) on?)
         (if on? (chain (item-keymap item) #f) (unchain (item-keymap item))))]
      [relabel-entry (lambda (item label) (set-label (item-id item) label))]
      [rehelp-entry (lambda (item help) (set-help-string (item-id item) help))]
      [replace-keymap
       (lambda (item old new)
         (when (send item is-enabled?) (unchain old) (chain new #f)))])
    (sequence (apply super-init args))))

;; The bar peer: its menus by position; the menus disabled one by one, and
;; whether the whole bar is disabled.
(define ny-menu-bar%
  (class (make-menu-container% (make-glue% primitive-menu-bar%)) args
    (inherit append delete enable-top set-label-top number add-item! drop-item! position-of chain unchain
             get-entries)
    (public
      [disabled '()]
      [bar-disabled? #f]
      [append-entry
       (lambda (menu)
         (let ([at (number)])
           (append (ivar menu menu-peer) (ivar menu display-label))
           (when bar-disabled? (enable-top at #f)))
         (add-item! menu)
         (if (send menu is-enabled?)
             (chain (item-keymap menu) #f)
             (begin (set! disabled (cons menu disabled))
                    (unless bar-disabled? (enable-top (position-of menu) #f)))))]
      [remove-entry
       (lambda (menu)
         (delete #f (position-of menu))
         (drop-item! menu)
         (set! disabled (remove-item menu disabled))
         (unchain (item-keymap menu)))]
      [enable-entry
       (lambda (menu on?)
         (let ([at (position-of menu)])
           (cond
            [(and on? (memq menu disabled))
             (set! disabled (remove-item menu disabled))
             (chain (item-keymap menu) #t)
             (unless bar-disabled? (enable-top at #t))]
            [(and (not on?) (not (memq menu disabled)))
             (set! disabled (cons menu disabled))
             (unchain (item-keymap menu))
             (enable-top at #f)])))]
      [enable-bar
       (lambda (on?)
         (set! bar-disabled? (not on?))
         (let loop ([i (- (length (get-entries)) 1)] [l (reverse (get-entries))])
           (unless (null? l)
             (cond [(not on?) (enable-top i #f)]
                   [(not (memq (car l) disabled)) (enable-top i #t)])
             (loop (- i 1) (cdr l)))))]
      [relabel-entry (lambda (menu label) (set-label-top (position-of menu) label))]
      [rehelp-entry (lambda (menu help) (void))])
    (sequence (apply super-init args))))

;; ------------------------------------------------------------ entry areas

(define (check-menu-parent who parent)
  (unless (or (is-a? parent menu%) (is-a? parent popup-menu%))
    (raise-type-error (who->name who) "parent menu% or popup-menu% object" parent)))

;; the part of a label before its first tab, and the rest
(define (label-before-tab label)
  (let loop ([i 0])
    (cond [(= i (string-length label)) label]
          [(char=? (string-ref label i) #\tab) (substring label 0 i)]
          [else (loop (+ i 1))])))

;; Every entry: its parent, whether it is in the parent now, and its peer.
;; The container is the peer of the parent that holds the native entry.
(define basic-menu-item%
  (class* object% (menu-item<%>) (parent make-peer)
    (public
      [item-peer #f]
      [shown? #f]
      [container (lambda () (ivar parent container-peer))]
      [get-parent (lambda () parent)]
      [is-deleted? (lambda () (not shown?))]
      [delete (entry-point () (when shown? (send (container) remove-entry this) (set! shown? #f)))]
      [restore (entry-point () (unless shown? (send (container) append-entry this) (set! shown? #t)))])
    (sequence
      (super-init)
      (set! item-peer (make-peer this))
      (restore))))

(define separator-menu-item%
  (class basic-menu-item% (menu)
    (sequence
      (check-menu-parent '(constructor separator-menu-item) menu)
      (as-entry (lambda () (super-init menu (lambda (me) (make-object ny-menu-item% me #f))))))))

;; Items and menus: the label (immutable) and the display label shown
;; natively, the help string, the enabled flag.
(define basic-labelled-menu-item%
  (class* basic-menu-item% (labelled-menu-item<%>) (label parent help make-peer)
    (inherit container shown?)
    (public
      [enabled? #t]
      [display-label #f]
      [compute-display-label (lambda () label)]
      [get-label (lambda () label)]
      [get-plain-label (lambda () (label->plain-label (label-before-tab display-label)))]
      [get-help-string (lambda () help)]
      [set-help-string
       (lambda (h)
         (check-string/false '(method set-help-string labelled-menu-item<%>) h)
         (as-entry
          (lambda ()
            (set! help (and h (string->immutable-string h)))
            (when shown? (send (container) rehelp-entry this help)))))]
      [set-label
       (lambda (l)
         (check-string '(method set-label labelled-menu-item<%>) l)
         (as-entry (lambda () (set! label (string->immutable-string l)) (send this relabel))))]
      ;; recomputes the display label and tells the parent when shown
      [relabel
       (lambda ()
         (set! display-label (send this compute-display-label))
         (when shown? (send (container) relabel-entry this display-label)))]
      [is-enabled? (lambda () enabled?)]
      [enable
       (entry-point (on?)
         (let ([on? (true? on?)])
           (when (and shown? (not (eq? on? enabled?)))
             (send (container) enable-entry this on?))
           (set! enabled? on?)))]
      [on-demand void])
    (sequence
      (set! label (string->immutable-string label))
      (set! help (and help (string->immutable-string help)))
      (set! display-label (send this compute-display-label))
      (super-init parent make-peer))))

;; ------------------------------------------------------ selectable items

(define (shortcut-name c)
  (case c
    [(#\return) "Enter"] [(#\tab) "Tab"] [(#\space) "Space"] [(#\backspace) "Backspace"] [(#\rubout) "Delete"]
    [else (string c)]))

;; The keystring of a shortcut. The keystring separators are spelt out,
;; so that every character can be a shortcut.
(define (shortcut-keystring c)
  (string-append ":c:" (case c
                         [(#\;) "semicolon"] [(#\:) "colon"]
                         [else (string-map char-downcase (shortcut-name c))])))

;; An item chosen from its menu or by its shortcut runs its command, out of
;; the monitor, with a menu event.
(define (run-menu-item item)
  (as-exit (lambda () (send item command (make-object control-event% 'menu)))))

;; The keymap of an item with a shortcut: "menu-item" runs the item as its
;; menu would.
(define (shortcut-keymap item shortcut)
  (and shortcut
       (let ([k (make-object keymap%)])
         (send k add-function "menu-item"
               (lambda (receiver event) (run-menu-item item) #t))
         (send k map-function (shortcut-keystring shortcut) "menu-item")
         k)))

(define x-shortcut-prefixes '(meta alt ctl-m ctl))

(define (make-selectable-item% class-word)
  (class* basic-labelled-menu-item% (selectable-menu-item<%>)
          (label menu callback [shortcut #f] [help-string #f])
    (inherit container shown? enabled? item-peer get-label)
    (rename [super-relabel relabel])
    (private [prefix 'meta])
    (public
      [command (lambda (e) (callback this e))]
      [get-shortcut (lambda () shortcut)]
      [set-shortcut
       (lambda (c)
         (check-char/false '(method set-shortcut selectable-menu-item<%>) c)
         (as-entry (lambda () (set! shortcut c) (send this relabel))))]
      [get-x-shortcut-prefix (lambda () prefix)]
      [set-x-shortcut-prefix
       (lambda (p)
         (unless (memq p x-shortcut-prefixes)
           (raise-type-error (who->name '(method set-x-shortcut-prefix selectable-menu-item<%>))
                             "symbol: meta, alt, ctl-m, or ctl" p))
         (as-entry (lambda () (set! prefix p) (send this relabel))))])
    (override
      [compute-display-label
       (lambda ()
         (let ([base (label-before-tab (get-label))])
           (if shortcut
               (string-append base (string #\tab) "Ctl+" (string-map char-upcase (shortcut-name shortcut)))
               base)))]
      [relabel
       (lambda ()
         (let ([old (send item-peer get-keymap)] [new (shortcut-keymap this shortcut)])
           (send item-peer set-keymap new)
           (when (and shown? enabled?) (send (container) replace-keymap this old new)))
         (super-relabel))])
    (sequence
      (let ([who (list 'constructor class-word)])
        (check-string who label)
        (check-menu-parent who menu)
        (check-callback who callback)
        (check-char/false who shortcut)
        (check-string/false who help-string))
      (as-entry
       (lambda ()
         (super-init label menu help-string
                     (lambda (me) (make-object ny-menu-item% me (shortcut-keymap me shortcut)))))))))

(define menu-item% (make-selectable-item% 'menu-item))

(define checkable-menu-item%
  (class (make-selectable-item% 'checkable-menu-item) args
    (inherit container)
    (public
      [check (entry-point (on?) (send (container) check (item-id this) (true? on?)))]
      [is-checked? (entry-point () (send (container) checked? (item-id this)))])
    (sequence (apply super-init args))))

;; ------------------------------------------------------------ containers

;; on-demand of each labelled entry, outside the monitor
(define (entries-on-demand items)
  (for-each (lambda (i) (unless (is-a? i separator-menu-item%) (send i on-demand))) items))

(define (check-menu-container who parent)
  (unless (or (is-a? parent menu%) (is-a? parent popup-menu%) (is-a? parent menu-bar%))
    (raise-type-error (who->name who) "built-in menu-item-container<%> object" parent)))

(define menu%
  (class* basic-labelled-menu-item% (menu-item-container<%> submenu-item<%>) (label parent [help-string #f])
    (public
      [container-peer #f]
      [menu-peer #f]
      [get-menu (lambda () this)]
      [get-items (entry-point () (send container-peer get-entries))])
    (override
      [on-demand (lambda () (entries-on-demand (send this get-items)))])
    (sequence
      (let ([who '(constructor menu)])
        (check-string who label)
        (check-menu-container who parent)
        (check-string/false who help-string))
      (as-entry
       (lambda ()
         (let ([p (make-object ny-menu% this this #f '())])
           (set! menu-peer p)
           (set! container-peer p)
           (super-init label parent help-string
                       (lambda (me) (make-object ny-menu-item% me (send p get-keymap))))))))))

;; The popup callback of a popup menu: the chosen item (none for a menu id
;; of 0) runs; then, even when it raised, the popdown callback; then the
;; menu is free again.
(define (popup-chosen menu peer event popdown)
  (let* ([chosen (id-to-menu-item (send event get-menu-id))]
         [item (and chosen (is-a? chosen ny<%>) (ny->tolvin chosen))]
         [failure #f])
    (when item
      (with-handlers ([(lambda (e) #t) (lambda (e) (set! failure e))])
        (run-menu-item item)))
    (dynamic-wind
     void
     (lambda () (popdown menu (make-object control-event% (if item 'menu-popdown 'menu-popdown-none))))
     (lambda () (as-entry (lambda () (send peer set-grabber #f)))))
    (when failure (raise failure))))

(define popup-menu%
  (class* object% (menu-item-container<%>) ([title #f] [popdown-callback (lambda (m e) (void))])
    (public
      [container-peer #f]
      [get-items (entry-point () (send container-peer get-entries))]
      [on-demand (lambda () (entries-on-demand (send this get-items)))]
      [get-popup-target (entry-point () (ivar container-peer grabber))])
    (sequence
      (let ([who '(constructor popup-menu)])
        (check-string/false who title)
        (check-callback who popdown-callback))
      (super-init)
      (as-entry
       (lambda ()
         (let ([me this])
           (set! container-peer
                 (make-object ny-menu% me me title
                              (lambda (peer event) (popup-chosen me peer event popdown-callback))))))))))

;; The menu peer of a popup menu taken for a canvas or an editor (the
;; grabber), brought up to date; #f when the menu is up already.
(define (take-popup-menu menu grabber)
  (let ([peer (ivar menu container-peer)])
    (and (as-entry (lambda () (and (not (ivar peer grabber)) (begin (send peer set-grabber grabber) #t))))
         (begin (send menu on-demand) peer))))

;; Pops a popup menu up on a canvas peer, outside the monitor. The menu is
;; free again when the native popup ends, even when it never showed.
(define (popup-menu-on-canvas canvas-peer grabber menu x y)
  (let ([peer (take-popup-menu menu grabber)])
    (and peer
         (dynamic-wind
          void
          (lambda () (send canvas-peer popup-menu peer x y) #t)
          (lambda () (as-entry (lambda () (when (eq? (ivar peer grabber) grabber) (send peer set-grabber #f)))))))))

(define menu-bar%
  (class* object% (menu-item-container<%>) (parent)
    (public
      [container-peer #f]
      [get-frame (lambda () parent)]
      [get-items (entry-point () (send container-peer get-entries))]
      [on-demand (lambda () (entries-on-demand (send this get-items)))]
      [enable (entry-point (on?) (send container-peer enable-bar (true? on?)))]
      [is-enabled? (entry-point () (not (ivar container-peer bar-disabled?)))])
    (sequence
      (let ([who '(constructor menu-bar)])
        (check-instance who frame% 'frame% #f parent)
        (when (ivar (tolvin->ny parent) menu-bar-peer)
          (raise-mismatch-error (who->name who) "the specified frame already has a menu bar: " parent)))
      (super-init)
      (as-entry
       (lambda ()
         (set! container-peer (make-object ny-menu-bar% this this))
         (send (tolvin->ny parent) set-menu-bar-peer container-peer))))))

;; A key in a frame with a menu bar, outside the monitor: the shortcuts of
;; the enabled items first, then Alt with a letter or digit opens the
;; first menu whose label has that mnemonic.
(define (menu-bar-key bar e)
  (let ([peer (ivar bar container-peer)])
    (or (send (send peer get-keymap) handle-key-event bar e)
        (let ([code (send e get-key-code)])
          (and (char? code) (or (char-alphabetic? code) (char-numeric? code))
               (send e get-meta-down)
               (shortcut-visible-in-label? bar)
               (let ([rx (regexp (format "(^|[^&])&[~a~a]" (char-downcase code) (char-upcase code)))]
                     [menus (as-entry (lambda () (send peer get-entries)))])
                 (ormap (lambda (m)
                          (and (regexp-match rx (ivar m display-label))
                               (begin (send (ivar m menu-peer) select) #t)))
                        menus)))))))

;; A native menu command of a frame: the item with that id runs.
(define (run-menu-command id)
  (let ([p (id-to-menu-item id)])
    (when (and p (is-a? p ny<%>) (ny->tolvin p))
      (run-menu-item (ny->tolvin p)))))

(set-menu-tester (lambda (v) (is-a? v popup-menu%)))

;; ----------------------------------------------------------- editor menus

;; The editor an item acts on: up through its parents to a popup menu (the
;; editor it is up for, or the edit target of the window's top-level
;; window) or a menu bar (its frame's edit target). Only an editor counts.
(define (menu-target-editor item)
  (let ([target (let climb ([p (send item get-parent)])
                  (cond
                   [(is-a? p popup-menu%)
                    (let ([t (send p get-popup-target)])
                      (if (is-a? t window<%>) (send (send t get-top-level-window) get-edit-target-object) t))]
                   [(is-a? p menu%) (climb (send p get-parent))]
                   [(is-a? p menu-bar%) (send (send p get-frame) get-edit-target-object)]
                   [else #f]))])
    (and (is-a? target editor<%>) target)))

;; an item that runs one edit operation, enabled while the editor can do it
(define editor-operation-item%
  (class menu-item% (label menu operation shortcut)
    (inherit enable)
    (override
      [on-demand
       (lambda ()
         (let ([ed (menu-target-editor this)])
           (enable (and ed (send ed can-do-edit-operation? operation)))))])
    (sequence
      (super-init label menu
                  (lambda (item e)
                    (let ([ed (menu-target-editor item)])
                      (when ed (send ed do-edit-operation operation))))
                  shortcut))))

(define (append-editor-operation-menu-items menu . text-only)
  (check-menu-parent 'append-editor-operation-menu-items menu)
  (let ([op (lambda (label shortcut operation) (make-object editor-operation-item% label menu operation shortcut))]
        [separator (lambda () (make-object separator-menu-item% menu))])
    (op "&Undo" #\z 'undo)
    (op "Redo" #f 'redo)
    (separator)
    (op "&Copy" #\c 'copy)
    (op "Cu&t" #\x 'cut)
    (op "&Paste" #\v 'paste)
    (op "Delete" #f 'clear)
    (op "Select &All" #\a 'select-all)
    (unless (or (null? text-only) (car text-only))
      (separator)
      (op "Insert Text Box" #f 'insert-text-box)
      (op "Insert Pasteboard Box" #f 'insert-pasteboard-box)
      (op "Insert Image..." #f 'insert-image))))

;; an item that applies the style delta made by make-delta (or none for #f)
(define (style-item menu label make-delta)
  (make-object menu-item% label menu
               (lambda (item e)
                 (let ([ed (menu-target-editor item)])
                   (when ed
                     (let ([d (make-delta)]) (when d (send ed change-style d))))))))

(define (style-items menu labels deltas)
  (for-each (lambda (label make-delta) (style-item menu label make-delta)) labels deltas))

(define (delta . args) (lambda () (apply make-object style-delta% args)))

;; a size change: add points, or scale by mult; mult 0 sets the size
(define (size-delta add mult)
  (lambda ()
    (cond [(= mult 0) (make-object style-delta% 'change-size add)]
          [(negative? add) (make-object style-delta% 'change-smaller (- add))]
          [(positive? add) (make-object style-delta% 'change-bigger add)]
          [else (let ([d (make-object style-delta%)]) (send d set-size-mult mult) d)])))

;; the delta of a font chosen by the user
(define (font-delta f)
  (let ([d (make-object style-delta% 'change-size (min 255 (send f get-point-size)))])
    (if (send f get-face)
        (send d set-delta-face (send f get-face) (send f get-family))
        (send d set-delta 'change-family (send f get-family)))
    (send d set-delta 'change-style (send f get-style))
    (send d set-delta 'change-weight (send f get-weight))
    (send d set-delta 'change-underline (send f get-underlined))
    d))

(define colour-names '("Black" "White" "Red" "Orange" "Yellow" "Green" "Blue" "Purple" "Cyan" "Magenta" "Grey"))

(define (colour-delta method)
  (map (lambda (name) (lambda () (let ([d (make-object style-delta%)]) (method d name) d))) colour-names))

(define (append-editor-font-menu-items menu)
  (check-menu-parent 'append-editor-font-menu-items menu)
  (let ([sub (lambda (label) (make-object menu% label menu))])
    (let ([font (sub "Font")])
      (style-items font '("Standard" "Decorative" "Roman" "Script" "Swiss" "Fixed" "Symbol")
                   (map (lambda (f) (delta 'change-family f)) '(default decorative roman script swiss modern symbol)))
      (make-object separator-menu-item% font)
      (style-item font "Choose..." (lambda () (let ([f (get-font-from-user)]) (and f (font-delta f))))))
    (let* ([size (sub "Size")] [bigger (make-object menu% "Bigger" size)] [smaller (make-object menu% "Smaller" size)])
      (style-items bigger '("+1" "+2" "+4" "+8" "+16" "+32") (map (lambda (n) (size-delta n 1)) '(1 2 4 8 16 32)))
      (make-object separator-menu-item% bigger)
      (style-items bigger '("x2" "x3" "x4" "x5") (map (lambda (n) (size-delta 0 n)) '(2 3 4 5)))
      (style-items smaller '("-1" "-2" "-4" "-8" "-16" "-32")
                   (map (lambda (n) (size-delta (- n) 1)) '(1 2 4 8 16 32)))
      (make-object separator-menu-item% smaller)
      (style-items smaller '("/2" "/3" "/4" "/5") (map (lambda (m) (size-delta 0 m)) '(0.5 0.3333333333333333 0.25 0.2)))
      (style-items size '("9" "10" "12" "14" "16" "24" "32" "48")
                   (map (lambda (n) (size-delta n 0)) '(9 10 12 14 16 24 32 48))))
    (style-items (sub "Style") '("Normal" "Italic" "Slant")
                 (map (lambda (s) (delta 'change-style s)) '(normal italic slant)))
    (style-items (sub "Weight") '("Normal" "Bold" "Light")
                 (map (lambda (w) (delta 'change-weight w)) '(normal bold light)))
    (style-items (sub "Underline") '("No Underline" "Underline" "Toggle")
                 (list (delta 'change-underline #f) (delta 'change-underline #t) (delta 'change-toggle-underline)))
    (style-items (sub "Alignment") '("Top" "Center" "Bottom")
                 (map (lambda (a) (delta 'change-alignment a)) '(top center bottom)))
    (style-items (sub "Color") colour-names (colour-delta (lambda (d name) (send d set-delta-foreground name))))
    (let ([background (sub "Background")])
      (style-item background "Transparent"
                  (lambda () (let ([d (make-object style-delta%)]) (send d set-transparent-text-backing-on #t) d)))
      (style-items background colour-names (colour-delta (lambda (d name) (send d set-delta-background name)))))))
