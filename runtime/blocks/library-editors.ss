;; Canvases and editors: canvas%, editor-canvas%, the library's text%,
;; pasteboard% and editor-snip% (which the engine's maker hooks make too),
;; the drawing contexts that take an area as parent, and the collecting
;; blits of canvases.

(define canvas<%>
  (interface (subwindow<%>) on-char on-event on-scroll on-paint on-tab-in min-client-width min-client-height
             popup-menu warp-pointer get-dc))

(define canvas-default-size 20)

;; ------------------------------------------------------------ canvas peers
;; Key and mouse events go to the area object at once, scroll and paint
;; requests through the window's eventspace; a peer without an area object
;; and the area's default methods take the native default handling.
(define (make-canvas-peer% %)
  (class (make-subwindow-peer% (make-window-peer% (make-item% (make-native% (make-glue% %))))) args
    (inherit get-tolvin)
    (rename [super-on-char on-char] [super-on-event on-event] [super-on-scroll on-scroll] [super-on-paint on-paint])
    (public
      [default-on-char (lambda (e) (super-on-char e))]
      [default-on-event (lambda (e) (super-on-event e))]
      [default-on-scroll (lambda (e) (super-on-scroll e))]
      [default-on-paint (lambda () (super-on-paint))])
    (override
      [on-char (lambda (e) (let ([a (get-tolvin)]) (if a (send a on-char e) (super-on-char e))))]
      [on-event (lambda (e) (let ([a (get-tolvin)]) (if a (send a on-event e) (super-on-event e))))]
      [on-scroll
       (lambda (e)
         (let ([a (get-tolvin)])
           (if a (queue-window-callback this (lambda () (send a on-scroll e))) (super-on-scroll e))))]
      [on-paint
       (lambda ()
         (let ([a (get-tolvin)])
           (if a (queue-window-callback this (lambda () (send a on-paint))) (super-on-paint))))])
    (sequence (apply super-init args))))

(define ny-canvas%
  (class (make-canvas-peer% primitive-canvas%) args
    (inherit get-tolvin)
    (public
      ;; with tab focus the canvas lets the navigation keys through,
      ;; without it it handles every key itself
      [tab-focus? #f]
      [set-tab-focus (lambda (on?) (set! tab-focus? on?))]
      [tab-in (lambda () (send (get-tolvin) on-tab-in))])
    (override
      [handles-key-code (lambda (code letter? meta?) (or meta? (not tab-focus?)))])
    (sequence (apply super-init args))))

;; ------------------------------------------------------------ canvas areas

(define (canvas-place method) (list 'method method 'canvas<%>))

(define basic-canvas%
  (class* (window-mixin (subarea-mixin area%)) (canvas<%>) args
    (inherit peer)
    (private
      [inset (lambda () (send peer decoration-size))]
      [client-minimum
       (lambda (method get set inset-of)
         (case-lambda
          [() (as-entry (lambda () (let-values ([(w h) (inset)]) (- (get) (inset-of w h)))))]
          [(n) (check-range-integer (canvas-place method) n)
               (as-entry (lambda () (let-values ([(w h) (inset)]) (set (+ n (inset-of w h))))))]))])
    (public
      [on-char (lambda (e) (send peer default-on-char e))]
      [on-event (lambda (e) (send peer default-on-event e))]
      [on-scroll (lambda (e) (send peer default-on-scroll e))]
      [on-paint (lambda () (send peer default-on-paint))]
      [on-tab-in void]
      [min-client-width
       (lambda v
         (apply (client-minimum 'min-client-width (lambda () (send peer get-min-width))
                                (lambda (n) (send peer set-min-width n)) (lambda (w h) w))
                v))]
      [min-client-height
       (lambda v
         (apply (client-minimum 'min-client-height (lambda () (send peer get-min-height))
                                (lambda (n) (send peer set-min-height n)) (lambda (w h) h))
                v))]
      [popup-menu
       (lambda (menu x y)
         (check-instance (canvas-place 'popup-menu) popup-menu% 'popup-menu% #f menu)
         (check-range-integer (canvas-place 'popup-menu) x)
         (check-range-integer (canvas-place 'popup-menu) y)
         (popup-menu-on-canvas peer this menu x y))]
      [warp-pointer
       (lambda (x y)
         (check-range-integer (canvas-place 'warp-pointer) x)
         (check-range-integer (canvas-place 'warp-pointer) y)
         (as-entry (lambda () (send peer warp-pointer x y))))]
      [get-dc (entry-point () (send peer get-dc))])
    (sequence (apply super-init args))))

;; the range checks of scroll arguments
(define check-scroll-size (make-range-check 1 max-min #t))
(define check-page (make-range-check 1 max-min #f))

(define (check-fraction/false who v)
  (unless (or (not v) (and (real? v) (<= 0.0 v 1.0)))
    (raise-type-error (who->name who) "real number in [0.0, 1.0] or #f" v)))

(define canvas%
  (class basic-canvas% (parent [style '()])
    (inherit peer)
    (private [place (lambda (method) (list 'method method 'canvas%))])
    (public
      [accept-tab-focus (entry-point on? (if (null? on?)
                                             (ivar peer tab-focus?)
                                             (send peer set-tab-focus (true? (car on?)))))]
      [get-virtual-size (entry-point () (two-values (lambda (w h) (send peer get-virtual-size w h))))]
      [get-view-start (entry-point () (two-values (lambda (x y) (send peer view-start x y))))]
      [scroll
       (lambda (h v)
         (check-fraction/false (place 'scroll) h)
         (check-fraction/false (place 'scroll) v)
         (as-entry (lambda () (send peer scroll (or h -1) (or v -1)))))]
      [init-auto-scrollbars
       (lambda (h-pixels v-pixels h-pos v-pos)
         (let ([who (place 'init-auto-scrollbars)])
           (check-scroll-size who h-pixels)
           (check-scroll-size who v-pixels)
           (check-fraction who h-pos)
           (check-fraction who v-pos))
         (as-entry
          (lambda ()
            (let-values ([(cw ch) (send peer client-size)])
              (let ([start (lambda (pixels pos client)
                             (if pixels (inexact->exact (floor (* pos (max 0 (- pixels client))))) 0))])
                (send peer set-scrollbars (if h-pixels 1 0) (if v-pixels 1 0) (or h-pixels 0) (or v-pixels 0) 1 1
                      (start h-pixels h-pos cw) (start v-pixels v-pos ch) #t))))))]
      [init-manual-scrollbars
       (lambda (h-length v-length h-page v-page h-value v-value)
         (let ([who (place 'init-manual-scrollbars)])
           (check-dimension who h-length)
           (check-dimension who v-length)
           (check-page who h-page)
           (check-page who v-page)
           (check-range-integer who h-value)
           (check-range-integer who v-value)
           (when (and h-length (< h-length h-value))
             (raise-mismatch-error (who->name who)
                                   (format "horizontal value: ~e larger than the horizontal range: " h-value)
                                   h-length))
           (when (and v-length (< v-length v-value))
             (raise-mismatch-error (who->name who)
                                   (format "vertical value: ~e larger than the vertical range: " v-value)
                                   v-length)))
         (as-entry
          (lambda ()
            (send peer set-scrollbars (if h-length 1 0) (if v-length 1 0) (or h-length 0) (or v-length 0)
                  h-page v-page h-value v-value #f))))]
      [get-scroll-pos (entry-point (which) (send peer get-scroll-pos which))]
      [get-scroll-range (entry-point (which) (send peer get-scroll-range which))]
      [get-scroll-page (entry-point (which) (send peer get-scroll-page which))]
      [set-scroll-pos (entry-point (which v) (send peer set-scroll-pos which v))]
      [set-scroll-range (entry-point (which v) (send peer set-scroll-range which v))]
      [set-scroll-page (entry-point (which v) (send peer set-scroll-page which v))])
    (sequence
      (let ([who '(constructor canvas)])
        (check-container-parent who parent)
        (check-style who #f '(border hscroll vscroll) style)
        (check-container-ready who parent))
      (as-entry
       (lambda ()
         (let ([size (+ (if (memq 'border style) 4 0)
                        (if (or (memq 'vscroll style) (memq 'hscroll style)) canvas-default-size 1))])
           (super-init
            #f
            (child-peer-maker parent
                              (lambda (area native) (make-object ny-canvas% area area native -1 -1 size size style))
                              (native-size-geometry 0 0 #t))
            parent))))
      (send parent after-new-child this))))

;; ------------------------------------------------------- editor canvases

(define ny-editor-canvas%
  (class (make-canvas-peer% primitive-editor-canvas%) args
    (inherit get-editor get-tolvin get-height call-as-primary-owner request-redraw hard-minimum set-min-height)
    (rename [super-set-editor set-editor] [super-on-set-focus on-set-focus])
    (public
      [fixed-height? #f] [fixed-height-lines 0] [orig-hard #f]
      [single-line-canvas? #f]
      [tabable? #f]
      [set-single-line (lambda (on?) (set! single-line-canvas? on?))]
      [set-tabable (lambda (on?) (set! tabable? on?))]
      [tab-in (lambda () (send (get-tolvin) on-tab-in))]
      [set-line-count
       (lambda (n)
         (if n
             (begin
               (unless orig-hard (set! orig-hard (let-values ([(w h) (hard-minimum)]) h)))
               (set! fixed-height? #t)
               (set! fixed-height-lines n))
             (begin
               (set! fixed-height? #f)
               (when orig-hard (set-min-height orig-hard))))
         (update-height))]
      ;; the minimum height of a fixed number of lines
      [update-height
       (lambda ()
         (let ([e (get-editor)])
           (when (and e fixed-height?)
             (let* ([line-height (if (is-a? e primitive-text%)
                                     (- (send e line-location 0 #f) (send e line-location 0 #t))
                                     14)]
                    [view-height (call-as-primary-owner
                                  (lambda () (let-values ([(w h) (view-size e)]) h)))])
               (set-min-height (inexact->exact
                                (round (+ (* fixed-height-lines line-height) (- (get-height) view-height)))))))
           (request-redraw)))])
    (override
      [handles-key-code
       (lambda (code letter? meta?)
         (if (memv code '(#\tab #\return #\newline escape))
             (not (or tabable? single-line-canvas?))
             (not meta?)))]
      [on-set-focus
       (lambda ()
         (super-on-set-focus)
         (let ([e (get-editor)])
           (when (is-a? e editor<%>) (send e set-active-canvas (get-tolvin)))))]
      [set-editor
       (case-lambda
        [(e) (set-editor e #t)]
        [(e redraw?)
         (let ([old (get-editor)])
           (super-set-editor e redraw?)
           (when (is-a? old editor<%>) (send old remove-canvas (get-tolvin)))
           (when (is-a? e editor<%>) (send e add-canvas (get-tolvin)))
           (update-height))])]
      [container-resized
       (lambda ()
         (let ([e (get-editor)])
           (when (is-a? e editor<%>) (as-exit (lambda () (send e on-display-size))))))]
      ;; the popup menu an editor asks for, taken for that editor
      [popup-for-editor
       (lambda (e menu)
         (and (is-a? menu popup-menu%) (take-popup-menu menu e)))])
    (sequence (apply super-init args))))

(define (view-size e)
  (two-values (lambda (w h) (send e get-view-size w h))))

(define check-line-count (make-range-check 1 1000 #t))

;; a flag method: without argument the last value given, with one its truth
;; stored and told to the native canvas
(define (flag-param get set forward)
  (case-lambda
   [() (get)]
   [(on?) (set (true? on?)) (as-entry (lambda () (forward (true? on?))))]))

(define editor-canvas%
  (class basic-canvas% (parent [buffer #f] [style '()] [scrolls-per-page 100])
    (inherit peer)
    (private [force-focus? #f] [scroll-to-last? #f] [scroll-bottom? #f])
    (public
      [call-as-primary-owner (lambda (thunk) (send peer call-as-primary-owner thunk))]
      [allow-scroll-to-last
       (lambda v
         (apply (flag-param (lambda () scroll-to-last?) (lambda (on?) (set! scroll-to-last? on?))
                            (lambda (on?) (send peer allow-scroll-to-last on?)))
                v))]
      [scroll-with-bottom-base
       (lambda v
         (apply (flag-param (lambda () scroll-bottom?) (lambda (on?) (set! scroll-bottom? on?))
                            (lambda (on?) (send peer scroll-with-bottom-base on?)))
                v))]
      [force-display-focus
       (lambda v
         (apply (flag-param (lambda () force-focus?) (lambda (on?) (set! force-focus? on?))
                            (lambda (on?) (send peer force-display-focus on?)))
                v))]
      [lazy-refresh
       (case-lambda
        [() (as-entry (lambda () (send peer get-lazy-refresh)))]
        [(on?) (as-entry (lambda () (send peer set-lazy-refresh (true? on?))))])]
      [allow-tab-exit
       (case-lambda
        [() (as-entry (lambda () (ivar peer tabable?)))]
        [(on?) (as-entry (lambda () (send peer set-tabable (true? on?))))])]
      [set-line-count
       (lambda (n)
         (check-line-count '(method set-line-count editor-canvas%) n)
         (as-entry (lambda () (send peer set-line-count n))))]
      [get-editor (entry-point () (send peer get-editor))]
      [set-editor
       (lambda (e . redraw?)
         (as-entry (lambda () (send peer set-editor e (or (null? redraw?) (true? (car redraw?)))))))])
    (sequence
      (let ([who '(constructor editor-canvas)])
        (check-container-parent who parent)
        (unless (or (not buffer) (is-a? buffer text%) (is-a? buffer pasteboard%))
          (raise-type-error (who->name who) "text% or pasteboard% object or #f" buffer))
        (check-style who #f '(hide-vscroll hide-hscroll no-vscroll no-hscroll) style)
        (check-gauge-integer who scrolls-per-page)
        (check-container-ready who parent))
      (as-entry
       (lambda ()
         (let* ([off? (lambda (dir) (or (memq (if (eq? dir 'v) 'no-vscroll 'no-hscroll) style)
                                        (memq (if (eq? dir 'v) 'hide-vscroll 'hide-hscroll) style)))]
                [size (lambda (own other)
                        (cond [(and (off? own) (off? other)) 14] [(off? own) 20] [else 30]))])
           (super-init
            #f
            (child-peer-maker parent
                              (lambda (area native)
                                (make-object ny-editor-canvas% area area native -1 -1 (size 'v 'h) (size 'h 'v) ""
                                             style scrolls-per-page #f))
                              (native-size-geometry 0 0 #t))
            parent))))
      (send parent after-new-child this)
      (when buffer (send this set-editor buffer)))))

;; What has the focus in a window: for an editor canvas its editor, or the
;; editor of the box inside it that has the caret, and so on down.
(define (focus-object w)
  (let ([e (and (is-a? w editor-canvas%) (send w get-editor))])
    (if e
        (let loop ([e e])
          (let ([s (send e get-focus-snip)])
            (if (and (is-a? s primitive-editor-snip%) (send s get-editor))
                (loop (send s get-editor))
                e)))
        w)))

;; ---------------------------------------------------------------- editors

(define editor<%>
  (interface (primitive-editor<%>) get-canvases get-active-canvas get-canvas set-active-canvas add-canvas
             remove-canvas auto-wrap get-max-view-size))

(define (editor-place method) (list 'method method 'editor<%>))

;; What the library adds to the primitive editors: the canvases that show
;; the editor (most recent first), the active one, and wrapping to the
;; widest view.
(define (make-editor% % text?)
  (class* % (editor<%>) args
    (inherit get-admin get-max-width set-max-width get-keymap get-style-list)
    (rename [super-copy-self-to copy-self-to] [super-print print] [super-on-display-size on-display-size])
    (private
      [canvases '()]
      [active #f]
      [auto-wrap? #f]
      [canvas-peer
       (lambda (method false-ok? c)
         (check-instance (editor-place method) editor-canvas% 'editor-canvas% false-ok? c)
         (and c (tolvin->ny c)))]
      [rewrap
       (lambda ()
         (when (and text? auto-wrap? (get-admin))
           (let-values ([(w h) (send this get-max-view-size)])
             (when (and (> w 0) (not (eqv? w (get-max-width))))
               (set-max-width w)))))])
    (public
      [get-canvases (entry-point () (map ny->tolvin canvases))]
      [get-active-canvas (entry-point () (and active (ny->tolvin active)))]
      [get-canvas
       (entry-point ()
         (cond [active (ny->tolvin active)]
               [(pair? canvases) (ny->tolvin (car canvases))]
               [else #f]))]
      [set-active-canvas
       (lambda (c) (let ([p (canvas-peer 'set-active-canvas #t c)]) (as-entry (lambda () (set! active p)))))]
      [add-canvas
       (lambda (c)
         (let ([p (canvas-peer 'add-canvas #f c)])
           (as-entry (lambda () (unless (memq p canvases) (set! canvases (cons p canvases)))))))]
      [remove-canvas
       (lambda (c)
         (let ([p (canvas-peer 'remove-canvas #f c)])
           (as-entry
            (lambda ()
              (set! canvases (filter-list (lambda (x) (not (eq? x p))) canvases))
              (when (eq? active p) (set! active #f))))))]
      [auto-wrap
       (case-lambda
        [() auto-wrap?]
        [(on?) (set! auto-wrap? (true? on?))
               (if auto-wrap? (rewrap) (set-max-width 'none))])]
      [get-max-view-size
       (entry-point ()
         (if (or (null? canvases) (null? (cdr canvases)))
             (view-size this)
             (let loop ([l canvases] [w 0.0] [h 0.0])
               (if (null? l)
                   (values w h)
                   (let-values ([(cw ch) (send (car l) call-as-primary-owner (lambda () (view-size this)))])
                     (loop (cdr l) (max w cw) (max h ch)))))))])
    (override
      [on-display-size (lambda () (super-on-display-size) (rewrap))]
      [print
       (lambda args
         (let ([interactive? (optional args 0 #t)] [fit? (optional args 1 #t)]
               [mode (optional args 2 'standard)] [parent (optional args 3 #f)])
           (if (memq mode '(standard postscript))
               (begin
                 (check-dialog-parent (who->name (editor-place 'print)) parent)
                 (super-print interactive? fit? mode (and parent (tolvin->ny parent))))
               (super-print interactive? fit? mode))))]
      [on-new-box
       (lambda (kind)
         (unless (memq kind '(text pasteboard))
           (raise-type-error (who->name (editor-place 'on-new-box)) "symbol: text or pasteboard" kind))
         (let ([e (make-object (if (eq? kind 'text) text% pasteboard%))])
           (send e set-keymap (get-keymap))
           (send e set-style-list (get-style-list))
           (make-object editor-snip% e)))]
      [copy-self
       (lambda ()
         (let ([e (make-object (if text? text% pasteboard%))])
           (send this copy-self-to e)
           e))]
      [copy-self-to
       (lambda (e)
         (super-copy-self-to e)
         (when (is-a? e editor<%>) (send e auto-wrap auto-wrap?)))])
    (sequence (apply super-init args))))

(define text% (class (make-editor% primitive-text% #t) args (sequence (apply super-init args))))
(define pasteboard% (class (make-editor% primitive-pasteboard% #f) args (sequence (apply super-init args))))

;; a box around an editor, a new library text% when none is given
(define editor-snip%
  (class primitive-editor-snip% args
    (sequence
      (apply super-init
             (if (or (null? args) (not (car args))) (make-object text%) (car args))
             (if (null? args) '() (cdr args))))))

;; editors and boxes that the engine makes are the library's
(set-editor-snip-maker (lambda args (apply make-object editor-snip% args)))
(set-text-editor-maker (lambda () (make-object text%)))
(set-pasteboard-editor-maker (lambda () (make-object pasteboard%)))

;; ------------------------------------------------------- drawing contexts

(define bitmap-dc%
  (class primitive-bitmap-dc% ([bitmap #f])
    (sequence
      (super-init)
      (when bitmap (send this set-bitmap bitmap)))))

(define post-script-dc%
  (class primitive-post-script-dc% ([interactive? #t] [parent #f])
    (sequence
      (check-dialog-parent (constructor-name 'post-script-dc) parent)
      (super-init interactive? (and parent (tolvin->ny parent))))))

(define printer-dc%
  (class primitive-printer-dc% ([parent #f])
    (sequence
      (check-dialog-parent (constructor-name 'printer-dc) parent)
      (super-init (and parent (tolvin->ny parent))))))

(define (register-collecting-blit canvas x y w h on off . rest)
  (check-instance 'register-collecting-blit canvas% 'canvas% #f canvas)
  (apply primitive-register-collecting-blit (tolvin->ny canvas) x y w h on off rest))

(define (unregister-collecting-blit canvas)
  (check-instance 'unregister-collecting-blit canvas% 'canvas% #f canvas)
  (primitive-unregister-collecting-blit (tolvin->ny canvas)))

;; -------------------------------------------------------- standard keymap
;; The keymap every text field and the read-eval-print loop's editor is
;; chained to: the engine's text functions and two of the library's own.

(define standard-keymap (make-object keymap%))
(add-text-keymap-functions standard-keymap)

;; the point of a mouse event in the editor's coordinates
(define (event-location editor e)
  (send editor dc-location-to-editor-location (send e get-x) (send e get-y)))

(send standard-keymap add-function "mouse-paste"
      (lambda (editor e)
        (when (send e button-down?)
          (when (is-a? editor primitive-text%)
            (let-values ([(x y) (event-location editor e)])
              (send editor set-position (send editor find-position x y))))
          (send editor paste (send e get-time-stamp)))
        #t))

(send standard-keymap add-function "mouse-popup-menu"
      (lambda (editor e)
        (when (and (send e button-up?) (send editor get-admin))
          (let ([m (make-object popup-menu%)])
            (append-editor-operation-menu-items m)
            (for-each (lambda (i) (when (is-a? i selectable-menu-item<%>) (send i set-shortcut #f)))
                      (send m get-items))
            (let-values ([(x y) (event-location editor e)])
              (send (send editor get-admin) popup-menu m (+ x 5) (+ y 5)))))
        #t))

(for-each (lambda (binding) (send standard-keymap map-function (car binding) (cadr binding)))
          '((":c:c" "copy-clipboard") (":c:x" "cut-clipboard") (":c:v" "paste-clipboard")
            (":c:k" "delete-to-end-of-line") (":c:z" "undo") (":c:a" "select-all")
            (":middlebutton" "mouse-paste") (":rightbuttonseq" "mouse-popup-menu")))

(define (default-text-keymap-initializer k)
  (check-instance 'default-text-keymap-initializer keymap% 'keymap% #f k)
  (let ([between (make-object keymap%)])
    (send between chain-to-keymap standard-keymap #f)
    (send k chain-to-keymap between #f)))

(define current-text-keymap-initializer
  (make-parameter default-text-keymap-initializer
                  (lambda (f)
                    (unless (and (procedure? f) (procedure-arity-includes? f 1))
                      (raise-type-error 'default-text-keymap-initializer "procedure of arity 1" f))
                    f)))

;; ------------------------------------------------- read-eval-print loop

;; The loop's editor: everything before the prompt is fixed, and Return
;; evaluates what follows it while the editor stays locked.
(define plain (make-object style-delta% 'change-normal))
(define plain-colour (make-object style-delta% 'change-normal-color))

(define repl-text%
  (class text% (evaluate)
    (inherit last-position insert set-position clear-undos erase change-style get-text)
    (rename [super-on-char on-char])
    (private [prompt-position 0] [locked? #f])
    (public
      ;; output is plain, whatever the style of the text before it
      [output
       (lambda (s)
         (let ([was locked?] [start (last-position)])
           (set! locked? #f)
           (insert s start start)
           (change-style plain start (last-position))
           (change-style plain-colour start (last-position))
           (set! locked? was)))]
      [new-prompt
       (lambda ()
         (output "> ")
         (set! prompt-position (last-position))
         (set! locked? #f)
         (set-position prompt-position)
         (clear-undos))]
      [reset
       (lambda ()
         (set! locked? #f)
         (set! prompt-position 0)
         (erase)
         (new-prompt))]
      [styled-output
       (lambda (s delta)
         (let ([start (last-position)])
           (output s)
           (change-style delta start (last-position))))])
    (override
      [can-insert? (lambda (start len) (and (not locked?) (>= start prompt-position)))]
      [can-delete? (lambda (start len) (and (not locked?) (>= start prompt-position)))]
      [on-char
       (lambda (e)
         (super-on-char e)
         (when (and (memv (send e get-key-code) (list #\return #\newline (integer->char 3))) (not locked?))
           (set! locked? #t)
           (evaluate (get-text prompt-position (last-position)))))])
    (sequence
      (super-init)
      (let* ([banner-text (banner)]
             [notice (let loop ([i 0])
                       (cond [(>= (+ i 1) (string-length banner-text)) i]
                             [(and (char=? (string-ref banner-text i) #\,) (char=? (string-ref banner-text (+ i 1)) #\space)) i]
                             [else (loop (+ i 1))]))]
             [colour (lambda (delta name) (send delta set-delta-foreground name) delta)])
        (styled-output (format "Welcome to ~a." (substring banner-text 0 notice))
                       (colour (make-object style-delta% 'change-bold) "BLUE"))
        (output (string #\newline))
        (output (substring banner-text (min (string-length banner-text) (+ notice 2)) (string-length banner-text)))
        (output (format "This is a simple window for evaluating Tolvin Scheme expressions.~n"))
        (styled-output "Quit now and run Kintra to get a better window."
                       (colour (make-object style-delta% 'change-italic) "RED"))
        (output (string #\newline))
        (output (format "The current input port always returns eof.~n"))
        (new-prompt)))))

(define (graphical-read-eval-print-loop . args)
  (let ([given (if (null? args) #f (car args))])
    (unless (or (not given) (eventspace? given))
      (raise-type-error 'graphical-read-eval-print-loop "eventspace or #f" given))
    (let* ([done (make-semaphore 0)]
           [custodian (make-custodian)]
           [evaluate #f]
           [frame (make-object
                   (class frame% args
                     (override
                       [on-close (lambda () (custodian-shutdown-all custodian) (semaphore-post done))]
                       [on-drop-file (lambda (path) (evaluate (format "(load ~s)" path)))])
                     (sequence (apply super-init args)))
                   "Tolvin REPL" #f 500 400)]
           [text (make-object repl-text% (lambda (s) (evaluate s)))]
           [canvas (make-object editor-canvas% frame)]
           [window-eventspace (current-eventspace)]
           [in-window (lambda (thunk)
                        (parameterize ([current-eventspace window-eventspace]) (queue-callback thunk #f)))]
           [out (make-output-port (lambda (s) (let ([s (string-copy s)]) (in-window (lambda () (send text output s))))) void)]
           [eval-eventspace (or given (parameterize ([current-custodian custodian]) (make-eventspace)))])
      (set! evaluate
            (lambda (s)
              (parameterize ([current-eventspace eval-eventspace])
                (queue-callback
                 (lambda ()
                   (dynamic-wind
                    void
                    (lambda ()
                      (call-with-values (lambda () (eval (read (open-input-string s))))
                        (lambda results (for-each (lambda (v) (print v out) (newline out)) results))))
                    (lambda () (in-window (lambda () (send text new-prompt))))))
                 #t))))
      (send frame accept-drop-files #t)
      (add-repl-menus frame (lambda (s) (evaluate s)))
      ((current-text-keymap-initializer) (send text get-keymap))
      (send text auto-wrap #t)
      (unless given
        (parameterize ([current-eventspace eval-eventspace])
          (queue-callback
           (lambda ()
             (current-output-port out)
             (current-error-port out)
             (current-input-port (make-input-port (lambda () eof) (lambda () #t) void)))
           #t)))
      (send canvas set-editor text)
      (send frame show #t)
      (send canvas focus)
      (yield done))))

;; File: "Load File..." and "E&xit"; Edit: the editing commands
(define (add-repl-menus frame evaluate)
  (let* ([bar (make-object menu-bar% frame)]
         [file (make-object menu% "&File" bar)])
    (make-object menu-item% "Load File..." file
                 (lambda (i e)
                   (let ([path (get-file #f frame)])
                     (when path (evaluate (format "(load ~s)" path))))))
    (make-object menu-item% "E&xit" file (lambda (i e) (send frame on-close) (send frame show #f)) #\q)
    (append-editor-operation-menu-items (make-object menu% "&Edit" bar) #f)))
