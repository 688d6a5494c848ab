;; Expanders of send*, local, recur, rec, evcase, nor, nand and
;; signature->symbols.
(require-relative-library "invoke.ss")
(unit/sig (send* local recur rec evcase nor nand signature->symbols)
  (import)
  (define (bad who form) (raise-syntax-error who "bad syntax" form))
  ;; (send* obj (method arg ...) ...)
  (define (send* obj . calls)
    (let ([o (gensym 'obj)])
      `(#%let ([,o ,obj]) ,@(map (lambda (c) `(send ,o ,@c)) calls))))
  ;; (local (definition ...) body ...)
  (define (local defs . body)
    (unless (list? defs) (bad 'local (list* 'local defs body)))
    `(#%let () ,@defs (#%let () ,@body)))
  ;; (recur name ((var init) ...) body ...): a named let
  (define (recur name bindings . body) `(#%let ,name ,bindings ,@body))
  ;; (rec name expr): expr with name bound to its own value
  (define (rec name expr) `(#%letrec ([,name ,expr]) ,name))
  ;; (evcase key [expr body ...] ... [else body ...]): clauses by eqv? of
  ;; the key to each evaluated expression
  (define (evcase key . clauses)
    (let ([k (gensym 'key)])
      `(#%let ([,k ,key])
         (cond ,@(map (lambda (c)
                        (unless (and (list? c) (pair? c)) (bad 'evcase (list* 'evcase key clauses)))
                        (if (eq? (car c) 'else)
                            `(else ,@(cdr c))
                            `((#%eqv? ,k ,(car c)) ,@(cdr c))))
                      clauses)))))
  (define (nor . args) `(#%not (or ,@args)))
  (define (nand . args) `(#%not (and ,@args)))
  (define (signature->symbols . args)
    (apply (vector-ref (global-defined-value 'kvlib:invoke-expanders) 4) args)))
