;; The signed unit of the restart library.
(require-relative-library "restarts.ss")
(define kvlib:restart@
  (let ([u (require-relative-library "restartr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "restartu.ss: result from restartr.ss is not a signed unit"
                              (current-continuation-marks))))))
