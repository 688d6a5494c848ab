;; Single-child containers: every child gets the whole area, as large as
;; the largest child needs, and only the active child is shown.
(require-relative-library "frameworks.ss")
(require-relative-library "macro.ss")

(unit/sig framework:panel^
  (import tolvin^)

  (define single<%> (interface (area-container<%>) active-child))

  (define single-mixin
    (mixin (area-container<%>) (single<%>) args
      (inherit get-alignment get-children)
      (rename [super-after-new-child after-new-child])
      (private [current #f]
               [show-only
                (lambda (c)
                  (for-each (lambda (x)
                              (when (is-a? x window<%>) (send x show (eq? x c))))
                            (get-children)))])
      (public
        [active-child
         (case-lambda
          [() current]
          [(c)
           (unless (memq c (get-children))
             (error 'active-child "got a panel that is not a child: ~e" c))
           (unless (eq? c current)
             (set! current c)
             (show-only c))])])
      (override
        [after-new-child
         (lambda (c)
           (super-after-new-child c)
           (if current
               (when (is-a? c window<%>) (send c show #f))
               (set! current c)))]
        [container-size
         (lambda (l)
           (if (null? l)
               (values 0 0)
               (values (apply max (map car l)) (apply max (map cadr l)))))]
        [place-children
         (lambda (l width height)
           (let-values ([(h-align v-align) (get-alignment)])
             (map (lambda (i)
                    (let* ([w (if (caddr i) width (min width (car i)))]
                           [h (if (cadddr i) height (min height (cadr i)))]
                           [x (case h-align [(left) 0] [(right) (- width w)] [else (quotient (- width w) 2)])]
                           [y (case v-align [(top) 0] [(bottom) (- height h)] [else (quotient (- height h) 2)])])
                      (list x y w h)))
                  l)))])
      (sequence (apply super-init args))))

  (define single-window<%> (interface (single<%> window<%>)))
  (define single-window-mixin
    (mixin (single<%> window<%>) (single-window<%>) args
      (sequence (apply super-init args))))

  (define single% (single-window-mixin (single-mixin panel%)))
  (define single-pane% (single-mixin pane%)))
