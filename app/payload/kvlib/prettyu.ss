;; The signed unit of the pretty printer library.
(require-relative-library "prettys.ss")
(require-relative-library "invoke.ss")
(define kvlib:pretty-print@ (kvlib:signed-unit "prettyu.ss" "prettyr.ss"))
