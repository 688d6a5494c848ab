;; The command-line parser library: its names defined globally.
(require-relative-library "cmdlineu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:command-line^ kvlib:command-line@)
