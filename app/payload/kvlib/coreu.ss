;; The signed unit of the core libraries.
(require-relative-library "cores.ss")
(require-relative-library "invoke.ss")
(define kvlib:core@ (kvlib:signed-unit "coreu.ss" "corer.ss"))
