;; The signed unit of the date library.
(require-relative-library "dates.ss")
(require-relative-library "invoke.ss")
(define kvlib:date@ (kvlib:signed-unit "dateu.ss" "dater.ss"))
