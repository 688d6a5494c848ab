;; The signature of the restart library.
(define-signature kvlib:restart^
  (restart-lumex))
