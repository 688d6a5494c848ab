;; The framework's text classes: highlighting and fixed styles (basic),
;; the return procedure, the choice of plain-text or editor file format,
;; the search keymap and the frame's position display, over the editor
;; mixins, in one chain from the runtime's text%.
(require-relative-library "frameworks.ss")
(unit/sig framework:text^
  (import [editor : framework:editor^]
          [icon : framework:icon^]
          [color-model : framework:color-model^]
          [keymap : framework:keymap^]
          [frame : framework:frame^]
          [preferences : framework:preferences^]
          [gui-utils : framework:gui-utils^]
          [gui : tolvin^])

  ;; colours within this distance count as shown
  (define shown-distance 18)

  (define (send-if obj name . args)
    (and (ivar-in-interface? name (object-interface obj))
         (apply (ivar/proc obj name) args)))

  ;; a highlighted range and its rectangles (left top right bottom)
  (define-struct range (start end color bitmap caret-space? rectangles))

  ;; basic ------------------------------------------------------------------

  (define basic<%>
    (interface (editor:basic<%> (class->interface gui:text%))
      highlight-range get-highlighted-ranges set-styles-fixed get-styles-fixed move/copy-to-edit))

  (define (basic-mixin %)
    (class* % (basic<%>) args
      (inherit get-admin position-line position-location invalidate-bitmap-cache
               get-style-list change-style is-modified? set-modified
               find-snip get-snip-position release-snip delete insert)
      (rename [super-on-paint on-paint]
              [super-after-insert after-insert]
              [super-on-change-style on-change-style]
              [super-after-change-style after-change-style])
      (private
        [ranges '()]
        [styles-fixed? #f]
        [modified-before-style #f]
        [view-width
         (lambda ()
           (let ([admin (get-admin)] [x (box 0)] [y (box 0)] [w (box 0)] [h (box 0)])
             (if admin (begin (send admin get-view x y w h) (values (unbox x) (+ (unbox x) (unbox w)))) (values 0 0))))]
        [location
         (lambda (pos top?)
           (let ([x (box 0)] [y (box 0)])
             (position-location pos x y top? #f #t)
             (values (unbox x) (unbox y))))]
        [rectangles-of
         (lambda (start end caret-space?)
           (let-values ([(sx stop) (location start #t)] [(_s sbottom) (location start #f)]
                        [(ex etop) (location end #t)] [(_e ebottom) (location end #f)]
                        [(vleft vright) (view-width)])
             (if (= (position-line start) (position-line end))
                 (let ([left (if caret-space? (+ sx 1) sx)])
                   (list (list left stop (if (= start end) (+ left 1) (max (+ left 1) ex)) sbottom)))
                 (list (list sx stop vright sbottom)
                       (list vleft sbottom vright etop)
                       (list vleft etop ex ebottom)))))]
        [invalidate-rectangles
         (lambda (rects)
           (unless (null? rects)
             (let loop ([l rects] [left +inf.0] [top +inf.0] [right -inf.0] [bottom -inf.0])
               (if (null? l)
                   (invalidate-bitmap-cache left top (- right left) (- bottom top))
                   (let ([r (car l)])
                     (loop (cdr l) (min left (car r)) (min top (cadr r))
                           (max right (caddr r)) (max bottom (cadddr r))))))))]
        [all-rectangles (lambda () (apply append (map range-rectangles ranges)))]
        [recompute
         (lambda (change)
           (let ([old (all-rectangles)])
             (change)
             (for-each (lambda (r)
                         (set-range-rectangles! r (rectangles-of (range-start r) (range-end r) (range-caret-space? r))))
                       ranges)
             (invalidate-rectangles old)
             (invalidate-rectangles (all-rectangles))))]
        [shown-color?
         (lambda (dc color)
           (let ([got (make-object gui:color%)])
             (if (send-if dc 'try-color color got)
                 (< (color-model:rgb-color-distance (send color red) (send color green) (send color blue)
                                                    (send got red) (send got green) (send got blue))
                    shown-distance)
                 #t)))]
        [fill
         (lambda (dc r dx dy color stipple)
           (let ([pen (send dc get-pen)] [brush (send dc get-brush)])
             (send dc set-pen (make-object gui:pen% color 1 'solid))
             (let ([b (make-object gui:brush% color 'solid)])
               (when stipple (send-if b 'set-stipple stipple))
               (send dc set-brush b))
             (for-each (lambda (rect)
                         (send dc draw-rectangle (+ (car rect) dx) (+ (cadr rect) dy)
                               (- (caddr rect) (car rect)) (- (cadddr rect) (cadr rect))))
                       (range-rectangles r))
             (send dc set-pen pen)
             (send dc set-brush brush)))]
        [meets?
         (lambda (r left top right bottom)
           (let loop ([l (range-rectangles r)])
             (and (pair? l)
                  (let ([rect (car l)])
                    (or (and (< (car rect) right) (> (caddr rect) left) (< (cadr rect) bottom) (> (cadddr rect) top))
                        (loop (cdr l)))))))])
      (public
        [highlight-range
         (case-lambda
          [(start end color) (highlight-range start end color #f #f 'low)]
          [(start end color bitmap) (highlight-range start end color bitmap #f 'low)]
          [(start end color bitmap caret-space?) (highlight-range start end color bitmap caret-space? 'low)]
          [(start end color bitmap caret-space? priority)
           (unless (memq priority '(high low))
             (error 'highlight-range "expected last argument to be either 'high or 'low, got: ~e" priority))
           (let ([r (make-range start end (if (string? color) (make-object gui:color% color) color) bitmap caret-space? '())])
             (recompute (lambda () (set! ranges (if (eq? priority 'high) (cons r ranges) (append ranges (list r))))))
             (lambda () (recompute (lambda () (set! ranges (let loop ([l ranges])
                                                              (cond [(null? l) '()]
                                                                    [(eq? (car l) r) (cdr l)]
                                                                    [else (cons (car l) (loop (cdr l)))])))))))])]
        [get-highlighted-ranges
         (lambda () (map (lambda (r) (list (range-start r) (range-end r) (range-color r))) ranges))]
        [set-styles-fixed (lambda (on?) (set! styles-fixed? on?))]
        [get-styles-fixed (lambda () styles-fixed?)]
        [move/copy-to-edit
         (lambda (dest start end position)
           (let loop ([p end] [at position])
             (when (> p start)
               (let* ([snip (find-snip p 'before)] [sp (get-snip-position snip)])
                 (if (and (>= sp start) (release-snip snip))
                     (send dest insert snip at)
                     (send dest insert (send snip copy) at))
                 (loop sp at))))
           (delete start end))])
      (override
        [on-paint
         (lambda (before? dc left top right bottom dx dy caret)
           (super-on-paint before? dc left top right bottom dx dy caret)
           (for-each
            (lambda (r)
              (when (meets? r left top right bottom)
                (let ([shown? (shown-color? dc (range-color r))])
                  (cond [(and before? shown?) (fill dc r dx dy (range-color r) #f)]
                        [(and (not before?) (not shown?) (range-bitmap r))
                         (fill dc r dx dy (range-color r) (range-bitmap r))]))))
            ranges))]
        [after-insert
         (lambda (start len)
           (when styles-fixed?
             (change-style (send (get-style-list) find-named-style "Standard") start (+ start len)))
           (super-after-insert start len))]
        [on-change-style
         (lambda (start len)
           (set! modified-before-style (is-modified?))
           (super-on-change-style start len))]
        [after-change-style
         (lambda (start len)
           (super-after-change-style start len)
           (when (and styles-fixed? (not modified-before-style)) (set-modified #f)))])
      (sequence
        (apply super-init args)
        (let ([b (icon:get-autowrap-bitmap)]) (when b (send this set-autowrap-bitmap b))))))

  (define basic% (basic-mixin (editor:basic-mixin gui:text%)))
  (define keymap% (editor:keymap-mixin basic%))

  ;; return -----------------------------------------------------------------

  (define return<%> (interface ((class->interface gui:text%))))

  (define (return-mixin %)
    (class* % (return<%>) (return . args)
      (rename [super-on-local-char on-local-char])
      (override
        [on-local-char
         (lambda (key)
           (let ([code (send key get-key-code)])
             (unless (and (memv code '(#\newline #\return)) (return))
               (super-on-local-char key))))])
      (sequence (apply super-init args))))

  (define return% (return-mixin keymap%))
  (define autowrap% (editor:autowrap-mixin keymap%))
  (define file% (editor:file-mixin autowrap%))

  ;; clever file format -----------------------------------------------------

  (define clever-file-format<%> (interface ((class->interface gui:text%))))

  (define (all-string-snips? t)
    (let loop ([s (send t find-first-snip)])
      (or (not s) (and (is-a? s gui:string-snip%) (loop (send s next))))))

  ;; the answer to a format question: #t when unasked
  (define (agree? question)
    (or (not (preferences:get 'framework:verify-change-format))
        (gui-utils:get-choice question "Yes" "No")))

  (define (clever-file-format-mixin %)
    (class* % (clever-file-format<%>) args
      (inherit get-file-format set-file-format)
      (rename [super-on-save-file on-save-file])
      (override
        [on-save-file
         (lambda (name format)
           (when (memq format '(same copy))
             (let ([plain? (all-string-snips? this)])
               (cond [(and plain? (eq? (get-file-format) 'standard))
                      (when (agree? "Save this file as plain text?") (set-file-format 'text))]
                     [(and (not plain?) (eq? (get-file-format) 'text))
                      (when (agree? "Save this file in kintra-specific non-text format?") (set-file-format 'standard))])))
           (super-on-save-file name format))])
      (sequence (apply super-init args))))

  (define clever-file-format% (clever-file-format-mixin file%))
  (define backup-autosave% (editor:backup-autosave-mixin clever-file-format%))

  ;; searching --------------------------------------------------------------

  (define searching<%> (interface (editor:keymap<%>)))

  (define (searching-mixin %)
    (class* % (searching<%>) args
      (rename [super-get-keymaps get-keymaps])
      (override [get-keymaps (lambda () (cons (keymap:get-search) (super-get-keymaps)))])
      (sequence (apply super-init args))))

  (define searching% (searching-mixin backup-autosave%))

  ;; info -------------------------------------------------------------------

  (define info<%> (interface (editor:basic<%>)))

  (define (info-mixin %)
    (class* % (info<%>) args
      (rename [super-set-anchor set-anchor]
              [super-set-overwrite-mode set-overwrite-mode]
              [super-after-set-position after-set-position]
              [super-after-insert after-insert]
              [super-after-delete after-delete])
      (private
        [tell
         (lambda (method tag)
           (send this run-after-edit-sequence
                 (lambda ()
                   (let ([f (send this get-top-level-window)])
                     (when (and f (is-a? f frame:info<%>)) (method f))))
                 tag))]
        [position-changed
         (lambda () (tell (lambda (f) (send f editor-position-changed)) 'framework:editor-position-changed))])
      (override
        [set-anchor (lambda (on?)
                      (super-set-anchor on?)
                      (tell (lambda (f) (send f anchor-status-changed)) 'framework:anchor-status-changed))]
        [set-overwrite-mode (lambda (on?)
                              (super-set-overwrite-mode on?)
                              (tell (lambda (f) (send f overwrite-status-changed)) 'framework:overwrite-status-changed))]
        [after-set-position (lambda () (position-changed) (super-after-set-position))]
        [after-insert (lambda (start len) (position-changed) (super-after-insert start len))]
        [after-delete (lambda (start len) (position-changed) (super-after-delete start len))])
      (sequence (apply super-init args))))

  (define info% (info-mixin (editor:info-mixin searching%))))
