;; The command-line form over parse-command-line.
(require-relative-library "cmdline.ss")
(require-relative-library "invoke.ss")
(define-values/invoke-unit/sig (command-line) (require-relative-library "cmdlinemr.ss") kvlib:cmdline)
(define-macro command-line kvlib:cmdline:command-line)
