;; Small GUI helpers: busy cursors after a delay, the two-choice and
;; unsaved-changes dialogs, untitled names, clickback styles, reading an
;; editor's text. Nothing here touches the GUI before it is called.
(require-relative-library "guiutilss.ss")
(unit/sig framework:gui-utils^
  (import tolvin^)

  ;; Seconds before a busy cursor shows.
  (define cursor-delay
    (let ([delay 0.25])
      (case-lambda
       [() delay]
       [(seconds)
        (unless (and (real? seconds) (>= seconds 0)) (raise-type-error 'cursor-delay "non-negative real" seconds))
        (set! delay seconds)])))

  ;; Runs start after the delay unless cancelled first; the cancel
  ;; procedure runs end only when start has run.
  (define (delay-action seconds start end)
    (let ([lock (make-semaphore 1)] [started? #f] [cancelled? #f])
      (thread (lambda ()
                (sleep seconds)
                (semaphore-wait lock)
                (unless cancelled? (set! started? #t) (start))
                (semaphore-post lock)))
      (lambda ()
        (semaphore-wait lock)
        (set! cancelled? #t)
        (when started? (end))
        (semaphore-post lock))))

  (define (local-busy-cursor window thunk . delay)
    (let* ([seconds (if (null? delay) (cursor-delay) (car delay))]
           [watch (and window (make-object cursor% 'watch))]
           [old #f]
           [cancel (delay-action seconds
                                 (lambda ()
                                   (if window
                                       (begin (set! old (send window get-cursor)) (send window set-cursor watch))
                                       (begin-busy-cursor)))
                                 (lambda ()
                                   (if window (send window set-cursor old) (end-busy-cursor))))])
      (dynamic-wind void thunk cancel)))

  (define (show-busy-cursor thunk . delay)
    (apply local-busy-cursor #f thunk delay))

  (define untitled-count 0)
  (define (next-untitled-name)
    (set! untitled-count (+ untitled-count 1))
    (if (= untitled-count 1) "Untitled" (format "Untitled ~a" untitled-count)))

  (define (get-clickback-delta)
    (let ([d (make-object style-delta% 'change-underline #t)])
      (send d set-delta-foreground "BLUE")
      d))

  (define (get-clicked-clickback-delta)
    (let ([d (make-object style-delta%)])
      (send d set-delta-background "BLACK")
      d))

  ;; Snips that offer their contents as text.
  (define text-snip<%> (interface () get-text))

  ;; A procedure giving the characters of a text editor from start to end,
  ;; one at a time (a snip that is neither a string snip nor a text-snip<%>
  ;; comes whole), then eof.
  (define (read-snips/chars-from-text text . range)
    (let* ([start (if (null? range) 0 (car range))]
           [end (if (or (null? range) (null? (cdr range))) (send text last-position) (cadr range))]
           [pos start] [pending '()])
      (lambda ()
        (let loop ()
          (cond
           [(pair? pending) (let ([c (car pending)]) (set! pending (cdr pending)) c)]
           [(>= pos end) eof]
           [else
            (let* ([snip (send text find-snip pos 'after-or-none)])
              (if (not snip)
                  (begin (set! pos end) eof)
                  (let* ([snip-start (send text get-snip-position snip)]
                         [from (max pos snip-start)]
                         [to (min end (+ snip-start (send snip get-count)))])
                    (set! pos to)
                    (cond
                     [(is-a? snip string-snip%)
                      (set! pending (string->list (send text get-text from to)))
                      (loop)]
                     [(is-a? snip text-snip<%>)
                      (set! pending (string->list (send snip get-text)))
                      (loop)]
                     [else snip]))))])))))

  ;; An input port over a text editor's characters from start to end.
  (define (open-input-buffer buffer . range)
    (let ([start (if (null? range) 0 (car range))]
          [end (if (or (null? range) (null? (cdr range))) (send buffer last-position) (cadr range))])
      (open-input-string (send buffer get-text start end))))

  ;; The lines of a message, split at line ends.
  (define (lines s)
    (let loop ([i 0] [start 0] [acc '()])
      (cond
       [(= i (string-length s)) (reverse (cons (substring s start i) acc))]
       [(memv (string-ref s i) '(#\return #\newline)) (loop (+ i 1) (+ i 1) (cons (substring s start i) acc))]
       [else (loop (+ i 1) start acc)])))

  ;; A modal dialog with the message's lines and buttons (label answer
  ;; default?); closing it answers closing's result, or keeps
  ;; it open when that is the symbol disallow-close.
  (define (choice-dialog title message buttons parent closing)
    (let* ([answer #f]
           [d (make-object (class dialog% args
                             (override
                               [can-close? (lambda () (not (eq? (closing) 'disallow-close)))]
                               [on-close (lambda () (set! answer (closing)))])
                             (sequence (apply super-init args)))
                           title parent)]
           [text (make-object vertical-panel% d)]
           [row (make-object horizontal-panel% d)])
      (for-each (lambda (l) (make-object message% l text)) (lines message))
      (send text set-alignment 'left 'center)
      (send row set-alignment 'right 'center)
      (send row stretchable-height #f)
      (for-each (lambda (b)
                  (make-object button% (car b) row
                               (lambda (button event) (set! answer (cadr b)) (send d show #f))
                               (if (caddr b) '(border) '())))
                buttons)
      (send d center)
      (send d show #t)
      answer))

  (define (please-choose title a b parent)
    (lambda ()
      (bell)
      (message-box title (format "Please choose either ~s or ~s" a b) parent)
      'disallow-close))

  ;; (get-choice message true-label false-label [title [close-behaviour [parent]]]):
  ;; #t for the first button, #f for the second; with the close behaviour
  ;; disallow-close (the default) closing asks for a choice, otherwise it
  ;; answers the close behaviour.
  (define get-choice
    (case-lambda
     [(message true false) (get-choice message true false "Warning")]
     [(message true false title) (get-choice message true false title 'disallow-close)]
     [(message true false title behaviour) (get-choice message true false title behaviour #f)]
     [(message true false title behaviour parent)
      (choice-dialog title message (list (list true #t #t) (list false #f #f)) parent
                     (if (eq? behaviour 'disallow-close)
                         (please-choose title true false parent)
                         (lambda () behaviour)))]))

  ;; (unsaved-warning name action [can-save? [parent]]): 'continue, 'save or
  ;; 'cancel; without can-save? there is no "Save" button and "Cancel" is
  ;; the default.
  (define unsaved-warning
    (case-lambda
     [(name action) (unsaved-warning name action #f #f)]
     [(name action can-save?) (unsaved-warning name action can-save? #f)]
     [(name action can-save? parent)
      (let ([message (string-append "The file \"" name "\" is not saved.")]
            [anyway (list (string-append action " Anyway") 'continue #f)])
        (choice-dialog "Warning" message
                       (if can-save?
                           (list anyway (list "Save" 'save #t) (list "Cancel" 'cancel #f))
                           (list anyway (list "Cancel" 'cancel #t)))
                       parent
                       (lambda () 'cancel)))])))
