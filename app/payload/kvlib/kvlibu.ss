;; The signed unit of the whole library.
(require-relative-library "kvlibs.ss")
(define kvlib:kvlib@
  (let ([u (require-relative-library "kvlibr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "kvlibu.ss: result from kvlibr.ss is not a signed unit"
                              (current-continuation-marks))))))
