;; The signature of the transcript library.
(define-signature kvlib:transcript^
  (transcript-on transcript-off))
