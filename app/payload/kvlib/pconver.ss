;; The print conversion library: its names defined globally.
(require-relative-library "pconveru.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:print-convert^ kvlib:print-convert@)
