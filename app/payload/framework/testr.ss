;; GUI test drivers: actions on the windows of the active frame, run as
;; callbacks of its eventspace as a user's would be (buttons pushed, check
;; boxes and choices set, keys typed, menu items chosen, the mouse
;; clicked), one after another; an error in an action is raised again by
;; the next call of a driver (or by reraise-error).
(require-relative-library "tests.ss")

(unit/sig framework:test^
  (import tolvin^)

  ;; milliseconds an action waits before it runs
  (define run-interval
    (make-parameter 10 (lambda (x)
                         (unless (and (integer? x) (exact? x) (>= x 0))
                           (raise-type-error 'run-interval "non-negative exact integer" x))
                         x)))

  (define current-get-eventspaces (make-parameter (lambda () (list (current-eventspace)))))

  (define pending 0)
  (define pending-error #f)

  (define (number-pending-actions) pending)

  (define (reraise-error)
    (when pending-error
      (let ([e pending-error])
        (set! pending-error #f)
        (raise e))))

  ;; queues THUNK in the current eventspace after the run interval
  (define (run-one thunk)
    (reraise-error)
    (set! pending (+ pending 1))
    (let ([es (current-eventspace)] [delay (run-interval)])
      (thread
       (lambda ()
         (sleep (/ delay 1000))
         (parameterize ([current-eventspace es])
           (queue-callback
            (lambda ()
              (with-handlers ([(lambda (x) #t) (lambda (x) (set! pending-error x))])
                (thunk))
              (set! pending (- pending 1)))
            #f)))))
    (void))

  ;; ------------------------------------------------------ finding windows

  (define (active-frame who)
    (or (get-top-level-focus-window)
        (let ([l (get-top-level-windows)])
          (and (pair? l) (car l)))
        (error who "no active frame")))

  ;; the windows under AREA, depth first, AREA itself first
  (define (all-windows area)
    (cons area
          (if (is-a? area area-container<%>)
              (apply append (map all-windows (send area get-children)))
              '())))

  (define (shown-and-enabled? w)
    (and (or (not (is-a? w window<%>)) (and (send w is-shown?) (send w is-enabled?)))
         (let ([p (send w get-parent)]) (or (not p) (shown-and-enabled? p)))))

  ;; the control of CLASS given itself or by label in the active frame
  (define (find-control who class class-name x)
    (cond
     [(is-a? x class) x]
     [(string? x)
      (let* ([plain (label->plain-label x)]
             [found (let loop ([l (all-windows (active-frame who))])
                      (cond [(null? l) #f]
                            [(and (is-a? (car l) class)
                                  (let ([lab (send (car l) get-label)])
                                    (and (string? lab) (string=? (label->plain-label lab) plain))))
                             (car l)]
                            [else (loop (cdr l))]))])
        (or found (error who "no ~a labelled ~s in the active frame" class-name x)))]
     [else (raise-type-error who (format "~a or string" class-name) x)]))

  (define (checked-control who class class-name x)
    (let ([c (find-control who class class-name x)])
      (unless (shown-and-enabled? c)
        (error who "~a ~s is not shown and enabled" class-name (send c get-label)))
      c))

  ;; ------------------------------------------------------ controls

  (define (button-push b)
    (run-one (lambda ()
               (let ([b (checked-control 'button-push button% "button" b)])
                 (send b command (make-object control-event% 'button))))))

  (define (set-check-box! cb on?)
    (run-one (lambda ()
               (let ([cb (checked-control 'set-check-box! check-box% "check box" cb)])
                 (send cb set-value on?)
                 (send cb command (make-object control-event% 'check-box))))))

  (define (set-choice! ch item)
    (run-one (lambda ()
               (let* ([ch (checked-control 'set-choice! choice% "choice" ch)]
                      [i (send ch find-string item)])
                 (unless i (error 'set-choice! "no item ~s in the choice" item))
                 (send ch set-selection i)
                 (send ch command (make-object control-event% 'choice))))))

  ;; ------------------------------------------------------ keys and mouse

  (define modifier-symbols '(alt control meta shift noalt nocontrol nometa noshift))

  (define (check-modifiers who l)
    (unless (and (list? l) (andmap (lambda (m) (memq m modifier-symbols)) l))
      (raise-type-error who (format "list of symbols in ~s" modifier-symbols) l)))

  (define (set-modifiers e l)
    (send e set-alt-down (and (memq 'alt l) #t))
    (send e set-control-down (and (memq 'control l) #t))
    (send e set-meta-down (and (memq 'meta l) #t))
    (send e set-shift-down (and (memq 'shift l) #t)))

  ;; the window with the focus in the active frame, and its ancestors top first
  (define (focus-and-ancestors who)
    (let* ([f (active-frame who)]
           [w (or (send f get-focus-window) f)])
      (values w (let loop ([x w] [acc '()])
                  (if x (loop (send x get-parent) (cons x acc)) acc)))))

  (define keystroke
    (case-lambda
     [(key) (keystroke key '())]
     [(key modifiers)
      (unless (or (char? key) (symbol? key)) (raise-type-error 'keystroke "character or symbol" key))
      (check-modifiers 'keystroke modifiers)
      (run-one
       (lambda ()
         (let-values ([(w ancestors) (focus-and-ancestors 'keystroke)])
           (let ([e (make-object key-event%)])
             (send e set-key-code key)
             (set-modifiers e modifiers)
             (unless (ormap (lambda (a) (send a on-subwindow-char w e)) ancestors)
               (when (ivar-in-interface? 'on-char (object-interface w))
                 (send w on-char e)))))))]))

  (define (mouse-event kind button x y modifiers)
    (let ([e (make-object mouse-event% kind)])
      (send e set-x x)
      (send e set-y y)
      (set-modifiers e modifiers)
      (case button
        [(left) (send e set-left-down (eq? kind 'left-down))]
        [(middle) (send e set-middle-down (eq? kind 'middle-down))]
        [(right) (send e set-right-down (eq? kind 'right-down))])
      e))

  (define mouse-click
    (case-lambda
     [(button x y) (mouse-click button x y '())]
     [(button x y modifiers)
      (unless (memq button '(left middle right)) (raise-type-error 'mouse-click "symbol: left, middle, or right" button))
      (unless (and (integer? x) (exact? x)) (raise-type-error 'mouse-click "exact integer" x))
      (unless (and (integer? y) (exact? y)) (raise-type-error 'mouse-click "exact integer" y))
      (check-modifiers 'mouse-click modifiers)
      (run-one
       (lambda ()
         (let-values ([(w ancestors) (focus-and-ancestors 'mouse-click)])
           (unless (ivar-in-interface? 'on-event (object-interface w))
             (error 'mouse-click "the focused window does not take mouse events: ~e" w))
           (for-each
            (lambda (kind)
              (let ([e (mouse-event kind button x y modifiers)])
                (unless (ormap (lambda (a) (send a on-subwindow-event w e)) ancestors)
                  (send w on-event e))))
            (case button
              [(left) '(left-down left-up)]
              [(middle) '(middle-down middle-up)]
              [(right) '(right-down right-up)])))))]))

  ;; ------------------------------------------------------ menus and windows

  ;; (menu-select menu-label item-label ...) chooses the item in the active frame's menu bar
  (define (menu-select menu-label . item-labels)
    (unless (and (string? menu-label) (pair? item-labels) (andmap string? item-labels))
      (raise-type-error 'menu-select "menu label and item labels (strings)" (cons menu-label item-labels)))
    (run-one
     (lambda ()
       (let* ([f (active-frame 'menu-select)]
              [bar (send f get-menu-bar)]
              [find (lambda (container label)
                      (let loop ([l (send container get-items)])
                        (cond [(null? l) (error 'menu-select "no menu item ~s" label)]
                              [(and (is-a? (car l) labelled-menu-item<%>)
                                    (string=? (label->plain-label (send (car l) get-label)) (label->plain-label label)))
                               (car l)]
                              [else (loop (cdr l))])))])
         (unless bar (error 'menu-select "the active frame has no menu bar"))
         (send bar on-demand)
         (let loop ([container bar] [labels (cons menu-label item-labels)])
           (let ([item (find container (car labels))])
             (unless (send item is-enabled?) (error 'menu-select "menu item ~s is not enabled" (car labels)))
             (if (null? (cdr labels))
                 (begin
                   (when (is-a? item checkable-menu-item%) (send item check (not (send item is-checked?))))
                   (send item command (make-object control-event% 'menu)))
                 (loop item (cdr labels)))))))))

  (define (new-window w)
    (unless (is-a? w window<%>) (raise-type-error 'new-window "window<%> object" w))
    (run-one (lambda () (send w focus))))

  (define (close-top-level-window w)
    (unless (is-a? w top-level-window<%>) (raise-type-error 'close-top-level-window "top-level-window<%> object" w))
    (run-one (lambda () (when (send w can-close?) (send w on-close) (send w show #f))))))
