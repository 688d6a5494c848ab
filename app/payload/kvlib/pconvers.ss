;; The signature of the print conversion library.
(define-signature kvlib:print-convert^
  (print-convert print-convert-expr constructor-style-printing quasi-read-style-printing
   abbreviate-cons-as-list booleans-as-true/false whole/fractional-exact-numbers show-sharing
   current-print-convert-hook))
