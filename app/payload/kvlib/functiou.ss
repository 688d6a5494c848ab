;; The signed unit of the list and function library.
(require-relative-library "functios.ss")
(require-relative-library "invoke.ss")
(define kvlib:function@ (kvlib:signed-unit "functiou.ss" "functior.ss"))
