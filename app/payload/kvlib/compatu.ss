;; The signed unit of the compatibility library.
(require-relative-library "compats.ss")
(require-relative-library "invoke.ss")
(define kvlib:compat@ (kvlib:signed-unit "compatu.ss" "compatr.ss"))
