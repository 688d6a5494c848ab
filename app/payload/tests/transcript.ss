; Sprucetop's transcript loop and commands over a real text editor, with
; the windows, the focus and the framework's parenthesis check stood in.
; Run by the runtime image; argument: the directory of the application's
; sources.

(load-relative "sprucetop-canvas.ss")
(stand-in-canvas 200 200)

;; windows that keep their status text; the focused window and its editor
(define status-window%
  (class object% (editor)
    (public (status "") (set-status-text (lambda (t) (set! status t))) (get-editor (lambda () editor)))
    (sequence (super-init))))
(define transcripteditor (make-object text%))
(define program-editor (make-object text%))
(define transcriptwindow (make-object status-window% transcripteditor))
(define gfxwindow (make-object status-window% #f))
(define program-window (make-object status-window% program-editor))
(define focused program-window)
(define (get-top-level-focus-window) focused)

;; complete data only: brackets balance outside strings, and text is there
(define (scheme-paren:balanced? editor start end)
  (let ((text (send editor get-text start end)))
    (let loop ((i 0) (depth 0) (in-string #f) (seen #f))
      (if (= i (string-length text))
          (and seen (= depth 0) (not in-string))
          (let ((c (string-ref text i)))
            (cond (in-string (loop (+ i 1) depth (not (char=? c #\")) seen))
                  ((char=? c #\") (loop (+ i 1) depth #t #t))
                  ((char=? c #\() (loop (+ i 1) (+ depth 1) #f #t))
                  ((char=? c #\)) (and (> depth 0) (loop (+ i 1) (- depth 1) #f #t)))
                  ((char-whitespace? c) (loop (+ i 1) depth #f seen))
                  (else (loop (+ i 1) depth #f #t))))))))

(define break? #f)
(define with_debugging? #f)
(define show_log? #f)
(define (delta-of colour)
  (let ((d (make-object style-delta% 'change-nothing)))
    (send d set-delta-foreground colour)
    d))
(define output-delta (delta-of "purple"))
(define result-delta (delta-of "blue"))
(define error-delta (delta-of "red"))
(define warning-style-delta (delta-of "black"))
(define welcome-delta (delta-of "black"))

(for-each (lambda (file) (load (build-path source-dir file)))
          '("printing.ss" "turtles.ss" "primitives.ss" "environment.ss" "evaluator.ss" "logo-forms.ss"
            "help.ss" "transcript.ss"))
(setup-global-environment)

(define (text) (send transcripteditor get-text))
(define (status) (ivar transcriptwindow status))
;; whether the transcript ends with the text
(define (ends-with? tail)
  (let ((t (text)))
    (and (>= (string-length t) (string-length tail))
         (string=? (substring t (- (string-length t) (string-length tail)) (string-length t)) tail))))
;; types text at the end and presses Return
(define (enter typed)
  (send transcripteditor set-position (send transcripteditor last-position))
  (send transcripteditor insert typed)
  (driver-loop))
(define nl (string #\newline))
(define prompt (string-append nl "sPrUcEtOp> "))
;; the text the last entry added, from its input on
(define (reply-of typed)
  (let* ((before (string-length (text))))
    (enter typed)
    (substring (text) before (string-length (text)))))

(transcript_prompt)
(check 'first-prompt (text) prompt)
(check 'first-status (status) "(last 0 - /again - /help - 0 - 0)")

;; one datum evaluated, its value printed, a new prompt
(check 'value (reply-of "(+ 1 2)") (string-append "(+ 1 2)" nl "3" prompt))
(check 'status-after (status) "(last (+ 1 2) - /again - /help - 1 - 0)")
(check 'idle (ivar gfxwindow status) "Sprucetop 1.0: not running")
;; only the first datum counts
(check 'first-datum-only (reply-of "(define a 5) (+ a 1)") (string-append "(define a 5) (+ a 1)" nl "a" prompt))
;; /again evaluates the last input again and records it again
(check 'again (reply-of "/again") (string-append "/again" nl "a" prompt))
(check 'again-recorded t_action_list '((+ 1 2) (define a 5) (define a 5)))
;; /help shows the reference page; neither changes lastinput
(let ((r (reply-of "/help")))
  (check 'help-reference (substring r 0 (string-length (string-append "/help" nl (make-string 52 #\=))))
         (string-append "/help" nl (make-string 52 #\=))))
(check 'help-keeps-lastinput lastinput '(define a 5))
(check 'help-topic (let ((r (reply-of "/help turtle"))) (not (not (memv #\[ (string->list r))))) #t)
(check 'help-not-found (reply-of "/help 42") (string-append "/help 42" nl "42" nl "Topic not found!" prompt))

;; unbalanced input and an empty input do nothing at all
(define (nothing-happens typed)
  (let ((before (text)))
    (check (list 'nothing typed) (list (enter typed) (text)) (list #t (string-append before typed)))))
(nothing-happens "(forward tu")
(send transcripteditor erase)
(transcript_prompt)
(nothing-happens "")

;; Return with the caret inside the input takes the text before it
(send transcripteditor erase)
(transcript_prompt)
(send transcripteditor insert "(* 6 7)(+ 1")
(send transcripteditor set-position (- (send transcripteditor last-position) 4))
(driver-loop)
(check 'caret-inside (list lastinput (ends-with? prompt)) '((* 6 7) #t))

;; errors: reported, not recorded, a fresh prompt
(define recorded (length t_action_list))
(check 'error (reply-of "(car 1)")
       (string-append "(car 1)" nl "Error: car: expects argument of type <pair>; given 1" prompt))
(check 'error-not-recorded (length t_action_list) recorded)
(check 'no-datum (reply-of "   ") "   ")

;; Eval Selection and Eval Window from a program window
(send program-editor insert "(define b 10) (* b 2)")
(send program-editor set-position 0 13)
(eval-selection)
(check 'eval-selection action_list '((define b 10)))
(check 'eval-selection-done (ends-with? (string-append nl "b" nl "DONE : Eval Selection" prompt)) #t)
(eval-window)
(check 'eval-window action_list '((define b 10) (* b 2)))
(check 'eval-window-done (ends-with? (string-append nl "20" nl "DONE : Eval Window" prompt)) #t)
(send program-editor erase)
(send program-editor insert "(+ 1")
(send program-editor set-position 0 4)
(eval-selection)
(check 'unmatched (ends-with? (string-append nl "Error: unmatched parenthesis" prompt)) #t)
(check 'unmatched-keeps action_list '((define b 10) (* b 2)))

;; the history: inserted in write form, recalculated, cleared
(send program-editor erase)
(set! t_action_list '((display "hi")))
(insert-all-actions)
(check 'insert-all (send program-editor get-text) "(begin (define b 10) (* b 2) (display \"hi\"))")
(recalculate)
;; the last datum is the display: its value prints as nothing
(check 'recalculate (ends-with? (string-append nl "hi" nl "DONE : Recalculate" prompt)) #t)
(clear-all-actions)
(check 'cleared (list t_action_list action_list (status)) '(() () "(last (* 6 7) - /again - /help - 0 - 0)"))
(let ((before (string-length (text))))
  (recalculate)
  (check 'recalculate-empty (substring (text) before (string-length (text)))
         (string-append nl "DONE : Recalculate" prompt)))

;; Environment Reset forgets every definition
(environment-reset)
(check 'reset-text (text) (string-append welcome-text nl "DONE: Reset" prompt))
(check 'reset-forgets (reply-of "b") (string-append "b" nl "Error: Unbound variable b" prompt))

;; Break only while Allow Break is on
(click-break)
(check 'break-off break? #f)
(define box (make-object (class object% () (public (value #f) (set-value (lambda (v) (set! value v)))) (sequence (super-init)))))
(toggle-allow-break box)
(click-break)
(check 'break-on (list break? with_debugging? (ivar box value)) '(#t #t #t))

(end-checks)
