;; The standard dialogs: the message box and the text prompt, made of the
;; library's dialog% and controls, and the file choosers over the
;; primitive file selector. Each is modal and centred, and answers when it
;; is hidden.

;; the optional argument I of REST, or its default
(define (optional rest i default)
  (if (> (length rest) i) (list-ref rest i) default))

;; a text shown literally in a label
(define (protect& s)
  (regexp-replace* "&" s "&&"))

;; the lines of a text, split at every carriage return and every line feed
(define (split-lines s)
  (let loop ([i 0] [start 0] [acc '()])
    (cond
     [(= i (string-length s)) (reverse (cons (substring s start i) acc))]
     [(memv (string-ref s i) '(#\return #\newline))
      (loop (+ i 1) (+ i 1) (cons (substring s start i) acc))]
     [else (loop (+ i 1) start acc)])))

;; an editor canvas as a subarea, showing EDITOR; Return, Tab and Escape
;; are left to keyboard navigation
(define editor-area%
  (class* (window-mixin (subarea-mixin area%)) (subwindow<%>) (parent editor lines style)
    (inherit peer)
    (sequence
      (as-entry
       (lambda ()
         (super-init
          #f
          (child-peer-maker parent
                            (lambda (area native)
                              (make-object ny-editor-area% #t area area native -1 -1 100 30 "" style 100 editor))
                            (native-size-geometry const-default-x-margin const-default-y-margin #f))
          parent)
         (set-line-count! peer editor lines)))
      (send parent after-new-child this)
      (send this stretchable-width #t))))

;; a dialog, and a procedure that shows it centred until it is hidden
(define (make-box title parent)
  (make-object dialog% title parent box-width))

(define (show-box d)
  (send d center)
  (send d show #t))

(define (message-box title message . rest)
  (let ([parent (optional rest 0 #f)]
        [style (optional rest 1 '(ok))])
    (check-string 'message-box title)
    (check-string/false 'message-box message)
    (check-dialog-parent 'message-box parent)
    (check-style 'message-box '(ok ok-cancel yes-no) '() style)
    (let* ([kind (car style)]
           [result (case kind [(ok-cancel) 'cancel] [(yes-no) 'no] [else 'ok])]
           [d (make-box title parent)]
           [lines (split-lines (or message ""))])
      (if (and (< (length lines) 10) (andmap (lambda (l) (< (string-length l) 60)) lines))
          (begin
            (send d set-alignment (if (null? (cdr lines)) 'center 'left) 'center)
            (for-each (lambda (l) (make-object message% (protect& l) d)) lines)
            (send d stretchable-width #f)
            (send d stretchable-height #f))
          (let ([t (make-object text%)])
            (send d resize 400 200)
            ;; lines wrap at the canvas's width
            (send (tolvin->ny (make-object editor-area% d t (min 5 (length lines)) '(no-hscroll))) set-wrap #t)
            (send t insert message)
            (send t set-position 0)
            (send t lock #t)))
      (let ([row (make-object horizontal-pane% d)])
        (send row set-alignment 'center 'center)
        (send row stretchable-height #f)
        (send row stretchable-width #t)
        (let ([button (lambda (label answer style)
                        (make-object button% label row
                                     (lambda (b e) (set! result answer) (send d show #f))
                                     style))])
          (case kind
            [(ok) (send (button "Ok" 'ok '(border)) focus)]
            [(ok-cancel) (button "Cancel" 'cancel '()) (send (button "Ok" 'ok '(border)) focus)]
            [else (button "&Yes" 'yes '()) (button "&No" 'no '())])))
      (show-box d)
      result)))

(define (get-text-from-user title message . rest)
  (let ([parent (optional rest 0 #f)]
        [init-val (optional rest 1 "")]
        [style (optional rest 2 '())])
    (check-string 'get-text-from-user title)
    (check-string/false 'get-text-from-user message)
    (check-dialog-parent 'get-text-from-user parent)
    (check-string 'get-text-from-user init-val)
    (check-style 'get-text-from-user #f '() style)
    (let* ([ok? #f]
           [d (make-box title parent)]
           [done (lambda (answer) (set! ok? answer) (send d show #f))])
      (send d set-label-position 'vertical)
      (let ([field (make-object text-field% message d
                                (lambda (f e) (when (eq? (send e get-event-type) 'text-field-enter) (done #t)))
                                init-val)])
        (button-row d (list (list "Cancel" (lambda () (done #f)) '())
                            (list "Ok" (lambda () (done #t)) '(border))))
        (send d stretchable-height #f)
        (let ([t (send field get-editor)])
          (send t set-position 0 (send t last-position)))
        (send field focus)
        (show-box d)
        (and ok? (send field get-value))))))

;; a right-aligned row of buttons (label, action, style); answers the buttons
(define (button-row parent buttons)
  (let ([row (make-object horizontal-pane% parent)])
    (send row set-alignment 'right 'center)
    (send row stretchable-height #f)
    (map (lambda (b) (make-object button% (car b) row (lambda (button e) ((cadr b))) (caddr b))) buttons)))

(define (get-choices-from-user title message choices . rest)
  (let ([who 'get-choices-from-user]
        [parent (optional rest 0 #f)]
        [init (optional rest 1 '())]
        [style (optional rest 2 '(single))])
    (check-string who title)
    (check-string/false who message)
    (unless (and (list? choices) (andmap string? choices)) (raise-type-error who "list of strings" choices))
    (check-dialog-parent who parent)
    (unless (and (list? init) (andmap (lambda (i) (and (integer? i) (exact? i) (>= i 0))) init))
      (raise-type-error who "list of exact non-negative integers" init))
    (check-style who '(single multiple extended) '() style)
    (when (and (memq 'single style) (pair? init) (pair? (cdr init)))
      (raise-mismatch-error who (format "multiple initial-selection indices provided with ~e style: " 'single) init))
    (for-each (lambda (i)
                (unless (< i (length choices))
                  (raise-mismatch-error
                   who
                   (format "inital-selection list specifies an out-of-range index (~e choices provided): "
                           (length choices))
                   i)))
              init)
    (let* ([ok? #f]
           [d (make-object dialog% title parent box-width (min 300 (max 150 (* 14 (length choices)))))]
           [ok-button #f]
           [done (lambda (answer) (set! ok? answer) (send d show #f))])
      (send d set-label-position 'vertical)
      (let ([l (make-object list-box% message choices d
                            (lambda (l e)
                              (send ok-button enable (pair? (send l get-selections)))
                              (when (eq? (send e get-event-type) 'list-box-dclick) (done #t)))
                            style)])
        (for-each (lambda (i) (send l select i)) init)
        (set! ok-button (cadr (button-row d (list (list "Cancel" (lambda () (done #f)) '())
                                                  (list "Ok" (lambda () (done #t)) '(border))))))
        (send ok-button enable (pair? init))
        (send l focus)
        (show-box d)
        (and ok? (send l get-selections))))))

(define paper-names '("A4 210 x 297 mm" "A3 297 x 420 mm" "Letter 8 1/2 x 11 in" "Legal 8 1/2 x 14 in"))

(define (get-ps-setup-from-user . args)
  (let ([who 'get-ps-setup-from-user]
        [message (optional args 0 #f)]
        [parent (optional args 1 #f)]
        [setup (optional args 2 #f)]
        [style (optional args 3 '())])
    (check-message-and-parent who message parent)
    (check-instance who ps-setup% 'ps-setup% #t setup)
    (check-style who #f '() style)
    (let* ([parent (if (is-a? parent window%) (ny->tolvin parent) parent)]
           [given (or setup (current-ps-setup))]
           [ok? #f]
           [d (make-object dialog% "PostScript Setup" parent)]
           [done (lambda (answer) (set! ok? answer) (send d show #f))]
           [row (lambda () (let ([r (make-object horizontal-pane% d)]) (send r stretchable-height #f) r))]
           [first (row)]
           [paper (make-object choice% #f paper-names first void)]
           [_ (make-object vertical-pane% first)]
           [__ (make-object button% "Ok" first (lambda (b e) (done #t)) '(border))]
           [___ (make-object button% "Cancel" first (lambda (b e) (done #f)))]
           [orientation-row (row)]
           [orientation (make-object radio-box% "Orientation:" '("Portrait" "Landscape") orientation-row void
                                     '(horizontal))]
           [numbers (row)]
           [column (lambda () (let ([c (make-object vertical-pane% numbers)]) (send c set-alignment 'right 'top) c))]
           [left (column)]
           [right (column)]
           [field (lambda (label parent wide)
                    (let ([f (make-object text-field% label parent void wide)])
                      (send f stretchable-width #f)
                      f))]
           [h-scale (field "Horizontal Scale:" left "100.00")]
           [h-move (field "Horizontal Translation:" left "0000.00")]
           [v-scale (field "Vertical Scale:" right "100.00")]
           [v-move (field "Vertical Translation:" right "0000.00")]
           [level-2 (make-object check-box% "PostScript Level 2" d void)]
           [pair-of (lambda (get) (let ([a (box 0)] [b (box 0)]) (get a b) (list (unbox a) (unbox b))))]
           [scaling (pair-of (ivar given get-scaling))]
           [translation (pair-of (ivar given get-translation))])
      (send orientation-row stretchable-width #f)
      (send d stretchable-width #f)
      (send d stretchable-height #f)
      (send d set-alignment 'center 'top)
      (send paper set-selection (let loop ([l paper-names] [i 0])
                                  (cond [(null? l) 0]
                                        [(equal? (car l) (send given get-paper-name)) i]
                                        [else (loop (cdr l) (+ i 1))])))
      (send orientation set-selection (if (eq? (send given get-orientation) 'landscape) 1 0))
      (for-each (lambda (f v) (send f set-value (number->string v)))
                (list h-scale v-scale h-move v-move)
                (append scaling translation))
      (send level-2 set-value (send given get-level-2))
      (show-box d)
      (and ok?
           (let ([new (make-object ps-setup%)]
                 ;; a field that does not read as a number keeps the initial value
                 [read-field (lambda (f initial)
                               (let ([n (string->number (send f get-value))]) (if (real? n) n initial)))])
             (send new set-paper-name (send paper get-string-selection))
             (send new set-orientation (if (= (send orientation get-selection) 1) 'landscape 'portrait))
             (send new set-scaling (read-field h-scale (car scaling)) (read-field v-scale (cadr scaling)))
             (send new set-translation (read-field h-move (car translation)) (read-field v-move (cadr translation)))
             (send new set-level-2 (send level-2 get-value))
             new)))))

;; the message and the parent of the page setup and the file choosers: a
;; primitive window is accepted as parent too
(define (check-message-and-parent who message parent)
  (check-string/false who message)
  (unless (is-a? parent window%) (check-dialog-parent who parent)))

;; the file choosers: the primitive selector of KIND over the parent's peer;
;; a primitive window as parent is taken as it is
(define (file-chooser who kind)
  (lambda args
    (let ([message (optional args 0 #f)]
          [parent (optional args 1 #f)]
          [directory (optional args 2 #f)]
          [filename (optional args 3 #f)]
          [extension (optional args 4 #f)]
          [style (optional args 5 '())])
      (check-message-and-parent who message parent)
      (check-style who #f '() style)
      (file-selector message directory filename extension "*.*" kind
                     (cond [(not parent) #f]
                           [(is-a? parent window%) parent]
                           [else (tolvin->ny parent)])))))

(define get-file (file-chooser 'get-file 'get))
(define put-file (file-chooser 'put-file 'put))

;; the answer of a selector of several files: entries of a decimal length
;; (padded with blanks in front), one separator and that many characters
;; of path
(define (file-list-entries text)
  (let ([end (string-length text)])
    (let loop ([i 0] [acc '()])
      (let skip ([i i])
        (cond
         [(>= i end) (reverse acc)]
         [(char=? (string-ref text i) #\space) (skip (+ i 1))]
         [else
          (let digits ([j i])
            (if (and (< j end) (char-numeric? (string-ref text j)))
                (digits (+ j 1))
                (let ([n (and (> j i) (string->number (substring text i j)))])
                  (if (and n (< (+ j n) end))
                      (loop (+ j 1 n) (cons (substring text (+ j 1) (+ j 1 n)) acc))
                      (reverse acc)))))])))))

(define get-file-list
  (let ([choose (file-chooser 'get-file-list 'multi)])
    (lambda args
      (let ([text (apply choose args)])
        (and text (file-list-entries text))))))

;; the colour and font choosers of the platform
(define (platform-chooser who class class-name choose)
  (lambda args
    (let ([message (optional args 0 #f)]
          [parent (optional args 1 #f)]
          [initial (optional args 2 #f)]
          [style (optional args 3 '())])
      (check-string/false who message)
      (check-dialog-parent who parent)
      (check-instance who class class-name #t initial)
      (check-style who #f '() style)
      (choose message (and parent (tolvin->ny parent)) initial))))

(define get-color-from-user (platform-chooser 'get-color-from-user color% 'color% primitive-get-color-from-user))
(define get-font-from-user (platform-chooser 'get-font-from-user font% 'font% primitive-get-font-from-user))
