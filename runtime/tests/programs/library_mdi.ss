; MDI frames of the class library used from outside: a parent frame
; holding two child frames (an editor canvas with a menu bar of its own,
; and a canvas), typed into, tiled and cascaded from the parent's Window
; menu, resized, closed one by one and with the parent. Arguments: a
; directory (the program writes mdi.txt there, every check on a line) and
; the path of windriver (its window-system build); the program exits with
; 1 when a check failed.

(load-relative "checks.ss")
(open-check-log "mdi.txt")

; what the frames and menus heard, in order
(define heard '())
(define (hear . what) (set! heard (append heard (list what))))
(define (take-heard) (let ([h heard]) (set! heard '()) h))

; A frame that records its close requests and answers them with closable?.
(define (recording% %)
  (class % (label parent width height style)
    (private [closable? #t])
    (public [set-closable (lambda (on?) (set! closable? on?))])
    (override
      [can-close? (lambda () (hear 'can-close? label) closable?)]
      [on-close (lambda () (hear 'on-close label))])
    (sequence (super-init label parent width height #f #f style))))
(define frame-r% (recording% frame%))

(define parent (make-object frame-r% "MDI Parent" #f 640 480 '(mdi-parent)))
(define file-menu (make-object menu% "&File" (make-object menu-bar% parent)))
(make-object menu-item% "&New" file-menu (lambda (i e) (hear 'new (send e get-event-type))) #\n)

(define a (make-object frame-r% "Child A" parent 260 200 '(mdi-child)))
(define a-canvas (make-object editor-canvas% a))
(define a-text (make-object text%))
(send a-canvas set-editor a-text)
(define a-edit (make-object menu% "&Edit" (make-object menu-bar% a)))
(append-editor-operation-menu-items a-edit)

(define b (make-object frame-r% "Child B" parent 260 200 '(mdi-child)))
(define b-canvas
  (make-object (class canvas% args
                 (override [on-char (lambda (e) (let ([c (send e get-key-code)]) (when (char? c) (hear 'b-key c))))])
                 (sequence (apply super-init args)))
               b))

(send parent show #t)
(send a show #t)
(send b show #t)
(wait-for (lambda () (and (send a is-shown?) (send b is-shown?))))
; with a third argument, the program waits that many seconds (to look at it)
(when (> (vector-length argv) 2) (sleep/yield (string->number (vector-ref argv 2))))

; the labels of the shown top-level windows, sorted
(define (sorted l)
  (let insert ([l l] [acc '()])
    (if (null? l)
        acc
        (insert (cdr l) (let place ([acc acc])
                          (if (or (null? acc) (string<? (car l) (car acc))) (cons (car l) acc) (cons (car acc) (place (cdr acc)))))))))
(define (shown-labels) (sorted (map (lambda (w) (send w get-label)) (get-top-level-windows))))
; x, y, width and height of a child frame in the parent's client area
(define (rect f) (list (send f get-x) (send f get-y) (send f get-width) (send f get-height)))
(define (overlap? r s)
  (and (< (car r) (+ (car s) (caddr s))) (< (car s) (+ (car r) (caddr r)))
       (< (cadr r) (+ (cadr s) (cadddr s))) (< (cadr s) (+ (cadr r) (cadddr r)))))
(define (client-size f) (call-with-values (lambda () (send f get-client-size)) list))
(define (size f) (call-with-values (lambda () (send f get-size)) list))
; each child's only canvas fills its client area
(define (canvases-fill) (list (equal? (size a-canvas) (client-size a)) (equal? (size b-canvas) (client-size b))))
(define (inside-parent? f)
  (let ([r (rect f)] [c (client-size parent)])
    (and (>= (car r) 0) (>= (cadr r) 0) (<= (car r) (car c)) (<= (cadr r) (cadr c)))))

(check-table "children in the parent"
  (list
   (list 'parents (lambda () (list (eq? (send a get-parent) parent) (eq? (send b get-parent) parent))) '(#t #t))
   (list 'shown (lambda () (shown-labels)) '("Child A" "Child B" "MDI Parent"))
   (list 'placed-inside (lambda () (list (inside-parent? a) (inside-parent? b))) '(#t #t))
   (list 'canvases-fill canvases-fill '(#t #t))))

; windriver's steps, each with the condition that shows its effect
(define (step what commands done?)
  (check (list 'driven what) (map (lambda (c) (not (eq? (apply drive c) 'failed))) commands) (map (lambda (c) #t) commands))
  (check (list 'effect what) (wait-for done?) #t))

;; the parent's Window menu, opened with a click on the menu bar: Tile
;; puts the children side by side, Cascade over each other
; (the bar's second title, "Window", stands above the client area); the
; menu's keys wait for it while the click opens it
(define (window-menu what keys done?)
  (let ([menu (drive-async "menu" keys)])
    (check (list 'driven what) (list (drive "click-at" "MDI Parent" "58" "-10") (menu)) '("" ""))
    (check (list 'effect what) (wait-for done?) #t)))
(window-menu 'tile "dr" (lambda () (not (overlap? (rect a) (rect b)))))
(check-table "tiled"
  (list
   (list 'inside (lambda () (list (inside-parent? a) (inside-parent? b))) '(#t #t))
   (list 'canvases-follow canvases-fill '(#t #t))))

;; typing into each child: a click activates it and focuses its canvas
(step 'type-into-a '(("click" "MDI Parent" "Child A") ("keys" "MDI Parent" "abc"))
      (lambda () (equal? (send a-text get-text) "abc")))
(step 'type-into-b '(("click" "MDI Parent" "Child B") ("keys" "MDI Parent" "xy"))
      (lambda () (equal? heard '((b-key #\x) (b-key #\y)))))
(take-heard)

;; the menus of the active child: A's own Edit menu, the parent's for B
(step 'a-shortcut '(("click" "MDI Parent" "Child A") ("ctrl-key" "MDI Parent" "a"))
      (lambda () (and (= (send a-text get-start-position) 0) (= (send a-text get-end-position) 3))))
(step 'b-shows-the-parents-menu '(("click" "MDI Parent" "Child B") ("ctrl-key" "MDI Parent" "n"))
      (lambda () (equal? heard '((new menu)))))
(take-heard)

(window-menu 'cascade "ddr" (lambda () (overlap? (rect a) (rect b))))

;; Alt and the Window menu's mnemonic open it from the keyboard, in the
;; active child (A, with a bar of its own) as in the parent
(define (window-menu-keys what keys done?)
  (let ([menu (drive-async "menu" keys)])
    (check (list 'driven what) (list (drive "alt-key" "MDI Parent" "w") (menu)) '("" ""))
    (check (list 'effect what) (wait-for done?) #t)))
; (a click on A's caption makes it the active child)
(drive "click-at" "MDI Parent" (number->string (+ (car (rect a)) 40)) (number->string (+ (cadr (rect a)) 8)))
(window-menu-keys 'tile-from-keys "r" (lambda () (not (overlap? (rect a) (rect b)))))
(window-menu-keys 'cascade-from-keys "dr" (lambda () (overlap? (rect a) (rect b))))

; resizing: a child and its canvas, then the parent
(send a resize 320 240)
(check-table "resized"
  (list
   (list 'child (lambda () (wait-for (lambda () (equal? (list (send a get-width) (send a get-height)) '(320 240))))) #t)
   (list 'canvas-follows (lambda () (wait-for (lambda () (car (canvases-fill))))) #t)
   (list 'parent (lambda () (send parent resize 720 540)
                   (wait-for (lambda () (equal? (list (send parent get-width) (send parent get-height)) '(720 540)))))
         #t)))

; closing a child: asked first; a refusal keeps it
(take-heard)
(send b set-closable #f)
(step 'b-refuses '(("close-child" "MDI Parent" "Child B")) (lambda () (equal? heard '((can-close? "Child B")))))
(check-table "refused"
  (list (list 'still-shown (lambda () (list (send b is-shown?) (shown-labels))) '(#t ("Child A" "Child B" "MDI Parent")))))
(take-heard)
(send b set-closable #t)
(step 'b-closes '(("close-child" "MDI Parent" "Child B")) (lambda () (not (send b is-shown?))))
(check-table "closed"
  (list (list 'asked (lambda () (take-heard)) '((can-close? "Child B") (on-close "Child B")))
        (list 'gone (lambda () (shown-labels)) '("Child A" "MDI Parent"))))

; closing the parent asks its shown children and closes them with it
(send a set-closable #f)
(step 'a-refuses-for-the-parent '(("close" "MDI Parent")) (lambda () (pair? heard)))
(check-table "parent refused"
  (list (list 'asked (lambda () (take-heard)) '((can-close? "MDI Parent") (can-close? "Child A")))
        (list 'all-shown (lambda () (shown-labels)) '("Child A" "MDI Parent"))))
(send a set-closable #t)
(step 'parent-closes '(("close" "MDI Parent")) (lambda () (not (send parent is-shown?))))
(check-table "parent closed"
  (list (list 'asked (lambda () (take-heard))
              '((can-close? "MDI Parent") (can-close? "Child A") (on-close "Child A") (on-close "MDI Parent")))
        (list 'none-shown (lambda () (list (shown-labels) (send a is-shown?))) '(() #f))))

(end-checks)
