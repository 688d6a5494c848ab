;; The preferences dialog, loaded by framework.ss: its categories and
;; panels, the check boxes clicked and the buttons pressed from outside,
;; Cancel reading the file again, and the fonts panel's settings entries;
;; the splash window.

(define (window-titled title)
  (let loop ([l (get-top-level-windows)])
    (cond [(null? l) #f]
          [(and (is-a? (car l) frame%) (equal? (send (car l) get-label) title)) (car l)]
          [else (loop (cdr l))])))
;; the dialog once it has shown (hidden windows are not listed)
(define the-prefs-window #f)
(define (prefs-window)
  (or the-prefs-window (begin (set! the-prefs-window (window-titled "Preferences")) the-prefs-window)))
(define (areas-of-class w class) (filter-rows (lambda (a) (is-a? a class)) (areas-below w)))
(define (labels-of w class) (map (lambda (a) (send a get-label)) (areas-of-class w class)))
(define (category) (car (areas-of-class (prefs-window) choice%)))
(define (categories) (let ([c (category)]) (build-list (send c get-number) (lambda (i) (send c get-string i)))))
(define (check-box-named label)
  (let loop ([l (areas-of-class (prefs-window) check-box%)])
    (cond [(null? l) #f] [(equal? (send (car l) get-label) label) (car l)] [else (loop (cdr l))])))

;; An entry of the section "tolvin" of the settings file at the setup-file
;; path, "" when absent.
(define (setting entry)
  (let ([b (box "")])
    (get-resource "tolvin" entry b (find-graphical-system-path 'setup-file))
    (unbox b)))

;; Runs windriver on the preferences window while this thread handles its
;; events, then waits until done? holds.
(define (driven done? . args)
  (let* ([p (apply process* windriver args)] [control (list-ref p 4)] [deadline (+ (current-milliseconds) 20000)])
    (close-input-port (car p))
    (close-output-port (cadr p))
    (close-input-port (list-ref p 3))
    (let wait ()
      (yield)
      (when (and (or (eq? (control 'status) 'running) (not (done?))) (< (current-milliseconds) deadline))
        (sleep 0.02)
        (wait)))
    (done?)))

(define general-labels
  '("Highlight between matching parens" "Correct parens" "Flash paren match" "Auto-save files"
    "Map delete to backspace" "Verify exit" "Ask before changing save format" "Wrap words in editor buffers"
    "Show status-line" "Count line and column numbers from one"
    "Display line numbers in buffer; not character offsets" "Enable keybindings in menus"
    "Automatically print to postscript file" "Use separate dialog for searching"))

(check-table "preferences dialog"
  `(("(preferences:add-general-panel) (preferences:add-general-panel)
      (preferences:set 'framework:verify-exit #t)
      (preferences:set 'framework:delete-forward? #t)
      (preferences:show-dialog)
      (list (send (prefs-window) is-shown?) (categories) (send (category) get-selection))"
     "(#t (\"General\") 0)")
    ;; show-dialog saved first
    ("(saved-entry 'framework:verify-exit)" "(framework:verify-exit #t)")
    ("(equal? (labels-of (prefs-window) check-box%) general-labels)" "#t")
    ;; the boxes show their keys, delete inverted, the print mode as postscript
    ("(map (lambda (l) (send (check-box-named l) get-value))
           '(\"Verify exit\" \"Map delete to backspace\" \"Automatically print to postscript file\"))"
     "(#t #f #f)")
    ("(preferences:set 'framework:print-output-mode 'postscript)
      (send (check-box-named \"Automatically print to postscript file\") get-value)"
     "#t")
    ;; a click sets the key; Cancel hides the dialog and reads the file again
    ("(driven (lambda () (not (preferences:get 'framework:verify-exit))) \"press\" \"Preferences\" \"Verify exit\")"
     "#t")
    ("(driven (lambda () (not (send (prefs-window) is-shown?))) \"press\" \"Preferences\" \"Cancel\")
      (list (preferences:get 'framework:verify-exit) (preferences:get 'framework:print-output-mode)
            (send (check-box-named \"Verify exit\") get-value))"
     "(#t standard #t)")
    ;; OK saves and hides
    ("(preferences:show-dialog)
      (driven (lambda () (not (preferences:get 'framework:delete-forward?))) \"press\" \"Preferences\" \"Map delete to backspace\")
      (driven (lambda () (not (send (prefs-window) is-shown?))) \"press\" \"Preferences\" \"OK\")
      (list (preferences:get 'framework:delete-forward?) (saved-entry 'framework:delete-forward?))"
     "(#f (framework:delete-forward? #f))")
    ;; a panel added while the dialog exists is made at once and chosen: the
    ;; fonts panel, faces from the settings file and the size slider
    ("(preferences:add-font-panel) (preferences:show-dialog)
      (list (categories) (send (category) get-selection) (length (labels-of (prefs-window) button%)))"
     "((\"General\" \"Default Fonts\") 1 8)")
    ("(labels-of (prefs-window) message%)"
     ,(format "~s" (append (apply append
                                  (map (lambda (f) (list (string-append f ": Default Value")
                                                         "The quick brown fox jumped over the lazy dogs."))
                                       '("Default" "Decorative" "Modern" "Roman" "Script" "Swiss")))
                           (list "Restart to see font changes"))))
    ;; each row's face shows whole whichever face is chosen
    ("(let ([font (send (send (car (areas-of-class (prefs-window) message%)) get-parent) get-label-font)])
        (map (lambda (m)
               (let ([family (car (regexp-match \"^[A-Za-z]+: \" (send m get-label)))])
                 (andmap (lambda (face)
                           (let-values ([(w h) (get-window-text-extent (string-append family face) font)])
                             (<= w (send m get-width))))
                         (get-face-list))))
             (filter-rows (lambda (m) (regexp-match \": \" (send m get-label))) (areas-of-class (prefs-window) message%))))"
     "(#t #t #t #t #t #t)")
    ("(send (car (areas-of-class (prefs-window) slider%)) get-value)" "10")
    ;; Change on the first row: the second choice of the "Fonts" list, in
    ;; the settings file and the row
    ("(let ([r (with-dialogs-answered
                (lambda (title lines) (list (list \"strokes\" title \"down\") (list \"press\" title \"Ok\")))
                (lambda () (driven (lambda () (not (equal? (setting \"ScreenDefault__\") \"\"))) \"press\" \"Preferences\" \"Change\")))])
        (list (map car (cadr r)) (equal? (setting \"ScreenDefault__\") (car (get-face-list)))
              (equal? (car (labels-of (prefs-window) message%)) (string-append \"Default: \" (car (get-face-list))))
              (equal? (preferences:get (string->symbol \"framework:Default\")) (car (get-face-list)))))"
     "((\"Fonts\") #t #t #t)")
    ("(preferences:hide-dialog)
      (preferences:add-panel \"Extra\" (lambda (parent) (let ([p (make-object vertical-panel% parent)]) (make-object message% \"extra panel\" p) p)))
      (preferences:show-dialog)
      (list (categories) (send (category) get-selection) (labels-of (prefs-window) message%))"
     "((\"General\" \"Default Fonts\" \"Extra\") 2 (\"extra panel\"))")
    ("(preferences:add-panel \"Bad\" (lambda (parent) 5))"
     error ,(format "expected the result of the function passed to preferences:add-panel to implement the area-container% interface. Got 5~n"))
    ("(categories)" "(\"General\" \"Default Fonts\" \"Extra\")")
    ("(preferences:hide-dialog) (send (prefs-window) is-shown?)" "#f")))

(define splash (require-library "splash.ss" "framework"))
(check-table "splash"
  '(("(let-values ([(step close) (splash \"Starting\" (build-path icons \"anchor.gif\") 3)])
        (let ([w (window-titled \"Starting\")])
          (step) (step) (step) (step)
          (let ([gauge (car (areas-of-class w gauge%))]
                [picture (send (car (areas-of-class w message%)) get-label)])
            (list (send w is-shown?) (send gauge get-value) (send picture get-width) (begin (close) (send w is-shown?))))))"
     "(#t 3 16 #f)")
    ("(let-values ([(step close) (splash \"Plain\" #f 2)])
        (begin0 (areas-of-class (window-titled \"Plain\") message%) (close)))"
     "()")
    ("(splash \"Starting\" #f 0)" error "splash: expects argument of type <exact positive integer>; given 0")))
