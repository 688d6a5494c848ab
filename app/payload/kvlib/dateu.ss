;; The signed unit of the date library.
(require-relative-library "dates.ss")
(define kvlib:date@
  (let ([u (require-relative-library "dater.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "dateu.ss: result from dater.ss is not a signed unit"
                              (current-continuation-marks))))))
