;; The signed unit of the core libraries.
(require-relative-library "cores.ss")
(define kvlib:core@
  (let ([u (require-relative-library "corer.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "coreu.ss: result from corer.ss is not a signed unit"
                              (current-continuation-marks))))))
