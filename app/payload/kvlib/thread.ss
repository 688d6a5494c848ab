;; The thread library: its names defined globally.
(require-relative-library "threadu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:thread^ kvlib:thread@)
