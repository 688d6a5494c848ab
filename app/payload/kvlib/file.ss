;; The file and path library: its names defined globally.
(require-relative-library "fileu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:file^ kvlib:file@)
