;; The signed unit of the math library.
(require-relative-library "maths.ss")
(define kvlib:math@
  (let ([u (require-relative-library "mathr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "mathu.ss: result from mathr.ss is not a signed unit"
                              (current-continuation-marks))))))
