;; The signed unit of the decompression library.
(require-relative-library "inflates.ss")
(require-relative-library "invoke.ss")
(define kvlib:inflate@ (kvlib:signed-unit "inflateu.ss" "inflater.ss"))
