;; The signed unit of the list and function library.
(require-relative-library "functios.ss")
(define kvlib:function@
  (let ([u (require-relative-library "functior.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "functiou.ss: result from functior.ss is not a signed unit"
                              (current-continuation-marks))))))
