;; The signed unit of the compatibility library.
(require-relative-library "compats.ss")
(define kvlib:compat@
  (let ([u (require-relative-library "compatr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "compatu.ss: result from compatr.ss is not a signed unit"
                              (current-continuation-marks))))))
