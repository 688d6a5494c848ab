;; The pattern-matching forms match, match-lambda, match-lambda*,
;; match-let, match-let* and match-letrec, and match:error-control-param.
(require-relative-library "invoke.ss")
(define-values/invoke-unit/sig
  (match match-lambda match-lambda* match-let match-let* match-letrec
   match:error-control-param match-failure match-split)
  (require-relative-library "matchr.ss")
  kvlib:match)
(define match:error-control-param kvlib:match:match:error-control-param)
(define-macro match kvlib:match:match)
(define-macro match-lambda kvlib:match:match-lambda)
(define-macro match-lambda* kvlib:match:match-lambda*)
(define-macro match-let kvlib:match:match-let)
(define-macro match-let* kvlib:match:match-let*)
(define-macro match-letrec kvlib:match:match-letrec)
