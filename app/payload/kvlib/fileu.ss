;; The signed unit of the file and path library.
(require-relative-library "files.ss")
(require-relative-library "invoke.ss")
(define kvlib:file@ (kvlib:signed-unit "fileu.ss" "filer.ss"))
