;; The signed unit of the file compiler library.
(require-relative-library "compiles.ss")
(define kvlib:compile@
  (let ([u (require-relative-library "compiler.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "compileu.ss: result from compiler.ss is not a signed unit"
                              (current-continuation-marks))))))
