;; The date library: its names defined globally.
(require-relative-library "dateu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:date^ kvlib:date@)
