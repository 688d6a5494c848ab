;; Editor canvases of the framework: the basic canvas, one that tells its
;; frame's info panel when it gains the focus, and one that keeps wide
;; and tall snips as wide (tall) as the canvas's view.
(require-relative-library "frameworks.ss")
(require-relative-library "macro.ss")

(unit/sig framework:canvas^
  (import tolvin^
          [preferences : framework:preferences^]
          [frame : framework:frame^])

  (define basic<%> (class->interface editor-canvas%))
  (define basic-mixin
    (mixin (basic<%>) (basic<%>) args
      (sequence (apply super-init args))))

  ;; whether class % has the method NAME (the runtime's own editor canvas
  ;; lacks the window hooks that the class library's has)
  (define (has-method? % name) (ivar-in-interface? name (class->interface %)))

  (define info<%> (interface (basic<%>)))
  (define (info-mixin %)
    (if (has-method? % 'on-focus)
        (class* % (info<%>) args
          (rename [super-on-focus on-focus])
          (override
            [on-focus
             (lambda (on?)
               (super-on-focus on?)
               (let ([f (send this get-top-level-window)])
                 (when (and on? (is-a? f frame:info<%>)) (send f update-info))))])
          (sequence (apply super-init args)))
        (class* % (info<%>) args (sequence (apply super-init args)))))

  (define wide-snip<%> (interface (basic<%>) recalc-snips add-wide-snip add-tall-snip))
  (define (wide-snip-mixin %)
    (if (has-method? % 'on-size) (wide-snip-sizing-mixin %) (wide-snip-base-mixin %)))
  (define wide-snip-base-mixin
    (mixin (basic<%>) (wide-snip<%>) args
      (private
        [wide-snips '()]
        [tall-snips '()]
        ;; the width and height of the editor's view
        [view-size
         (lambda (e)
           (let ([w (box 0)] [h (box 0)])
             (send (send e get-admin) get-view #f #f w h)
             (values (unbox w) (unbox h))))]
        [resize
         (lambda (snips set)
           (for-each (lambda (s) (set s)) snips))])
      (public
        [recalc-snips
         (lambda ()
           (let ([e (send this get-editor)])
             (when (and e (send e get-admin))
               (let-values ([(w h) (view-size e)])
                 (send e begin-edit-sequence)
                 (resize wide-snips (lambda (s) (send s resize (max 0 (- w 2)) (snip-height e s))))
                 (resize tall-snips (lambda (s) (send s resize (snip-width e s) (max 0 (- h 2)))))
                 (send e end-edit-sequence)))))]
        [add-wide-snip (lambda (s) (set! wide-snips (cons s wide-snips)) (send this recalc-snips))]
        [add-tall-snip (lambda (s) (set! tall-snips (cons s tall-snips)) (send this recalc-snips))])
      (sequence (apply super-init args))))
  ;; with the window hooks, the snips follow the canvas's size
  (define (wide-snip-sizing-mixin %)
    (class (wide-snip-base-mixin %) args
      (rename [super-on-size on-size])
      (override [on-size (lambda (w h) (super-on-size w h) (send this recalc-snips))])
      (sequence (apply super-init args))))

  ;; a snip's width and height in its editor
  (define (snip-size e s)
    (let ([w (box 0)] [h (box 0)])
      (send e get-snip-location s #f #f #f)
      (send s get-extent (send e get-dc) 0 0 w h #f #f #f #f)
      (values (unbox w) (unbox h))))
  (define (snip-width e s) (call-with-values (lambda () (snip-size e s)) (lambda (w h) w)))
  (define (snip-height e s) (call-with-values (lambda () (snip-size e s)) (lambda (w h) h)))

  (define basic% (basic-mixin editor-canvas%))
  (define info% (info-mixin basic%))
  (define wide-snip% (wide-snip-mixin basic%)))
