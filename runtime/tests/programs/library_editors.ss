; The class library's canvases and editors as a program sees them, and the
; names of tolvin^. Arguments: a directory, where the program writes
; editors.txt (every check, one per line), and the path of windriver (its
; window-system build), which presses the keys of a popup menu. Exits with
; 1 when a check failed.

(load-relative "checks.ss")
(open-check-log "editors.txt")

(define (min-size w) (call-with-values (lambda () (send w get-graphical-min-size)) list))
(define (view-width canvas)
  (send canvas call-as-primary-owner
        (lambda () (let ([w (box 0)] [h (box 0)]) (send (send canvas get-editor) get-view-size w h) (unbox w)))))

(define hidden (make-object frame% "hidden" #f 300 200))
(define hidden-panel (make-object vertical-panel% hidden))

; ---------------------------------------------------------------- canvases

(define scrolled (make-object canvas% hidden-panel '(hscroll vscroll)))
(check-table "canvas"
  (list
   (list 'border-vscroll-size (lambda () (min-size (make-object canvas% hidden-panel '(border vscroll)))) '(24 24))
   (list 'plain-size (lambda () (min-size (make-object canvas% hidden-panel))) '(1 1))
   (list 'manual-scrollbars
         (lambda ()
           (send scrolled init-manual-scrollbars 100 50 10 5 30 0)
           (list (send scrolled get-scroll-range 'horizontal) (send scrolled get-scroll-pos 'horizontal)
                 (send scrolled get-scroll-page 'vertical) (send scrolled get-scroll-range 'vertical)))
         '(100 30 5 50))
   (list 'auto-scrollbars
         (lambda ()
           (send scrolled init-auto-scrollbars 500 400 0.0 0.0)
           (call-with-values (lambda () (send scrolled get-virtual-size)) list))
         '(500 400))
   (list 'min-client-width
         (lambda ()
           (send scrolled min-client-width 40)
           (list (send scrolled min-client-width)
                 (- (send scrolled min-width) 40)
                 (call-with-values (lambda () (send scrolled get-size))
                   (lambda (w h) (- w (call-with-values (lambda () (send scrolled get-client-size)) (lambda (cw ch) cw)))))))
         (let-values ([(w h) (send scrolled get-size)] [(cw ch) (send scrolled get-client-size)])
           (list 40 (- w cw) (- w cw))))))

(check-table "canvas errors"
  (list
   (list 'manual-value-beyond-range (lambda () (error-text (lambda () (send scrolled init-manual-scrollbars 20 #f 1 1 50 0))))
         "init-manual-scrollbars in canvas%: horizontal value: 50 larger than the horizontal range: 20")
   (list 'manual-vertical (lambda () (error-text (lambda () (send scrolled init-manual-scrollbars #f 10 1 1 0 11))))
         "init-manual-scrollbars in canvas%: vertical value: 11 larger than the vertical range: 10")
   (list 'manual-page (lambda () (error-text (lambda () (send scrolled init-manual-scrollbars 20 20 0 1 0 0))))
         "init-manual-scrollbars in canvas%: expects argument of type <exact integer in [1, 10000]>; given 0")
   (list 'scroll-fraction (lambda () (error-text (lambda () (send scrolled scroll 2 #f))))
         "scroll in canvas%: expects argument of type <real number in [0.0, 1.0] or #f>; given 2")
   (list 'collecting-blit (lambda () (error-text (lambda () (register-collecting-blit hidden 0 0 1 1 #f #f))))
         "register-collecting-blit: expects argument of type <canvas% object>; given #<object:frame%>")))

; -------------------------------------------------------- editor canvases

(define lined-text (make-object text%))
(define lined (make-object editor-canvas% hidden-panel lined-text))
(define unfixed (send lined min-height))
(check-table "editor canvas"
  (list
   (list 'shows-buffer (lambda () (list (eq? (send lined get-editor) lined-text)
                                        (map (lambda (c) (eq? c lined)) (send lined-text get-canvases))))
         '(#t (#t)))
   (list 'sizes (lambda () (map (lambda (style) (min-size (make-object editor-canvas% hidden-panel #f style)))
                                '(() (no-vscroll) (no-hscroll) (hide-vscroll no-hscroll))))
         '((30 30) (20 30) (30 20) (14 14)))
   (list 'line-count-grows (lambda () (send lined set-line-count 5)
                             (let ([five (send lined min-height)])
                               (send lined set-line-count 1)
                               (> five (send lined min-height))))
         #t)
   (list 'line-count-released (lambda () (send lined set-line-count #f) (send lined min-height)) unfixed)
   (list 'flags (lambda () (list (send lined allow-scroll-to-last) (begin (send lined allow-scroll-to-last 5)
                                                                          (send lined allow-scroll-to-last))
                                 (send lined allow-tab-exit) (begin (send lined allow-tab-exit #t)
                                                                    (send lined allow-tab-exit))))
         '(#f #t #f #t))
   (list 'set-editor-moves-lists
         (lambda ()
           (let ([other (make-object pasteboard%)])
             (send lined set-editor other)
             (list (send lined-text get-canvases) (map (lambda (c) (eq? c lined)) (send other get-canvases)))))
         '(() (#t)))))

(check-table "editor canvas errors"
  (list
   (list 'line-count-zero (lambda () (error-text (lambda () (send lined set-line-count 0))))
         "set-line-count in editor-canvas%: expects argument of type <exact integer in [1, 1000] or #f>; given 0")
   (list 'buffer (lambda () (error-text (lambda () (make-object editor-canvas% hidden-panel 5))))
         "initialization for editor-canvas%: expects argument of type <text% or pasteboard% object or #f>; given 5")
   (list 'scrolls-per-page (lambda () (error-text (lambda () (make-object editor-canvas% hidden-panel #f '() 0))))
         "initialization for editor-canvas%: expects argument of type <exact integer in [1, 10000]>; given 0")))

; ----------------------------------------------------------------- editors

; Two canvases of different widths show one text: it wraps to the wider.
(define wrap-frame (make-object frame% "wrapping" #f 500 200))
(define wrap-row (make-object horizontal-panel% wrap-frame))
(define wrapped (make-object text%))
(define narrow (make-object editor-canvas% wrap-row wrapped))
(define wide (make-object editor-canvas% wrap-row wrapped))
(send narrow min-width 100)
(send narrow stretchable-width #f)
(send wrapped insert "a line long enough to wrap in the narrow canvas, though not in the wide one")
(send wrapped auto-wrap #t)
(send wrap-frame show #t)
(wait-for (lambda () (> (view-width wide) (+ 100 (view-width narrow)))))
(send narrow focus)
(wait-for (lambda () (eq? (send wrapped get-active-canvas) narrow)))
(check-table "editors"
  (list
   (list 'wraps-to-wider (lambda () (wait-for (lambda () (equal? (send wrapped get-max-width) (view-width wide))))
                           (list (equal? (send wrapped get-max-width) (view-width wide))
                                 (> (send wrapped get-max-width) (view-width narrow))))
         '(#t #t))
   (list 'canvases (lambda () (map (lambda (c) (cond [(eq? c narrow) 'narrow] [(eq? c wide) 'wide] [else c]))
                                   (send wrapped get-canvases)))
         '(wide narrow))
   (list 'active-canvas (lambda () (list (eq? (send wrapped get-active-canvas) narrow) (eq? (send wrapped get-canvas) narrow)))
         '(#t #t))
   ; without a wrap width the text answers 0
   (list 'wrap-off (lambda () (send wrapped auto-wrap #f) (send wrapped get-max-width)) 0.0)
   (list 'copy-self (lambda ()
                      (send wrapped auto-wrap #t)
                      (let ([copy (send wrapped copy-self)])
                        (list (is-a? copy text%) (send copy auto-wrap) (send copy get-text))))
         (list #t #t (send wrapped get-text)))
   (list 'pasteboard-box
         (lambda ()
           (let* ([snip (send wrapped on-new-box 'pasteboard)] [inner (send snip get-editor)])
             (list (is-a? snip editor-snip%) (is-a? inner pasteboard%)
                   (eq? (send inner get-keymap) (send wrapped get-keymap))
                   (eq? (send inner get-style-list) (send wrapped get-style-list)))))
         '(#t #t #t #t))
   (list 'removed-active-canvas (lambda () (send wrapped remove-canvas narrow) (send wrapped get-active-canvas)) #f)
   (list 'snip-default-editor (lambda () (is-a? (send (make-object editor-snip%) get-editor) text%)) #t)
   (list 'bitmap-dc (lambda () (let ([b (make-object bitmap% 4 4)]) (eq? (send (make-object bitmap-dc% b) get-bitmap) b)))
         #t)))
(send wrap-frame show #f)

; A text read from a file that holds a box: the engine makes the box and
; its editor through the library's maker hooks.
(define (snips editor)
  (let loop ([s (send editor find-first-snip)])
    (if s (cons s (loop (send s next))) '())))
(define boxed-file (build-path (vector-ref argv 0) "boxed.nyme"))
(define outer (make-object text%))
(send outer insert "outside ")
(let ([inner (make-object text%)])
  (send inner insert "inside")
  (send outer insert (make-object editor-snip% inner)))
(send outer save-file boxed-file 'standard)
(define reread (make-object text%))
(send reread load-file boxed-file 'standard)
(check 'read-box-is-the-librarys
       (map (lambda (s) (if (is-a? s string-snip%)
                            'string
                            (list (is-a? s editor-snip%) (is-a? (send s get-editor) text%)
                                  (send (send s get-editor) get-text))))
            (snips reread))
       '(string (#t #t "inside")))

(check-table "editor errors"
  (list
   (list 'new-box-kind (lambda () (error-text (lambda () (send outer on-new-box 'bogus))))
         "on-new-box in editor<%>: expects argument of type <symbol: text or pasteboard>; given bogus")
   (list 'print-parent (lambda () (error-text (lambda () (send outer print #f #t 'standard 5))))
         "print in editor<%>: expects argument of type <frame% or dialog% object or #f>; given 5")
   (list 'add-canvas (lambda () (error-text (lambda () (send outer add-canvas 5))))
         "add-canvas in editor<%>: expects argument of type <editor-canvas% object>; given 5")
   (list 'printer-dc-parent (lambda () (error-text (lambda () (make-object printer-dc% 5))))
         "initialization for printer-dc%: expects argument of type <frame% or dialog% object or #f>; given 5")
   (list 'initializer-arity (lambda () (error-text (lambda () (current-text-keymap-initializer (lambda () 1)))))
         "default-text-keymap-initializer: expects argument of type <procedure of arity 1>; given #<procedure>")
   (list 'initializer-keymap (lambda () (error-text (lambda () ((current-text-keymap-initializer) 5))))
         "default-text-keymap-initializer: expects argument of type <keymap% object>; given 5")
   (list 'repl-eventspace (lambda () (error-text (lambda () (graphical-read-eval-print-loop 5))))
         "graphical-read-eval-print-loop: expects argument of type <eventspace or #f>; given 5")))

;; ----------------------------------------------------- what has the focus
; A window's focus object is the editor of a focused editor canvas, or the
; editor of the box that has the caret in it.
(define targets (make-object frame% "targets" #f 300 200))
(define outer-text (make-object text%))
(define inner-text (make-object text%))
(define inner-box (make-object editor-snip% inner-text))
(send outer-text insert inner-box)
(define target-canvas (make-object editor-canvas% targets outer-text))
(define empty-canvas (make-object editor-canvas% targets))
(send targets show #t)
(define (focus-on c)
  (send c focus)
  (wait-for (lambda () (eq? (send targets get-focus-window) c))))
(define (named o)
  (cond [(eq? o outer-text) 'outer-text] [(eq? o inner-text) 'inner-text] [(eq? o empty-canvas) 'empty-canvas]
        [(eq? o target-canvas) 'target-canvas] [else o]))
(check-table "focus object"
  (list
   (list 'editor (lambda () (focus-on target-canvas) (map named (list (send targets get-focus-object)
                                                                      (send targets get-edit-target-object))))
         '(outer-text outer-text))
   (list 'box-with-the-caret (lambda () (send outer-text set-caret-owner inner-box)
                               (map named (list (send targets get-focus-object) (send targets get-edit-target-object))))
         '(inner-text inner-text))
   (list 'canvas-without-editor (lambda () (focus-on empty-canvas) (named (send targets get-edit-target-object)))
         'empty-canvas)))
(send targets show #f)

;; ------------------------------------------------------ standard keymap
; The middle button pastes where it is pressed, through the keymap that
; the current text keymap initializer gives an editor.
(define pasting-frame (make-object frame% "pasting" #f 300 200))
(define pasting (make-object text%))
((current-text-keymap-initializer) (send pasting get-keymap))
(make-object editor-canvas% pasting-frame pasting)
(send pasting-frame show #t)
(send pasting insert "XY")
(send pasting set-position 0 2)
(send pasting copy)
(send pasting erase)
(send pasting insert "abc def")
(define (middle kind position)
  (let ([x (box 0.0)] [y (box 0.0)] [e (make-object mouse-event% kind)])
    (send pasting position-location position x y)
    (let-values ([(dx dy) (send pasting editor-location-to-dc-location (+ (unbox x) 1) (+ (unbox y) 2))])
      (send e set-x dx)
      (send e set-y dy))
    (send (send pasting get-keymap) handle-mouse-event pasting e)
    (send pasting get-text)))
; The right button's release pops up the editing commands for the editor;
; windriver chooses the last, "Select All", with Up and Return.
(define (right-click)
  (let ([driven (drive-async "menu" "ur")])
    (for-each (lambda (kind)
                (let ([e (make-object mouse-event% kind)])
                  (send e set-x 10)
                  (send e set-y 5)
                  (send (send pasting get-keymap) handle-mouse-event pasting e)))
              '(right-down right-up))
    (let ([answer (driven)])
      (wait-for (lambda () (= 0 (send pasting get-start-position))))
      (list answer (send pasting get-start-position) (send pasting get-end-position)))))
(check-table "standard keymap"
  (list
   (list 'middle-up-does-nothing (lambda () (middle 'middle-up 4)) "abc def")
   (list 'middle-down-pastes-there (lambda () (middle 'middle-down 4)) "abc XYdef")
   (list 'right-button-menu (lambda () (right-click)) '("" 0 9))))
(send pasting-frame show #f)

;; ------------------------------------------------------------- navigation
; Tab passes over a canvas without tab focus and tells the canvas it moves
; into.
(define tabbed (make-object frame% "tabbed" #f 300 300))
(define tab-ins '())
(define (tab-noting% %)
  (class % args
    (override [on-tab-in (lambda () (set! tab-ins (cons this tab-ins)))])
    (sequence (apply super-init args))))
(define first-button (make-object button% "first" tabbed void))
(define plain-canvas (make-object (tab-noting% canvas%) tabbed))
(define tabbed-editor (make-object (tab-noting% editor-canvas%) tabbed (make-object text%)))
(send tabbed show #t)
(define (tab-from w)
  (send w focus)
  (wait-for (lambda () (eq? (send tabbed get-focus-window) w)))
  (let ([e (make-object key-event%)])
    (send e set-key-code #\tab)
    (send tabbed on-traverse-char e))
  (wait-for (lambda () (not (eq? (send tabbed get-focus-window) w))))
  (let ([to (send tabbed get-focus-window)])
    (cond [(eq? to tabbed-editor) 'editor-canvas] [(eq? to plain-canvas) 'canvas] [(eq? to first-button) 'button]
          [else to])))
(define (told) (map (lambda (c) (if (eq? c plain-canvas) 'canvas 'editor-canvas)) (reverse tab-ins)))
(check-table "navigation"
  (list
   (list 'canvas-without-tab-focus (lambda () (list (tab-from first-button) (told))) '(editor-canvas (editor-canvas)))
   (list 'canvas-with-tab-focus (lambda () (send plain-canvas accept-tab-focus #t) (list (tab-from first-button) (told)))
         '(canvas (editor-canvas canvas)))))
(send tabbed show #f)

; --------------------------------------------------- the whole signature

(define-macro tolvin-names
  (lambda () (list 'quote (vector->list (vector-ref (local-expansion-time-value 'tolvin^) 2)))))

(define made-with-tolvin (make-namespace 'tolvin))
(define unbound
  (let loop ([l (tolvin-names)])
    (cond [(null? l) '()]
          [(parameterize ([current-namespace made-with-tolvin]) (defined? (car l))) (loop (cdr l))]
          [else (cons (car l) (loop (cdr l)))])))
; every name of tolvin^ is bound
(check 'unbound-names unbound '())

; tolvin@ links a library of its own
(define linked
  (invoke-unit/sig
   (compound-unit/sig (import)
     (link [T : tolvin^ (tolvin@)]
           [U : () ((unit/sig () (import tolvin^) (list frame% text% tolvin@)) T)])
     (export))))
(check 'tolvin@ (list (unit/sig? tolvin@) (eq? (car linked) frame%) (eq? (caddr linked) tolvin@)
                      (send (make-object (car linked) "linked") get-label)
                      (is-a? (make-object (cadr linked)) editor<%>))
       '(#t #f #t "linked" #f))

(end-checks)
