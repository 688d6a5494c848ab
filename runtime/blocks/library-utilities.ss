;; The utility functions: text extents in a font, sounds, sleeping while
;; events are handled, and the built-in face of each font family.

;; the context that measures text, made on first use
(define sizing-dc #f)

(define (get-window-text-extent s font)
  (check-string 'get-window-text-extent s)
  (check-instance 'get-window-text-extent font% 'font% #f font)
  (let-values ([(w h descent space) (send (the-sizing-dc) get-text-extent s font)])
    (values (inexact->exact (ceiling w)) (inexact->exact (ceiling h)))))

;; the height and descent of text in a font
(define (text-height+descent font)
  (let-values ([(w h descent space) (send (the-sizing-dc) get-text-extent "hi" font)])
    (values h descent)))

(define (the-sizing-dc)
  (unless sizing-dc
    (let ([b (make-object bitmap% 2 2)])
      (unless (send b ok?)
        (error 'get-window-text-extent "couldn't allocate sizing bitmap"))
      (let ([dc (make-object bitmap-dc%)])
        (send dc set-bitmap b)
        (set! sizing-dc dc))))
  sizing-dc)

(define (play-sound file async?) (primitive-play-sound file async?))

;; sleeps in another thread while this one handles events
(define (sleep/yield seconds)
  (unless (and (real? seconds) (>= seconds 0))
    (raise-type-error 'sleep/yield "non-negative real number" seconds))
  (let ([done (make-semaphore 0)])
    (thread (lambda () (sleep seconds) (semaphore-post done)))
    (yield done)
    (void)))

(define builtin-faces
  '((default . "MS Sans Serif") (system . "MS Sans Serif") (roman . "Times New Roman") (decorative . "Arial")
    (modern . "Courier New") (swiss . "Arial") (script . "Arial") (symbol . "Symbol")))

(define (get-family-builtin-face family)
  (let ([face (assq family builtin-faces)])
    (unless face (raise-type-error 'get-family-builtin-face "family symbol" family))
    (cdr face)))
