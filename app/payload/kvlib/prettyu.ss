;; The signed unit of the pretty printer library.
(require-relative-library "prettys.ss")
(define kvlib:pretty-print@
  (let ([u (require-relative-library "prettyr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "prettyu.ss: result from prettyr.ss is not a signed unit"
                              (current-continuation-marks))))))
