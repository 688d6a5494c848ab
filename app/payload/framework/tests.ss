;; The signature of the GUI test drivers.
(define-signature framework:test^
  (run-interval number-pending-actions reraise-error run-one current-get-eventspaces
   button-push set-check-box! set-choice! keystroke menu-select mouse-click new-window
   close-top-level-window))
