;; Windows: the window<%> operations, panels, top-level windows (frame%,
;; dialog%), fitting a window around its top panel, the cascade of new
;; windows, focus tracking and keyboard navigation.

(define window<%>
  (interface (area<%>) on-focus focus has-focus? on-size on-move accept-drop-files on-drop-file
             on-subwindow-char on-subwindow-event client->screen screen->client enable is-enabled?
             on-superwindow-enable get-label set-label get-plain-label get-client-size get-size get-width
             get-height get-x get-y get-cursor set-cursor show is-shown? on-superwindow-show refresh))
(define subwindow<%> (interface (subarea<%> window<%>)))
(define area-container-window<%>
  (interface (area-container<%> window<%>) get-control-font set-control-font get-label-font set-label-font
             get-label-position set-label-position))
(define top-level-window<%>
  (interface (area-container-window<%>) get-eventspace on-traverse-char on-system-menu-char can-close? can-exit?
             on-close on-exit on-activate on-message center move resize get-focus-window get-edit-target-window
             get-focus-object get-edit-target-object))

(define (two-values f)
  (let ([a (box 0)] [b (box 0)]) (f a b) (values (unbox a) (unbox b))))

;; ------------------------------------------------------------ window peers
;; What every windowed peer does with the native notifications.
(define (make-window-peer% %)
  (class % args
    (inherit get-tolvin get-proxy get-width get-height get-x get-y)
    (rename [super-on-size on-size] [super-on-set-focus on-set-focus] [super-on-kill-focus on-kill-focus])
    (public
      [top-level #f]
      [focus? #f]
      [old-w -1] [old-h -1] [old-x -1] [old-y -1]
      [get-top-level
       (lambda ()
         (unless top-level
           (set! top-level (let loop ([w this])
                             (if (is-a? w top-level-peer<%>) w (loop (send w get-parent))))))
         top-level)]
      [has-focus? (lambda () focus?)]
      [handles-key-code (lambda (code letter? meta?) #f)]
      ;; the shown and enabled states last reported to the area object
      [reported-shown? #f] [reported-enabled? #f]
      [enabled-flag #t]
      [enabled-now? (lambda () enabled-flag)]
      [enable-window
       (lambda (on?)
         (set! enabled-flag on?)
         (queue-state-checks this 'enable)
         (send this enable on?))]
      [init-reported-state
       (lambda ()
         (set! reported-shown? (state-now 'show))
         (set! reported-enabled? (state-now 'enable)))]
      ;; shown (enabled) here and in every ancestor up to the top-level
      ;; window; panes count as shown and enabled
      [state-now
       (lambda (kind)
         (let loop ([p this])
           (and (or (not (send p windowed?))
                    (if (eq? kind 'show) (send p is-shown?) (send p enabled-now?)))
                (or (is-a? p top-level-peer<%>) (loop (send p get-area-parent))))))]
      [check-state
       (lambda (kind)
         (let ([now (state-now kind)] [area (get-tolvin)])
           (unless (eq? now (if (eq? kind 'show) reported-shown? reported-enabled?))
             (if (eq? kind 'show) (set! reported-shown? now) (set! reported-enabled? now))
             (when area
               (as-exit (lambda ()
                          (if (eq? kind 'show)
                              (send area on-superwindow-show now)
                              (send area on-superwindow-enable now))))))))]
      [report-size
       (lambda ()
         (let ([area (get-tolvin)])
           (when area
             (let ([w (get-width)] [h (get-height)])
               (unless (and (= w old-w) (= h old-h))
                 (set! old-w w) (set! old-h h)
                 (as-exit (lambda () (send area on-size w h)))))
             (let ([x (get-x)] [y (get-y)])
               (unless (and (= x old-x) (= y old-y))
                 (set! old-x x) (set! old-y y)
                 (as-exit (lambda () (send area on-move x y))))))))]
      [focus-changed
       (lambda (on?)
         (as-entry
          (lambda ()
            (set! focus? on?)
            (send (get-top-level) set-focus-peer (and on? this))))
         (let ([area (get-tolvin)])
           (when area (queue-window-callback this (lambda () (send area on-focus on?))))))])
    ;; the pre-event hooks: the area object of this window (a top panel has
    ;; none, so its frame is asked once) hears of the event
    (override
      [on-size
       (lambda (w h)
         (super-on-size w h)
         (queue-window-callback this (lambda () (as-entry (lambda () (report-size))))))]
      [on-set-focus (lambda () (super-on-set-focus) (focus-changed #t))]
      [on-kill-focus (lambda () (super-on-kill-focus) (focus-changed #f))]
      [pre-on-char
       (lambda (w e)
         (let ([me (get-tolvin)]
               [target (let loop ([w w]) (cond [(not w) #f] [(is-a? w ny<%>) w] [else (loop (send w get-parent))]))])
           (and me target (is-a? me window<%>)
                (send me on-subwindow-char (ny->proxy target) e))))]
      [pre-on-event
       (lambda (w e)
         (let ([me (get-tolvin)]
               [target (let loop ([w w]) (cond [(not w) #f] [(is-a? w ny<%>) w] [else (loop (send w get-parent))]))])
           (and me target (is-a? me window<%>)
                (send me on-subwindow-event (ny->proxy target) e))))]
      [on-drop-file
       (lambda (path)
         (let ([area (get-tolvin)])
           (when area (send area on-drop-file path))))])
    (sequence (apply super-init args))))

;; ------------------------------------------------------------ window areas

(define (window-mixin %)
  (class* % (window<%>) (label . args)
    (inherit peer)
    (private [cursor #f] [enabled? #t])
    (public
      [on-focus (lambda (on?) (void))]
      [on-size (lambda (w h)
                 (check-range-integer '(method on-size window<%>) w)
                 (check-range-integer '(method on-size window<%>) h))]
      [on-move (lambda (x y)
                 (check-slider-integer '(method on-move window<%>) x)
                 (check-slider-integer '(method on-move window<%>) y))]
      [on-subwindow-char (lambda (w e)
                           (check-instance '(method on-subwindow-char window<%>) window<%> 'window<%> #f w)
                           (check-instance '(method on-subwindow-char window<%>) key-event% 'key-event% #f e)
                           #f)]
      [on-subwindow-event (lambda (w e)
                            (check-instance '(method on-subwindow-event window<%>) window<%> 'window<%> #f w)
                            (check-instance '(method on-subwindow-event window<%>) mouse-event% 'mouse-event% #f e)
                            #f)]
      [on-drop-file (lambda (p) (unless (string? p) (raise-type-error (who->name '(method on-drop-file window<%>)) "pathname string" p)))]
      [focus (entry-point () (send peer set-focus))]
      [has-focus? (entry-point () (send peer has-focus?))]
      [enable (entry-point (on?) (set! enabled? (true? on?)) (send peer enable-window enabled?))]
      [is-enabled? (lambda () enabled?)]
      [get-label (lambda () label)]
      [set-label (lambda (l)
                   (check-string/false '(method set-label window<%>) l)
                   (set! label (and l (string->immutable-string l))))]
      [get-plain-label (lambda () (and (string? label) (label->plain-label label)))]
      [accept-drop-files
       (case-lambda
        [() (as-entry (lambda () (send peer get-accept-drag)))]
        [(on?) (as-entry (lambda () (send peer set-accept-drag (true? on?))))])]
      [client->screen (lambda (x y)
                        (check-slider-integer '(method client->screen window<%>) x)
                        (check-slider-integer '(method client->screen window<%>) y)
                        (as-entry (lambda () (let ([a (box x)] [b (box y)]) (send peer client-to-screen a b) (values (unbox a) (unbox b))))))]
      [screen->client (lambda (x y)
                        (check-slider-integer '(method screen->client window<%>) x)
                        (check-slider-integer '(method screen->client window<%>) y)
                        (as-entry (lambda () (let ([a (box x)] [b (box y)]) (send peer screen-to-client a b) (values (unbox a) (unbox b))))))]
      [get-client-size (entry-point () (send peer client-size))]
      [get-size (entry-point () (send peer full-size))]
      [get-width (entry-point () (send peer get-width))]
      [get-height (entry-point () (send peer get-height))]
      [get-x (entry-point () (send peer get-x))]
      [get-y (entry-point () (send peer get-y))]
      [get-cursor (lambda () cursor)]
      [set-cursor (lambda (c)
                    (check-instance '(method set-cursor window<%>) cursor% 'cursor% #t c)
                    (set! cursor c))]
      [show (lambda (on?) (as-entry (lambda () (send peer show-window (true? on?)))))]
      [is-shown? (entry-point () (send peer is-shown?))]
      [on-superwindow-show (lambda (on?) (void))]
      [on-superwindow-enable (lambda (on?) (void))]
      [refresh (entry-point () (send peer refresh))])
    (sequence
      (set! label (and (string? label) (string->immutable-string label)))
      (apply super-init args))))

;; the accept-drag flag and the show of a subwindow
(define (make-subwindow-peer% %)
  (class % args
    (inherit drag-accept-files show get-tolvin get-area-parent)
    (public
      [accept-drag? #f]
      [get-accept-drag (lambda () accept-drag?)]
      [set-accept-drag (lambda (on?) (drag-accept-files on?) (set! accept-drag? on?))]
      [show-window
       (lambda (on?)
         (let ([parent (get-area-parent)])
           (when (and on? parent (not (memq this (send parent get-children))))
             (raise-mismatch-error 'show "cannot show a subwindow that is not active in its parent: "
                                   (get-tolvin)))
           (queue-state-checks this 'show)
           (show on?)))])
    (sequence (apply super-init args))))

;; Queues, in the window's eventspace, the check of the shown (enabled)
;; state of the peer and of everything inside it, the inside first.
(define (queue-state-checks peer kind)
  (define (own) (queue-window-callback peer (lambda () (as-entry (lambda () (send peer check-state kind))))))
  (cond
   [(is-a? peer top-level-peer<%>)
    (let ([panel (send peer get-container)]) (when panel (queue-state-checks panel kind)))
    (own)]
   [(send peer container?)
    (for-each (lambda (c) (queue-state-checks c kind)) (send peer get-children))
    (when (send peer windowed?) (own))]
   [(send peer windowed?) (own)]))

;; ------------------------------------------------------------------ panels

(define ny-window-panel% (make-subwindow-peer% (make-window-peer% ny-panel%)))

(define (container-window-mixin %)
  (class* % (area-container-window<%>) args
    (inherit peer)
    (private [native (lambda () (send peer get-container))])
    (public
      [get-control-font (entry-point () (send (native) get-control-font))]
      [set-control-font (entry-point (f) (send (native) set-control-font f))]
      [get-label-font (entry-point () (send (native) get-label-font))]
      [set-label-font (entry-point (f) (send (native) set-label-font f))]
      [get-label-position (entry-point () (send (native) get-label-position))]
      [set-label-position (entry-point (p) (send (native) set-label-position p))])
    (sequence (apply super-init args))))

(define (make-panel-class kind class-word)
  (class* (container-window-mixin (container-mixin (window-mixin (subarea-mixin area%)))) (subwindow<%>)
    (parent [style '()])
    (sequence
      (let ([who (list 'constructor class-word)])
        (check-container-parent who parent)
        (check-style who #f '(border) style)
        (check-container-ready who parent))
      (as-entry
       (lambda ()
         (super-init
          #f
          (child-peer-maker
           parent
           ;; made with a size, so that its decorations show at once
           (lambda (area native) (make-object ny-window-panel% kind area area native 0 0 50 50 style))
           (lambda (p) (let ([hard (if (memq 'border style) 8 0)]) (values hard hard 0 0 #t #t))))
          parent)))
      (send parent after-new-child this))))

(define panel% (make-panel-class 'plain 'panel))
(define vertical-panel% (make-panel-class 'vertical 'vertical-panel))
(define horizontal-panel% (make-panel-class 'horizontal 'horizontal-panel))

;; -------------------------------------------------------- top-level peers

(define top-level-peer<%> (interface () get-eventspace redraw))

(define (make-top-level% %)
  (class* % (top-level-peer<%>) (use-default-position? eventspace . args)
    (inherit get-tolvin get-proxy full-size client-size set-size get-x get-y show is-shown?)
    (rename [super-on-size on-size] [super-on-activate on-activate] [super-on-close on-close])
    (public
      [panel #f]
      [pending-redraws? #t]
      [perform-updates? #t]
      [ignore-redraw-request? #f]
      [already-trying? #f] [was-bad? #f] [last-width -1] [last-height -1]
      [focus #f] [target #f]
      [act-on? #f] [act-seconds 0] [act-milliseconds 0]
      [get-eventspace (lambda () eventspace)]
      [get-container (lambda () panel)]
      ;; the window's own sizes are its top panel's
      [get-min-width (lambda () (send panel get-min-width))]
      [get-min-height (lambda () (send panel get-min-height))]
      [set-min-width (lambda (v) (send panel set-min-width v))]
      [set-min-height (lambda (v) (send panel set-min-height v))]
      [stretch-x-param (lambda v (apply (ivar panel stretch-x-param) v))]
      [stretch-y-param (lambda v (apply (ivar panel stretch-y-param) v))]
      [hard-minimum (lambda () (send panel hard-minimum))]
      [accept-drag? #f]
      [get-accept-drag (lambda () accept-drag?)]
      [set-accept-drag (lambda (on?) (send this drag-accept-files on?) (set! accept-drag? on?))]
      [show-window (lambda (on?) (show-top-level on?))]
      [get-area-parent (lambda () #f)]
      [get-focus-peer (lambda () focus)]
      [get-target-peer (lambda () target)]
      [set-focus-peer (lambda (p) (set! focus p) (when p (set! target p)))]
      [make-top-panel
       (lambda ()
         (set! panel (make-object ny-window-panel% 'vertical #f (get-proxy) this -1 -1 -1 -1 '()))
         (send panel init-geometry this 0 0 0 0 #t #t)
         (send panel set-geometry 0 0 (let-values ([(w h) (client-size)]) w) (let-values ([(w h) (client-size)]) h)))]
      [child-redraw-request
       (lambda (child)
         (unless ignore-redraw-request?
           (if (and perform-updates? (is-shown?))
               (redraw)
               (set! pending-redraws? #t))))]
      [redraw
       (lambda ()
         (if panel
             (begin
               (set! ignore-redraw-request? #t)
               (dynamic-wind void resized (lambda () (set! ignore-redraw-request? #f))))
             (set! pending-redraws? #f)))]
      [delay-updates
       (case-lambda
        [() (not perform-updates?)]
        [(on?) (set! perform-updates? (not on?))
               (when (and perform-updates? pending-redraws?) (redraw))])]
      [correct-size
       (lambda (w h)
         (if (not panel)
             (values w h)
             (let-values ([(fw fh) (full-size)] [(cw ch) (client-size)])
               (let* ([info (send panel get-info)]
                      [mw (+ (max 0 (- fw cw)) (child-info-x-min info))]
                      [mh (+ (max 0 (- fh ch)) (child-info-y-min info))])
                 (values (if (or (< w mw) (and (> w mw) (not (child-info-x-stretch info)))) mw w)
                         (if (or (< h mh) (and (> h mh) (not (child-info-y-stretch info)))) mh h))))))]
      [size-panel
       (lambda ()
         (let-values ([(cw ch) (client-size)])
           (let ([info (send panel get-info)])
             (send panel set-geometry 0 0
                   (if (child-info-x-stretch info) (max cw (child-info-x-min info)) (child-info-x-min info))
                   (if (child-info-y-stretch info) (max ch (child-info-y-min info)) (child-info-y-min info)))
             (send panel place-children! #f)
             ;; a placement that raised stays pending
             (set! pending-redraws? #f))))]
      [resized
       (lambda ()
         (unless (or already-trying? (not panel))
           (let-values ([(w h) (full-size)])
             (let-values ([(cw ch) (correct-size w h)])
               (if (or (and (= w cw) (= h ch)) (and was-bad? (= cw last-width) (= ch last-height)))
                   (begin (set! was-bad? #f) (size-panel))
                   (begin
                     (set! was-bad? #t) (set! last-width cw) (set! last-height ch)
                     (set! already-trying? #t)
                     (set-size (get-x) (get-y) cw ch)
                     (set! already-trying? #f)
                     (resized)))))))]
      [show-top-level
       (lambda (on?)
         (when (and on? pending-redraws?) (redraw))
         (when (and on? use-default-position?)
           (set! use-default-position? #f)
           (let-values ([(w h) (full-size)] [(dw dh) (screen-size)])
             (let* ([wrap-x? (not (< (+ top-x w) dw))]
                    [wrap-y? (not (< (+ top-y h) dh))]
                    [x (if wrap-x? (max 0 (- dw w 10)) top-x)]
                    [y (if wrap-y? (max 0 (- dh h 20)) top-y)])
               (set-size x y w h)
               (set! top-x (if wrap-x? 0 (+ top-x 10)))
               (set! top-y (if wrap-y? 0 (+ top-y 20))))))
         (if on?
             (hash-table-put! shown-windows this #t)
             (hash-table-remove! shown-windows this))
         (queue-state-checks this 'show)
         (as-exit (lambda () (show on?))))]
      [no-default-position (lambda () (set! use-default-position? #f))]
      [activated
       (lambda (on?)
         (set! act-on? on?)
         (when on?
           (set! act-seconds (current-seconds))
           (set! act-milliseconds (current-milliseconds))
           (set! last-activated this)))]
      [close-request
       (lambda ()
         (let ([area (get-tolvin)])
           (or (not area)
               (and (as-exit (lambda () (send area can-close?)))
                    (begin (as-exit (lambda () (send area on-close))) #t)))))]
      [exit-request
       (lambda ()
         (let ([area (get-tolvin)])
           (when (and area (is-shown?) (as-exit (lambda () (send area can-exit?))))
             (as-exit (lambda () (send area on-exit))))))])
    (override
      [get-top-level (lambda () this)]
      [on-size
       (lambda (w h)
         (super-on-size w h)
         (unless already-trying?
           (parameterize ([current-eventspace eventspace])
             (queue-callback (lambda () (as-entry resized)) #t))))]
      [on-activate
       (lambda (on?)
         (as-entry (lambda () (activated on?)))
         (super-on-activate on?)
         (let ([area (get-tolvin)])
           (when area (queue-window-callback this (lambda () (send area on-activate on?))))))]
      [on-close
       (lambda ()
         (let ([ok? (as-entry (lambda () (send this close-request)))])
           (when ok? (as-entry (lambda () (hash-table-remove! shown-windows this))))
           ok?))])
    (sequence (apply super-init args))))

(define (screen-size) (two-values display-size))
(define (get-display-size) (screen-size))

;; The shown frames whose parent is the area, in the table of shown windows.
(define (shown-children-of area)
  (filter-list (lambda (p) (let ([a (send p get-tolvin)]) (and a (eq? (send a get-parent) area))))
               (hash-table-map shown-windows (lambda (p v) p))))

;; A frame peer keeps its menu bar's peer; native menu commands run their
;; items, and a click on the bar brings its menus up to date. An MDI parent
;; closes only when it and each of its shown children may close: then the
;; children close and are hidden before it.
(define (make-menu-frame% %)
  (class % args
    (inherit redraw set-menu-bar get-tolvin)
    (rename [super-close-request close-request])
    (public
      [menu-bar-peer #f]
      [set-menu-bar-peer (lambda (bar) (set! menu-bar-peer bar) (set-menu-bar bar) (redraw))]
      [is-mdi-parent? #f]
      [set-mdi-parent (lambda (on?) (set! is-mdi-parent? on?))])
    (override
      [on-menu-command (lambda (id) (run-menu-command id))]
      [on-menu-click (lambda () (when menu-bar-peer (send (ny->tolvin menu-bar-peer) on-demand)))]
      [close-request
       (lambda ()
         (let ([area (get-tolvin)])
           (if (and is-mdi-parent? area)
               (let ([children (shown-children-of area)])
                 (and (as-exit (lambda () (send area can-close?)))
                      (andmap (lambda (c) (as-exit (lambda () (send (send c get-tolvin) can-close?)))) children)
                      (begin
                        (for-each (lambda (c)
                                    (as-exit (lambda () (send (send c get-tolvin) on-close)))
                                    (send c show-top-level #f))
                                  children)
                        (as-exit (lambda () (send area on-close)))
                        #t)))
               (super-close-request))))])
    (sequence (apply super-init args))))

(define ny-frame%
  (make-menu-frame% (make-top-level% (make-window-peer% (make-native% (make-glue% primitive-frame%))))))
(define ny-dialog%
  (and primitive-dialog%
       (make-top-level% (make-window-peer% (make-native% (make-glue% primitive-dialog%))))))

;; ------------------------------------------------------ top-level windows

(define basic-top-level-window%
  (class* (container-window-mixin (container-mixin (window-mixin area%))) (top-level-window<%>)
          (label make-peer [parent #f])
    (inherit peer)
    (rename [super-set-label set-label])
    (public
      [get-eventspace (entry-point () (send peer get-eventspace))]
      [on-traverse-char (lambda (e)
                          (check-instance '(method on-traverse-char top-level-window<%>) key-event% 'key-event% #f e)
                          (as-entry (lambda () (handle-traverse-key peer e))))]
      [on-system-menu-char (lambda (e)
                             (check-instance '(method on-system-menu-char top-level-window<%>) key-event% 'key-event% #f e)
                             (and (eqv? (send e get-key-code) #\space) (send e get-meta-down)
                                  (ivar-in-interface? 'system-menu (object-interface peer))
                                  (begin (send peer system-menu) #t)))]
      [can-close? (lambda () #t)]
      ;; self-calls go through send, so that overrides take them
      [can-exit? (lambda () (send this can-close?))]
      [on-close (lambda () (void))]
      [on-exit (lambda () (send this on-close) (send this show #f))]
      [on-activate (lambda (on?) (void))]
      [on-message (lambda (m) (void))]
      [center
       (case-lambda
        [() (center 'both)]
        [(dir)
         (unless (memq dir '(horizontal vertical both))
           (raise-type-error (who->name '(method center top-level-window<%>)) "symbol: horizontal, vertical, or both" dir))
         (as-entry (lambda ()
                     (when (ivar peer pending-redraws?) (send peer redraw))
                     (send peer no-default-position)
                     (send peer center dir)))])]
      [move (lambda (x y)
              (check-slider-integer '(method move top-level-window<%>) x)
              (check-slider-integer '(method move top-level-window<%>) y)
              (as-entry (lambda () (send peer no-default-position) (send peer move x y))))]
      [resize (lambda (w h)
                (check-range-integer '(method resize top-level-window<%>) w)
                (check-range-integer '(method resize top-level-window<%>) h)
                (as-entry (lambda () (send peer set-size (send peer get-x) (send peer get-y) w h))))]
      [get-focus-window (entry-point () (let ([f (send peer get-focus-peer)]) (and f (ny->proxy f))))]
      [get-edit-target-window (entry-point () (let ([f (send peer get-target-peer)])
                                                (and f (send f is-shown?) (ny->proxy f))))]
      [get-focus-object (lambda () (let ([w (get-focus-window)]) (and w (focus-object w))))]
      [get-edit-target-object (lambda () (let ([w (get-edit-target-window)]) (and w (focus-object w))))])
    (override
      [get-top-level-window (lambda () this)]
      [show (lambda (on?) (as-entry (lambda () (send peer show-top-level (true? on?)))))]
      [set-label (lambda (l)
                   (super-set-label l)
                   (as-entry (lambda () (send peer set-title (or l "")))))])
    (sequence
      (super-init label make-peer parent))))

(define (check-dimensions who w h x y)
  (for-each (lambda (v) (check-dimension who v)) (list w h x y)))

(define (frame-peer-maker parent label width height x y style eventspace-of)
  (lambda (area)
    (let ([p (make-object ny-frame% (not (or x y)) (eventspace-of parent) area area
                          (and parent (tolvin->ny parent)) label (or x -1) (or y -1) (or width -1) (or height -1)
                          style)])
      (send p make-top-panel)
      (send p set-mdi-parent (and (memq 'mdi-parent style) #t))
      ;; an MDI parent's client area holds its child frames, not areas
      (when (ivar p is-mdi-parent?) (send (ivar p panel) show #f))
      p)))

(define (parent-eventspace parent)
  (if parent (send parent get-eventspace) (current-eventspace)))

(define frame%
  (class basic-top-level-window% (label [parent #f] [width #f] [height #f] [x #f] [y #f] [style '()])
    (inherit on-traverse-char on-system-menu-char peer)
    (rename [super-on-subwindow-char on-subwindow-char])
    (private [status-line? #f])
    (public
      [on-menu-char
       (lambda (e)
         (check-instance '(method on-menu-char frame%) key-event% 'key-event% #f e)
         (let ([bar (get-menu-bar)])
           (cond
            [bar (send bar on-demand) (menu-bar-key bar e)]
            ;; an MDI child without a bar of its own shows its parent's
            [(and parent (memq 'mdi-child style)) (send parent on-menu-char e)]
            [else #f])))]
      [create-status-line (entry-point () (unless status-line? (send peer create-status-line) (set! status-line? #t)))]
      [set-status-text (lambda (s)
                         (check-string '(method set-status-text frame%) s)
                         (as-entry (lambda () (send peer set-status-text s))))]
      [has-status-line? (lambda () status-line?)]
      [iconize (entry-point (on?) (send peer iconize on?))]
      [is-iconized? (entry-point () (send peer iconized?))]
      [set-icon (entry-point (icon . mask-and-kind) (apply (ivar peer set-icon) icon mask-and-kind))]
      [maximize (entry-point (on?) (send peer maximize on?))]
      [get-menu-bar (entry-point () (let ([bar (ivar peer menu-bar-peer)]) (and bar (ny->tolvin bar))))])
    (override
      [on-subwindow-char
       (lambda (w e)
         (super-on-subwindow-char w e)
         (or (send this on-menu-char e) (send this on-system-menu-char e) (send this on-traverse-char e)))])
    (sequence
      (let ([who '(constructor frame)])
        (check-string who label)
        (check-instance who frame% 'frame% #t parent)
        (check-dimensions who width height x y)
        (check-style who #f '(no-resize-border no-caption no-system-menu mdi-parent mdi-child) style)
        (when (and (memq 'mdi-child style) (memq 'mdi-parent style))
          (raise-type-error (who->name who) "style list, 'mdi-child and 'mdi-parent are mutually exclusive" style))
        (when parent (check-container-ready who parent))
        (when (and (memq 'mdi-child style) (not (and parent (ivar (tolvin->ny parent) is-mdi-parent?))))
          (raise-mismatch-error (who->name who) "parent for 'mdi-child frame is not an 'mdi-parent frame: " parent)))
      (as-entry
       (lambda ()
         (super-init label (frame-peer-maker parent label width height x y style parent-eventspace) parent))))))

;; the parent a dialog may have: a frame, a dialog or none
(define (check-dialog-parent who parent)
  (unless (or (not parent) (is-a? parent frame%) (is-a? parent dialog%))
    (raise-type-error who "frame% or dialog% object or #f" parent)))

(define dialog%
  (and ny-dialog%
       (class basic-top-level-window% (label [parent #f] [width #f] [height #f] [x #f] [y #f] [style '()])
         (inherit on-traverse-char on-system-menu-char)
         (rename [super-on-subwindow-char on-subwindow-char])
         (override
           [on-subwindow-char
            (lambda (w e)
              (super-on-subwindow-char w e)
              (or (send this on-system-menu-char e) (send this on-traverse-char e)))])
         (sequence
           (let ([who '(constructor dialog)])
             (check-string who label)
             (check-dialog-parent (who->name who) parent)
             (check-dimensions who width height x y)
             (check-style who #f '(no-caption resize-border) style)
             (when parent (check-container-ready who parent)))
           (as-entry
            (lambda ()
              (super-init
               label
               (lambda (area)
                 (let ([p (make-object ny-dialog% (not (or x y)) (parent-eventspace parent) area area
                                       (and parent (tolvin->ny parent)) label #t (or x -1) (or y -1)
                                       (or width 0) (or height 0) style)])
                   (send p make-top-panel)
                   p))
               parent)))))))

;; ---------------------------------------------------------------- queries

(define (get-top-level-windows)
  (as-entry
   (lambda ()
     (let loop ([l (primitive-get-top-level-windows)])
       (cond [(null? l) l]
             [(and (is-a? (car l) ny<%>) (ny->tolvin (car l))) (cons (ny->tolvin (car l)) (loop (cdr l)))]
             [else (loop (cdr l))])))))

(define (get-top-level-focus-window)
  (let loop ([l (get-top-level-windows)])
    (cond [(null? l) #f]
          [(ivar (tolvin->ny (car l)) act-on?) (car l)]
          [else (loop (cdr l))])))

(define (get-top-level-edit-target-window)
  (let loop ([l (get-top-level-windows)] [best #f] [s -1] [ms -1])
    (if (null? l)
        best
        (let* ([p (tolvin->ny (car l))] [ps (ivar p act-seconds)] [pms (ivar p act-milliseconds)])
          (if (or (> ps s) (and (= ps s) (> pms ms)))
              (loop (cdr l) (car l) ps pms)
              (loop (cdr l) best s ms))))))

(define (send-message-to-window x y m)
  (check-slider-integer 'send-message-to-window x)
  (check-slider-integer 'send-message-to-window y)
  (let ([w (location->window x y)])
    (and w (is-a? w ny<%>) (ny->tolvin w)
         (send (ny->tolvin w) on-message m))))

;; -------------------------------------------------------------- navigation

(define (area-peer-kind p)
  (let ([area (ny->tolvin p)])
    (cond [(is-a? area button%) 'button]
          [(is-a? area check-box%) 'check-box]
          [(is-a? area radio-box%) 'radio-box]
          [(is-a? area message%) 'message]
          [(is-a? area gauge%) 'gauge]
          [(is-a? p primitive-editor-canvas%) 'editor-canvas]
          [else 'other])))

;; (peer x y w h) of every candidate, in order
(define (candidates top exclude focus-required?)
  (let walk ([peers (send (send top get-container) get-children)])
    (apply append
           (map (lambda (p)
                  (cond
                   [(send p container?)
                    (if (or (not (send p windowed?)) (send p is-shown?))
                        (walk (send p get-children))
                        '())]
                   [(or (eq? p exclude) (not (send p is-shown?)) (not (ny->tolvin p))
                        (not (send (ny->tolvin p) is-enabled?))
                        (and focus-required?
                             (or (memq (area-peer-kind p) '(message gauge))
                                 ;; a canvas only with tab focus
                                 (and (is-a? p ny-canvas%) (not (ivar p tab-focus?))))))
                    '()]
                   [else (list (describe p))]))
                peers))))

(define (describe p)
  (let-values ([(x y) (let ([a (box 0)] [b (box 0)]) (send p client-to-screen a b) (values (unbox a) (unbox b)))]
               [(w h) (send p client-size)])
    (list p x y w h)))

(define (rect-meets? a b)
  (let ([ax (cadr a)] [ay (caddr a)] [aw (cadddr a)] [ah (car (cddddr a))]
        [bx (cadr b)] [by (caddr b)] [bw (cadddr b)] [bh (car (cddddr b))])
    (and (<= ax (+ bx bw)) (<= bx (+ ax aw)) (<= ay (+ by bh)) (<= by (+ ay ah)))))

(define (drop-overlaps l)
  (let loop ([l (reverse l)] [kept '()])
    (cond [(null? l) kept]
          [(ormap (lambda (k) (rect-meets? (car l) k)) kept) (loop (cdr l) kept)]
          [else (loop (cdr l) (cons (car l) kept))])))

(define (pos-of axis d) (if (eq? axis 'vertical) (caddr d) (cadr d)))
(define (len-of axis d) (if (eq? axis 'vertical) (car (cddddr d)) (cadddr d)))
(define (other axis) (if (eq? axis 'vertical) 'horizontal 'vertical))

;; stripes [start, end) of the candidates (and the seed) along an axis
(define (stripes axis set seed)
  (let loop ([pairs (append (if seed (list seed) '()) (map (lambda (d) (cons (pos-of axis d) (len-of axis d))) set))]
             [acc '()])
    (if (null? pairs)
        (reverse acc)
        (let* ([best (let pick ([l (cdr pairs)] [b (car pairs)])
                       (cond [(null? l) b]
                             [(or (< (caar l) (car b)) (and (= (caar l) (car b)) (> (cdar l) (cdr b))))
                              (pick (cdr l) (car l))]
                             [else (pick (cdr l) b)]))]
               [start (car best)] [end (+ (car best) (cdr best))])
          (loop (filter-list (lambda (p) (not (and (<= start (car p)) (< (car p) end)))) pairs)
                (cons (cons start end) acc))))))

(define (stripe-search forward? axis set seed strict c cl exhausted)
  (let* ([s (if forward? 0 1000000000)]
         [all (stripes axis set seed)]
         [in-stripe (lambda (st) (filter-list (lambda (d) (let ([p (pos-of axis d)]) (and (<= (car st) p) (< p (cdr st))))) set))]
         [next-stripe
          (lambda (st)
            (if forward?
                (let loop ([l all]) (cond [(null? l) #f] [(>= (caar l) (cdr st)) (car l)] [else (loop (cdr l))]))
                (let loop ([l all] [best #f])
                  (cond [(null? l) best]
                        [(and (<= (cdar l) (car st)) (or (not best) (> (cdar l) (cdr best)))) (loop (cdr l) (car l))]
                        [else (loop (cdr l) best)]))))]
         [first
          (if seed
              (let loop ([l all]) (cond [(null? l) #f] [(and (<= (caar l) (car seed)) (< (car seed) (cdar l))) (car l)] [else (loop (cdr l))]))
              (if forward?
                  (and (pair? all) (car all))
                  (let loop ([l all] [best #f])
                    (cond [(null? l) best] [(or (not best) (> (cdar l) (cdr best))) (loop (cdr l) (car l))] [else (loop (cdr l) best)]))))])
    (let examine ([st first] [strict? strict] [c1 c] [l1 cl])
      (define (go-on) (let ([n (and st (next-stripe st))]) (if n (examine n #f s s) (exhausted))))
      (if (not st)
          (exhausted)
          (let ([in (in-stripe st)])
            (cond
             [(null? in) (go-on)]
             [(null? (cdr in))
              (let ([p (pos-of (other axis) (car in))])
                (if (or (not strict?) (if forward? (> p c1) (< p c1)))
                    (car in)
                    (go-on)))]
             [else
              (stripe-search forward? (other axis) in (and strict? (cons c1 l1)) (and seed #t)
                             (if seed (car seed) s) (if seed (cdr seed) s) go-on)]))))))

(define (gap a la b lb)
  (cond [(< (+ a la) b) (- b (+ a la))]
        [(< (+ b lb) a) (- (+ b lb) a)]
        [else 0]))

(define (nearest key current set)
  (let loop ([l set] [best #f] [best-gap #f])
    (if (null? l)
        best
        (let* ([e (car l)]
               [dx (gap (cadr current) (cadddr current) (cadr e) (cadddr e))]
               [dy (gap (caddr current) (car (cddddr current)) (caddr e) (car (cddddr e)))]
               [g (case key
                    [(up) (and (= dx 0) (< dy 0) (- dy))]
                    [(down) (and (= dx 0) (> dy 0) dy)]
                    [(left) (and (= dy 0) (< dx 0) (- dx))]
                    [else (and (= dy 0) (> dx 0) dx)])])
          (if (and g (or (not best-gap) (<= g best-gap)))
              (loop (cdr l) e g)
              (loop (cdr l) best best-gap))))))

(define (ordinary-move top code forward?)
  (let* ([focus (send top get-focus-peer)]
         ;; a top-level window that has the focus itself counts as none
         [current (and focus (not (is-a? focus top-level-peer<%>)) (not (send focus container?)) focus)]
         [d (if current (describe current) (list #f 0 0 1 1))]
         [set (drop-overlaps (candidates top current #t))]
         [chosen (cond
                  [(null? set) #f]
                  [(eqv? code #\tab)
                   (stripe-search forward? 'vertical set (cons (caddr d) (car (cddddr d))) #t (cadr d) (cadddr d)
                                  (lambda ()
                                    (stripe-search forward? 'vertical set #f #f (if forward? 0 1000000000)
                                                   (if forward? 0 1000000000) (lambda () #f))))]
                  [else (nearest code d set)])])
    (when chosen
      (let ([p (car chosen)])
        (if (eq? (area-peer-kind p) 'radio-box)
            (send p button-focus (if forward? 0 (- (send p number) 1)))
            (begin
              (send p set-focus)
              (when (or (is-a? p ny-canvas%) (is-a? p ny-editor-canvas%))
                (as-exit (lambda () (send p tab-in))))))
        ;; a single-line text field comes in with all its text selected
        (when (and (is-a? p ny-editor-area%) (ivar p single-line-canvas?))
          (let ([e (send p get-editor)])
            (when e (as-exit (lambda () (send e set-position 0 (send e last-position)))))))))))

;; Tab, or an arrow along the box, inside a radio box with a focused
;; button: the next or previous button; #f at the box's end
(define (radio-step focus code forward?)
  (and focus (eq? (area-peer-kind focus) 'radio-box)
       (let ([i (send focus focused-button)] [n (send focus number)])
         (and (>= i 0)
              (or (eqv? code #\tab) (memq code (if (ivar focus vertical-box?) '(up down) '(left right))))
              (cond [(and forward? (< i (- n 1))) (send focus button-focus (+ i 1)) #t]
                    [(and (not forward?) (> i 0)) (send focus button-focus (- i 1)) #t]
                    [else #f])))))

;; a button's or a check box's command, as a click would run it
(define (press peer kind)
  (when (eq? kind 'check-box) (send peer set-value (not (send peer get-value))))
  (do-command peer (make-object control-event% kind)))

;; a radio box's button chosen from the keyboard
(define (select-button peer i)
  (send peer set-selection i)
  (do-command peer (make-object control-event% 'radio-box)))

(define (handle-traverse-key top e)
  (and (send top get-container)
       (let* ([code (send e get-key-code)]
              [focus (send top get-focus-peer)]
              [handles? (lambda (letter?) (and focus (send focus handles-key-code code letter? (send e get-meta-down))))])
         (cond
          [(memv code '(#\return #\newline))
           (cond
            [(handles? #f) #f]
            [else
             (let ([b (ormap (lambda (d) (and (eq? (area-peer-kind (car d)) 'button)
                                              (memq 'border (ivar (ny->tolvin (car d)) style-list))
                                              (car d)))
                             (candidates top #f #f))])
               (if b
                   (begin (press b 'button) #t)
                   ;; without a default button an editor canvas takes it
                   (not (and focus (eq? (area-peer-kind focus) 'editor-canvas)))))])]
          [(eq? code 'escape)
           (and dialog% (is-a? (ny->tolvin top) dialog%)
                (not (handles? #f))
                (begin (when (send top close-request) (send top show-top-level #f)) #t))]
          [(eqv? code #\space)
           (let ([kind (and focus (area-peer-kind focus))])
             (cond [(memq kind '(button check-box)) (press focus kind) #t]
                   [(and (eq? kind 'radio-box) (>= (send focus focused-button) 0))
                    (select-button focus (send focus focused-button))
                    #t]
                   [else #f]))]
          [(memv code '(#\tab left up down right))
           (and (not (handles? #f))
                (let ([forward? (if (eqv? code #\tab) (not (send e get-shift-down)) (and (memq code '(right down)) #t))])
                  (unless (radio-step focus code forward?) (ordinary-move top code forward?))
                  #t))]
          [(and (char? code) (or (char-alphabetic? code) (char-numeric? code))
                (not (send e get-shift-down)) (not (send e get-control-down)) (not (send e get-alt-down))
                (shortcut-visible-in-label?))
           (and (not (handles? #t))
                (let ([rx (regexp (format "(^|[^&])&[~a~a]" (char-downcase code) (char-upcase code)))])
                  (ormap (lambda (d)
                           (let* ([p (car d)] [kind (area-peer-kind p)] [label (send (ny->tolvin p) get-label)])
                             (cond
                              [(and (string? label) (regexp-match rx label))
                               (send p set-focus)
                               (when (memq kind '(button check-box)) (press p kind))
                               #t]
                              [(eq? kind 'radio-box)
                               (let loop ([i 0])
                                 (cond [(= i (send p number)) #f]
                                       [(regexp-match rx (send p get-string i))
                                        (send p button-focus i)
                                        (select-button p i)
                                        #t]
                                       [else (loop (+ i 1))]))]
                              [else #f])))
                         (candidates top #f #t))))]
          [else #f]))))

;; ---------------------------------------------------- application handlers

(application-file-handler
 (lambda (path)
   (as-entry
    (lambda ()
      (let ([w last-activated])
        (when (and w (send w get-accept-drag))
          (parameterize ([current-eventspace (send w get-eventspace)])
            (queue-callback (lambda () (send (ny->tolvin w) on-drop-file path)) middle-queue-key))))))))

(application-quit-handler
 (lambda ()
   (as-entry
    (lambda ()
      (hash-table-for-each
       shown-windows
       (lambda (w v)
         (parameterize ([current-eventspace (send w get-eventspace)])
           (queue-callback (lambda () (as-entry (lambda () (send w exit-request)))) middle-queue-key))))))))
