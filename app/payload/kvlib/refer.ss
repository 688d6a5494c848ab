;; begin-construction-time and the require-unit forms, as source.
(define-macro begin-construction-time
  (lambda body `(begin-elaboration-time ,@body)))
(require-library "invoke.ss")
(define-values/invoke-unit/sig (require-unit reference-file) (require-library "referf.ss") kvlib:refer)
(define-macro require-unit kvlib:refer:require-unit)
(define-macro reference-file kvlib:refer:reference-file)
