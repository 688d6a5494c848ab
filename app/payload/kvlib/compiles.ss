;; The signature of the file compiler library.
(define-signature kvlib:compile^
  (compile-file))
