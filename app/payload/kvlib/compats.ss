;; The signature of the compatibility library.
(define-signature kvlib:compat^
  (1+ 1- <=? <? =? >? >=? atom? bound? gentemp getprop putprop real-time sort new-cafe))
