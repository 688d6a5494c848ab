;; The restart library: its names defined globally.
(require-relative-library "restartu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:restart^ kvlib:restart@)
