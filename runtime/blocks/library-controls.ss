;; The simple controls: button%, check-box% and message% as subareas, each
;; with its native size at creation as its minimum.

(define (make-control-peer% %)
  (make-subwindow-peer% (make-window-peer% (make-item% (make-native% (make-glue% %))))))

(define ny-button% (make-control-peer% primitive-button%))
(define ny-check-box% (make-control-peer% primitive-check-box%))
(define ny-message% (make-control-peer% primitive-message%))

;; a control's minimum is its native size at creation
(define (native-size-geometry xm ym stretch?)
  (lambda (p)
    (let-values ([(w h) (send p full-size)])
      (values w h xm ym stretch? stretch?))))

(define (control-mixin %)
  (class* (window-mixin (subarea-mixin area%)) (subwindow<%>) (label parent make-peer)
    (inherit peer)
    (rename [super-set-label set-label])
    (override
      [set-label (lambda (l)
                   (check-string '(method set-label control<%>) l)
                   (super-set-label l)
                   (as-entry (lambda () (send peer set-label l))))])
    (sequence
      (as-entry (lambda ()
                   (super-init label
                               (child-peer-maker parent make-peer
                                                 (native-size-geometry const-default-x-margin const-default-y-margin #f))
                               parent)))
      (send parent after-new-child this))))

(define (check-control who label parent callback style allowed)
  (check-string who label)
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

;; canvas%: a stretchable subarea without margins whose paint, mouse and
;; key events go to the area object.
(define ny-canvas%
  (class (make-control-peer% primitive-canvas%) args
    (inherit get-tolvin)
    (public
      ;; with tab focus the canvas lets the navigation keys through,
      ;; without it it handles every key itself
      [tab-focus? #f]
      [set-tab-focus (lambda (on?) (set! tab-focus? on?))])
    (override
      [handles-key-code (lambda (code letter? meta?) (or meta? (not tab-focus?)))]
      [on-paint (lambda () (send (get-tolvin) on-paint))]
      [on-event (lambda (e) (send (get-tolvin) on-event e))]
      [on-char (lambda (e) (send (get-tolvin) on-char e))])
    (sequence (apply super-init args))))

(define canvas%
  (class* (window-mixin (subarea-mixin area%)) (subwindow<%>) (parent [style '()])
    (inherit peer)
    (public
      [on-paint void]
      [on-event (lambda (e) (void))]
      [on-char (lambda (e) (void))]
      [popup-menu (lambda (m x y)
                    (check-instance '(method popup-menu canvas<%>) popup-menu% 'popup-menu% #f m)
                    (check-range-integer '(method popup-menu canvas<%>) x)
                    (check-range-integer '(method popup-menu canvas<%>) y)
                    (popup-menu-on-canvas peer this m x y))]
      [accept-tab-focus (entry-point on? (if (null? on?)
                                             (ivar peer tab-focus?)
                                             (send peer set-tab-focus (true? (car on?)))))])
    (sequence
      (let ([who '(constructor canvas)])
        (check-container-parent who parent)
        (check-style who #f '(border hscroll vscroll) style)
        (check-container-ready who parent))
      (as-entry
       (lambda ()
         (super-init
          #f
          (child-peer-maker parent
                            (lambda (area native) (make-object ny-canvas% area area native -1 -1 -1 -1 style))
                            (native-size-geometry 0 0 #t))
          parent)))
      (send parent after-new-child this))))

;; radio-box%: a subarea of buttons; keyboard navigation walks its buttons
(define ny-radio-box%
  (class (make-control-peer% primitive-radio-box%) (vertical? . args)
    (public
      [vertical-box? vertical?]
      [focused-button (lambda () (send this button-focus -1))])
    (sequence (apply super-init args))))

(define radio-box%
  (class (control-mixin object%) (label choices parent callback [style '(vertical)])
    (inherit peer)
    (private
      [check-button
       (lambda (method n)
         (check-non-negative-integer (list 'method method 'radio-box%) n)
         (unless (< n (length choices))
           (raise-mismatch-error (who->name (list 'method method 'radio-box%)) "no such button: " n)))])
    (public
      [get-number (lambda () (length choices))]
      [get-item-label (lambda (n) (check-button 'get-item-label n) (list-ref choices n))]
      [get-item-plain-label (lambda (n) (check-button 'get-item-plain-label n) (label->plain-label (list-ref choices n)))]
      [get-selection (entry-point () (send peer get-selection))]
      [set-selection (lambda (n) (check-button 'set-selection n) (as-entry (lambda () (send peer set-selection n))))])
    (sequence
      (let ([who '(constructor radio-box)])
        (check-string/false who label)
        (unless (and (pair? choices) (list? choices) (andmap string? choices))
          (raise-type-error (who->name who) "non-empty list of strings or bitmap% objects" choices))
        (check-container-parent who parent)
        (check-callback who callback)
        (check-orientation who style)
        (check-container-ready who parent))
      (set! choices (map string->immutable-string choices))
      (super-init label parent
                  (lambda (area native)
                    (make-object ny-radio-box% (not (memq 'horizontal style)) area area native
                                 (area-callback callback) label -1 -1 -1 -1 choices 0
                                 (if (memq 'horizontal style) '(horizontal) '(vertical))))))))
