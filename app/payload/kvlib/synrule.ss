;; define-syntax with syntax-rules.
(require-relative-library "invoke.ss")
(define-values/invoke-unit/sig (define-syntax syntax-rules-expand)
  (require-relative-library "synruler.ss")
  kvlib:synrule)
(define-macro define-syntax kvlib:synrule:define-syntax)
