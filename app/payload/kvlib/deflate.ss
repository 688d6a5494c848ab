;; The compression library: its names defined globally.
(require-relative-library "deflateu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:deflate^ kvlib:deflate@)
