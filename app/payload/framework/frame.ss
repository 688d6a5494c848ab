;; The frame classes: one chain of mixins over frame%, from the basic
;; frame (frame group, Windows menu, dropped files, area container)
;; through the info panel, the standard menus and the editor frames to the
;; searchable frame; and reorder-menus.
(require-relative-library "frameworks.ss")
(require-relative-library "macro.ss")

(unit/sig framework:frame^
  (import tolvin^
          [group : framework:group^]
          [preferences : framework:preferences^]
          [icon : framework:icon^]
          [handler : framework:handler^]
          [application : framework:application^]
          [panel : framework:panel^]
          [gui-utils : framework:gui-utils^]
          [finder : framework:finder^]
          [text : framework:text^]
          [pasteboard : framework:pasteboard^]
          [editor : framework:editor^]
          [canvas : framework:canvas^]
          [exit : framework:exit^]
          kvlib:file^)

  ;; the GUI's editor<%>, text% and pasteboard% keep their names inside
  (rename [frame-editor<%> editor<%>] [frame-text% text%] [frame-pasteboard% pasteboard%])

  ;; ---------------------------------------------------------- menus

  ;; File first, Edit second, Help last; the others keep their order
  (define (reorder-menus frame)
    (let* ([bar (send frame get-menu-bar)]
           [menus (if bar (send bar get-items) '())]
           [named (lambda (name) (let loop ([l menus])
                                   (cond [(null? l) #f]
                                         [(string=? (label->plain-label (send (car l) get-label)) name) (car l)]
                                         [else (loop (cdr l))])))]
           [file (named "File")] [edit (named "Edit")] [help (named "Help")]
           [others (let loop ([l menus])
                     (cond [(null? l) '()]
                           [(memq (car l) (list file edit help)) (loop (cdr l))]
                           [else (cons (car l) (loop (cdr l)))]))]
           [order (append (if file (list file) '()) (if edit (list edit) '())
                          others (if help (list help) '()))])
      (unless (equal? order menus)
        (for-each (lambda (m) (send m delete)) menus)
        (for-each (lambda (m) (send m restore)) order))))

  ;; the editor that has the focus in FRAME, or #f
  (define (focused-editor frame)
    (let ([o (send frame get-edit-target-object)])
      (cond [(not o) #f]
            [(is-a? o editor<%>) o]
            [(is-a? o editor-canvas%) (send o get-editor)]
            [else #f])))

  ;; the callback of an Edit item of FRAME: the editor operation OP on the focused editor
  (define (edit-menu:operation frame op)
    (lambda (item evt)
      (let ([e (focused-editor frame)])
        (when e (send e do-edit-operation op))
        #t)))

  ;; an Edit item is enabled only while the focused object is an editor
  (define (edit-menu:enable item frame)
    (send item enable (and (focused-editor frame) #t)))

  ;; ---------------------------------------------------------- basic

  (define basic<%>
    (interface (top-level-window<%>)
      get-area-container% get-area-container get-menu-bar% make-root-area-container close
      get-windows-menu))

  (define basic-mixin
    (mixin (top-level-window<%>) (basic<%>)
      (label [parent #f] [width #f] [height #f] [x #f] [y #f] [style '()])
      (rename [super-can-close? can-close?] [super-on-close on-close]
              [super-on-activate on-activate] [super-after-new-child after-new-child])
      (private [root-allowed? #f] [area-container #f] [windows-menu #f])
      (public
        [get-area-container% (lambda () vertical-panel%)]
        [get-area-container (lambda () area-container)]
        [get-menu-bar% (lambda () menu-bar%)]
        [get-windows-menu (lambda () windows-menu)]
        [make-root-area-container
         (lambda (% parent)
           (set! root-allowed? #t)
           (let ([p (make-object % parent)])
             (set! root-allowed? #f)
             p))]
        [close (lambda () (when (send this can-close?) (send this on-close) (send this show #f)))])
      (override
        [can-close? (lambda () (and (super-can-close?)
                                    (send (group:get-the-frame-group) can-remove-frame? this)))]
        [on-close (lambda ()
                    (super-on-close)
                    (send (group:get-the-frame-group) remove-frame this))]
        [on-activate (lambda (on?)
                       (super-on-activate on?)
                       (when on? (send (group:get-the-frame-group) set-active-frame this)))]
        [on-drop-file (lambda (f) (handler:edit-file f))]
        [after-new-child
         (lambda (child)
           (if root-allowed?
               (super-after-new-child child)
               (error "do not add children directly to a frame:basic (unless using make-root-area-container); use the get-area-container method instead")))])
      (sequence
        ;; with framework:windows-mdi, frames without a parent go into the group's parent frame
        (let ([mdi (and (not parent) (send (group:get-the-frame-group) get-mdi-parent))])
          (super-init label (or parent mdi) width height x y (if mdi (cons 'mdi-child style) style)))
        (send this accept-drop-files #t)
        (let ([bar (make-object (send this get-menu-bar%) this)])
          (set! windows-menu (make-object menu% "&Windows" bar)))
        (set! area-container (send this make-root-area-container (send this get-area-container%) this))
        (send (group:get-the-frame-group) insert-frame this)
        (reorder-menus this))))

  ;; ---------------------------------------------------------- info panels

  ;; editors tell their frame's info panel of their changes through the
  ;; -changed methods (text-info frames show them)
  (define info<%>
    (interface (basic<%>)
      get-info-editor get-info-panel determine-width lock-status-changed update-info
      editor-position-changed anchor-status-changed overwrite-status-changed
      show-info hide-info is-info-hidden?))

  (define info-mixin
    (mixin (basic<%>) (info<%>) args
      (rename [super-make-root-area-container make-root-area-container]
              [super-on-close on-close])
      (private [outer #f] [inner #f] [info-panel #f] [hidden? #f]
               [remove-callback (lambda () (void))]
               [arrange
                (lambda ()
                  (send outer change-children
                        (lambda (l) (if hidden? (list inner) (list inner info-panel)))))])
      (public
        [get-info-editor (lambda () (and (ivar-in-interface? 'get-editor (object-interface this))
                                         (send this get-editor)))]
        [get-info-panel (lambda () info-panel)]
        [determine-width
         (lambda (string canvas edit)
           (send edit set-autowrap-bitmap #f)
           (send canvas call-as-primary-owner
                 (lambda ()
                   (let ([w (box 0)])
                     (send edit get-extent w #f)
                     (unbox w)))))]
        [lock-status-changed void]
        [editor-position-changed void]
        [anchor-status-changed void]
        [overwrite-status-changed void]
        [update-info (lambda () (send this lock-status-changed))]
        [show-info (lambda () (set! hidden? #f) (arrange))]
        [hide-info (lambda () (set! hidden? #t) (arrange))]
        [is-info-hidden? (lambda () hidden?)])
      (override
        [make-root-area-container
         (lambda (% parent)
           (set! outer (super-make-root-area-container vertical-panel% parent))
           (set! inner (make-object % outer))
           inner)]
        [on-close (lambda () (remove-callback) (super-on-close))])
      (sequence
        (apply super-init args)
        (set! info-panel (make-object horizontal-panel% outer))
        (send info-panel set-alignment 'right 'center)
        (send info-panel stretchable-height #f)
        (when (memory-display?) (add-memory-display info-panel))
        (set! hidden? (not (preferences:get 'framework:show-status-line)))
        (set! remove-callback
              (preferences:add-callback
               'framework:show-status-line
               (lambda (p v) (set! hidden? (not v)) (arrange) #t)))
        (arrange))))

  ;; a framework from a version-control checkout shows the memory in use
  (define (memory-display?)
    (directory-exists? (build-path (collection-path "framework") "CVS")))

  (define (memory-text) (format "~ak" (quotient (current-memory-use) 1024)))

  (define (add-memory-display parent)
    (let* ([row (make-object horizontal-panel% parent)]
           [m (make-object message% (memory-text) row)])
      (send row stretchable-width #f)
      (make-object button% "Collect" row
                   (lambda (b e) (collect-garbage) (send m set-label (memory-text))))))

  ;; the text of the selection's position
  (define (position-text e)
    (let* ([offset (if (preferences:get 'framework:line-offsets) 1 0)]
           [one (lambda (p)
                  (if (preferences:get 'framework:display-line-numbers)
                      (let ([line (send e position-line p)])
                        (format "~a:~a" (+ line offset) (+ offset (- p (send e line-start-position line)))))
                      (number->string (+ p offset))))]
           [start (send e get-start-position)]
           [end (send e get-end-position)])
      (if (= start end) (one start) (string-append (one start) "-" (one end)))))

  (define text-info<%> (interface (info<%>) set-macro-recording))

  (define text-info-mixin
    (mixin (info<%>) (text-info<%>) args
      (rename [super-update-info update-info])
      (private [anchor #f] [overwrite #f] [position #f] [lock #f] [gc-canvas #f] [shown '()]
               ;; the indicators in their order, each kept while it is shown
               [arrange
                (lambda ()
                  (let ([e (send this get-info-editor)])
                    (set! shown
                          (append (if (and e (is-a? e text%) (send e get-anchor)) (list anchor) '())
                                  (if (and e (is-a? e text%) (send e get-overwrite-mode)) (list overwrite) '())
                                  (list position)
                                  (if e (list lock) '())
                                  (if gc-canvas (list gc-canvas) '())))
                    ;; other children of the info panel (the memory display) stay ahead
                    (send (send this get-info-panel) change-children
                          (lambda (l)
                            (let ([mine (list anchor overwrite position lock gc-canvas)])
                              (let loop ([l l])
                                (cond [(null? l) shown]
                                      [(memq (car l) mine) (loop (cdr l))]
                                      [else (cons (car l) (loop (cdr l)))])))))))])
      (public
        [set-macro-recording (lambda (on?) (void))])
      (override
        [overwrite-status-changed (lambda () (arrange))]
        [anchor-status-changed (lambda () (arrange))]
        [editor-position-changed
         (lambda ()
           (let ([e (send this get-info-editor)])
             (send position set-label (if (and e (is-a? e text%)) (position-text e) ""))))]
        [lock-status-changed
         (lambda ()
           (let ([e (send this get-info-editor)])
             (when e (send lock set-label (if (send e is-locked?) "Locked" "Unlocked")))))]
        [update-info (lambda ()
                       (super-update-info)
                       (send this editor-position-changed)
                       (arrange))])
      (sequence
        (apply super-init args)
        (let ([p (send this get-info-panel)])
          (set! anchor (make-object message% "Auto-extend Selection" p))
          (set! overwrite (make-object message% "Overwrite" p))
          (set! position (make-object message% "0000:000-0000:000" p))
          (set! lock (make-object message% "Unlocked" p))
          (let ([on (icon:get-gc-on-bitmap)] [off (icon:get-gc-off-bitmap)])
            (when (and on off (send on ok?) (send off ok?))
              (let ([w (send on get-width)] [h (send on get-height)])
                (set! gc-canvas (make-object canvas% p '(border)))
                (send gc-canvas min-width (+ w 4))
                (send gc-canvas min-height (+ h 4))
                (send gc-canvas stretchable-width #f)
                (send gc-canvas stretchable-height #f)
                ;; a runtime whose collecting blits take only its own canvases shows none
                (with-handlers ([exn:application:type? (lambda (e) (set! gc-canvas #f))])
                  (register-collecting-blit gc-canvas 2 2 w h on off))))))
        (send this update-info))))

  (define pasteboard-info<%> (interface (info<%>)))
  (define pasteboard-info-mixin
    (mixin (info<%>) (pasteboard-info<%>) args
      (sequence (apply super-init args))))

  (define basic% (basic-mixin frame%))
  (define info% (info-mixin basic%))
  (define text-info% (text-info-mixin info%))
  (define pasteboard-info% (pasteboard-info-mixin text-info%))

  ;; ---------------------------------------------------------- standard menus

  ;; the interface and the mixin, written by the build from standard-menus-items.ss
  (define standard-menus
    (invoke-unit (require-library "standard-menus.ss" "framework")
                 menu% menu-item% separator-menu-item% basic<%>
                 preferences:get preferences:show-dialog handler:edit-file handler:open-file
                 exit:exit exit:frame-exiting application:current-app-name
                 edit-menu:operation edit-menu:enable reorder-menus))
  (define standard-menus<%> (car standard-menus))
  (define standard-menus-mixin (cadr standard-menus))

  (define standard-menus% (standard-menus-mixin pasteboard-info%))

  ;; ---------------------------------------------------------- editor frames

  (define (display-limit which margin default)
    (call-with-values get-display-size
      (lambda (w h) (min default (- (if (eq? which 'width) w h) margin)))))

  ;; a checkable Edit item that follows its editor's state before showing
  (define demand-checkable-item%
    (class checkable-menu-item% (label menu callback demand)
      (override [on-demand (lambda () (demand this))])
      (sequence (super-init label menu callback))))

  (define frame-editor<%>
    (interface (standard-menus<%>)
      get-editor% get-editor<%> make-editor get-editor get-canvas% get-canvas<%> get-canvas
      save-as get-entire-label get-label-prefix set-label-prefix))

  (define editor-mixin
    (mixin (standard-menus<%>) (frame-editor<%>)
      (file-name [parent #f] [width (display-limit 'width 20 600)] [height (display-limit 'height 50 650)]
                 . args)
      (inherit get-area-container)
      (rename [super-set-label set-label])
      (private
        [label (if file-name
                   (or (file-name-from-path file-name) file-name)
                   (gui-utils:next-untitled-name))]
        [prefix (application:current-app-name)]
        [title (lambda ()
                 (cond [(string=? label "") prefix]
                       [(string=? prefix "") label]
                       [else (string-append label " - " prefix)]))]
        [the-editor #f]
        [the-canvas #f]
        [focused (lambda () (focused-editor this))])
      (public
        [get-editor% (lambda () text:basic%)]
        [get-editor<%> (lambda () editor:basic<%>)]
        [make-editor (lambda () (make-object (send this get-editor%)))]
        [get-editor (lambda () the-editor)]
        [get-canvas% (lambda () canvas:wide-snip%)]
        [get-canvas<%> (lambda () canvas:basic<%>)]
        [get-canvas (lambda () the-canvas)]
        [get-entire-label (lambda () (title))]
        [get-label-prefix (lambda () prefix)]
        [set-label-prefix (lambda (s) (set! prefix s) (super-set-label (title)))]
        [save-as
         (lambda ()
           (let* ([e the-editor]
                  [name (send e get-filename)]
                  [file (finder:put-file (and name (file-name-from-path name)) (and name (path-only name)))])
             (when file (send e save-file file 'same))))])
      (override
        [get-label (lambda () label)]
        [set-label (lambda (l)
                     (set! label l)
                     (super-set-label (title))
                     (send (group:get-the-frame-group) frame-label-changed this))]
        [file-menu:revert
         (lambda (item evt)
           (let* ([e the-editor] [temp (box #f)] [name (send e get-filename temp)])
             (if (or (not name) (unbox temp))
                 (bell)
                 (let ([start (send e get-start-position)] [end (send e get-end-position)])
                   (send e begin-edit-sequence)
                   (if (send e load-file name (send e get-file-format))
                       (send e set-position start end)
                       (message-box "Error Reverting" (format "could not read ~a" name)))
                   (send e end-edit-sequence)))
             #t))]
        [file-menu:save
         (lambda (item evt)
           (let ([name (send the-editor get-filename)])
             (if name (send the-editor save-file name 'same) (send this save-as))
             #t))]
        [file-menu:save-as (lambda (item evt) (send this save-as) #t)]
        [file-menu:print
         (lambda (item evt)
           (send the-editor print #t #t (preferences:get 'framework:print-output-mode))
           #t)]
        [edit-menu:between-select-all-and-find
         (lambda (menu)
           (let ([op (lambda (name) (edit-menu:operation this name))]
                 [demand (lambda (item) (edit-menu:enable item this))])
             (make-object separator-menu-item% menu)
             (make-object (send this get-menu-item%) "Insert Text Box" menu (op 'insert-text-box) #f #f demand)
             (make-object (send this get-menu-item%) "Insert Pasteboard Box" menu (op 'insert-pasteboard-box) #f #f demand)
             (make-object (send this get-menu-item%) "Insert Image..." menu (op 'insert-image) #f #f demand)
             (make-object demand-checkable-item% "Wrap Text" menu
                          (lambda (item evt)
                            (let ([e (focused)]) (when e (send e auto-wrap (not (send e auto-wrap)))))
                            #t)
                          (lambda (item)
                            (let ([e (focused)])
                              (send item enable (and e #t))
                              (send item check (and e (send e auto-wrap) #t)))))
             (make-object separator-menu-item% menu)))]
        [help-menu:about
         (lambda (item evt)
           (message-box (application:current-app-name) (format "Welcome to ~a" (application:current-app-name)))
           #t)])
      (sequence
        (apply super-init (title) parent width height args)
        (let ([editor% (send this get-editor%)] [canvas% (send this get-canvas%)])
          (unless (implementation? editor% (send this get-editor<%>))
            (error (format "result of get-editor% method must match ~e interface; got: ~e"
                           (send this get-editor<%>) editor%)))
          (unless (implementation? canvas% (send this get-canvas<%>))
            (error (format "result of get-canvas% method must match ~e interface; got: ~e"
                           (send this get-canvas<%>) canvas%)))
          (set! the-editor (send this make-editor))
          (set! the-canvas (make-object canvas% (get-area-container) the-editor)))
        (cond [(and file-name (file-exists? file-name)) (send the-editor load-file file-name 'guess)]
              [file-name (send the-editor set-filename file-name)]
              [else (void)])
        (when (is-a? this info<%>) (send this update-info))
        (send the-canvas focus))))

  (define editor% (editor-mixin standard-menus%))

  (define text<%> (interface (frame-editor<%>)))
  (define text-mixin
    (mixin (frame-editor<%>) (text<%>) args
      (override [get-editor% (lambda () text:keymap%)])
      (sequence (apply super-init args))))

  (define pasteboard<%> (interface (frame-editor<%>)))
  (define pasteboard-mixin
    (mixin (frame-editor<%>) (pasteboard<%>) args
      (override [get-editor% (lambda () pasteboard:keymap%)])
      (sequence (apply super-init args))))

  ;; ---------------------------------------------------------- files

  (define file<%> (interface (frame-editor<%>)))
  (define file-mixin
    (mixin (frame-editor<%>) (file<%>) args
      (rename [super-can-close? can-close?])
      (override
        [can-close?
         (lambda ()
           (let ([e (send this get-editor)])
             (and (or (not (send e is-modified?))
                      (let* ([name (or (send e get-filename) (send this get-label))]
                             [answer (gui-utils:unsaved-warning name "Close" #t this)])
                        (case answer
                          [(continue) #t]
                          [(save) (send e save-file (send e get-filename) 'same)]
                          [else #f])))
                  (super-can-close?))))])
      (sequence (apply super-init args))))

  ;; ---------------------------------------------------------- searching

  (define searchable<%>
    (interface (text<%>) get-text-to-search hide-search unhide-search search-again replace-and-search
               replace-all move-to-search-or-search move-to-search-or-reverse-search toggle-search-focus))

  ;; a one-line editor field of the search panel
  (define (search-field parent)
    (let* ([t (make-object text:basic%)]
           [c (make-object editor-canvas% parent t '(hide-hscroll hide-vscroll))])
      (send c min-height 30)
      (send c stretchable-height #f)
      (values t c)))

  (define (field-text t) (send t get-text 0 (send t last-position)))

  ;; selects the next FIND in T after the selection (before it, backward);
  ;; the bell and #f when there is none. A backward search answers the
  ;; match's first position when not asked for its start.
  (define (search-in t find forward?)
    (let ([at (and (not (string=? find ""))
                   (send t find-string find (if forward? 'forward 'backward)
                         (if forward? (send t get-end-position) (send t get-start-position))
                         'eof forward? #t))])
      (if at
          (begin (send t set-position at (+ at (string-length find))) #t)
          (begin (bell) #f))))

  ;; replaces T's selection by REPLACEMENT when the selection is FIND
  (define (replace-selection t find replacement)
    (let ([start (send t get-start-position)] [end (send t get-end-position)])
      (and (not (string=? find ""))
           (string=? (send t get-text start end) find)
           (begin (send t insert replacement start end) #t))))

  (define searchable-mixin
    (mixin (text<%>) (searchable<%>) args
      (rename [super-make-root-area-container make-root-area-container])
      (private [outer #f] [inner #f] [search-panel #f] [shown? #f]
               [find-text #f] [find-canvas #f] [replace-text #f] [replace-canvas #f]
               [direction #f]
               [arrange
                (lambda ()
                  (send outer change-children
                        (lambda (l) (if shown? (list inner search-panel) (list inner)))))]
               [forward? (lambda () (= 0 (send direction get-selection)))]
               [field-focused? (lambda () (or (send find-canvas has-focus?) (send replace-canvas has-focus?)))]
               [make-search-panel
                (lambda ()
                  (set! search-panel (make-object vertical-panel% outer))
                  (send search-panel stretchable-height #f)
                  (let ([row (lambda () (let ([p (make-object horizontal-panel% search-panel)])
                                          (send p stretchable-height #f)
                                          p))])
                    (let-values ([(t c) (search-field (row))]) (set! find-text t) (set! find-canvas c))
                    (let-values ([(t c) (search-field (row))]) (set! replace-text t) (set! replace-canvas c))
                    (let ([buttons (row)])
                      (make-object button% "Search" buttons (lambda (b e) (send this search-again)))
                      (make-object button% "Replace" buttons (lambda (b e) (replace)))
                      (make-object button% "Replace && Search" buttons (lambda (b e) (send this replace-and-search)))
                      (make-object button% "Replace To End" buttons (lambda (b e) (send this replace-all)))
                      (set! direction (make-object choice% #f '("Forward" "Backward") buttons void))
                      (make-object button% "Hide" buttons (lambda (b e) (send this hide-search))))))]
               [replace
                (lambda ()
                  (replace-selection (send this get-text-to-search) (field-text find-text) (field-text replace-text)))])
      (public
        [get-text-to-search (lambda () (send this get-editor))]
        [hide-search (lambda ()
                       (set! shown? #f)
                       (arrange)
                       (send (send this get-canvas) focus))]
        [unhide-search (lambda () (set! shown? #t) (arrange) (send find-canvas focus))]
        [search-again
         (lambda () (search-in (send this get-text-to-search) (field-text find-text) (forward?)))]
        [replace-and-search (lambda () (replace) (send this search-again))]
        ;; the keys of the search keymap: into the panel, or search when there
        [move-to-search-or-search
         (lambda () (if (and shown? (field-focused?)) (send this search-again) (send this unhide-search)))]
        [move-to-search-or-reverse-search
         (lambda ()
           (if (and shown? (field-focused?))
               (begin (send direction set-selection 1) (send this search-again))
               (send this unhide-search)))]
        [toggle-search-focus
         (lambda ()
           (cond [(not shown?) (send this unhide-search)]
                 [(field-focused?) (send (send this get-canvas) focus)]
                 [else (send find-canvas focus)]))]
        [replace-all (lambda () (let loop () (when (and (send this search-again) (replace)) (loop))))])
      (override
        [make-root-area-container
         (lambda (% parent)
           (set! outer (super-make-root-area-container vertical-panel% parent))
           (set! inner (make-object % outer))
           inner)]
        [edit-menu:find
         (lambda (item evt)
           (cond [(preferences:get 'framework:search-using-dialog?) (find-dialog this)]
                 [else (send this move-to-search-or-search)])
           #t)]
        [edit-menu:find-again (lambda (item evt) (send this search-again) #t)]
        [edit-menu:replace-and-find-again (lambda (item evt) (send this replace-and-search) #t)])
      (sequence
        (apply super-init args)
        (make-search-panel)
        (arrange))))

  ;; the dialog "Find and Replace" over a searchable frame
  (define (find-dialog frame)
    (let* ([d (make-object dialog% "Find and Replace" frame)]
           [find-row (make-object horizontal-panel% d)]
           [replace-row (make-object horizontal-panel% d)])
      (make-object message% "Find" find-row)
      (make-object message% "Replace" replace-row)
      (let-values ([(ft fc) (search-field find-row)]
                   [(rt rc) (search-field replace-row)])
        (let* ([buttons (make-object horizontal-panel% d)]
               [t (send frame get-text-to-search)]
               [search (lambda () (search-in t (field-text ft) #t))])
          (make-object button% "Search" buttons (lambda (b e) (search)))
          (make-object button% "Replace && Search" buttons
                       (lambda (b e) (replace-selection t (field-text ft) (field-text rt)) (search)))
          (make-object button% "Close" buttons (lambda (b e) (send d show #f)))
          (send fc focus)
          (send d show #t)))))

  (define frame-text% (text-mixin editor%))
  (define text-info-file% (file-mixin frame-text%))
  (define searchable% (searchable-mixin text-info-file%))
  (define frame-pasteboard% (pasteboard-mixin editor%))
  (define pasteboard-info-file% (file-mixin frame-pasteboard%)))
