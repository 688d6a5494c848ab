;; The class/d, class/d* and class/d*/names forms over classdr.ss.
(require-relative-library "invoke.ss")
(define-values/invoke-unit/sig (class/d class/d* class/d*/names) (require-relative-library "classdr.ss") kvlib:classd)
(define-macro class/d kvlib:classd:class/d)
(define-macro class/d* kvlib:classd:class/d*)
(define-macro class/d*/names kvlib:classd:class/d*/names)
