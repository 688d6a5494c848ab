;; defmacro and letmacro, the macro forms of other Lisp systems:
;;   (defmacro name (arg ...) body ...)
;;   (letmacro ([name (arg ...) body ...] ...) expr ...)
(define-macro defmacro
  (lambda (name args . body)
    (unless (symbol? name) (raise-syntax-error 'defmacro "name is not an identifier" (list* 'defmacro name args body)))
    `(define-macro ,name (lambda ,args ,@body))))
(define-macro letmacro
  (lambda (bindings . body)
    (unless (and (list? bindings) (andmap (lambda (b) (and (pair? b) (symbol? (car b)) (pair? (cdr b)))) bindings))
      (raise-syntax-error 'letmacro "bad bindings" (list* 'letmacro bindings body)))
    (let loop ([l bindings])
      (if (null? l)
          `(let () ,@body)
          `(let-macro ,(caar l) (lambda ,(cadar l) ,@(cddar l)) ,(loop (cdr l)))))))
