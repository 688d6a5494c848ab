;; The signature of the pretty printer library.
(define-signature kvlib:pretty-print^
  (pretty-print pretty-display pretty-print-columns pretty-print-depth pretty-print-handler
   pretty-print-show-inexactness pretty-print-exact-as-decimal pretty-print-print-line))
