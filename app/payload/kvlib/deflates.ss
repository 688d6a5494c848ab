;; The signature of the compression library.
(define-signature kvlib:deflate^
  (deflate gzip gzip-through-ports))
