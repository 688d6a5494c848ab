;; Sprucetop's start: the application's name and preference panels, the
;; splash, the graphics window, the first program editor, the transcript,
;; the turtles' origin and the global environment, then the idle status
;; and the axes.
(define (sprucetop-start)
  (application:current-app-name "SpruceTop LOGO")
  (preferences:add-font-panel)
  (preferences:add-general-panel)
  (scheme:add-preferences-panel)
  (show-splash-dialog)
  (open-gfxwindow)
  (my-new-proc)
  (setup-transcript)
  (set-origin)
  (setup-global-environment)
  (not-running)
  (send gfxcanvas draw-the-axes))

;; the turtles' origin: the middle of the graphics canvas
(define (set-origin)
  (let-values (((w h) (send gfxcanvas get-client-size)))
    (set! base-x (quotient w 2))
    (set! base-y (quotient h 2))))
