;; The signed unit of the string library.
(require-relative-library "strings.ss")
(define kvlib:string@
  (let ([u (require-relative-library "stringr.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "stringu.ss: result from stringr.ss is not a signed unit"
                              (current-continuation-marks))))))
