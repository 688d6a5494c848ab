;; The signed unit of the thread library.
(require-relative-library "threads.ss")
(define kvlib:thread@
  (let ([u (require-relative-library "threadr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "threadu.ss: result from threadr.ss is not a signed unit"
                              (current-continuation-marks))))))
