;; Forms that invoke a unit and define its exports as variables:
;;   (define-values/invoke-unit (name ...) unit-expr [prefix] import ...)
;;   (define-values/invoke-unit/sig signature unit-expr [prefix] import-signature ...)
;; and global-define-values/invoke-unit(/sig), which define top-level
;; variables wherever they are used.
(define-values (kvlib:invoke-expanders)
  (invoke-unit/sig
   (compound-unit/sig
    (import)
    (link [i : (define-values/invoke-unit define-values/invoke-unit/sig
                global-define-values/invoke-unit global-define-values/invoke-unit/sig
                signature->symbols)
             ((require-relative-library "invoker.ss"))]
          [v : () ((unit/sig ()
                     (import (define-values/invoke-unit define-values/invoke-unit/sig
                              global-define-values/invoke-unit global-define-values/invoke-unit/sig
                              signature->symbols))
                     (vector define-values/invoke-unit define-values/invoke-unit/sig
                             global-define-values/invoke-unit global-define-values/invoke-unit/sig
                             signature->symbols))
                   i)])
    (export))))
(define-macro define-values/invoke-unit (vector-ref kvlib:invoke-expanders 0))
(define-macro define-values/invoke-unit/sig (vector-ref kvlib:invoke-expanders 1))
(define-macro global-define-values/invoke-unit (vector-ref kvlib:invoke-expanders 2))
(define-macro global-define-values/invoke-unit/sig (vector-ref kvlib:invoke-expanders 3))

;; The signed unit that a unit file gives, for the signed-unit files
;; (Xu.ss requests Xr.ss); the unit exception when it gives something else.
(define (kvlib:signed-unit u-file r-file)
  (let ([u (require-relative-library/proc r-file)])
    (if (unit/sig? u)
        u
        (raise (make-exn:unit (format "~a: result from ~a is not a signed unit" u-file r-file)
                              (current-continuation-marks))))))
