;; The signed unit of the command-line parser library.
(require-relative-library "cmdlines.ss")
(require-relative-library "invoke.ss")
(define kvlib:command-line@ (kvlib:signed-unit "cmdlineu.ss" "cmdliner.ss"))
