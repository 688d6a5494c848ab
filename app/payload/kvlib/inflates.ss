;; The signature of the decompression library (with the CRC-32 that gzip
;; files carry).
(define-signature kvlib:inflate^
  (inflate gunzip gunzip-through-ports crc-32))
