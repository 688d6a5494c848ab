;; Preferences: current values, defaults with their checkers, site defaults,
;; stored forms, callbacks; the preferences file; the dialog and its panels.
(require-relative-library "frameworks.ss")
(unit/sig framework:preferences^
  (import [exn : framework:exn^]
          [prefs-file : framework:prefs-file^]
          tolvin^
          kvlib:function^
          kvlib:pretty-print^)

  ;; A value read from the file and not yet converted back.
  (define-struct marshalled (data))

  (define preferences (make-hash-table))    ; key -> value or marshalled
  (define defaults (make-hash-table))       ; key -> (default . checker)
  (define saved-defaults (make-hash-table)) ; key -> stored form from the site file
  (define marshalling (make-hash-table))    ; key -> (marshall . unmarshall)
  (define callbacks (make-hash-table))      ; key -> list of procedures, in the order added

  (define none (string->uninterned-symbol "none"))
  (define (lookup table key) (hash-table-get table key (lambda () none)))
  (define (key-callbacks key) (hash-table-get callbacks key (lambda () '())))

  (define (unknown key)
    (raise (exn:make-unknown-preference (format "attempted to get unknown preference: ~a" key)
                                        (current-continuation-marks))))

  (define (unmarshall key data)
    (let ([m (lookup marshalling key)])
      (if (eq? m none) data ((cdr m) data))))

  (define (marshall key value)
    (let ([m (lookup marshalling key)])
      (if (eq? m none) value ((car m) value))))

  (define (error-text e) (if (exn? e) (exn-message e) (format "~s" e)))

  ;; The value of a stored form: unmarshalled, checked, passed through the
  ;; callbacks; the default stands in wherever one of those refuses.
  (define (ready-value key data)
    (let* ([default (lookup defaults key)]
           [fallback (lambda () (if (eq? default none) (unknown key) (car default)))]
           [value (with-handlers ([(lambda (e) #t)
                                   (lambda (e)
                                     (message-box (format "Error unmarshalling ~a preference" key) (error-text e))
                                     (fallback))])
                    (unmarshall key data))]
           [value (if (or (eq? default none) ((cdr default) value)) value (fallback))])
      (if (andmap (lambda (f) (f key value)) (key-callbacks key)) value (fallback))))

  (define (get key)
    (let ([v (lookup preferences key)])
      (cond
       [(eq? v none) (unknown key)]
       [(marshalled? v)
        (let ([value (ready-value key (marshalled-data v))])
          (hash-table-put! preferences key value)
          value)]
       [else v])))

  (define (set key value)
    (when (andmap (lambda (f) (f key value)) (key-callbacks key))
      (hash-table-put! preferences key value)))

  (define (set-default key value checker)
    (let* ([saved (lookup saved-defaults key)]
           [saved (if (eq? saved none)
                      none
                      (with-handlers ([(lambda (e) #t) (lambda (e) none)]) (unmarshall key saved)))]
           [value (if (and (not (eq? saved none)) (checker saved)) saved value)]
           [result (checker value)])
      (unless result
        (raise (exn:make-exn (format "~s: checker (~s) returns ~s for ~s, expected #t~n" key checker result value)
                             (current-continuation-marks))))
      (when (eq? (lookup preferences key) none)
        (hash-table-put! preferences key value))
      (hash-table-put! defaults key (cons value checker))))

  (define (add-callback key f)
    (hash-table-put! callbacks key (append (key-callbacks key) (list f)))
    (lambda ()
      (hash-table-put! callbacks key (let loop ([l (key-callbacks key)])
                                       (cond [(null? l) '()]
                                             [(eq? (car l) f) (cdr l)]
                                             [else (cons (car l) (loop (cdr l)))])))))

  (define (set-un/marshall key marshall unmarshall)
    (unless (eq? (lookup defaults key) none)
      (error 'set-un/marshall "must be called before set-default for ~s" key))
    (hash-table-put! marshalling key (cons marshall unmarshall)))

  (define (restore-defaults)
    (hash-table-for-each defaults (lambda (key default) (set key (car default)))))

  ;; ------------------------------------------------------------ the file

  ;; The entries as stored, sorted by key. A converter that raises escapes.
  (define (stored-entries)
    (let ([entries (hash-table-map preferences
                                   (lambda (key v)
                                     (list key (if (marshalled? v) (marshalled-data v) (marshall key v)))))])
      (quicksort entries (lambda (a b) (string<=? (format "~a" (car a)) (format "~a" (car b)))))))

  ;; Keys and values read back with their letter case: the font keys are
  ;; capitalised as written.
  (define (read-exact port) (parameterize ([read-case-sensitive #t]) (#%read port)))

  ;; Does the stored form read back as itself? A value that does not (an
  ;; object, a procedure) would make the whole file unreadable.
  (define (writable? data)
    (let ([text (let ([port (open-output-string)]) (write data port) (get-output-string port))])
      (with-handlers ([(lambda (e) (not (exn:misc:user-break? e))) (lambda (e) #f)])
        (let* ([port (open-input-string text)] [back (read-exact port)])
          (and (eof-object? (read-exact port)) (equal? back data))))))

  ;; The file holds the entries that can be written; the others are left
  ;; out and named in the "Error saving preferences" box. The text is made
  ;; before the file is opened, so a failure leaves the old file whole.
  (define (save)
    (let* ([entries (stored-entries)]
           [unwritable (filter (lambda (e) (not (writable? (cadr e)))) entries)]
           [text (let ([port (open-output-string)])
                   (pretty-print (filter (lambda (e) (not (memq e unwritable))) entries) port)
                   (get-output-string port))])
      (unless (null? unwritable)
        (message-box "Error saving preferences"
                     (apply string-append
                            (map (lambda (e)
                                   (format "the value of ~a cannot be written, so it is not saved: ~a~n"
                                           (car e) (cut-text (format "~s" (cadr e)))))
                                 unwritable))))
      (with-handlers ([(lambda (e) (not (exn:misc:user-break? e)))
                       (lambda (e) (message-box "Error saving preferences" (error-text e)) #f)])
        (let ([port (open-output-file (prefs-file:get-preferences-filename) 'text 'truncate)])
          (dynamic-wind void (lambda () (display text port)) (lambda () (close-output-port port))))
        #t)))

  (define (cut-text s)
    (if (> (string-length s) 150) (string-append (substring s 0 147) "...") s))

  ;; The well-formed entries (key stored-form) of the file's content; each
  ;; malformed one reported in the "Preferences" box.
  (define (good-entries filename content)
    (let ([bad (lambda (reason what)
                 (message-box "Preferences"
                              (format "found bad pref in ~a: ~a~n~a" filename reason (cut-text (format "~s" what)))))])
      (let loop ([l content] [acc '()])
        (cond
         [(null? l) (reverse acc)]
         [(not (pair? l)) (bad "expected a pair" l) (reverse acc)]
         [else
          (let ([e (car l)])
            (cond
             [(not (pair? e)) (bad "expected pair of pair" e) (loop (cdr l) acc)]
             [(not (pair? (cdr e))) (bad "expected pair of two pairs" e) (loop (cdr l) acc)]
             [(not (null? (cddr e))) (bad "expected null after two pairs" e) (loop (cdr l) acc)]
             [else (loop (cdr l) (cons e acc))]))]))))

  ;; The file's content, or none when it is missing or does not read; the
  ;; file is closed either way.
  (define (file-content filename)
    (if (file-exists? filename)
        (with-handlers ([(lambda (e) (not (exn:misc:user-break? e)))
                         (lambda (e)
                           (message-box "Error reading preferences"
                                        (format "Error reading preferences~n~a" (error-text e)))
                           none)])
          (let ([port (open-input-file filename 'text)])
            (dynamic-wind void (lambda () (read-exact port)) (lambda () (close-input-port port)))))
        none))

  (define (entries-of filename)
    (let ([content (file-content filename)])
      (if (eq? content none) '() (good-entries filename content))))

  (define (read)
    (for-each
     (lambda (entry)
       (let ([key (car entry)] [data (cadr entry)])
         (cond
          [(not (eq? (lookup marshalling key) none))
           (let ([value (with-handlers ([(lambda (e) (not (exn:misc:user-break? e)))
                                         (lambda (e)
                                           (message-box (format "Error unmarshalling ~a preference" key)
                                                        (error-text e))
                                           none)])
                          (unmarshall key data))])
             (unless (eq? value none) (set key value)))]
          [(eq? (lookup preferences key) none)
           (hash-table-put! preferences key (make-marshalled data))]
          [else (set key data)])))
     (entries-of (prefs-file:get-preferences-filename))))

  ;; The site defaults: "prefs.ss" of the "defaults" collection's folder.
  (let ([file (build-path (collection-path "defaults") "prefs.ss")])
    (when (file-exists? file)
      (for-each (lambda (entry) (hash-table-put! saved-defaults (car entry) (cadr entry)))
                (entries-of file))))

  ;; ---------------------------------------------------------- the dialog

  (define panels '()) ; (title . maker), in the order added
  (define dialog #f)
  (define category #f)
  (define single #f)
  (define made '()) ; the made panels, in the order of panels

  ;; The panel made for an entry of panels; a maker whose result is not a
  ;; container loses its entry, so that the dialog can be made without it.
  (define (make-panel entry)
    (let ([p ((cdr entry) single)])
      (unless (is-a? p area-container<%>)
        (set! panels (remq entry panels))
        (raise (exn:make-exn
                (format "expected the result of the function passed to preferences:add-panel to implement the area-container% interface. Got ~a~n" p)
                (current-continuation-marks))))
      p))

  (define (select! i)
    (send category set-selection i)
    (send single change-children (lambda (l) (list (list-ref made i)))))

  (define (add-panel title maker)
    (let ([entry (cons title maker)])
      (set! panels (append panels (list entry)))
      (when dialog
        (let ([p (make-panel entry)])
          (set! made (append made (list p)))
          (send category append title)
          (select! (- (length made) 1))))))

  (define (make-dialog)
    (let* ([f (make-object frame% "Preferences")]
           [top (make-object vertical-panel% f)])
      (set! category (make-object choice% "Category" (map car panels) top
                                  (lambda (choice event) (select! (send choice get-selection)))))
      (set! single (make-object vertical-panel% top))
      (set! made (map make-panel panels))
      (let ([buttons (make-object horizontal-panel% top)])
        (send buttons set-alignment 'right 'center)
        (send buttons stretchable-height #f)
        (make-object button% "OK" buttons (lambda (b e) (save) (hide-dialog)))
        (make-object button% "Cancel" buttons (lambda (b e) (hide-dialog) (read))))
      (set! dialog f)
      (unless (null? made) (select! 0))))

  (define (show-dialog)
    (save)
    (unless dialog (make-dialog))
    (send dialog show #t))

  (define (hide-dialog)
    (when dialog (send dialog show #f)))

  ;; A check box that follows its preference both ways; on->value and
  ;; value->on convert between the box and the stored value.
  (define (pref-check-box parent label key value->on on->value)
    (let ([box (make-object check-box% label parent
                            (lambda (b e) (set key (on->value (send b get-value)))))])
      (send box set-value (value->on (get key)))
      (add-callback key (lambda (k v) (send box set-value (value->on v)) #t))
      box))

  (define general-added? #f)
  (define (add-general-panel)
    (unless general-added?
      (set! general-added? #t)
      (add-panel
       "General"
       (lambda (parent)
         (let ([p (make-object vertical-panel% parent)]
               [same (lambda (v) v)])
           (send p set-alignment 'left 'center)
           (for-each (lambda (row) (pref-check-box p (car row) (cadr row) same same))
                     '(("Highlight between matching parens" framework:highlight-parens)
                       ("Correct parens" framework:fixup-parens)
                       ("Flash paren match" framework:paren-match)
                       ("Auto-save files" framework:autosaving-on?)))
           (pref-check-box p "Map delete to backspace" 'framework:delete-forward? not not)
           (for-each (lambda (row) (pref-check-box p (car row) (cadr row) same same))
                     '(("Verify exit" framework:verify-exit)
                       ("Ask before changing save format" framework:verify-change-format)
                       ("Wrap words in editor buffers" framework:auto-set-wrap?)
                       ("Show status-line" framework:show-status-line)
                       ("Count line and column numbers from one" framework:line-offsets)
                       ("Display line numbers in buffer; not character offsets" framework:display-line-numbers)
                       ("Enable keybindings in menus" framework:menu-bindings)))
           (pref-check-box p "Automatically print to postscript file" 'framework:print-output-mode
                           (lambda (v) (eq? v 'postscript))
                           (lambda (on?) (if on? 'postscript 'standard)))
           (pref-check-box p "Use separate dialog for searching" 'framework:search-using-dialog? same same)
           p)))))

  (define families '("Default" "Decorative" "Modern" "Roman" "Script" "Swiss"))

  ;; A settings entry of the section "tolvin", or #f.
  (define (resource entry)
    (let ([b (box "")])
      (and (get-resource "tolvin" entry b) (unbox b))))

  (define (setup-file) (find-graphical-system-path 'setup-file))

  ;; Of the texts, the widest in the font.
  (define (widest-text texts font)
    (let loop ([l (cdr texts)] [best (car texts)]
               [width (let-values ([(w h) (get-window-text-extent (car texts) font)]) w)])
      (if (null? l)
          best
          (let-values ([(w h) (get-window-text-extent (car l) font)])
            (if (> w width) (loop (cdr l) (car l) w) (loop (cdr l) best width))))))

  (define font-added? #f)
  (define (add-font-panel)
    (unless font-added?
      (set! font-added? #t)
      (add-panel
       "Default Fonts"
       (lambda (parent)
         (let ([p (make-object vertical-panel% parent)])
           (send p set-alignment 'left 'center)
           (for-each
            (lambda (family)
              (let* ([row (make-object horizontal-panel% p)]
                     [entry (string-append "Screen" family "__")]
                     [face (let ([r (resource entry)])
                             (if (and (string? r) (positive? (string-length r))) r "Default Value"))]
                     [label (lambda (face) (string-append family ": " face))]
                     ;; made as wide as the widest face it can show
                     [name (make-object message%
                                        (widest-text (map label (cons "Default Value" (get-face-list)))
                                                     (send row get-label-font))
                                        row)])
                (send name set-label (label face))
                (send row stretchable-height #f)
                (make-object button% "Change" row
                             (lambda (b e)
                               (let* ([faces (cons "Default Value" (get-face-list))]
                                      [current (let loop ([l faces] [i 0])
                                                 (cond [(null? l) 0] [(string=? (car l) face) i] [else (loop (cdr l) (+ i 1))]))]
                                      [answer (get-choices-from-user
                                               "Fonts" (format "Please choose a new ~a font" family) faces
                                               dialog (list current))])
                                 (when (pair? answer)
                                   (set! face (list-ref faces (car answer)))
                                   (set (string->symbol (string-append "framework:" family)) face)
                                   (write-resource "tolvin" entry (if (string=? face "Default Value") "" face)
                                                   (setup-file))
                                   (send name set-label (label face))))))
                (make-object message% "The quick brown fox jumped over the lazy dogs." row)))
            families)
           (let* ([size (let ([r (resource "defaultFontSize")])
                          (or (and (string? r) (string->number r)) 10))]
                  [size (if (and (integer? size) (exact? size) (<= 1 size 127)) size 10)])
             (make-object slider% "Size" 1 127 p
                          (lambda (s e)
                            (set 'framework:defaultFontSize (send s get-value))
                            (write-resource "tolvin" "defaultFontSize" (number->string (send s get-value))
                                            (setup-file)))
                          size))
           (make-object message% "Restart to see font changes" p)
           p))))))
