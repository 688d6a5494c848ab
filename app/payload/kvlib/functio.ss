;; The list and function library: its names defined globally.
(require-relative-library "functiou.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:function^ kvlib:function@)
