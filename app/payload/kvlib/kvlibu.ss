;; The signed unit of the whole library.
(require-relative-library "kvlibs.ss")
(require-relative-library "invoke.ss")
(define kvlib:kvlib@ (kvlib:signed-unit "kvlibu.ss" "kvlibr.ss"))
