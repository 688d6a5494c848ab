;; The signature of the thread library.
(define-signature kvlib:thread^
  (consumer-thread dynamic-disable-break dynamic-enable-break make-single-threader
   merge-input semaphore-wait-multiple with-semaphore))
