;; The signature of the date library.
(define-signature kvlib:date^
  (date->string date-display-format find-seconds date->julian/scalinger
   julian/scalinger->string))
