;; The signed unit of the compression library.
(require-relative-library "deflates.ss")
(require-relative-library "invoke.ss")
(define kvlib:deflate@ (kvlib:signed-unit "deflateu.ss" "deflater.ss"))
