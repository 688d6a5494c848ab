;; The signed unit of the compression library.
(require-relative-library "deflates.ss")
(define kvlib:deflate@
  (let ([u (require-relative-library "deflater.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "deflateu.ss: result from deflater.ss is not a signed unit"
                              (current-continuation-marks))))))
