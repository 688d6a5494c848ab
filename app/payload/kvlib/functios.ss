;; The signature of the list and function library.
(define-signature kvlib:function^
  (foldl foldr filter quicksort mergesort compose identity first second third fourth fifth
   sixth seventh eighth rest last last-pair remove remq remv remove* remq* remv* assf memf
   build-list build-string build-vector cons? empty empty? nonempty-list? loop-until
   boolean=? symbol=? count remove-duplicates))
