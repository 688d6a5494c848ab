;; The signed unit of the file and path library.
(require-relative-library "files.ss")
(define kvlib:file@
  (let ([u (require-relative-library "filer.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "fileu.ss: result from filer.ss is not a signed unit"
                              (current-continuation-marks))))))
