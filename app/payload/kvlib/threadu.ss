;; The signed unit of the thread library.
(require-relative-library "threads.ss")
(require-relative-library "invoke.ss")
(define kvlib:thread@ (kvlib:signed-unit "threadu.ss" "threadr.ss"))
