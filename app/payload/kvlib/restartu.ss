;; The signed unit of the restart library.
(require-relative-library "restarts.ss")
(require-relative-library "invoke.ss")
(define kvlib:restart@ (kvlib:signed-unit "restartu.ss" "restartr.ss"))
