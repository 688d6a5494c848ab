;; The signed unit of the print conversion library.
(require-relative-library "pconvers.ss")
(require-relative-library "invoke.ss")
(define kvlib:print-convert@ (kvlib:signed-unit "pconveru.ss" "pconverr.ss"))
