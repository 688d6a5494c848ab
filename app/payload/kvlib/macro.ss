;; The macros class-asi, class*-asi, opt-lambda, send*, local, recur, rec,
;; evcase, nor, nand and signature->symbols.
(require-relative-library "invoke.ss")
(define-values/invoke-unit/sig
  (send* local recur rec evcase nor nand signature->symbols class-asi class*-asi opt-lambda)
  (require-relative-library "macror.ss")
  kvlib:macro)
(define-macro class-asi kvlib:macro:class-asi)
(define-macro class*-asi kvlib:macro:class*-asi)
(define-macro opt-lambda kvlib:macro:opt-lambda)
(define-macro send* kvlib:macro:send*)
(define-macro local kvlib:macro:local)
(define-macro recur kvlib:macro:recur)
(define-macro rec kvlib:macro:rec)
(define-macro evcase kvlib:macro:evcase)
(define-macro nor kvlib:macro:nor)
(define-macro nand kvlib:macro:nand)
(define-macro signature->symbols kvlib:macro:signature->symbols)
