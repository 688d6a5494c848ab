;; The decompression library: its names defined globally.
(require-relative-library "inflateu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:inflate^ kvlib:inflate@)
