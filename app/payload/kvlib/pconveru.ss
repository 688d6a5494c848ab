;; The signed unit of the print conversion library.
(require-relative-library "pconvers.ss")
(define kvlib:print-convert@
  (let ([u (require-relative-library "pconverr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "pconveru.ss: result from pconverr.ss is not a signed unit"
                              (current-continuation-marks))))))
