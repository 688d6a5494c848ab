;; Sprucetop's windows: the splash, the graphics window and its canvas, the
;; transcript "Direct", the program editors, their menus and button panels,
;; the about box and closing. Needs the framework and the other files of
;; the application (the commands of transcript.ss, `sample-programs`).

(define exiting? #f)
(define screen-width 0)
(define screen-height 0)
(define gfxwindow #f)
(define gfxcanvas #f)
(define transcriptwindow #f)
(define transcripteditor #f)
(define axes? #t)
(define break? #f)
(define with_debugging? #t)
(define show_log? #f)
(define base-x 0)
(define base-y 0)

(define (update-screen-variables)
  (let-values (((w h) (get-display-size)))
    (set! screen-width w)
    (set! screen-height h)))

;; half the display, in whole pixels on odd displays
(define (half n) (quotient n 2))

;; ------------------------------------------------------------- text styles

(define (make-delta . changes)
  (let ((d (make-object style-delta% 'change-nothing)))
    (for-each (lambda (change) (change d)) changes)
    d))
(define (bold d) (send d set-weight-on 'bold))
(define (foreground c) (lambda (d) (send d set-delta-foreground c)))

(define output-delta (make-delta bold (foreground (make-object color% 150 0 150))))
(define result-delta (make-delta bold (foreground (make-object color% 0 0 175))))
(define error-delta (make-delta (lambda (d) (send d set-style-on 'slant))
                                (foreground (make-object color% 255 0 0))))
(define welcome-delta (make-delta (lambda (d) (send d set-family 'decorative))))
(define warning-style-delta (make-delta bold (foreground "BLACK")
                                        (lambda (d) (send d set-delta-background "YELLOW"))))
(define (delta colour) (make-delta (foreground colour)))

;; ---------------------------------------------------------------- canvases

;; canvases that answer get-dc (the window's drawing context)
(define dc-canvas%
  (if (ivar-in-interface? 'get-dc (class->interface canvas%))
      canvas%
      (class canvas% args
        (inherit peer)
        (public (get-dc (lambda () (send peer get-dc))))
        (sequence (apply super-init args)))))

;; The splash picture: the dialog sized to it, shown for 4 seconds. A
;; missing picture is not even tried, as the icon's is not: the dialog
;; keeps its size and shows nothing.
(define imagecanvas%
  (class dc-canvas% (dialog file)

    (private (image (and (file-exists? file) (make-object bitmap% file 'jpeg))))
    (override
      (on-paint
       (lambda ()
         (when image (send (send this get-dc) draw-bitmap image 0 0))
         (sleep 4)
         (send dialog on-exit))))
    (sequence
      (super-init dialog)
      (when (and image (send image ok?))
        (let-values (((fw fh) (send dialog get-size))
                     ((cw ch) (send dialog get-client-size)))
          (send dialog resize
                (+ (send image get-width) (- fw cw))
                (+ (send image get-height) (- fh ch))))
        (send dialog show #f)))))

;; The graphics canvas keeps a copy of its drawing in `back-dc`, an
;; off-screen bitmap of its parent's client size, and repaints from it.
(define gfxcanvas%
  (class dc-canvas% (parent)

    (private
      (image (let-values (((w h) (send parent get-client-size)))
               (with-handlers ((exn? (lambda (x) #f)))
                 (let ((b (make-object bitmap% (max w 1) (max h 1))))
                   (and (send b ok?) b))))))
    (public
      (back-dc (and image
                    (let ((dc (make-object bitmap-dc%)))
                      (send dc set-bitmap image)
                      (send dc clear)
                      dc)))
      (draw-the-axes
       (lambda ()
         (when axes?
           (let-values (((cw ch) (send this get-client-size)))
             (let ((dc (send this get-dc)) (w (quotient cw 2)) (h (quotient ch 2)))
               (send dc set-pen (make-object pen% "black" 1 'dot))
               (send dc draw-line 0 h (* 2 w) h)
               (send dc draw-line w 0 w (* 2 h))))))))
    (override
      (on-paint
       (lambda ()
         (when image (send (send this get-dc) draw-bitmap image 0 0))
         (draw-the-axes))))
    (sequence
      (super-init parent)
      (unless image (message-box "Error" "Not enough memory to save this frame!")))))

;; ----------------------------------------------------------------- closing

(define (close-if-exiting answer) (and exiting? (answer)))

(define (close-all)
  (set! exiting? #t)
  (exit:exit)
  (set! exiting? #f))

;; (a string has no escape for a line break: lines are joined here)
(define (about-box)
  (message-box "About Sprucetop..."
               (lines "SpruceTop LOGO" (string-append "Version 1.0, built " build-date) ""
                      "A Logo with turtles, written in Scheme." ""
                      "This program is free software; it comes with no warranty.")))

(define (lines first . rest)
  (apply string-append first (map (lambda (line) (string-append (string #\newline) line)) rest)))

(define build-date "December 2026")

;; ----------------------------------------------------------------- frames

(define miaframe:standard-menus%
  (class frame:standard-menus% (label parent width height x y (style '()))
    (rename (super-can-close? can-close?))
    (public (extern-can-close? (lambda () (super-can-close?))))
    (override
      (help-menu:about-string (lambda () "Sprucetop"))
      (help-menu:about (lambda (item evt) (about-box) #t))
      (can-close? (lambda () (close-if-exiting extern-can-close?)))
      (file-menu:quit (lambda (item evt) (close-all) #t)))
    (sequence (super-init label parent width height x y style))))

;; keys typed while an evaluation runs wait for the next prompt
(define transcript:return%
  (class text:return% ((return driver-loop))
    (rename (super-on-local-char on-local-char))
    (override (on-local-char (lambda (key) (when (take-key? key) (super-on-local-char key)))))
    (sequence (super-init return))))
(define transcript:editor% (scheme:text-mixin transcript:return%))

;; Keys typed while a button or check box of a window has the focus (after
;; a click that did not end in a command, say) go to the window's editor,
;; not to the mnemonics of its buttons; Tab and Space keep their meaning.
(define (typed-at-control? w key)
  (let ((code (send key get-key-code)))
    (and (or (is-a? w button%) (is-a? w check-box%))
         (char? code) (not (memv code '(#\tab #\space)))
         (not (send key get-control-down)) (not (send key get-meta-down)))))

(define my-frame%
  (class frame:searchable% (name parent width height x y style editor-class)
    (inherit get-canvas)
    (rename (super-on-subwindow-char on-subwindow-char))
    (override
      (on-subwindow-char
       (lambda (w key)
         (if (typed-at-control? w key)
             (let ((canvas (get-canvas)))
               (send canvas focus)
               (send canvas on-char key)
               #t)
             (super-on-subwindow-char w key))))
      (file-menu:new (lambda (item evt) (my-new-proc) #t))
      (file-menu:open (lambda (item evt) (my-open-proc) #t))
      (file-menu:save-as (lambda (item evt) (my-save-proc item) #t))
      (help-menu:about-string (lambda () "SpruceTop LOGO"))
      (help-menu:about (lambda (item evt) (about-box) #t))
      (get-editor<%> (lambda () scheme:text<%>))
      (get-editor% (lambda () editor-class)))
    (sequence (super-init name parent width height x y style))))

(define frame:transcript%
  (class my-frame% (name parent width height x y style)
    (rename (super-can-close? can-close?))
    (public (extern-can-close? (lambda () (super-can-close?))))
    (override
      (can-close? (lambda () (close-if-exiting extern-can-close?)))
      (file-menu:quit (lambda (item evt) (close-all) #t)))
    (sequence (super-init name parent width height x y style transcript:editor%))))

(define frame:scheme-editor%
  (class my-frame% (name parent width height x y style)
    (override (file-menu:quit (lambda (item evt) (close-all) #t)))
    (sequence (super-init name parent width height x y style scheme:text%))))

;; ------------------------------------------------------------------ menus

(define (item label menu action)
  (make-object menu-item% label menu (lambda (i e) (action))))
(define (separator menu) (make-object separator-menu-item% menu))

(define (add-environment-menu bar)
  (let* ((m (make-object menu% "Environment" bar))
         (_ (item "Environment Reset" m environment-reset))
         (_ (separator m))
         (history (make-object menu% "Actions history" m)))
    (item "Recalculate" history recalculate)
    (separator history)
    (item "Insert all actions" history insert-all-actions)
    (item "Insert transcript actions" history insert-transcript-actions)
    (separator history)
    (item "Clear transcript actions" history clear-transcript-actions)
    (item "Clear all actions" history clear-all-actions)
    (separator m)
    (item "Clear text in window" m clear-text-in-window)))

(define (add-font-menu bar)
  (append-editor-font-menu-items (make-object menu% "Font" bar)))

;; The icon of every window: icona.jpg in a 16 x 16 bitmap. A picture
;; that did not load leaves the window's icon as it was; a missing one is
;; not even tried, since the picture reader reports what it cannot open.
(define (set-window-icon frame)
  (let ((icon (make-object bitmap% 16 16)))
    (when (file-exists? "icona.jpg")
      (send icon load-file "icona.jpg" 'jpeg))
    (when (send icon ok?)
      (send frame set-icon icon #f 'both))))

(define (finish-menus frame)
  (frame:reorder-menus frame)
  (set-window-icon frame))

(define (add-gfx-menus frame)
  (let* ((bar (send frame get-menu-bar))
         (m (make-object menu% "Graphics" bar)))
    (item "Clear Graphics screen" m clear-graphics-screen)
    (item "Refresh" m (lambda () (send gfxcanvas on-paint)))
    (separator m)
    (let ((samples (make-object menu% "Samples" m)))
      (for-each (lambda (sample)
                  (item (car sample) samples (lambda () (run-sample sample))))
                sample-programs))
    (let ((axes (make-object checkable-menu-item% "Axes" m
                             (lambda (i e)
                               (set! axes? (send i is-checked?))
                               (send gfxcanvas refresh)))))
      (send axes check axes?))
    (finish-menus frame)))

(define (add-evaluation-menus frame add-evaluation-items)
  (let ((bar (send frame get-menu-bar)))
    (add-font-menu bar)
    (add-evaluation-items (make-object menu% "Evaluation" bar))
    (add-environment-menu bar)
    (finish-menus frame)))

(define (add-transcript-menus frame)
  (add-evaluation-menus frame (lambda (m)
                                (item "Eval Selection" m eval-selection)
                                (separator m)
                                (item "Break" m click-break))))

(define (add-editor-menus frame)
  (add-evaluation-menus frame (lambda (m)
                                (item "Eval Selection" m eval-selection)
                                (item "Eval Window" m eval-window))))

;; a sample of the Samples menu run as a transcript command: its value is
;; not printed, and the action lists stay as they were
(define (run-sample sample)
  (with-error-report
   (lambda ()
     (evaluating)
     (set! break? #f)
     (myeval (cadr sample) the-global-environment)
     (done (caddr sample))
     (not-running)
     (set-ts-status)
     (transcript_prompt))))

;; ---------------------------------------------------------- button panels

(define (button-panel frame)
  (let ((p (make-object horizontal-panel% (send frame get-area-container) '(border))))
    (send p stretchable-height #f)
    (send p stretchable-width #t)
    p))

;; A control of a panel takes the focus when it is clicked or its mnemonic
;; is typed; once its command has run the focus goes back to the window's
;; editor, so that what is typed next goes there and never to the
;; mnemonics of the panel's buttons.
(define (back-to-editor control)
  (send (send (send control get-top-level-window) get-canvas) focus))

(define (button label parent action)
  (make-object button% label parent (lambda (b e) (action) (back-to-editor b))))

(define (check-box label parent value toggle)
  (send (make-object check-box% label parent (lambda (b e) (toggle b) (back-to-editor b)))
        set-value value))

(define (add-editor-panel frame)
  (let ((p (button-panel frame)))
    (send p set-alignment 'right 'bottom)
    (button "Eval Select&ion" p eval-selection)
    (button "Eval Wi&ndow" p eval-window)))

(define (add-transcript-panel frame)
  (let* ((p (button-panel frame))
         (inner (make-object horizontal-panel% p '(border))))
    (send p set-alignment 'right 'center)
    (send inner stretchable-width #f)
    (button "Brea&k" inner click-break)
    (check-box "Allow Break" inner with_debugging? toggle-allow-break)
    (check-box "Eval Log" inner show_log? toggle-eval-log)
    (button "&Recalculate" p recalculate)
    (button "Eval Select&ion" p eval-selection)
    (button "Environment Reset" p environment-reset)))

;; --------------------------------------------------------------- windows

(define (show-splash-dialog)
  (update-screen-variables)
  (let ((d (make-object dialog% "Loading Sprucetop..." #f 510 384
                        (- (half screen-width) 255) (- (half screen-height) 192) '(no-caption))))
    (make-object imagecanvas% d "splash1.jpg")
    (send d show #t)))

(define (open-gfxwindow)
  (update-screen-variables)
  (set! gfxwindow (make-object miaframe:standard-menus% "Graphics - Sprucetop LOGO" #f
                               (- (half screen-width) 4) (- screen-height 4)
                               (+ (half screen-width) 2) 2 '(no-resize-border)))
  (send gfxwindow create-status-line)
  (add-gfx-menus gfxwindow)
  (send gfxwindow show #t)
  (set! gfxcanvas (make-object gfxcanvas% (send gfxwindow get-area-container))))

(define (editor-window name)
  (make-object frame:scheme-editor% name #f (half screen-width) (half screen-height) 0 0 '()))

(define (show-editor-window frame)
  (add-editor-menus frame)
  (add-editor-panel frame)
  (send frame show #t)
  frame)

(define (my-new-proc)
  (show-editor-window (editor-window (gui-utils:next-untitled-name))))

(define (my-open-proc)
  (let ((file (finder:get-file)))
    (when file
      (let ((frame (editor-window (file-name-from-path file))))
        (send (send frame get-editor) load-file file 'text)
        (show-editor-window frame)))))

(define (my-save-proc item)
  (let ((frame (send (send (send item get-parent) get-parent) get-frame))
        (file (finder:put-file)))
    (when file
      (send (send frame get-editor) save-file file 'text)
      (send frame set-label (file-name-from-path file)))))

(define (setup-transcript)
  (set! transcriptwindow (make-object frame:transcript% "Direct" #f (half screen-width) (half screen-height)
                                      0 (half screen-height) '(no-resize-border)))
  (set! transcripteditor (send transcriptwindow get-editor))
  (send transcripteditor erase)
  (send transcriptwindow create-status-line)
  (send transcriptwindow set-status-text "(last 0 - /again - /help - 0 / 0)")
  (add-transcript-menus transcriptwindow)
  (add-transcript-panel transcriptwindow)
  (print-welcome)
  (transcript_prompt)
  (send transcriptwindow show #t))
