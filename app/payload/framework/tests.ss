;; The signature of the GUI test drivers.
(define-signature framework:test^
  (run-interval number-pending-actions reraise-error
   button-push set-check-box! set-choice! keystroke menu-select mouse-click new-window))
