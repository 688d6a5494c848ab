;; The let+ form, as source: loading it defines let+ from letplusr.ss.
(require-library "invoke.ss")
(define-values/invoke-unit/sig (let+) (require-library "letplusr.ss") kvlib:let+)
(define-macro let+ kvlib:let+:let+)
