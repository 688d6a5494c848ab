;; The awk form and the match procedures over awkr.ss.
(require-relative-library "invoke.ss")
(define-values/invoke-unit/sig (awk match:start match:end match:substring regexp-exec)
  (require-relative-library "awkr.ss"))
(define-values (kvlib:awk-expander) awk)
(define-macro awk kvlib:awk-expander)
