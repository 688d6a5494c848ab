;; The transcript's input loop, its prompt and status line, error reports
;; with their sounds, and the commands of the menus and buttons. Uses the
;; application's windows `transcriptwindow` and `gfxwindow`, the editor
;; `transcripteditor`, the canvas procedures of turtles.ss, the style
;; deltas, the evaluator and the framework's `scheme-paren:balanced?`.

(define lastinput 0)
(define t_action_list '())
(define action_list '())

(define prompt-text "sPrUcEtOp> ")
(define welcome-text "SpruceTop v.1.0 - Logo with turtles: type after the prompt and press Return; /help shows the reference")

(define (transcript_prompt)
  (send transcripteditor set-position (send transcripteditor last-position))
  (set! break? #f)
  (newline)
  (set-ts-status)
  (color-print prompt-text "blue"))

(define (set-ts-status)
  (send transcriptwindow set-status-text
        (converttostring (list 'last lastinput '- '/again '- '/help '-
                               (length t_action_list) '- (length action_list))
                         0)))

(define (not-running) (send gfxwindow set-status-text "Sprucetop 1.0: not running"))
(define (evaluating) (send gfxwindow set-status-text "Evaluating..."))

;; The start of the input before position e: just after a prompt printed
;; at the start of a line; #f when there is none.
(define (find-start-position e)
  (let loop ((p (- e 1)))
    (cond ((< p 0) #f)
          ((and (char=? (send transcripteditor get-character p) #\>)
                (>= p 10)
                (char=? (send transcripteditor get-character (- p 10)) #\newline))
           (+ p 2))
          (else (loop (- p 1))))))

;; every datum of a text
(define (extended-read text)
  (let ((port (open-input-string text)))
    (let loop ((data '()))
      (let ((datum (read port)))
        (if (eof-object? datum)
            (reverse data)
            (loop (cons datum data)))))))

(define (print-error-msg message)
  (newline)
  (if (equal? message "User Break!")
      (begin
        (play-sound "sounds/break.wav" #t)
        (delta-print message warning-style-delta))
      (begin
        (play-sound "sounds/error.wav" #t)
        (delta-print (string-append "Error: " message) error-delta)))
  (not-running)
  (transcript_prompt))

;; thunk's value, or #f after its exception was reported
(define (with-error-report thunk)
  (while-evaluating
   (lambda ()
     (with-handlers (((lambda (x) #t)
                      (lambda (x)
                        (print-error-msg (if (exn? x) (exn-message x) (converttostring x 0)))
                        #f)))
       (thunk)))))

;; ------------------------------------------------------------- typing ahead

;; The evaluator gives way to the event loop every so many steps, so keys typed
;; into the transcript arrive while an input or a command evaluates. They
;; are kept, oldest first, and given to the transcript once the last
;; evaluation has ended and its prompt is printed: what is typed ahead
;; becomes the next input, and a Return typed ahead evaluates it then.
(define evaluations 0)
(define typed-ahead '())
(define replaying? #f)

(define (while-evaluating thunk)
  (dynamic-wind
   (lambda () (set! evaluations (+ evaluations 1)))
   thunk
   (lambda ()
     (set! evaluations (- evaluations 1))
     (when (and (zero? evaluations) (pair? typed-ahead))
       (queue-callback replay-typed-ahead)))))

;; whether the transcript takes the key now; otherwise it is kept
(define (take-key? key)
  (cond (replaying? (set! replaying? #f) #t)
        ((or (positive? evaluations) (pair? typed-ahead))
         (set! typed-ahead (append typed-ahead (list (copy-key-event key))))
         #f)
        (else #t)))

(define (replay-typed-ahead)
  (when (and (zero? evaluations) (pair? typed-ahead))
    (let ((key (car typed-ahead)))
      (set! typed-ahead (cdr typed-ahead))
      (set! replaying? #t)
      (send transcripteditor on-char key)
      (set! replaying? #f)
      (replay-typed-ahead))))

;; the window system's event lives only as long as its message
(define (copy-key-event key)
  (let ((copy (make-object key-event%)))
    (send copy set-key-code (send key get-key-code))
    (send copy set-shift-down (send key get-shift-down))
    (send copy set-control-down (send key get-control-down))
    (send copy set-meta-down (send key get-meta-down))
    (send copy set-alt-down (send key get-alt-down))
    (send copy set-x (send key get-x))
    (send copy set-y (send key get-y))
    (send copy set-time-stamp (send key get-time-stamp))
    copy))

;; The transcript's Return key: evaluates the first datum after the last
;; prompt, up to the caret. Always consumes the key.
(define (driver-loop . ignored)
  (with-error-report
   (lambda ()
     (let* ((e (send transcripteditor get-end-position))
            (s (find-start-position e)))
       (cond
        ((not s) (transcript_prompt))
        ((not (scheme-paren:balanced? transcripteditor s e)) #t)
        (else
         (let* ((data (extended-read (send transcripteditor get-text s e)))
                (_ (evaluating))
                (first (car data))
                (help? (eq? first '/help))
                (target (if (or help? (eq? first '/again)) lastinput first))
                (value (and (not help?)
                            (begin
                              (set! break? #f)
                              (let ((v (myeval target the-global-environment)))
                                (set! t_action_list (append t_action_list (list target)))
                                (set-ts-status)
                                v)))))
           (newline)
           (if help?
               (help (if (pair? (cdr data)) (cadr data) 'reference))
               (delta-print value result-delta))
           (set! lastinput target)
           (set-ts-status)
           (not-running)
           (transcript_prompt)))))))
  #t)

;; ---------------------------------------------------------------- commands

(define (done message)
  (newline)
  (delta-print message output-delta))

(define (focused-editor)
  (send (get-top-level-focus-window) get-editor))

;; data of an editor's range evaluated as one (begin ...), printed
(define (eval-editor-range editor start end done-text)
  (let ((text (send editor get-text start end)))
    (unless (string=? text "")
      (if (not (scheme-paren:balanced? editor start end))
          (print-error-msg "unmatched parenthesis")
          (let ((data (extended-read text)))
            (evaluating)
            (set! break? #f)
            (newline)
            (delta-print (myeval (cons 'begin data) the-global-environment) result-delta)
            (set! action_list data)
            (done done-text)
            (not-running)
            (set-ts-status)
            (transcript_prompt))))))

(define (eval-selection)
  (with-error-report
   (lambda ()
     (let ((editor (focused-editor)))
       (eval-editor-range editor (send editor get-start-position) (send editor get-end-position)
                          "DONE : Eval Selection")))))

(define (eval-window)
  (with-error-report
   (lambda ()
     (let ((editor (focused-editor)))
       (unless (eq? editor transcripteditor)
         (eval-editor-range editor 0 (send editor last-position) "DONE : Eval Window"))))))

(define (recalculate)
  (with-error-report
   (lambda ()
     (evaluating)
     (set! break? #f)
     (unless (and (null? action_list) (null? t_action_list))
       (newline)
       (delta-print (myeval (cons 'begin (append action_list t_action_list)) the-global-environment)
                    result-delta))
     (done "DONE : Recalculate")
     (not-running)
     (set-ts-status)
     (transcript_prompt))))

(define (insert-actions actions status done-text)
  (with-error-report
   (lambda ()
     (unless (null? actions)
       (send (focused-editor) insert (converttostring (cons 'begin actions) 0)))
     (send gfxwindow set-status-text status)
     (done done-text)
     (not-running)
     (set-ts-status)
     (transcript_prompt))))

(define (insert-transcript-actions)
  (insert-actions t_action_list "Inserting transcript actions..." "DONE : Insert transcript actions"))

(define (insert-all-actions)
  (insert-actions (append action_list t_action_list) "Inserting all actions..." "DONE : Insert all actions"))

(define (clear-transcript-actions)
  (send gfxwindow set-status-text "Clearing transcript actions...")
  (set! t_action_list '())
  (done "DONE : Clearing transcript actions")
  (not-running)
  (set-ts-status)
  (transcript_prompt))

(define (clear-all-actions)
  (send gfxwindow set-status-text "Clearing all actions...")
  (set! t_action_list '())
  (set! action_list '())
  (done "DONE : Clearing all actions")
  (set-ts-status)
  (not-running)
  (transcript_prompt))

(define (print-welcome)
  (delta-print welcome-text welcome-delta))

(define (environment-reset)
  (set! break? #f)
  (clearscreen)
  (setup-global-environment)
  (send transcripteditor erase)
  (print-welcome)
  (done "DONE: Reset")
  (set! lastinput 0)
  (set! t_action_list '())
  (set! action_list '())
  (set-ts-status)
  (transcript_prompt))

(define (clear-graphics-screen)
  (clearscreen)
  (done "DONE: Clear Graphics screen")
  (set-ts-status)
  (transcript_prompt))

(define (clear-text-in-window)
  (with-error-report
   (lambda ()
     (send (focused-editor) erase)
     (done "DONE: Clear text in window")
     (set-ts-status)
     (transcript_prompt))))

(define (click-break) (set! break? with_debugging?))

;; the check boxes "Allow Break" and "Eval Log"
(define (toggle-allow-break box)
  (set! with_debugging? (not with_debugging?))
  (send box set-value with_debugging?))

(define (toggle-eval-log box)
  (set! show_log? (not show_log?))
  (send box set-value show_log?))
