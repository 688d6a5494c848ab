;; The signed unit of the math library.
(require-relative-library "maths.ss")
(require-relative-library "invoke.ss")
(define kvlib:math@ (kvlib:signed-unit "mathu.ss" "mathr.ss"))
