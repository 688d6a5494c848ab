; The class library's controls and standard dialogs, used from outside
; with the mouse and the keyboard. Arguments: a directory, where the
; program writes controls.txt (every check, one per line), and the path of
; windriver (its window-system build, which opens no console). It exits
; with 1 when a check failed.

(load-relative "checks.ss")
(open-check-log "controls.txt")

; Runs windriver with the words of each command in turn; whether each ran.
(define (drive-all commands) (map (lambda (c) (not (eq? (apply drive c) 'failed))) commands))

; ------------------------------------------------------------- the frame
(define events '())
(define (noter name) (lambda (c e) (set! events (append events (list (list name (send e get-event-type)))))))

(define f (make-object frame% "Controls"))
(define top (make-object horizontal-panel% f))
(define left (make-object vertical-panel% top))
(define right (make-object vertical-panel% top))
(send left set-alignment 'left 'top)
(send right set-alignment 'left 'top)
(define message (make-object message% "Every control of the library:" left))
(define button (make-object button% "&Press" left (noter 'button)))
(define check-box (make-object check-box% "&Wrap lines" left (noter 'check-box)))
(define radio (make-object radio-box% "Size" '("one" "two" "three") left (noter 'radio)))
(define slider (make-object slider% "Level" 0 10 left (noter 'slider) 5))
(define gauge (make-object gauge% "Progress" 10 left))
(send gauge set-value 6)
(define choice (make-object choice% "Fruit" '("apple" "banana" "cherry") right (noter 'choice)))
(define list-box (make-object list-box% "Items" '("red" "green" "blue") right (noter 'list-box)))
(define name (make-object text-field% "Name" right (noter 'name) "x"))
(define notes (make-object text-field% "Notes" right (noter 'notes) "" '(multiple)))
(send f show #t)
(wait-for (lambda () (send f is-shown?)))
; with a third argument, the program waits that many seconds (to look at it)
(when (> (vector-length argv) 2) (sleep/yield (string->number (vector-ref argv 2))))

; Each step: what windriver does, then the events the program must have
; seen and what its controls hold after them.
(define (step what commands want-events state want-state)
  (set! events '())
  (check (list 'driven what) (drive-all commands) (map (lambda (c) #t) commands))
  (wait-for (lambda () (>= (length events) (length want-events))))
  ; give stray extra events a chance to show
  (let ([stop (+ (current-milliseconds) 200)]) (wait-for (lambda () (> (current-milliseconds) stop))))
  (check (list 'events what) events want-events)
  (check (list 'state what) (state) want-state))

; windriver's click at the point X, Y of an area (from its right edge when
; X is negative)
(define (click-in area x y)
  (let-values ([(fx fy) (send f client->screen 0 0)] [(ax ay) (send area client->screen 0 0)])
    (list "click-at" "Controls" (number->string (+ (- ax fx) (if (< x 0) (+ (send area get-width) x) x)))
          (number->string (+ (- ay fy) y)))))

(define (focus-of) (let ([w (send f get-focus-window)]) (and w (send w get-label))))

(step 'button-clicked '(("click" "Controls" "&Press")) '((button button)) focus-of "&Press")
(step 'button-space '(("strokes" "Controls" "space")) '((button button)) focus-of "&Press")
; Tab walks the rows: the choice beside the button comes next
(step 'tab-to-choice '(("strokes" "Controls" "tab")) '() focus-of "Fruit")
(step 'check-box-clicked '(("click" "Controls" "&Wrap lines")) '((check-box check-box))
      (lambda () (send check-box get-value)) #t)
(step 'check-box-space '(("strokes" "Controls" "space")) '((check-box check-box)) (lambda () (send check-box get-value)) #f)
(step 'mnemonic '(("strokes" "Controls" "p")) '((button button)) focus-of "&Press")
(step 'radio-clicked '(("click" "Controls" "two")) '((radio radio-box)) (lambda () (send radio get-selection)) 1)
(step 'slider-clicked '(("click-class" "Controls" "ScrollBar" "0" "6" "6")) '((slider slider))
      (lambda () (send slider get-value)) 4)
; the arrows move the focus (a slider handles none); End goes to the maximum
(step 'slider-keys '(("focus" "Controls" "ScrollBar" "0") ("strokes" "Controls" "end"))
      '((slider slider)) (lambda () (send slider get-value)) 10)
(step 'list-clicked '(("click-class" "Controls" "nyLISTBOX" "0" "20" "6")) '((list-box list-box))
      (lambda () (send list-box get-selection)) 0)
(step 'list-down '(("strokes" "Controls" "down")) '((list-box list-box))
      (lambda () (list (send list-box get-selection) (send list-box get-string-selection))) '(1 "green"))
(step 'choice-down '(("focus" "Controls" "nyCOMBOBOX" "0") ("strokes" "Controls" "down")) '((choice choice))
      (lambda () (list (send choice get-selection) (send choice get-string-selection))) '(1 "banana"))
(step 'field-typed (list (click-in name -20 10) '("strokes" "Controls" "end") '("keys" "Controls" "ab"))
      '((name text-field) (name text-field)) (lambda () (send name get-value)) "xab")
(step 'field-return '(("strokes" "Controls" "return")) '((name text-field-enter)) (lambda () (send name get-value)) "xab")
; Tab walks the rows from the list through the slider into the single-line
; field, which comes in with its text selected
(step 'tab-into-field '(("click-class" "Controls" "nyLISTBOX" "0" "20" "6") ("strokes" "Controls" "tab" "tab"))
      '((list-box list-box))
      (lambda () (let ([e (send name get-editor)])
                   (list (focus-of) (send e get-start-position) (send e get-end-position) (send e last-position))))
      '("Name" 0 3 3))
(step 'notes-return (list (click-in notes -30 10) '("keys" "Controls" "a\n"))
      '((notes text-field) (notes text-field)) (lambda () (send notes get-value)) "a\n")

(set! events '())
(send name set-value "quiet")
(check-table "set-value"
  (list (list 'no-callback (lambda () (list (send name get-value) events)) '("quiet" ()))))

; --------------------------------------------------------------- edge cases
(define bitmap (make-object bitmap% 16 16))
(define wide-slider (make-object slider% #f 0 100 left void))
(define short-slider (make-object slider% #f 0 10 left void))
(define range-20 (make-object gauge% #f 20 left))
(define tall-gauge (make-object gauge% #f 120 left '(vertical)))
(define tall-slider (make-object slider% #f 0 100 left void 0 '(vertical plain)))
(define empty-choice (make-object choice% #f '() right void))
(define bitmap-radio (make-object radio-box% #f (list bitmap bitmap) left void))

(check-table "edge cases"
  (list
   (list 'slider-0-100-at-least-150 (lambda () (>= (send wide-slider min-width) 150)) #t)
   (list 'slider-0-10-at-least-33 (lambda () (>= (send short-slider min-width) 33)) #t)
   (list 'slider-stretches-along (lambda () (list (send wide-slider stretchable-width) (send wide-slider stretchable-height)))
         '(#t #f))
   ;; vertical ones lengthen and stretch in height
   (list 'vertical-gauge (lambda () (list (>= (send tall-gauge min-height) 120) (send tall-gauge stretchable-width)
                                          (send tall-gauge stretchable-height)))
         '(#t #f #t))
   (list 'vertical-slider (lambda () (list (>= (send tall-slider min-height) 150) (send tall-slider stretchable-width)
                                           (send tall-slider stretchable-height)))
         '(#t #f #t))
   (list 'slider-style (lambda () (error-text (lambda () (make-object slider% #f 0 1 left void 0 '(plain)))))
         "initialization for slider%: expects argument of type <style list including vertical, or horizontal>; given (plain)")
   (list 'slider-out-of-range (lambda () (error-text (lambda () (send slider set-value 11))))
         "set-value in slider%: slider's range is 0 to 10; cannot set the value to: 11")
   (list 'gauge-11-of-10 (lambda () (error-text (lambda () (send gauge set-value 11))))
         "set-value in gauge%: gauge's range is 0 to 10; cannot set the value to: 11")
   (list 'gauge-11-of-20 (lambda () (send range-20 set-value 11) (send range-20 get-value)) 11)
   (list 'gauge-range (lambda () (error-text (lambda () (send gauge set-range 0))))
         "set-range in gauge%: expects argument of type <exact integer in [1, 10000]>; given 0")
   (list 'empty-choice (lambda () (list (send empty-choice get-selection) (send empty-choice get-string-selection)
                                        (send empty-choice get-number)))
         '(#f #f 0))
   (list 'empty-choice-index (lambda () (error-text (lambda () (send empty-choice get-string 0))))
         "get-string in choice%: control has no items; given index: 0")
   (list 'choice-index (lambda () (error-text (lambda () (send choice set-selection 3))))
         "set-selection in choice%: control has only 3 items, indexed 0 to 2; given out-of-range index: 3")
   (list 'list-index (lambda () (error-text (lambda () (send list-box get-string 5))))
         "get-string in list-box%: list has only 3 items, indexed 0 to 2; given out-of-range index: 5")
   (list 'missing-string (lambda () (error-text (lambda () (send choice set-string-selection "durian"))))
         "set-string-selection in choice%: no item matching the given string: \"durian\"")
   (list 'string-selection (lambda () (send list-box set-string-selection "blue") (send list-box get-selection)) 2)
   (list 'find-string (lambda () (list (send choice find-string "cherry") (send choice find-string "durian"))) '(2 #f))
   (list 'list-data (lambda () (send list-box append "black" 'dark) (list (send list-box get-data 3) (send list-box get-number)))
         '(dark 4))
   (list 'list-multiple (lambda ()
                          (let ([l (make-object list-box% #f '("a" "b" "c") right void '(multiple))])
                            (send l select 0) (send l select 2)
                            (list (send l get-selections) (send l is-selected? 1))))
         '((0 2) #f))
   ;; deselecting a row leaves the selection of the other rows
   (list 'single-deselect-other (lambda ()
                                  (let ([l (make-object list-box% #f '("a" "b" "c") right void)])
                                    (send l select 1)
                                    (send l select 2 #f)
                                    (let ([kept (list (send l get-selection) (send l is-selected? 1))])
                                      (send l select 1 #f)
                                      (list kept (send l get-selection) (send l get-selections)))))
         '((1 #t) #f ()))
   (list 'multiple-deselect-other (lambda ()
                                    (let ([l (make-object list-box% #f '("a" "b" "c") right void '(extended))])
                                      (send l select 0) (send l select 2) (send l select 1 #f)
                                      (let ([kept (send l get-selections)])
                                        (send l select 2 #f)
                                        (list kept (send l get-selections)))))
         '((0 2) (0)))
   (list 'radio-mixed (lambda () (error-text (lambda () (make-object radio-box% #f (list "a" bitmap) left void))))
         "initialization for radio-box%: expects argument of type <non-empty list of strings or bitmap% objects>; given (\"a\" #<object:bitmap%>)")
   (list 'radio-bitmaps (lambda () (list (eq? (send bitmap-radio get-item-label 1) bitmap)
                                         (send bitmap-radio get-item-plain-label 1)))
         '(#t #f))
   (list 'radio-button-enabled (lambda () (send radio enable 1 #f) (list (send radio is-enabled? 1) (send radio is-enabled? 0)
                                                                        (send radio is-enabled?)))
         '(#f #t #t))
   (list 'radio-no-button (lambda () (error-text (lambda () (send radio enable 3 #t))))
         "enable in radio-box%: no such button: 3")
   (list 'notes-wrap (lambda () (send notes set-value "many words that will not fit on one line of the field")
                             (> (send (send notes get-editor) last-line) 0))
         #t)
   (list 'name-does-not-wrap (lambda () (send name set-value "many words that will not fit on one line of the field")
                                  (send (send name get-editor) last-line))
         0)
   (list 'field-multiple-style (lambda () (error-text (lambda () (make-object text-field% "x" right void "" '()))))
         "initialization for text-field%: expects argument of type <style list including single, or multiple>; given ()")
   (list 'list-style (lambda () (error-text (lambda () (make-object list-box% #f '() right void '(single single)))))
         "initialization for list-box%: expects argument of type <style list, single allowed only once>; given (single single)")
   (list 'slider-bound (lambda () (error-text (lambda () (make-object slider% #f 0 20000 left void))))
         "initialization for slider%: expects argument of type <exact integer in [-10000, 10000]>; given 20000")
   (list 'choice-strings (lambda () (error-text (lambda () (make-object choice% #f '(a) right void))))
         "initialization for choice%: expects argument of type <list of strings>; given (a)")))

; A message is as wide as its text: the widest line a message box shows
; keeps its last character inside the control.
(define long-text "Do you want to save the changes before closing?")
(define long-message (make-object message% long-text left))
(check-table "message width"
  (list (list 'fits-its-text
              (lambda ()
                (let-values ([(w h) (get-window-text-extent long-text (send left get-label-font))])
                  (>= (send long-message get-width) w)))
              #t)))

; ----------------------------------------------------------------- dialogs
; Runs the windriver commands one after another in a thread while THUNK
; shows a dialog; THUNK's answer once both are done.
(define (answer-with commands thunk)
  (let* ([ran '()]
         [t (thread (lambda () (set! ran (drive-all commands))))]
         [answer (thunk)])
    (wait-for (lambda () (not (thread-running? t))))
    (check (list 'driven commands) ran (map (lambda (c) #t) commands))
    answer))

; The dialog titled TITLE among the top-level windows, or #f.
(define (window-titled title)
  (ormap (lambda (w) (and (equal? (send w get-label) title) (send w is-shown?) w)) (get-top-level-windows)))

(define (setup-summary s)
  (and s (let ([x (box 0)] [y (box 0)])
           (send s get-scaling x y)
           (list (send s get-paper-name) (send s get-orientation) (unbox x) (unbox y) (send s get-level-2)))))

(define initial-setup (make-object ps-setup%))
(send initial-setup set-scaling 2 3)
(send initial-setup set-paper-name "A3 297 x 420 mm")
(send initial-setup set-level-2 #f)

(check-table "dialogs"
  (list
   (list 'message-box-yes (lambda () (answer-with '(("press" "Question" "Yes"))
                                                  (lambda () (message-box "Question" "Save the changes?" #f '(yes-no)))))
         'yes)
   (list 'message-box-closed-yes-no (lambda () (answer-with '(("close" "Question"))
                                                            (lambda () (message-box "Question" "Quit?" #f '(yes-no)))))
         'no)
   (list 'message-box-closed-ok-cancel (lambda () (answer-with '(("close" "Question"))
                                                               (lambda () (message-box "Question" "Go?" #f '(ok-cancel)))))
         'cancel)
   (list 'text-typed (lambda () (answer-with '(("keys" "Name" "ann") ("strokes" "Name" "return"))
                                             (lambda () (get-text-from-user "Name" "Your name:" #f "old"))))
         "ann")
   (list 'choice-picked (lambda () (answer-with '(("focus" "Pick" "nyLISTBOX" "0") ("strokes" "Pick" "down")
                                                  ("press" "Pick" "Ok"))
                                                (lambda () (get-choices-from-user "Pick" "Fruit:" '("apple" "pear" "plum")))))
         '(1))
   (list 'choice-initial (lambda () (answer-with '(("press" "Pick" "Ok"))
                                                 (lambda () (get-choices-from-user "Pick" "Fruit:" '("apple" "pear" "plum")
                                                                                   #f '(2)))))
         '(2))
   (list 'choice-cancelled (lambda () (answer-with '(("press" "Pick" "Cancel"))
                                                   (lambda () (get-choices-from-user "Pick" #f '("a" "b") #f '(0)))))
         #f)
   (list 'setup-landscape (lambda () (setup-summary
                                      (answer-with '(("click" "PostScript Setup" "Landscape")
                                                     ("click" "PostScript Setup" "PostScript Level 2")
                                                     ("press" "PostScript Setup" "Ok"))
                                                   (lambda () (get-ps-setup-from-user #f #f initial-setup)))))
         '("A3 297 x 420 mm" landscape 2.0 3.0 #t))
   (list 'setup-cancelled (lambda () (answer-with '(("press" "PostScript Setup" "Cancel"))
                                                  (lambda () (get-ps-setup-from-user #f #f initial-setup))))
         #f)))

; The heights of the choice list, read while it is shown; the dialog is
; then hidden from inside and answers #f.
(define (choice-list-height n)
  (let* ([height #f]
         [t (thread (lambda ()
                      (wait-for (lambda () (window-titled "Many")))
                      (let ([d (window-titled "Many")])
                        (set! height (send d get-height))
                        (send d show #f))))])
    (list (get-choices-from-user "Many" "Choose:" (let loop ([i 0]) (if (= i n) '() (cons (number->string i) (loop (+ i 1))))))
          height)))

; A scale field emptied keeps the initial scale.
(define (setup-with-empty-scale)
  (thread (lambda ()
            (wait-for (lambda () (window-titled "PostScript Setup")))
            (let loop ([l (list (window-titled "PostScript Setup"))])
              (for-each (lambda (w)
                          (cond [(and (is-a? w text-field%) (equal? (send w get-label) "Horizontal Scale:"))
                                 (send w set-value "")]
                                [(is-a? w area-container<%>) (loop (send w get-children))]))
                        l))))
  (setup-summary (answer-with '(("press" "PostScript Setup" "Ok"))
                              (lambda () (get-ps-setup-from-user #f #f initial-setup)))))

; What INSPECT finds in the dialog TITLE while it is shown; the dialog is
; then hidden from inside.
(define (inspect-dialog title inspect show)
  (let* ([found #f]
         [t (thread (lambda ()
                      (wait-for (lambda () (window-titled title)))
                      (let ([d (window-titled title)])
                        (set! found (inspect d))
                        (send d show #f))))])
    (show)
    (wait-for (lambda () (not (thread-running? t))))
    found))

(define (first-child-of d) (car (send d get-children)))
(define (lines n) (let loop ([i 0]) (if (= i n) "" (string-append "short line" (string #\newline) (loop (+ i 1))))))

(define list-dir (string-append out "/list"))
(unless (directory-exists? list-dir) (make-directory list-dir))
(for-each (lambda (name) (close-output-port (open-output-file (string-append list-dir "/" name) 'truncate)))
          '("a.txt" "b.txt"))

(check-table "dialog details"
  (list
   (list 'choices-30-high (lambda () (choice-list-height 30)) '(#f 300))
   (list 'choices-5-high (lambda () (choice-list-height 5)) '(#f 150))
   (list 'emptied-scale-kept (lambda () (setup-with-empty-scale)) '("A3 297 x 420 mm" portrait 2.0 3.0 #f))
   (list 'single-with-two (lambda () (error-text (lambda () (get-choices-from-user "t" "m" '("a" "b") #f '(0 1)))))
         "get-choices-from-user: multiple initial-selection indices provided with single style: (0 1)")
   (list 'initial-out-of-range (lambda () (error-text (lambda () (get-choices-from-user "t" "m" '("a" "b") #f '(2)))))
         "get-choices-from-user: inital-selection list specifies an out-of-range index (2 choices provided): 2")
   (list 'choices-strings (lambda () (error-text (lambda () (get-choices-from-user "t" "m" '(1)))))
         "get-choices-from-user: expects argument of type <list of strings>; given (1)")
   (list 'no-dialog-left (lambda () (window-titled "t")) #f)
   ;; one line: one centred message; "&" shows as itself
   (list 'one-line (lambda () (inspect-dialog "One" (lambda (d) (list (send (first-child-of d) get-label)
                                                                      (call-with-values (lambda () (send d get-alignment)) list)))
                                              (lambda () (message-box "One" "Salt & pepper?"))))
         '("Salt && pepper?" (center center)))
   (list 'several-lines (lambda () (inspect-dialog "Two" (lambda (d) (list (length (send d get-children))
                                                                           (call-with-values (lambda () (send d get-alignment)) list)))
                                                   (lambda () (message-box "Two" (lines 3)))))
         ;; three lines, the empty one after the last line feed, and the buttons
         '(5 (left center)))
   (list 'ten-lines-in-an-editor (lambda () (inspect-dialog "Ten" (lambda (d) (is-a? (first-child-of d) message%))
                                                            (lambda () (message-box "Ten" (lines 9)))))
         #f)
   (list 'long-line-in-an-editor (lambda () (inspect-dialog "Wide" (lambda (d) (is-a? (first-child-of d) message%))
                                                            (lambda () (message-box "Wide" (make-string 60 #\w)))))
         #f)
   (list 'file-list (lambda () (map (lambda (p) (let-values ([(base name dir?) (split-path p)]) name))
                                    (or (answer-with '(("fill" "Files" "\"a.txt\" \"b.txt\"") ("press" "Files" "Open"))
                                                     (lambda () (get-file-list "Files" #f list-dir)))
                                        '())))
         '("a.txt" "b.txt"))
   (list 'colour-confirmed (lambda () (let ([c (answer-with '(("press" "Color" "OK"))
                                                             (lambda () (get-color-from-user "Colour" #f (make-object color% 10 20 30))))])
                                        (and c (list (send c red) (send c green) (send c blue)))))
         '(10 20 30))
   (list 'font-cancelled (lambda () (answer-with '(("press" "Font" "Cancel")) (lambda () (get-font-from-user "Font"))))
         #f)
   (list 'colour-message (lambda () (error-text (lambda () (get-color-from-user 5))))
         "get-color-from-user: expects argument of type <string or #f>; given 5")
   (list 'font-initial (lambda () (error-text (lambda () (get-font-from-user #f #f 'big))))
         "get-font-from-user: expects argument of type <font% object or #f>; given big")
   (list 'setup-initial (lambda () (error-text (lambda () (get-ps-setup-from-user #f #f 'a4))))
         "get-ps-setup-from-user: expects argument of type <ps-setup% object or #f>; given a4")
   (list 'file-list-cancelled (lambda () (answer-with '(("press" "Files" "Cancel")) (lambda () (get-file-list "Files" #f list-dir))))
         #f)))

; ----------------------------------------------------------------- utilities
(check-table "utilities"
  (list
   (list 'faces (lambda () (map get-family-builtin-face '(modern roman default symbol swiss)))
         '("Courier New" "Times New Roman" "MS Sans Serif" "Symbol" "Arial"))
   (list 'face-family (lambda () (error-text (lambda () (get-family-builtin-face 'fancy))))
         "get-family-builtin-face: expects argument of type <family symbol>; given fancy")
   (list 'extent (lambda () (let-values ([(w h) (get-window-text-extent "Hello" (make-object font% 12 'swiss 'normal 'normal))])
                              (list (and (exact? w) (> w 0)) (and (exact? h) (> h 0)))))
         '(#t #t))
   (list 'sleep-yield-handles-events
         (lambda () (let ([ran? #f])
                      (queue-callback (lambda () (set! ran? #t)))
                      (list (void? (sleep/yield 0.1)) ran?)))
         '(#t #t))
   (list 'sleep-yield-negative (lambda () (error-text (lambda () (sleep/yield -1))))
         "sleep/yield: expects argument of type <non-negative real number>; given -1")))

(send f show #f)
(end-checks)
