;; The signature of the string library.
(define-signature kvlib:string^
  (eval-string expr->string newline-string read-from-string read-from-string-all
   regexp-match-exact? string-lowercase! string-uppercase!))
