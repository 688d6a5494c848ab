;; The compatibility library: its names defined globally.
(require-relative-library "compatu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:compat^ kvlib:compat@)
