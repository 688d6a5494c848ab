;; The transcript library: its names defined globally.
(require-relative-library "transcru.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:transcript^ kvlib:transcript@)
