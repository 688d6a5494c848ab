;; The controls: message%, button%, check-box%, radio-box%, slider%,
;; gauge%, choice%, list-box% and text-field%, the interfaces control<%>
;; and list-control<%>, and canvas%. Each control's minimum is its native
;; size at creation (sliders and gauges lengthen it along their axis).

(define control<%> (interface (subwindow<%>) command))
(define list-control<%>
  (interface (control<%>) append clear get-number get-string get-selection get-string-selection
             set-selection set-string-selection find-string))

(define (make-control-peer% %)
  (make-subwindow-peer% (make-window-peer% (make-item% (make-native% (make-glue% %))))))

;; choices and list boxes walk their items with the arrows and letters
(define (make-list-peer% %)
  (class (make-control-peer% %) args
    (override [handles-key-code (lambda (code letter? meta?)
                                  (or (and (memq code '(up down)) #t) (and letter? (not meta?))))])
    (sequence (apply super-init args))))

(define ny-button% (make-control-peer% primitive-button%))
(define ny-check-box% (make-control-peer% primitive-check-box%))
(define ny-message% (make-control-peer% primitive-message%))
(define ny-slider% (make-control-peer% primitive-slider%))
(define ny-gauge% (make-control-peer% primitive-gauge%))
(define ny-choice% (make-list-peer% primitive-choice%))
(define ny-list-box% (make-list-peer% primitive-list-box%))

;; a control's minimum is its native size at creation
(define (native-size-geometry xm ym stretch?)
  (lambda (p)
    (let-values ([(w h) (send p full-size)])
      (values w h xm ym stretch? stretch?))))

;; the label position of the window that a child of PARENT goes into
(define (label-position parent)
  (send (native-parent (tolvin->ny-container parent)) get-label-position))

(define (check-string-or-bitmap who v)
  (unless (or (string? v) (is-a? v bitmap%))
    (raise-type-error (who->name who) "string or bitmap% object" v)))

;; the stored form of a label: an immutable copy of a string, else as given
(define (kept-label l) (if (string? l) (string->immutable-string l) l))

;; The area side of every control: its peer is made by MAKE-PEER (area,
;; native parent) inside the monitor in the parent's container, with the
;; minimum, margins and stretching GEOMETRY gives.
(define (control-mixin %)
  (class* (window-mixin (subarea-mixin area%)) (control<%>) (label parent make-peer [geometry #f])
    (inherit peer)
    (private [the-label (kept-label label)])
    (override
      [get-label (lambda () the-label)]
      [get-plain-label (lambda () (and (string? the-label) (label->plain-label the-label)))]
      [set-label (lambda (l)
                   (if (is-a? the-label bitmap%)
                       (check-string-or-bitmap '(method set-label control<%>) l)
                       (check-string '(method set-label control<%>) l))
                   (set! the-label (kept-label l))
                   (as-entry (lambda () (send peer set-label l))))])
    (public
      [command (lambda (e)
                 (check-instance '(method command control<%>) control-event% 'control-event% #f e)
                 (as-entry (lambda () (do-command peer e))))])
    (sequence
      (as-entry (lambda ()
                  (super-init (and (string? label) label)
                              (child-peer-maker parent make-peer
                                                (or geometry
                                                    (native-size-geometry const-default-x-margin
                                                                          const-default-y-margin #f)))
                              parent)))
      (send parent after-new-child this))))

(define (check-control who label parent callback style allowed)
  (check-string-or-bitmap who label)
  (check-container-parent who parent)
  (when callback (check-callback who callback))
  (check-style who #f allowed style)
  (check-container-ready who parent))

(define (area-callback callback)
  (lambda (peer event) (callback (ny->proxy peer) event)))

(define button%
  (class (control-mixin object%) (label parent callback [style '()])
    (public [style-list style])
    (sequence
      (check-control '(constructor button) label parent callback style '(border))
      (super-init label parent
                  (lambda (area native)
                    (make-object ny-button% area area native (area-callback callback) label -1 -1 -1 -1 style))))))

(define check-box%
  (class (control-mixin object%) (label parent callback [style '()])
    (inherit peer)
    (public
      [get-value (entry-point () (send peer get-value))]
      [set-value (entry-point (on?) (send peer set-value (true? on?)))])
    (sequence
      (check-control '(constructor check-box) label parent callback style '())
      (super-init label parent
                  (lambda (area native)
                    (make-object ny-check-box% area area native (area-callback callback) label -1 -1 -1 -1 '()))))))

(define message%
  (class (control-mixin object%) (label parent [style '()])
    (sequence
      (check-control '(constructor message) label parent #f style '())
      (super-init label parent
                  (lambda (area native) (make-object ny-message% area area native label -1 -1 '()))))))

;; ---------------------------------------------------------------- radio box

(define ny-radio-box%
  (class (make-control-peer% primitive-radio-box%) (vertical? count . args)
    (public
      [vertical-box? vertical?]
      ;; one enabled flag per button
      [enabled-buttons (make-vector count #t)]
      [button-enabled? (lambda (n) (and (< -1 n count) (vector-ref enabled-buttons n)))]
      [enable-button (lambda (n on?) (vector-set! enabled-buttons n on?) (send this enable n on?))]
      [focused-button (lambda () (send this button-focus -1))])
    (sequence (apply super-init args))))

(define radio-box%
  (class (control-mixin object%) (label choices parent callback [style '(vertical)])
    (inherit peer)
    (rename [super-enable enable] [super-is-enabled? is-enabled?])
    (private
      [check-button
       (lambda (method n)
         (check-non-negative-integer (list 'method method 'radio-box%) n)
         (unless (< n (length choices))
           (raise-mismatch-error (who->name (list 'method method 'radio-box%)) "no such button: " n)))])
    (override
      [enable (case-lambda
               [(on?) (super-enable on?)]
               [(n on?) (check-button 'enable n)
                        (as-entry (lambda () (send peer enable-button n (true? on?))))])]
      [is-enabled? (case-lambda
                    [() (super-is-enabled?)]
                    [(n) (check-button 'is-enabled? n) (as-entry (lambda () (send peer button-enabled? n)))])])
    (public
      [get-number (lambda () (length choices))]
      [get-item-label (lambda (n) (check-button 'get-item-label n) (list-ref choices n))]
      [get-item-plain-label (lambda (n)
                              (check-button 'get-item-plain-label n)
                              (let ([c (list-ref choices n)]) (and (string? c) (label->plain-label c))))]
      [get-selection (entry-point () (send peer get-selection))]
      [set-selection (lambda (n) (check-button 'set-selection n) (as-entry (lambda () (send peer set-selection n))))])
    (sequence
      (let ([who '(constructor radio-box)])
        (check-string/false who label)
        (unless (and (pair? choices) (list? choices)
                     (or (andmap string? choices) (andmap (lambda (c) (is-a? c bitmap%)) choices)))
          (raise-type-error (who->name who) "non-empty list of strings or bitmap% objects" choices))
        (check-container-parent who parent)
        (check-callback who callback)
        (check-orientation who style)
        (check-container-ready who parent))
      (when (string? (car choices)) (set! choices (map string->immutable-string choices)))
      (super-init label parent
                  (lambda (area native)
                    (make-object ny-radio-box% (not (memq 'horizontal style)) (length choices) area area native
                                 (area-callback callback) label -1 -1 -1 -1 choices 0
                                 (if (memq 'horizontal style) '(horizontal) '(vertical))))))))

;; ------------------------------------------------------- slider and gauge

;; The native size at creation, lengthened along the orientation (the
;; style holds vertical or not) to at least min(L, size + the non-client
;; width when horizontal and the parent's labels are not above, or the
;; non-client height when vertical and they are); it stretches only along.
(define (lengthened-geometry style parent size)
  (let ([vertical? (and (memq 'vertical style) #t)]
        [label-vertical? (eq? (label-position parent) 'vertical)])
    (lambda (p)
      (let*-values ([(w h) (send p full-size)] [(cw ch) (send p client-size)])
        (let ([len (min const-max-gauge-length
                        (+ size (cond [(and (not vertical?) (not label-vertical?)) (- w cw)]
                                      [(and vertical? label-vertical?) (- h ch)]
                                      [else 0])))])
          (values (if vertical? w (max w len)) (if vertical? (max h len) h)
                  const-default-x-margin const-default-y-margin (not vertical?) vertical?))))))

(define slider%
  (class (control-mixin object%) (label min-val max-val parent callback [value min-val] [style '(horizontal)])
    (inherit peer)
    (public
      [get-value (entry-point () (send peer get-value))]
      [set-value
       (lambda (n)
         (check-slider-integer '(method set-value slider%) n)
         (unless (<= min-val n max-val)
           (raise-mismatch-error (who->name '(method set-value slider%))
                                 (format "slider's range is ~a to ~a; cannot set the value to: " min-val max-val)
                                 n))
         (as-entry (lambda () (send peer set-value n))))])
    (sequence
      (let ([who '(constructor slider)])
        (check-string/false who label)
        (check-slider-integer who min-val)
        (check-slider-integer who max-val)
        (check-container-parent who parent)
        (check-callback who callback)
        (check-slider-integer who value)
        (check-style who '(vertical horizontal) '(plain) style)
        (check-container-ready who parent))
      (super-init label parent
                  (lambda (area native)
                    (make-object ny-slider% area area native (area-callback callback) label value min-val max-val
                                 -1 -1 -1 style))
                  (lengthened-geometry style parent (* 3 (+ (- max-val min-val) 1)))))))

(define gauge%
  (class (control-mixin object%) (label range parent [style '(horizontal)])
    (inherit peer)
    (public
      [get-value (entry-point () (send peer get-value))]
      [set-value
       (lambda (n)
         (check-range-integer '(method set-value gauge%) n)
         (as-entry
          (lambda ()
            (let ([r (send peer get-range)])
              (unless (<= n r)
                (raise-mismatch-error (who->name '(method set-value gauge%))
                                      (format "gauge's range is 0 to ~a; cannot set the value to: " r)
                                      n))
              (send peer set-value n)))))]
      [get-range (entry-point () (send peer get-range))]
      [set-range (lambda (n)
                   (check-gauge-integer '(method set-range gauge%) n)
                   (as-entry (lambda () (send peer set-range n))))])
    (sequence
      (let ([who '(constructor gauge)])
        (check-string/false who label)
        (check-container-parent who parent)
        (check-gauge-integer who range)
        (check-orientation who style)
        (check-container-ready who parent))
      (super-init label parent
                  (lambda (area native)
                    (make-object ny-gauge% area area native label range -1 -1 -1 -1
                                 (if (memq 'vertical style) '(vertical) '(horizontal))))
                  (lengthened-geometry style parent range)))))

;; ------------------------------------------------------ choices and lists

(define (check-choices who choices)
  (unless (and (list? choices) (andmap string? choices))
    (raise-type-error (who->name who) "list of strings" choices)))

;; The methods of list-control<%> over the peer; indices are checked with
;; the wording of the class (control or list).
(define (list-control-mixin % class-name noun)
  (class* % (list-control<%>) args
    (inherit peer)
    (public
      [check-item
       (lambda (method n)
         (let ([who (who->name (list 'method method class-name))])
           (check-non-negative-integer who n)
           (let ([count (send peer number)])
             (unless (< n count)
               (raise-mismatch-error
                who
                (if (= count 0)
                    (format "~a has no items; given index: " noun)
                    (format "~a has only ~a items, indexed 0 to ~a; given out-of-range index: " noun count (- count 1)))
                n)))))]
      [append (lambda (s)
                (check-string (list 'method 'append class-name) s)
                (as-entry (lambda () (send peer append s))))]
      [clear (entry-point () (send peer clear))]
      [get-number (entry-point () (send peer number))]
      [get-string (lambda (n) (as-entry (lambda () (check-item 'get-string n) (send peer get-string n))))]
      [get-selection (entry-point ()
                       (and (> (send peer number) 0)
                            (let ([i (send peer get-selection)]) (and (>= i 0) i))))]
      [get-string-selection (entry-point () (and (> (send peer number) 0) (send peer get-string-selection)))]
      [set-selection (lambda (n) (as-entry (lambda () (check-item 'set-selection n) (send peer set-selection n))))]
      [set-string-selection
       (lambda (s)
         (check-string (list 'method 'set-string-selection class-name) s)
         (as-entry
          (lambda ()
            (let ([i (send peer find-string s)])
              (unless (>= i 0)
                (raise-mismatch-error (who->name (list 'method 'set-string-selection class-name))
                                      "no item matching the given string: " s))
              (send peer set-selection i)))))]
      [find-string (lambda (s)
                     (check-string (list 'method 'find-string class-name) s)
                     (as-entry (lambda () (let ([i (send peer find-string s)]) (and (>= i 0) i)))))])
    (sequence (apply super-init args))))

(define choice%
  (class (list-control-mixin (control-mixin object%) 'choice% "control") (label choices parent callback [style '()])
    (sequence
      (let ([who '(constructor choice)])
        (check-string/false who label)
        (check-choices who choices)
        (check-container-parent who parent)
        (check-callback who callback)
        (check-style who #f '() style)
        (check-container-ready who parent))
      (super-init label parent
                  (lambda (area native)
                    (make-object ny-choice% area area native (area-callback callback) label -1 -1 -1 -1
                                 choices '()))))))

(define list-box%
  (class (list-control-mixin (control-mixin object%) 'list-box% "list")
    (label choices parent callback [style '(single)])
    (inherit peer check-item)
    (rename [super-append append])
    (override
      [append (case-lambda
               [(s) (super-append s)]
               [(s data) (check-string '(method append list-box%) s)
                         (as-entry (lambda () (send peer append s data)))])])
    (public
      [delete (lambda (n) (as-entry (lambda () (check-item 'delete n) (send peer delete n))))]
      [get-data (lambda (n) (as-entry (lambda () (check-item 'get-data n) (send peer get-data n))))]
      [get-selections (entry-point () (send peer get-selections))]
      [number-of-visible-items (entry-point () (send peer number-of-visible-items))]
      [is-selected? (lambda (n) (as-entry (lambda () (check-item 'is-selected? n) (send peer selected? n))))]
      [set (lambda (l)
             (check-choices '(method set list-box%) l)
             (as-entry (lambda () (send peer set l))))]
      [set-string (lambda (n s)
                    (check-non-negative-integer '(method set-string list-box%) n)
                    (check-string '(method set-string list-box%) s)
                    (as-entry (lambda () (check-item 'set-string n) (send peer set-string n s))))]
      [set-data (lambda (n v) (as-entry (lambda () (check-item 'set-data n) (send peer set-data n v))))]
      [get-first-visible-item (entry-point () (send peer get-first-item))]
      [set-first-visible-item
       (lambda (n) (as-entry (lambda () (check-item 'set-first-visible-item n) (send peer set-first-visible-item n))))]
      [select (lambda (n . on?)
                (as-entry (lambda ()
                            (check-item 'select n)
                            (send peer select n (if (null? on?) #t (true? (car on?)))))))])
    (sequence
      (let ([who '(constructor list-box)])
        (check-string/false who label)
        (check-choices who choices)
        (check-container-parent who parent)
        (check-callback who callback)
        (check-style who '(single multiple extended) '(always-vscroll hscroll) style)
        (check-container-ready who parent))
      (let ([kind (ormap (lambda (k) (and (memq k style) k)) '(single multiple extended))])
        (super-init label parent
                    (lambda (area native)
                      (make-object ny-list-box% area area native (area-callback callback) label kind -1 -1 -1 -1
                                   choices (filter-list (lambda (s) (not (eq? s kind))) style)))
                    (native-size-geometry const-default-x-margin const-default-y-margin #t))))))

;; ------------------------------------------------------------ text field

;; An editor canvas showing one editor, which leaves Return, Tab and
;; Escape to keyboard navigation when it is single-line.
(define ny-editor-area%
  (class (make-control-peer% primitive-editor-canvas%) (single-line? . args)
    (inherit get-editor)
    (rename [super-on-size on-size])
    (public
      [single-line-canvas? single-line?]
      ;; when wrapping, the editor's lines are as wide as the view
      [wrap? #f]
      [set-wrap (lambda (on?) (set! wrap? on?) (wrap-to-view))]
      [wrap-to-view
       (lambda ()
         (let ([e (get-editor)])
           (when (and wrap? e)
             (let ([w (box 0.0)] [h (box 0.0)])
               (send e get-view-size w h)
               (send e set-max-width (max 1.0 (- (unbox w) 2.0)))))))])
    (override
      [on-size (lambda (w h) (super-on-size w h) (wrap-to-view))]
      [handles-key-code (lambda (code letter? meta?)
                          (and (not meta?)
                               (not (and single-line? (memv code '(#\return #\newline #\tab escape))))))])
    (sequence (apply super-init args))))

;; fixes the canvas peer's minimum height to LINES lines of its text editor
(define (set-line-count! canvas editor lines)
  (let ([line (- (send editor line-location 0 #f) (send editor line-location 0 #t))]
        [vw (box 0.0)] [vh (box 0.0)])
    (send editor get-view-size vw vh)
    (let-values ([(w h) (send canvas full-size)])
      (send canvas set-min-height (inexact->exact (round (+ (* lines line) (- h (unbox vh)))))))))

;; the style change that gives a text the font F
(define (font->delta f)
  (let ([d (make-object style-delta% 'change-family (send f get-family))])
    (when (send f get-face) (send d set-delta-face (send f get-face) (send f get-family)))
    (send d set-delta 'change-size (send f get-point-size))
    (send d set-delta 'change-style (send f get-style))
    (send d set-delta 'change-weight (send f get-weight))
    (send d set-delta 'change-underline (send f get-underlined))
    d))

;; The editor of a text field: a change of its text runs the callback with
;; a text-field event unless callbacks are blocked; Return in a
;; single-line field gives a text-field-enter event and is not inserted.
(define text-field-editor%
  (class text% (run-callback multi?)
    (rename [super-on-char on-char] [super-after-insert after-insert] [super-after-delete after-delete])
    (public
      [blocks 1]
      [block-callbacks (lambda (on?) (set! blocks (+ blocks (if on? 1 -1))))]
      [changed (lambda () (when (= blocks 0) (run-callback 'text-field)))])
    (override
      [on-char (lambda (e)
                 (if (and (not multi?) (memv (send e get-key-code) '(#\return #\newline)))
                     (run-callback 'text-field-enter)
                     (super-on-char e)))]
      [after-insert (lambda (start len) (super-after-insert start len) (changed))]
      [after-delete (lambda (start len) (super-after-delete start len) (changed))])
    (sequence (super-init))))

;; The panel of a text field: the label, when beside the field, moves
;; down by dy so that its text sits on the field's first line.
(define ny-text-field-panel%
  (class ny-window-panel% args
    (rename [super-place default-place-children])
    (public [dy 0] [set-dy (lambda (v) (set! dy v))])
    (override
      [default-place-children
       (lambda (infos w h)
         (let ([places (super-place infos w h)])
           (if (and (pair? places) (not (= dy 0)))
               (cons (let ([p (car places)]) (list (car p) (+ (cadr p) dy) (caddr p) (cadddr p))) (cdr places))
               places)))])
    (sequence (apply super-init args))))

(define text-field%
  (class* (window-mixin (subarea-mixin area%)) (control<%>) (label parent callback [init-val ""] [style '(single)])
    (inherit peer)
    (private [editor #f] [canvas #f] [label-peer #f])
    (override
      [focus (entry-point () (send canvas set-focus))]
      [set-label (lambda (l)
                   (check-string '(method set-label text-field%) l)
                   (as-entry (lambda () (when label-peer (set! label (string->immutable-string l))
                                          (send label-peer set-label l)))))]
      [get-label (lambda () label)]
      [get-plain-label (lambda () (and label (label->plain-label label)))]
      [set-cursor (lambda (c)
                    (check-instance '(method set-cursor text-field%) cursor% 'cursor% #t c)
                    (send editor set-cursor c #t))])
    (public
      [command (lambda (e)
                 (check-instance '(method command control<%>) control-event% 'control-event% #f e)
                 (as-exit (lambda () (callback this e))))]
      [get-editor (lambda () editor)]
      [get-value (lambda () (send editor get-text))]
      [set-value (lambda (s)
                   (check-string '(method set-value text-field%) s)
                   (send editor block-callbacks #t)
                   (dynamic-wind
                    void
                    (lambda () (send editor insert s 0 (send editor last-position)))
                    (lambda () (send editor block-callbacks #f))))])
    (sequence
      (let ([who '(constructor text-field)])
        (check-string/false who label)
        (check-container-parent who parent)
        (check-callback who callback)
        (check-string who init-val)
        (check-style who '(single multiple) '(hscroll) style)
        (check-container-ready who parent))
      (let ([multi? (and (memq 'multiple style) #t)]
            [beside? (eq? (label-position parent) 'horizontal)])
        (set! editor (make-object text-field-editor%
                                  (lambda (kind) (callback this (make-object control-event% kind)))
                                  multi?))
        ((current-text-keymap-initializer) (send editor get-keymap))
        (as-entry
         (lambda ()
           (super-init
            label
            (child-peer-maker
             parent
             (lambda (area native)
               (make-object ny-text-field-panel% 'horizontal #f area native 0 0 50 50 '()))
             (lambda (p) (values 0 0 0 0 #t multi?)))
            parent)
           (send peer set-alignment! 'left 'top)
           (let ([pane (if beside?
                           peer
                           (make-child-peer peer #f
                                            (lambda (area native) (make-object ny-pane% 'vertical #f this))
                                            (lambda (p) (values 0 0 0 0 #t #t))))]
                 [margins (native-size-geometry const-default-x-margin const-default-y-margin #f)])
             (unless beside? (send pane set-alignment! 'left 'top))
             (when label
               (set! label-peer (make-child-peer pane #f
                                                 (lambda (area native) (make-object ny-message% #f this native label -1 -1 '()))
                                                 margins)))
             (set! canvas
                   (make-child-peer
                    pane this
                    (lambda (area native)
                      (make-object ny-editor-area% (not multi?) area area native -1 -1 100 30 ""
                                   (cond [(not multi?) '(hide-hscroll hide-vscroll)]
                                         [(memq 'hscroll style) '()]
                                         [else '(hide-hscroll)])
                                   100 #f))
                    (lambda (p)
                      (let-values ([(w h) (send p full-size)])
                        (values w h const-default-x-margin const-default-y-margin #t multi?)))))
             (send editor set-paste-text-only #t)
             (send (send (send editor get-style-list) find-named-style "Standard") set-delta
                   (font->delta (send peer get-control-font)))
             (send canvas set-editor editor)
             (when (and multi? (not (memq 'hscroll style))) (send canvas set-wrap #t))
             (set-line-count! canvas editor (if multi? 3 1))
             ;; the label beside the field moves down to the first line's baseline
             (when (and beside? label-peer)
               (let*-values ([(ex ey) (send editor editor-location-to-dc-location 0 (send editor line-location 0 #f))]
                             [(cw ch) (send canvas full-size)]
                             [(ccw cch) (send canvas client-size)]
                             [(fh field-descent) (text-height+descent
                                                  (send (send (send editor get-style-list) find-named-style "Standard")
                                                        get-font))]
                             [(lh label-descent) (text-height+descent (send peer get-label-font))])
                 (send peer set-dy (max 0 (inexact->exact
                                           (round (- (+ (quotient (- ch cch) 2) ey (- field-descent))
                                                     (- lh label-descent))))))))
             (when (positive? (string-length init-val))
               (send editor insert init-val)
               (let ([vw (box 0.0)] [vh (box 0.0)] [ew (box 0.0)])
                 (send editor get-view-size vw vh)
                 (send editor get-extent ew #f)
                 (let-values ([(w h) (send canvas full-size)])
                   (send canvas set-min-width
                         (inexact->exact (round (+ (unbox ew) (- w (unbox vw))))))))))
           (let-values ([(w h) (send peer hard-minimum)])
             (send peer set-min-width w)
             (send peer set-min-height h))))
        (send parent after-new-child this)
        (send editor block-callbacks #f)))))
