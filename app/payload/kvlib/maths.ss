;; The signature of the math library.
(define-signature kvlib:math^
  (conjugate cosh e pi sgn sinh square))
