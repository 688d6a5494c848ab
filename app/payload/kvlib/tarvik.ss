;; Type annotations of a program analyser; here they expand to nothing
;; (a declaration) or to the annotated expression.
;;   (: expr type), (define-type name type), (define-constructor name ...),
;;   (type: type expr), (polymorphic expr)
(define-macro define-type (lambda args '(#%void)))
(define-macro define-constructor (lambda args '(#%void)))
(define-macro : (lambda (e . type) e))
(define-macro type: (lambda (type e) e))
(define-macro polymorphic (lambda (e) e))
