;; The signed unit of the command-line parser library.
(require-relative-library "cmdlines.ss")
(define kvlib:command-line@
  (let ([u (require-relative-library "cmdliner.ss")])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit "cmdlineu.ss: result from cmdliner.ss is not a signed unit"
                              (current-continuation-marks))))))
