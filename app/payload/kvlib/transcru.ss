;; The signed unit of the transcript library.
(require-relative-library "transcrs.ss")
(require-relative-library "invoke.ss")
(define kvlib:transcript@ (kvlib:signed-unit "transcru.ss" "transcrr.ss"))
