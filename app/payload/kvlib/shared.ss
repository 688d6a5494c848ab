;; The shared form over sharedr.ss.
(require-relative-library "invoke.ss")
(define-values/invoke-unit/sig (shared shared-fill) (require-relative-library "sharedr.ss") kvlib:shared)
(define-macro shared kvlib:shared:shared)
