;; The signature of the decompression library.
(define-signature kvlib:inflate^
  (inflate gunzip gunzip-through-ports))
