;; Canvases: canvas%, a window that programs draw on and that receives
;; raw key and mouse events.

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
