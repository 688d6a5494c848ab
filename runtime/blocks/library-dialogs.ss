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
(define ny-editor-area%
  (class (make-control-peer% primitive-editor-canvas%) args
    (override [handles-key-code (lambda (code letter? meta?)
                                  (not (memv code '(#\return #\newline #\tab escape))))])
    (sequence (apply super-init args))))

(define editor-area%
  (class* (window-mixin (subarea-mixin area%)) (subwindow<%>) (parent editor height style)
    (sequence
      (as-entry
       (lambda ()
         (super-init
          #f
          (child-peer-maker parent
                            (lambda (area native)
                              (make-object ny-editor-area% area area native -1 -1 100 height "" style 100 editor))
                            (native-size-geometry const-default-x-margin const-default-y-margin #f))
          parent)))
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
            (make-object editor-area% d t (+ 8 (* 16 (min 5 (length lines)))) '(no-hscroll))
            ;; lines wrap at the canvas's width
            (send t set-max-width 360)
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
           [t (make-object text%)])
      ;; the label stands above the field, at its left
      (send d set-alignment 'left 'center)
      (when message (make-object message% (protect& message) d))
      (let ([field (make-object editor-area% d t 30 '(hide-hscroll hide-vscroll))])
        (send t insert init-val)
        (send t set-position 0 (send t last-position))
        (let ([row (make-object horizontal-pane% d)])
          (send row set-alignment 'right 'center)
          (make-object button% "Cancel" row (lambda (b e) (send d show #f)))
          (make-object button% "Ok" row (lambda (b e) (set! ok? #t) (send d show #f)) '(border)))
        (send d stretchable-height #f)
        (send field focus))
      (show-box d)
      (and ok? (send t get-text)))))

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
      (check-string/false who message)
      (unless (is-a? parent window%) (check-dialog-parent who parent))
      (check-style who #f '() style)
      (file-selector message directory filename extension "*.*" kind
                     (cond [(not parent) #f]
                           [(is-a? parent window%) parent]
                           [else (tolvin->ny parent)])))))

(define get-file (file-chooser 'get-file 'get))
(define put-file (file-chooser 'put-file 'put))
