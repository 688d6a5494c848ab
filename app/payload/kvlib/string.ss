;; The string library: its names defined globally.
(require-relative-library "stringu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:string^ kvlib:string@)
