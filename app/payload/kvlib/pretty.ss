;; The pretty printer library: its names defined globally.
(require-relative-library "prettyu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:pretty-print^ kvlib:pretty-print@)
