;; Containers and geometry: the sizes of areas, the placement of children,
;; panes (no native window) and panels (a native panel each).

;; x-min and y-min include twice the margins
(define-struct child-info (x-min y-min x-margin y-margin x-stretch y-stretch))

;; ------------------------------------------------------------ child peers
;; The geometry state of every peer that sits in a container.
(define (make-item% %)
  (class % args
    (public
      [area-parent #f]
      [min-w 0] [min-h 0] [hard-w 0] [hard-h 0]
      [x-margin 0] [y-margin 0]
      [stretch-x #f] [stretch-y #f]
      [init-geometry
       (lambda (parent hw hh xm ym sx sy)
         (set! area-parent parent)
         (set! hard-w hw) (set! hard-h hh) (set! min-w hw) (set! min-h hh)
         (set! x-margin xm) (set! y-margin ym) (set! stretch-x sx) (set! stretch-y sy))]
      [get-area-parent (lambda () area-parent)]
      [container? (lambda () #f)]
      ;; the hard minimum: a container's is its graphical minimum
      [hard-minimum (lambda () (values hard-w hard-h))]
      [get-info
       (lambda ()
         (let-values ([(hw hh) (send this hard-minimum)])
           (make-child-info (+ (* 2 x-margin) (max hw min-w)) (+ (* 2 y-margin) (max hh min-h))
                            x-margin y-margin stretch-x stretch-y)))]
      [request-redraw (lambda () (when area-parent (send area-parent child-redraw-request this)))]
      [changer
       (lambda (get set)
         (case-lambda
          [() (get)]
          [(v) (unless (equal? v (get)) (set v) (request-redraw))]))]
      [get-min-width (lambda () min-w)]
      [get-min-height (lambda () min-h)]
      [set-min-width (lambda (v) (set! min-w v) (set! hard-w v) (request-redraw))]
      [set-min-height (lambda (v) (set! min-h v) (set! hard-h v) (request-redraw))]
      [x-margin-param (lambda v (apply (changer (lambda () x-margin) (lambda (v) (set! x-margin v))) v))]
      [y-margin-param (lambda v (apply (changer (lambda () y-margin) (lambda (v) (set! y-margin v))) v))]
      [stretch-x-param (lambda v (apply (changer (lambda () stretch-x) (lambda (v) (set! stretch-x v))) v))]
      [stretch-y-param (lambda v (apply (changer (lambda () stretch-y) (lambda (v) (set! stretch-y v))) v))]
      ;; called after the container set this child's geometry
      [container-resized void])
    (sequence (apply super-init args))))

;; ------------------------------------------------------------- containers
;; kind: plain, horizontal or vertical.
(define (make-container% %)
  (class % (kind . args)
    (inherit get-info request-redraw get-tolvin client-size child-offset decoration-size take-moved)
    (private
      ;; the area that answers for the layout (programs may override its
      ;; container-size and place-children); an area still being made, laid
      ;; out when its peer joins a shown window, has no peer to answer with
      [layout-area (lambda () (let ([a (get-tolvin)]) (and a (ivar a peer) a)))])
    (public
      [children '()]
      [all-children '()]
      [infos #f]
      [border-width const-default-border]
      [spacing-width const-default-spacing]
      ;; linear containers start with major left and minor center
      [h-align (if (eq? kind 'horizontal) 'left 'center)]
      [v-align (if (eq? kind 'vertical) 'top 'center)]
      [last-w -1] [last-h -1]
      [dirty? #t]
      [ignore-redraw? #f]
      [get-kind (lambda () kind)]
      [get-container (lambda () this)]
      [get-children (lambda () children)]
      [get-all-children (lambda () all-children)]
      [set-children! (lambda (l) (set! children l) (forget-infos) (request-redraw))]
      [forget-infos (lambda () (set! infos #f) (set! dirty? #t))]
      [add-peer-child
       (lambda (child)
         (set! all-children (append all-children (list child)))
         (set! children (append children (list child)))
         (forget-infos)
         (request-redraw))]
      [get-children-info
       (lambda ()
         (unless infos (set! infos (map (lambda (c) (send c get-info)) children)))
         infos)]
      [child-redraw-request
       (lambda (child)
         (forget-infos)
         (unless (or ignore-redraw? (not (memq child children)))
           (request-redraw)))]
      [border-param
       (case-lambda
        [() border-width]
        [(v) (unless (= v border-width) (set! border-width v) (forget-infos) (request-redraw))])]
      [spacing-param
       (case-lambda
        [() spacing-width]
        [(v) (unless (= v spacing-width) (set! spacing-width v) (forget-infos) (request-redraw))])]
      [set-alignment! (lambda (h v) (set! h-align h) (set! v-align v) (forget-infos) (request-redraw))]
      [get-alignment (lambda () (values h-align v-align))]
      ;; the area's answer when it has one
      [graphical-minimum
       (lambda ()
         (let ([area (layout-area)] [infos (get-children-info)])
           (if area
               (send area container-size (map info->list infos))
               (default-container-size infos))))]
      [default-container-size
       (lambda (infos)
         (let ([b2 (* 2 border-width)] [s spacing-width])
           (define (along get) (+ b2 (apply + (map get infos)) (* s (max 0 (- (length infos) 1)))))
           (define (across get) (apply max b2 (map (lambda (i) (+ b2 (get i))) infos)))
           (case kind
             [(horizontal) (values (along child-info-x-min) (across child-info-y-min))]
             [(vertical) (values (across child-info-x-min) (along child-info-y-min))]
             [else (values (across child-info-x-min) (across child-info-y-min))])))]
      [default-place-children
       (lambda (infos w h)
         (if (eq? kind 'plain)
             (map (lambda (i) (list 0 0 (child-info-x-min i) (child-info-y-min i))) infos)
             (let-values ([(major minor) (if (eq? kind 'horizontal)
                                             (values h-align (vertical->minor v-align))
                                             (values v-align h-align))]
                          [(gw gh) (default-container-size infos)])
               (place-linear infos (if (eq? kind 'horizontal) w h) (if (eq? kind 'horizontal) h w)
                             (if (eq? kind 'horizontal) gw gh) border-width spacing-width
                             (if (eq? kind 'vertical) (horizontal->major major) major) minor
                             (eq? kind 'horizontal)))))]
      ;; places the children when the client size changed or they must move
      [place-children!
       (lambda (force?)
         (let-values ([(w h) (client-size)])
           (when (or (take-moved) force? dirty? (not (= w last-w)) (not (= h last-h)))
             (let* ([infos (get-children-info)]
                    [area (layout-area)]
                    [places (if area
                                (send area place-children (map info->list infos) w h)
                                (send this default-place-children infos w h))])
               (unless (and (list? places) (= (length places) (length infos))
                            (andmap (lambda (p) (and (list? p) (= 4 (length p))
                                                     (andmap (lambda (n) (and (integer? n) (exact? n))) p)))
                                    places))
                 (raise-mismatch-error
                  'container-redraw
                  "result from place-children is not a list of 4-integer lists with the correct length: "
                  places))
               (set! last-w w) (set! last-h h)
               (let-values ([(dx dy) (child-offset)])
                 (set! ignore-redraw? #t)
                 (dynamic-wind
                  void
                  (lambda ()
                    (for-each
                     (lambda (child i p)
                       (let ([xm (child-info-x-margin i)] [ym (child-info-y-margin i)])
                         (send child set-geometry
                               (+ dx (max 0 (+ (car p) xm))) (+ dy (max 0 (+ (cadr p) ym)))
                               (- (max (child-info-x-min i) (caddr p)) (* 2 xm))
                               (- (max (child-info-y-min i) (cadddr p)) (* 2 ym)))
                         (send child container-resized)))
                     children infos places)
                    ;; placed only once every child was placed
                    (set! dirty? #f))
                  (lambda () (set! ignore-redraw? #f))))))))]
      [get-dirty (lambda () dirty?)])
    (override
      [container? (lambda () #t)]
      [hard-minimum
       (lambda ()
         (let-values ([(w h) (graphical-minimum)] [(dw dh) (decoration-size)])
           (values (+ w dw) (+ h dh))))]
      [container-resized (lambda () (place-children! #f))])
    (sequence (apply super-init args))))

(define (vertical->minor v) (case v [(top) 'left] [(bottom) 'right] [else 'center]))
(define (horizontal->major h) (case h [(top) 'left] [(bottom) 'right] [else h]))

;; The linear placement, told for a horizontal container: W along, H across,
;; gw the graphical minimum along (without the non-client part).
(define (place-linear infos W H gw b s major minor horizontal?)
  (let* ([along-min (if horizontal? child-info-x-min child-info-y-min)]
         [across-min (if horizontal? child-info-y-min child-info-x-min)]
         [along-stretch (if horizontal? child-info-x-stretch child-info-y-stretch)]
         [across-stretch (if horizontal? child-info-y-stretch child-info-x-stretch)]
         [n (length (filter-list along-stretch infos))]
         [extra (- W gw)]
         [share (if (> n 0) (floor (/ extra n)) 0)]
         [leftover (- extra (* share n))])
    (let loop ([infos infos]
               [pos (+ b (if (= n 0) (case major [(center) (quotient extra 2)] [(right) extra] [else 0]) 0))]
               [counter leftover]
               [acc '()])
      (if (null? infos)
          (reverse acc)
          (let* ([i (car infos)]
                 [len (+ (along-min i)
                         (if (along-stretch i) (+ share (if (> counter 0) 1 0)) 0))]
                 [cross (if (across-stretch i)
                            (- H (* 2 b))
                            (across-min i))]
                 [cross-pos (if (across-stretch i)
                                b
                                (case minor
                                  [(left) 0]
                                  [(right) (- H (across-min i))]
                                  [else (quotient (- H (across-min i)) 2)]))]
                 [place (if horizontal?
                            (list pos cross-pos len cross)
                            (list cross-pos pos cross len))])
            (loop (cdr infos) (+ pos len s) (if (> counter 0) (- counter 1) counter) (cons place acc)))))))

(define (filter-list ok? l)
  (cond [(null? l) l] [(ok? (car l)) (cons (car l) (filter-list ok? (cdr l)))] [else (filter-list ok? (cdr l))]))

(define (info->list i)
  (list (child-info-x-min i) (child-info-y-min i) (child-info-x-stretch i) (child-info-y-stretch i)))
(define (list->info l)
  (make-child-info (car l) (cadr l) 0 0 (caddr l) (cadddr l)))

;; ------------------------------------------------------------------ peers

;; A pane: a container without a native window; its children live in the
;; nearest windowed ancestor, shifted by the pane's own position.
(define ny-pane%
  (class (make-container%
   (make-item%
    (make-glue%
     (class object% ()
       (public [px 0] [py 0] [pw 1] [ph 1] [moved? #f]
               [take-moved (lambda () (let ([m moved?]) (set! moved? #f) m))]
               [windowed? (lambda () #f)]
               [set-geometry
                (lambda (x y w h)
                  (unless (and (= x px) (= y py)) (set! moved? #t))
                  (begin
                    (when (>= x 0) (set! px x))
                    (when (>= y 0) (set! py y))
                    (when (>= w 0) (set! pw w))
                    (when (>= h 0) (set! ph h))))]
               [client-size (lambda () (values pw ph))]
               [decoration-size (lambda () (values 0 0))]
               [child-offset (lambda () (values px py))]
               [get-x (lambda () px)] [get-y (lambda () py)]
               [get-width (lambda () pw)] [get-height (lambda () ph)]
               [native-container (lambda () #f)]
               [show (lambda (on?) (void))]
               [is-shown? (lambda () #t)])
       (sequence (super-init))))))
    args
    (inherit get-area-parent)
    (public [get-top-level (lambda () (send (get-area-parent) get-top-level))])
    (sequence (apply super-init args))))

;; the native sides shared by windowed peers
(define (make-native% %)
  (class % args
    (inherit get-size get-client-size set-size)
    (public
      [set-geometry (lambda (x y w h) (set-size x y w h))]
      [client-size (lambda () (let ([w (box 0)] [h (box 0)]) (get-client-size w h) (values (unbox w) (unbox h))))]
      [full-size (lambda () (let ([w (box 0)] [h (box 0)]) (get-size w h) (values (unbox w) (unbox h))))]
      [decoration-size
       (lambda ()
         (let-values ([(w h) (full-size)] [(cw ch) (client-size)])
           (values (max 0 (- w cw)) (max 0 (- h ch)))))]
      [child-offset (lambda () (values 0 0))]
      [windowed? (lambda () #t)]
      [take-moved (lambda () #f)])
    (sequence (apply super-init args))))

(define ny-panel%
  (make-container%
   (make-item%
    (make-native%
     (make-glue% primitive-panel%)))))

;; ------------------------------------------------------------ area classes

(define area<%>
  (interface () get-parent get-top-level-window min-width min-height get-graphical-min-size
             stretchable-width stretchable-height))
(define subarea<%> (interface (area<%>) horiz-margin vert-margin))
(define area-container<%>
  (interface (area<%>) get-children change-children place-children after-new-child reflow-container
             container-size add-child delete-child border spacing set-alignment get-alignment
             begin-container-sequence end-container-sequence))

(define (size-param who-method class get set)
  (case-lambda
   [() (as-entry get)]
   [(v) (check-range-integer (list 'method who-method class) v) (as-entry (lambda () (set v)))]))

(define area%
  (class* tolvin% (area<%>) (make-peer parent)
    (inherit peer)
    (public
      [get-parent (lambda () parent)]
      [get-top-level-window (lambda () (send parent get-top-level-window))]
      [min-width (lambda v (apply (size-param 'min-width 'area<%> (lambda () (send peer get-min-width))
                                              (lambda (x) (send peer set-min-width x))) v))]
      [min-height (lambda v (apply (size-param 'min-height 'area<%> (lambda () (send peer get-min-height))
                                               (lambda (x) (send peer set-min-height x))) v))]
      [stretchable-width (lambda v (as-entry (lambda () (apply (ivar peer stretch-x-param) (map true? v)))))]
      [stretchable-height (lambda v (as-entry (lambda () (apply (ivar peer stretch-y-param) (map true? v)))))]
      [get-graphical-min-size (entry-point () (send peer hard-minimum))])
    (sequence (super-init make-peer))))

(define (true? v) (and v #t))

(define (subarea-mixin %)
  (class* % (subarea<%>) args
    (inherit peer)
    (public
      [horiz-margin
       (case-lambda
        [() (as-entry (lambda () (send peer x-margin-param)))]
        [(v) (check-margin-integer '(method horiz-margin subarea<%>) v)
             (as-entry (lambda () (send peer x-margin-param v)))])]
      [vert-margin
       (case-lambda
        [() (as-entry (lambda () (send peer y-margin-param)))]
        [(v) (check-margin-integer '(method vert-margin subarea<%>) v)
             (as-entry (lambda () (send peer y-margin-param v)))])])
    (sequence (apply super-init args))))

(define (check-info-list who l)
  (unless (and (list? l)
               (andmap (lambda (i) (and (list? i) (= 4 (length i))
                                        (integer? (car i)) (exact? (car i)) (<= 0 (car i))
                                        (integer? (cadr i)) (exact? (cadr i)) (<= 0 (cadr i))
                                        (boolean? (caddr i)) (boolean? (cadddr i))))
                       l))
    (raise-type-error (who->name who) "list of (list of non-negative-integer non-negative-integer boolean boolean)" l)))

(define (container-mixin %)
  (class* % (area-container<%>) args
    (inherit peer)
    (private
      [container (lambda () (send peer get-container))]
      [sequence-count 0])
    (public
      [get-children (entry-point () (map ny->proxy (send (container) get-children)))]
      [after-new-child (lambda (child) (void))]
      [border
       (case-lambda
        [() (as-entry (lambda () (send (container) border-param)))]
        [(v) (check-margin-integer '(method border area-container<%>) v)
             (as-entry (lambda () (send (container) border-param v)))])]
      [spacing
       (case-lambda
        [() (as-entry (lambda () (send (container) spacing-param)))]
        [(v) (check-margin-integer '(method spacing area-container<%>) v)
             (as-entry (lambda () (send (container) spacing-param v)))])]
      [set-alignment
       (lambda (h v)
         (unless (memq h '(left center right))
           (raise-type-error 'set-alignment "horizontal alignment symbol: left, center, or right" h))
         (unless (memq v '(top center bottom))
           (raise-type-error 'set-alignment "vertical alignment symbol: top, center, or bottom" v))
         (as-entry (lambda () (send (container) set-alignment! h v))))]
      [get-alignment (entry-point () (send (container) get-alignment))]
      [container-size
       (lambda (l)
         (unless (and (list? l)
                      (andmap (lambda (i) (and (list? i) (= 4 (length i))
                                               (integer? (car i)) (exact? (car i)) (<= 0 (car i) max-min)
                                               (integer? (cadr i)) (exact? (cadr i)) (<= 0 (cadr i) max-min)
                                               (boolean? (caddr i)) (boolean? (cadddr i))))
                              l))
           (raise-type-error (who->name '(method container-size area-container<%>))
                             "list of lists containing two exact integers in [0, 10000] and two booleans" l))
         (as-entry (lambda () (let ([c (container)])
                                (send c default-container-size (send c get-children-info))))))]
      [place-children
       (lambda (l w h)
         (check-info-list '(method place-children area-container<%>) l)
         (check-non-negative-integer '(method place-children area-container<%>) w)
         (check-non-negative-integer '(method place-children area-container<%>) h)
         (as-entry (lambda () (send (container) default-place-children (map list->info l) w h))))]
      [reflow-container (entry-point () (send (send (container) get-top-level) redraw))]
      [add-child
       (entry-point (child)
         (let ([c (container)] [p (tolvin->ny child)])
           (unless (and p (memq p (send c get-all-children)))
             (raise-mismatch-error 'add-child "not a child of this container: " child))
           (when (memq p (send c get-children))
             (raise-mismatch-error 'add-child "child already active: " child))
           (change-children! c (append (send c get-children) (list p)))))]
      [delete-child
       (entry-point (child)
         (let ([c (container)] [p (tolvin->ny child)])
           (unless (and p (memq p (send c get-children)))
             (raise-mismatch-error 'delete-child "not a child of this container or child is not active: "
                                   child))
           (change-children! c (filter-list (lambda (x) (not (eq? x p))) (send c get-children)))))]
      [change-children
       (lambda (f)
         (unless (and (procedure? f) (procedure-arity-includes? f 1))
           (raise-type-error (who->name '(method change-chidlren container<%>)) "procedure or arity 1" f))
         (as-entry
          (lambda ()
            (let* ([c (container)]
                   [result (as-exit (lambda () (f (map ny->proxy (send c get-children)))))])
              (unless (and (list? result) (andmap (lambda (a) (is-a? a subarea<%>)) result))
                (raise-mismatch-error 'change-children "result of given procedure was not a list of subareas: "
                                      result))
              (let ([peers (map tolvin->ny result)])
                (for-each
                 (lambda (a p)
                   (unless (memq p (send c get-all-children))
                     (raise-mismatch-error
                      'change-children
                      (format "not all members of the returned list are children of the container ~e; list: " this)
                      result)))
                 result peers)
                (let loop ([l peers] [r result])
                  (unless (null? l)
                    (when (memq (car l) (cdr l))
                      (raise-mismatch-error 'change-children "child in the returned list twice: " (car r)))
                    (loop (cdr l) (cdr r))))
                (for-each
                 (lambda (old)
                   (unless (or (memq old peers) (send old windowed?))
                     (raise-mismatch-error 'change-children
                                           (format "cannot make non-window area inactive in ~e: " this)
                                           (ny->proxy old))))
                 (send c get-children))
                (change-children! c peers))))))]
      [begin-container-sequence
       (entry-point ()
         (set! sequence-count (+ sequence-count 1))
         (when (= sequence-count 1) (send (send (container) get-top-level) delay-updates #t)))]
      [end-container-sequence
       (entry-point ()
         (when (> sequence-count 0)
           (set! sequence-count (- sequence-count 1))
           (when (= sequence-count 0) (send (send (container) get-top-level) delay-updates #f))))])
    (sequence (apply super-init args))))

;; stores the new children: those that leave are hidden, those that enter
;; shown
(define (change-children! c peers)
  (let ([old (send c get-children)])
    (for-each (lambda (p) (unless (memq p peers) (send p show #f))) old)
    (send c set-children! peers)
    (for-each (lambda (p) (unless (memq p old) (queue-state-checks p 'enable) (send p show #t))) peers)))

(define (check-container-parent who p)
  (unless (is-a? p area-container<%>)
    (raise-type-error (who->name who) "built-in container<%> object" p)))

;; the native panel that children of this container go into
(define (native-parent container)
  (if (send container windowed?)
      container
      (native-parent (send container get-area-parent))))

;; Makes a child's peer in its parent's container: (make area native-parent)
;; answers the peer, (geometry peer) its hard minimum, margins and
;; stretchability.
(define (child-peer-maker parent make geometry)
  (lambda (area) (make-child-peer (tolvin->ny-container parent) area make geometry)))

;; the same in a container peer C; the native parent's item cursor goes
;; back to its origin, where the next native child starts
(define (make-child-peer c area make geometry)
  (let* ([native (native-parent c)] [p (make area native)])
    (send native set-item-cursor 0 0)
    (let-values ([(hw hh xm ym sx sy) (geometry p)])
      (send p init-geometry c hw hh xm ym sx sy))
    (send c add-peer-child p)
    (when (send p windowed?) (send p init-reported-state))
    p))

;; pane%, vertical-pane%, horizontal-pane%, grow-box-spacer-pane%
(define (make-pane-class kind class-word stretch?)
  (class (container-mixin (subarea-mixin area%)) (parent)
    (sequence
      (let ([who (list 'constructor class-word)])
        (check-container-parent who parent)
        (check-container-ready who parent))
      (as-entry
       (lambda ()
         (super-init
          (child-peer-maker parent
                            (lambda (area native) (make-object ny-pane% (if (eq? kind 'grow-box) 'plain kind) area area))
                            (lambda (p) (values 0 0 0 0 stretch? stretch?)))
          parent)))
      (send parent after-new-child this))))

(define pane% (make-pane-class 'plain 'pane #t))
(define vertical-pane% (make-pane-class 'vertical 'vertical-pane #t))
(define horizontal-pane% (make-pane-class 'horizontal 'horizontal-pane #t))
(define grow-box-spacer-pane% (make-pane-class 'grow-box 'grow-box-spacer-pane #f))
