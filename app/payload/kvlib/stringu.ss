;; The signed unit of the string library.
(require-relative-library "strings.ss")
(require-relative-library "invoke.ss")
(define kvlib:string@ (kvlib:signed-unit "stringu.ss" "stringr.ss"))
