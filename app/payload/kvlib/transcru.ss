;; The signed unit of the transcript library.
(require-relative-library "transcrs.ss")
(define kvlib:transcript@
  (let ([u (require-relative-library "transcrr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "transcru.ss: result from transcrr.ss is not a signed unit"
                              (current-continuation-marks))))))
