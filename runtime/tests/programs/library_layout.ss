; The class library's containers, windows and monitor, as a program sees
; them. Argument: a directory; the program writes layout.txt there (every
; check, one per line) and exits with 1 when a check failed.

(load-relative "checks.ss")
(open-check-log "layout.txt")

; Runs the thunk in another thread; its result, or 'stuck when that thread
; does not finish (the monitor is still taken).
(define (from-other-thread thunk)
  (let* ([result 'stuck] [t (thread (lambda () (set! result (thunk))))])
    (wait-for (lambda () (not (thread-running? t))))
    result))

(define (position w) (list (send w get-x) (send w get-y)))
(define (geometry w) (list (send w get-x) (send w get-y) (send w get-width) (send w get-height)))

; ------------------------------------------------------------------ cascade
; First, so that no other window has taken a place of the cascade yet.
(define cascade (list (make-object frame% "one") (make-object frame% "two") (make-object frame% "three")))
(for-each (lambda (f) (send f show #t)) cascade)
(check 'cascade (map position cascade) '((1 1) (11 21) (21 41)))
(for-each (lambda (f) (send f show #f)) cascade)
; A frame that would run off the display at x goes to the display width
; less its own and 10, and the next one starts again at x 0.
(define display-width (call-with-values get-display-size (lambda (w h) w)))
(define wide (make-object frame% "wide" #f (- display-width 20) 50))
(define after-wide (make-object frame% "after wide"))
(send wide show #t)
(send after-wide show #t)
(check 'cascade-wraps (map position (list wide after-wide)) '((10 61) (0 81)))
(for-each (lambda (f) (send f show #f)) (list wide after-wide))

; ----------------------------------------------------- placement algorithms
(define host (make-object frame% "host" #f #f #f 300 300))
(define h-panel (make-object horizontal-panel% host))
(define v-panel (make-object vertical-panel% host))
(define (info w) (list w 20 #t #f))
(define (fixed w) (list w 20 #f #f))

(check-table "place-children"
  (list
   (list 'two-stretchable-100 (lambda () (send h-panel place-children (list (info 24) (info 24)) 100 30))
         '((0 5 50 20) (50 5 50 20)))
   (list 'two-stretchable-101 (lambda () (send h-panel place-children (list (info 24) (info 24)) 101 30))
         '((0 5 51 20) (51 5 50 20)))
   (list 'right-aligned (lambda ()
                          (send h-panel set-alignment 'right 'top)
                          (begin0 (send h-panel place-children (list (fixed 24) (fixed 24)) 100 30)
                                  (send h-panel set-alignment 'left 'center)))
         '((52 0 24 20) (76 0 24 20)))
   (list 'centred-in-vertical (lambda ()
                                (send v-panel set-alignment 'center 'top)
                                (send v-panel place-children (list (fixed 30)) 100 30))
         '((35 0 30 20)))
   (list 'stretch-across (lambda () (send h-panel place-children (list (list 24 20 #f #t)) 24 30))
         '((0 0 24 30)))
   (list 'plain (lambda () (send (make-object panel% host) place-children (list (info 24) (fixed 10)) 100 30))
         '((0 0 24 20) (0 0 10 20)))))

; ------------------------------------------------------- windows laid out
; A horizontal panel 100 (then 101) wide with two stretchable buttons of
; minimum width 20 and margin 2.
(define (two-buttons width)
  (let* ([f (make-object frame% "two buttons" #f #f #f 200 200)]
         [p (make-object horizontal-panel% f)]
         [a (make-object button% "a" p void)]
         [b (make-object button% "b" p void)])
    (send p min-width width)
    (send p stretchable-width #f)
    (for-each (lambda (x) (send x min-width 20) (send x stretchable-width #t)) (list a b))
    (send f show #t)
    (begin0 (list (send p get-width) (map (lambda (x) (list (send x get-x) (send x get-width))) (list a b)))
            (send f show #f))))

(check-table "laid out"
  (list (list 'width-100 (lambda () (two-buttons 100)) '(100 ((2 46) (52 46))))
        (list 'width-101 (lambda () (two-buttons 101)) '(101 ((2 47) (53 46))))))

; A frame whose top panel does not stretch keeps its minimum.
(define fixed-frame (make-object frame% "fixed" #f #f #f 100 100))
(define fixed-button (make-object button% "fixed" fixed-frame void))
(send fixed-frame stretchable-width #f)
(send fixed-frame stretchable-height #f)
(send fixed-frame show #t)
(define fixed-size (list (send fixed-frame get-width) (send fixed-frame get-height)))
(send fixed-frame resize 400 300)
(check 'frame-keeps-minimum
       (wait-for (lambda () (equal? fixed-size (list (send fixed-frame get-width) (send fixed-frame get-height)))))
       #t)
(send fixed-frame show #f)

; Nested containers grow when a child's minimum grows.
(define outer (make-object frame% "nested" #f #f #f 100 100))
(define outer-panel (make-object vertical-panel% outer))
(define inner-panel (make-object horizontal-panel% outer-panel))
(define grower (make-object button% "grow" inner-panel void))
(send outer show #t)
(define outer-width (send outer get-width))
(send grower min-width 300)
(check-table "growth"
  (list (list 'button (lambda () (send grower get-width)) 300)
        (list 'inner-panel (lambda () (>= (send inner-panel get-width) 304)) #t)
        (list 'outer-panel (lambda () (>= (send outer-panel get-width) 304)) #t)
        (list 'frame (lambda () (> (send outer get-width) outer-width)) #t)))
(send outer show #f)

; Children: deleting and re-adding puts the child last.
(define kids (make-object vertical-pane% host))
(define k1 (make-object message% "one" kids))
(define k2 (make-object message% "two" kids))
(define k3 (make-object message% "three" kids))
(check-table "children"
  (list (list 'order (lambda () (send kids get-children)) (list k1 k2 k3))
        (list 'delete (lambda () (send kids delete-child k1) (send kids get-children)) (list k2 k3))
        (list 'add-again (lambda () (send kids add-child k1) (send kids get-children)) (list k2 k3 k1))
        (list 'add-active (lambda () (error-text (lambda () (send kids add-child k1))))
              (format "add-child: child already active: ~e" k1))
        (list 'add-foreign (lambda () (error-text (lambda () (send host add-child k1))))
              (format "add-child: not a child of this container: ~e" k1))
        (list 'delete-inactive (lambda () (error-text (lambda () (send kids delete-child k1) (send kids delete-child k1))))
              (format "delete-child: not a child of this container or child is not active: ~e" k1))
        (list 'change-twice (lambda () (error-text (lambda () (send kids change-children (lambda (l) (list k2 k2))))))
              (format "change-children: child in the returned list twice: ~e" k2))
        (list 'change-not-list (lambda () (error-text (lambda () (send kids change-children (lambda (l) 5)))))
              "change-children: result of given procedure was not a list of subareas: 5")))

; --------------------------------------------------------- argument checks
(define not-ready%
  (class vertical-panel% (parent)
    (sequence (make-object button% "early" this void) (super-init parent))))

(check-table "checks"
  (list
   (list 'min-width (lambda () (error-text (lambda () (send host min-width 20000))))
         "min-width in area<%>: expects argument of type <exact integer in [0, 10000]>; given 20000")
   (list 'margin (lambda () (error-text (lambda () (send h-panel horiz-margin 1001))))
         "horiz-margin in subarea<%>: expects argument of type <exact integer in [0, 1000]>; given 1001")
   (list 'style-twice (lambda () (error-text (lambda () (make-object frame% "x" #f #f #f #f #f '(no-caption no-caption)))))
         "initialization for frame%: expects argument of type <style list, no-caption allowed only once>; given (no-caption no-caption)")
   (list 'style-not-allowed (lambda () (error-text (lambda () (make-object panel% host '(vscroll)))))
         "initialization for panel%: expects argument of type <style list, vscroll not allowed>; given (vscroll)")
   (list 'style-not-list (lambda () (error-text (lambda () (make-object panel% host 'border))))
         "initialization for panel%: expects argument of type <list of style symbols>; given border")
   (list 'mdi-both (lambda () (error-text (lambda () (make-object frame% "x" #f #f #f #f #f '(mdi-child mdi-parent)))))
         "initialization for frame%: expects argument of type <style list, 'mdi-child and 'mdi-parent are mutually exclusive>; given (mdi-child mdi-parent)")
   (list 'mdi-child-alone (lambda () (error-text (lambda () (make-object frame% "x" #f #f #f #f #f '(mdi-child)))))
         "initialization for frame%: parent for 'mdi-child frame is not an 'mdi-parent frame: #f")
   (list 'mdi-child-of-plain (lambda () (error-text (lambda () (make-object frame% "x" host #f #f #f #f '(mdi-child)))))
         "initialization for frame%: parent for 'mdi-child frame is not an 'mdi-parent frame: #<object:frame%>")
   (list 'mdi-child-of-parent
         (lambda () (let* ([p (make-object frame% "MDI" #f 300 200 #f #f '(mdi-parent))]
                           [c (make-object frame% "child" p 100 80 #f #f '(mdi-child))])
                      (list (is-a? c frame%) (eq? (send (make-object button% "b" c void) get-parent) c))))
         '(#t #t))
   ;; set-icon goes to the frame's peer with the arguments given
   (list 'set-icon (lambda () (let ([icon (make-object bitmap% 16 16)])
                                (send host set-icon icon)
                                (send host set-icon icon #f 'small)
                                'set))
         'set)
   (list 'icon-mask (lambda () (error-text (lambda () (send host set-icon (make-object bitmap% 16 16)
                                                            (make-object bitmap% 16 16)))))
         "set-icon in frame%: mask bitmap is not monochrome: #<object:bitmap%>")
   (list 'icon-kind (lambda () (error-text (lambda () (send host set-icon (make-object bitmap% 16 16) #f 'tiny))))
         "set-icon in frame%: expects argument of type <iconKind symbol>; given tiny")
   (list 'label (lambda () (error-text (lambda () (make-object frame% 'x))))
         "initialization for frame%: expects argument of type <string>; given x")
   (list 'frame-parent (lambda () (error-text (lambda () (make-object frame% "x" 5))))
         "initialization for frame%: expects argument of type <frame% object or #f>; given 5")
   (list 'dimension (lambda () (error-text (lambda () (make-object frame% "x" #f -1))))
         "initialization for frame%: expects argument of type <exact integer in [0, 10000] or #f>; given -1")
   (list 'container-parent (lambda () (error-text (lambda () (make-object button% "x" 5 void))))
         "initialization for button%: expects argument of type <built-in container<%> object>; given 5")
   (list 'callback (lambda () (error-text (lambda () (make-object button% "x" host (lambda (a) a)))))
         "initialization for button%: expects argument of type <procedure of arity 2>; given #<procedure>")
   (list 'alignment (lambda () (error-text (lambda () (send host set-alignment 'middle 'top))))
         "set-alignment: expects argument of type <horizontal alignment symbol: left, center, or right>; given middle")
   (list 'not-ready (lambda () (let ([m (error-text (lambda () (make-object not-ready% host)))]
                                     [text "initialization for button%: container is not yet fully initialized: "])
                                 (and (string? m) (> (string-length m) (string-length text))
                                      (substring m 0 (string-length text)))))
         "initialization for button%: container is not yet fully initialized: ")
   (list 'move (lambda () (error-text (lambda () (send host move 0 20000))))
         "move in top-level-window<%>: expects argument of type <exact integer in [-10000, 10000]>; given 20000")))

; ---------------------------------------------------------------- monitor
(define bad-panel%
  (class horizontal-panel% args
    (override [place-children (lambda (infos w h) '((0 0 1 1)))])
    (sequence (apply super-init args))))
(define bad-frame (make-object frame% "bad" #f #f #f 300 300))
(define bad (make-object bad-panel% bad-frame))
(make-object button% "one" bad void)
(make-object button% "two" bad void)

(define raising-frame (make-object frame% "raising" #f #f #f 300 300))
(define pressed? #f)
(define raising
  (make-object button% "raise" raising-frame
               (lambda (b e) (set! pressed? #t) (error 'pressed "the callback raised")) '(border)))
(send raising-frame show #t)
(define (key code)
  (let ([e (make-object key-event%)]) (send e set-key-code code) e))

(define killer%
  (class horizontal-panel% args
    (override [place-children (lambda (infos w h) (kill-thread (current-thread)))])
    (sequence (apply super-init args))))
(define killer-frame (make-object frame% "killer" #f #f #f 300 300))
(define killer (make-object killer% killer-frame))

(check-table "monitor"
  (list
   (list 'bad-place-children (lambda () (error-text (lambda () (send bad-frame show #t))))
         "container-redraw: result from place-children is not a list of 4-integer lists with the correct length: ((0 0 1 1))")
   (list 'free-after-error (lambda () (from-other-thread (lambda () (send host min-width)))) 0)
   ; the caller's exception handler, called where the error was raised,
   ; already sees the monitor free
   (list 'free-in-handler (lambda ()
                            (let ([seen #f])
                              (call/ec
                               (lambda (k)
                                 (parameterize ([current-exception-handler
                                                 (lambda (e)
                                                   (set! seen (from-other-thread (lambda () (send host min-width))))
                                                   (k #f))])
                                   (send bad-frame show #t))))
                              seen))
         0)
   ; the caller's handler catches the callback's error once the native call returned
   (list 'callback-raised (lambda () (list (error-text (lambda () (send raising-frame on-traverse-char (key #\return))))
                                           pressed?))
         '("pressed: the callback raised" #t))
   (list 'free-after-callback (lambda () (from-other-thread (lambda () (send host min-width)))) 0)
   (list 'killed-inside (lambda () (from-other-thread (lambda () (send killer-frame show #t) 'not-killed))) 'stuck)
   (list 'free-after-kill (lambda () (from-other-thread (lambda () (send host min-width)))) 0)))
(send raising-frame show #f)
(send bad-frame show #f)
(send killer-frame show #f)

; ------------------------------------------------------------- navigation
; Three buttons in a row and one below: Tab goes along the row, then down,
; then round to the first; Shift+Tab goes back round to the last.
(define nav (make-object frame% "navigation" #f #f #f 300 300))
(define row (make-object horizontal-panel% nav))
(define row2 (make-object horizontal-panel% nav))
(define b1 (make-object button% "&first" row void))
(define b2 (make-object button% "second" row void))
(define b3 (make-object button% "third" row void))
(define b4 (make-object button% "fourth" row2 void))
(send nav show #t)
(define (focus-of) (send nav get-focus-window))
(define (tab shift?)
  (let ([e (key #\tab)])
    (send e set-shift-down shift?)
    (send nav on-traverse-char e)
    (and (wait-for (lambda () (focus-of))) (focus-of))))
(send b1 focus)
(wait-for (lambda () (eq? (focus-of) b1)))
(define names (list (cons b1 'b1) (cons b2 'b2) (cons b3 'b3) (cons b4 'b4)))
(define (name w) (let ([p (assq w names)]) (if p (cdr p) w)))
(check-table "navigation"
  (list
   (list 'focused (lambda () (name (focus-of))) 'b1)
   (list 'tab-order (lambda () (map (lambda (i) (name (tab #f))) '(1 2 3 4))) '(b2 b3 b4 b1))
   (list 'shift-tab-wraps (lambda () (map (lambda (i) (name (tab #t))) '(1 2))) '(b4 b3))
   (list 'arrow-down (lambda () (send b1 focus) (wait-for (lambda () (eq? (focus-of) b1)))
                             (send nav on-traverse-char (key 'down)) (wait-for (lambda () (eq? (focus-of) b4)))
                             (name (focus-of)))
         'b4)
   (list 'mnemonic (lambda () (send nav on-traverse-char (key #\f)) (wait-for (lambda () (eq? (focus-of) b1)))
                           (name (focus-of)))
         'b1)
   (list 'escape-in-frame (lambda () (send nav on-traverse-char (key 'escape))) #f)))
(send nav show #f)

;; ------------------------------------------------------- top-level windows
(define hooks '())
(define (note! x) (set! hooks (cons x hooks)))
(define hooked%
  (class frame% (label)
    (override
      [on-size (lambda (w h) (note! (list 'size label)))]
      [on-message (lambda (m) (list 'got m))])
    (sequence (super-init label #f 200 100 400 300))))
(define leaving (make-object hooked% "leaving"))
(define staying (make-object hooked% "staying"))
(send leaving show #t)
(send staying show #t)
(define check-frame (make-object frame% "space" #f #f #f 300 100))
(define toggled '())
(define box (make-object check-box% "&wrap" check-frame (lambda (c e) (set! toggled (cons (send c get-value) toggled)))))
(send check-frame show #t)
(send box focus)
(wait-for (lambda () (eq? (send check-frame get-focus-window) box)))

(check-table "top-level windows"
  (list
   (list 'listed (lambda () (let ([l (get-top-level-windows)]) (list (and (memq leaving l) #t) (and (memq staying l) #t) (memq host l))))
         '(#t #t #f))
   (list 'on-size (lambda () (send leaving resize 250 120) (wait-for (lambda () (member '(size "leaving") hooks)))) #t)
   (list 'message (lambda () (send-message-to-window (+ (send leaving get-x) 20) (+ (send leaving get-y) 40) 'hello))
         '(got hello))
   (list 'message-nowhere (lambda () (send-message-to-window 9999 9999 'hello)) #f)
   (list 'space-toggles (lambda () (send check-frame on-traverse-char (key #\space)) (list (send box get-value) toggled))
         '(#t (#t)))
   (list 'return-without-border-button (lambda () (send check-frame on-traverse-char (key #\return))) #t)
   (list 'other-key (lambda () (send check-frame on-traverse-char (key 'f1))) #f)))
(for-each (lambda (f) (send f show #f)) (list leaving staying check-frame))

;; Two buttons whose rectangles touch: Tab reaches only the later one.
(define touch (make-object frame% "touching" #f #f #f 300 200))
(define touch-row (make-object horizontal-panel% touch))
(define t1 (make-object button% "left" touch-row void))
(define t2 (make-object button% "right" touch-row void))
(define focus-log '())
(define t3 (make-object (class button% args
                          (override [on-focus (lambda (on?) (set! focus-log (cons on? focus-log)))])
                          (sequence (apply super-init args)))
                        "below" touch void))
(for-each (lambda (b) (send b horiz-margin 0)) (list t1 t2))
(send touch show #t)
(send t3 focus)
(wait-for (lambda () (eq? (send touch get-focus-window) t3)))
(define (touch-tab)
  (let ([before (send touch get-focus-window)])
    (send touch on-traverse-char (key #\tab))
    (wait-for (lambda () (not (eq? before (send touch get-focus-window)))))
    (let ([f (send touch get-focus-window)]) (cond [(eq? f t1) 't1] [(eq? f t2) 't2] [(eq? f t3) 't3] [else f]))))
(check-table "touching"
  (list (list 'edges-meet (lambda () (= (+ (send t1 get-x) (send t1 get-width)) (send t2 get-x))) #t)
        (list 'tab-skips-the-earlier (lambda () (list (touch-tab) (touch-tab))) '(t2 t3))
        (list 'on-focus (lambda () (wait-for (lambda () (equal? (reverse focus-log) '(#t #f #t)))) (reverse focus-log))
              '(#t #f #t))
        (list 'edit-target (lambda () (eq? (send touch get-edit-target-window) t3)) #t)))
(send touch show #f)

;; A window hears when it is shown or enabled through its ancestors.
(define sw (make-object frame% "superwindow" #f #f #f 300 300))
(define sw-panel (make-object vertical-panel% sw))
(define sw-log '())
(make-object (class button% args
               (override [on-superwindow-show (lambda (on?) (set! sw-log (cons (list 'show on?) sw-log)))]
                         [on-superwindow-enable (lambda (on?) (set! sw-log (cons (list 'enable on?) sw-log)))])
               (sequence (apply super-init args)))
             "watched" sw-panel void)
(define (sw-after thunk n)
  (thunk)
  (wait-for (lambda () (>= (length sw-log) n)))
  (reverse sw-log))
(check-table "superwindow"
  (list (list 'frame-shown (lambda () (sw-after (lambda () (send sw show #t)) 1)) '((show #t)))
        (list 'panel-hidden (lambda () (sw-after (lambda () (send sw-panel show #f)) 2)) '((show #t) (show #f)))
        (list 'panel-disabled (lambda () (sw-after (lambda () (send sw-panel enable #f)) 3))
              '((show #t) (show #f) (enable #f)))))
(send sw show #f)

;; A radio box between two buttons: Tab visits its buttons before leaving
;; it, arrows along the box move between them, Space and mnemonics select.
(define radio-frame (make-object frame% "radio" #f #f #f 300 300))
(define r-before (make-object button% "before" radio-frame void))
(define picked '())
(define radio (make-object radio-box% "kind" '("&alpha" "&beta" "&gamma") radio-frame
                           (lambda (r e) (set! picked (cons (list (send r get-selection) (send e get-event-type)) picked)))))
(define r-after (make-object button% "after" radio-frame void))
(send radio-frame show #t)
(define (radio-key code shift?)
  (let ([e (key code)])
    (send e set-shift-down shift?)
    (send radio-frame on-traverse-char e)))
; where the focus is: a button's name, or the index of the radio box's
; focused button, which Space selects
(define (where)
  (wait-for (lambda () (send radio-frame get-focus-window)))
  (let ([f (send radio-frame get-focus-window)])
    (cond [(eq? f r-before) 'before]
          [(eq? f r-after) 'after]
          [(eq? f radio) (radio-key #\space #f) (send radio get-selection)]
          [else f])))
(define (radio-keys keys) (map (lambda (k) (radio-key (car k) (cdr k)) (where)) keys))
(send r-before focus)
(wait-for (lambda () (eq? (send radio-frame get-focus-window) r-before)))
(check-table "radio box"
  (list (list 'tab-through (lambda () (radio-keys '((#\tab . #f) (#\tab . #f) (#\tab . #f) (#\tab . #f))))
              '(0 1 2 after))
        (list 'shift-tab-enters-at-last (lambda () (radio-keys '((#\tab . #t)))) '(2))
        (list 'arrows-along (lambda () (radio-keys '((up . #f) (down . #f) (up . #f) (up . #f)))) '(1 2 1 0))
        (list 'arrow-across-stays (lambda () (radio-keys '((left . #f)))) '(0))
        (list 'up-leaves-at-first (lambda () (radio-keys '((up . #f)))) '(before))
        (list 'mnemonic (lambda () (radio-key #\g #f) (list (send radio get-selection) (car picked))) '(2 (2 radio-box)))
        (list 'space-commands (lambda () (length picked)) 10)
        (list 'no-such-button (lambda () (error-text (lambda () (send radio set-selection 3))))
              "set-selection in radio-box%: no such button: 3")
        (list 'empty-choices (lambda () (error-text (lambda () (make-object radio-box% "x" '() radio-frame void))))
              "initialization for radio-box%: expects argument of type <non-empty list of strings or bitmap% objects>; given ()")))
(send radio-frame show #f)

;; ----------------------------------------------------------------- dialogs
; Shown, a dialog blocks its caller; the checks run from a callback while
; it is up, and the last Escape hides it and ends the show.
(define dialog-parent (make-object frame% "dialog parent" #f 300 200 50 60))
(define closable? #f)
(define asked 0)
(define dlg (make-object (class dialog% args
                           (override [can-close? (lambda () (set! asked (+ asked 1)) closable?)])
                           (sequence (apply super-init args)))
                         "dialog" dialog-parent))
(define dlg-row (make-object horizontal-panel% dlg))
(define pressed '())
(define plain-button (make-object button% "plain" dlg-row (lambda (b e) (set! pressed (cons 'plain pressed)))))
(define ok-button (make-object button% "ok" dlg-row (lambda (b e) (set! pressed (cons 'ok pressed))) '(border)))
(define (dialog-key code) (send dlg on-traverse-char (key code)))
(define while-shown '())
(queue-callback
 (lambda ()
   (dynamic-wind
    void
    (lambda ()
      (set! while-shown
            (map (lambda (c) (list (car c) (with-handlers ([void (lambda (e) (if (exn? e) (exn-message e) e))]) ((cadr c)))))
                 (list
                  (list 'shown (lambda () (send dlg is-shown?)))
                  ; the dialog fits its row of buttons exactly
                  (list 'fits (lambda () (let-values ([(cw ch) (send dlg get-client-size)])
                                           (list (- cw (+ (send ok-button get-x) (send ok-button get-width)))
                                                 (- ch (+ (send ok-button get-y) (send ok-button get-height)))))))
                  (list 'centred (lambda ()
                                   (send dlg center)
                                   (let-values ([(dw dh) (get-display-size)])
                                     (list (- (send dlg get-x) (quotient (- dw (send dlg get-width)) 2))
                                           (- (send dlg get-y) (quotient (- dh (send dlg get-height)) 2))))))
                  (list 'return-runs-border-button
                        (lambda () (send plain-button focus)
                                (wait-for (lambda () (eq? (send dlg get-focus-window) plain-button)))
                                (list (dialog-key #\return) pressed)))
                  (list 'escape-refused (lambda () (list (dialog-key 'escape) asked (send dlg is-shown?))))
                  (list 'escape-closes (lambda () (set! closable? #t) (list (dialog-key 'escape) asked (send dlg is-shown?))))))))
    (lambda () (send dlg show #f)))))
(send dialog-parent show #t)
(send dlg show #t)
(check-table "dialog"
  (list (list 'while-shown (lambda () while-shown)
              '((shown #t) (fits (2 2)) (centred (0 0)) (return-runs-border-button (#t (ok)))
                (escape-refused (#t 1 #t)) (escape-closes (#t 2 #f))))
        (list 'hidden-after (lambda () (send dlg is-shown?)) #f)))
(send dialog-parent show #f)

(end-checks)
