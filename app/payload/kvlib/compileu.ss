;; The signed unit of the file compiler library.
(require-relative-library "compiles.ss")
(require-relative-library "invoke.ss")
(define kvlib:compile@ (kvlib:signed-unit "compileu.ss" "compiler.ss"))
