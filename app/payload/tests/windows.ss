;; Sprucetop started from the payload's registrations and the
;; application's sources: the places, sizes and titles of the graphics
;; window, the transcript and the first editor, their status lines, the
;; Graphics menu, the turtles' origin, the off-screen copy of the canvas's
;; size, and the close boxes refused.
;;   tolvin -mv -f windows.ss -- PAYLOAD SOURCES WORK-DIR ICONS-DIR ASSETS-DIR
;; (run in the folder that holds check.ss)
(load "check.ss")
(load-relative "start-sprucetop.ss")

(define-values (sw sh) (get-display-size))
(define (rect w) (list (send w get-x) (send w get-y) (send w get-width) (send w get-height)))
(define editor-window
  (let loop ((l (send (group:get-the-frame-group) get-frames)))
    (cond ((null? l) #f)
          ((is-a? (car l) frame:scheme-editor%) (car l))
          (else (loop (cdr l))))))
(define (menu-labels w) (map (lambda (m) (send m get-label)) (send (send w get-menu-bar) get-items)))

;; a menu's entries: a label per item, - per separator, a submenu as a list
(define (entries menu)
  (map (lambda (i)
         (cond ((is-a? i separator-menu-item%) '-)
               ((is-a? i menu%) (cons (send i get-label) (entries i)))
               (else (send i get-label))))
       (send menu get-items)))
(define graphics-menu (list-ref (send (send gfxwindow get-menu-bar) get-items) 3))
(define axes-item (list-ref (send graphics-menu get-items) 4))

(define (check-data name cases)
  (check-table name (map (lambda (c) (list (car c) (check-write-text (cadr c)))) cases)))

(check-data "the windows at start"
  (list
   (list "(rect gfxwindow)" (list (+ (quotient sw 2) 2) 2 (- (quotient sw 2) 4) (- sh 4)))
   (list "(rect transcriptwindow)" (list 0 (quotient sh 2) (quotient sw 2) (quotient sh 2)))
   (list "(rect editor-window)" (list 0 0 (quotient sw 2) (quotient sh 2)))
   (list "(send gfxwindow get-label)" "Graphics - Sprucetop LOGO")
   (list "(send transcriptwindow get-entire-label)" "Direct - SpruceTop LOGO")
   (list "(send editor-window get-entire-label)" "Untitled - SpruceTop LOGO")
   (list "(send transcriptwindow has-status-line?)" #t)
   (list "(send transcriptwindow can-close?)" #f)
   (list "(menu-labels gfxwindow)" '("&File" "&Edit" "&Windows" "Graphics" "&Help"))
   (list "(send gfxwindow has-status-line?)" #t)
   (list "(let-values (((w h) (send gfxcanvas get-client-size))) (equal? (list base-x base-y) (list (quotient w 2) (quotient h 2))))" #t)
   (list "(send gfxwindow can-close?)" #f)
   (list "(let ((b (send (ivar gfxcanvas back-dc) get-bitmap))) (list (send b get-width) (send b get-height)))"
         (let-values (((w h) (send (send gfxwindow get-area-container) get-client-size))) (list w h)))))

(check-data "the Graphics menu"
  (list
   (list "(entries graphics-menu)"
         '("Clear Graphics screen" "Refresh" -
           ("Samples" "Koch Triangle" "Treppe" "MoveOnLine" "MoveOnCircle" "Hilbert Curve" "Dragon"
            "Pine Tree" "XMas Tree" "Olympia" "Farn" "Flower")
           "Axes"))
   (list "(send axes-item is-checked?)" #t)
   (list "(begin (send axes-item check #f) (send axes-item command (make-object control-event% 'menu)) axes?)" #f)))

;; Every sample from its item of the Samples menu: drawn into the
;; off-screen copy, then its done text and a fresh prompt in the transcript.
;; Allow Break is off, as its check box leaves it: the evaluator then does
;; not give way to the event loop at every step, and the samples take
;; seconds, not minutes.
(set! with_debugging? #f)
(load-relative "inked.ss")
(define samples-menu (list-ref (send graphics-menu get-items) 3))
(define (back-dc-inked?)
  (let ((bitmap (send (ivar gfxcanvas back-dc) get-bitmap)))
    (> (inked (ivar gfxcanvas back-dc) (send bitmap get-width) (send bitmap get-height)) 20)))
(define (after-sample done)
  (string-append "sPrUcEtOp> " (string #\newline) done (string #\newline) "sPrUcEtOp> "))
;; whether the copy holds a drawing, and the transcript's end as long as
;; what the sample should leave there
(define (run-from-menu label done)
  (clearscreen)
  (let loop ((items (send samples-menu get-items)))
    (if (string=? (send (car items) get-label) label)
        (send (car items) command (make-object control-event% 'menu))
        (loop (cdr items))))
  (let ((text (send transcripteditor get-text)))
    (list (back-dc-inked?)
          (substring text (max 0 (- (string-length text) (string-length (after-sample done)))) (string-length text)))))
(check-data "the samples run from their menu items"
  (map (lambda (c)
         (list (string-append "(run-from-menu " (check-write-text (car c)) " " (check-write-text (cadr c)) ")")
               (list #t (after-sample (cadr c)))))
       '(("Koch Triangle" "DONE : Drawing KochTriangle Sample")
         ("Treppe" "DONE : Drawing Treppe Sample")
         ("MoveOnLine" "DONE : Drawing MoveOnLine Sample")
         ("MoveOnCircle" "DONE : Drawing MoveOnCircle Sample")
         ("Hilbert Curve" "DONE : Drawing Hilbert Curve Sample")
         ("Dragon" "DONE : Drawing Dragon Sample")
         ("Pine Tree" "DONE : Drawing Pine Tree Sample")
         ("XMas Tree" "DONE : Drawing XMas Tree Sample")
         ("Olympia" "DONE : Drawing Olympia Sample")
         ("Farn" "DONE : Drawing Farn Sample")
         ("Flower" "DONE : Drawing Flower Sample"))))

(set! with_debugging? #t)

;; With Allow Break on, a Break while a sample draws ends it with the break
;; report, and the drawing made so far stays. The Break comes from a timer
;; once the drawing has begun: a short one, since a sample draws in some
;; tens of milliseconds.
(define breaker%
  (class timer% ()
    (inherit stop)
    (override (notify (lambda () (when (back-dc-inked?) (stop) (click-break)))))
    (sequence (super-init))))
(define (break-from-menu label)
  (send (make-object breaker%) start 5)
  (run-from-menu label "User Break!"))
(check-data "a sample ended by Break"
  (list (list "(break-from-menu \"Dragon\")"
              (list #t (after-sample "User Break!")))))

;; the frames answer set-icon; without icona.jpg a window keeps its icon
(check-data "the icon"
  (list (list "(map (lambda (w) (ivar-in-interface? 'set-icon (object-interface w))) (list gfxwindow transcriptwindow editor-window))"
              '(#t #t #t))
        (list "(parameterize ((current-directory work)) (set-window-icon transcriptwindow) 'kept)" 'kept)))

(set! display runtime-display)
(set! newline runtime-newline)
(report)
(exit 0)
