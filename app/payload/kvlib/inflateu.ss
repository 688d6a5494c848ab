;; The signed unit of the decompression library.
(require-relative-library "inflates.ss")
(define kvlib:inflate@
  (let ([u (require-relative-library "inflater.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "inflateu.ss: result from inflater.ss is not a signed unit"
                              (current-continuation-marks))))))
