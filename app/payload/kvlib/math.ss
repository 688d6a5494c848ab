;; The math library: its names defined globally.
(require-relative-library "mathu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:math^ kvlib:math@)
