;; Sprucetop started from the payload's registrations and the
;; application's sources: the places, sizes and titles of the graphics
;; window, the transcript and the first editor, their status lines, the
;; Graphics menu, the turtles' origin, the off-screen copy of the canvas's
;; size, and the close boxes refused.
;;   tolvin -mv -f windows.ss -- PAYLOAD SOURCES WORK-DIR ICONS-DIR ASSETS-DIR
;; (run in the folder that holds check.ss)
(load "check.ss")
(load-relative "framework-support.ss")
(define sources (path->complete-path (vector-ref argv 1)))
(define work (path->complete-path (vector-ref argv 2)))
(define assets (path->complete-path (vector-ref argv 4)))
(fresh-folders work)
(copy-icons (vector-ref argv 3) work)
(parameterize ([read-accept-compiled #t]) (load (vector-ref argv 0)))
(current-library-collection-paths (list (build-path work "collects")))
(require-library "framework.ss" "framework")
(preferences:set 'framework:verify-exit #f)
(current-directory assets)

;; the application prints to its transcript: the report prints here
(define runtime-display display)
(define runtime-newline newline)
(for-each (lambda (file) (load (build-path sources file)))
          '("windows.ss" "printing.ss" "turtles.ss" "primitives.ss" "environment.ss" "evaluator.ss"
            "logo-forms.ss" "help.ss" "samples.ss" "transcript.ss" "start.ss"))
(sprucetop-start)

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

(set! display runtime-display)
(set! newline runtime-newline)
(report)
(exit 0)
