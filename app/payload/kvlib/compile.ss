;; The file compiler library: its names defined globally.
(require-relative-library "compileu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:compile^ kvlib:compile@)
