;; The shared form: (shared ([id expr] ...) body ...) binds each id to the
;; value of its expr, where an expr may refer to any id, so that the data
;; may share structure and hold cycles. Each id first stands for a
;; placeholder; the placeholders inside the new pairs, vectors and boxes are
;; then replaced by the values.
(unit/sig (shared shared-fill)
  (import)
  (define-struct placeholder (value))
  (define (shared bindings . body)
    (unless (and (list? bindings) (andmap (lambda (b) (and (list? b) (= (length b) 2) (symbol? (car b)))) bindings))
      (raise-syntax-error 'shared "bad bindings" (list* 'shared bindings body)))
    (let ([ids (map car bindings)] [ps (map (lambda (b) (gensym 'p)) bindings)])
      `(#%let ,(map (lambda (id p) `[,p (kvlib:shared:shared-fill #f #f)]) ids ps)
         (#%let ,(map (lambda (id p) `[,id ,p]) ids ps)
           ,@(map (lambda (b p) `(#%set! ,(car b) (kvlib:shared:shared-fill ,p ,(cadr b)))) bindings ps)
           ,@(map (lambda (id) `(#%set! ,id (kvlib:shared:shared-fill (#%quote done) ,id))) ids)
           (#%let () ,@body)))))
  ;; (shared-fill #f #f): a new placeholder; (shared-fill p v): p stands
  ;; for v; (shared-fill 'done v): v with every placeholder replaced.
  (define (resolve x)
    (if (placeholder? x)
        (let ([v (placeholder-value x)]) (if (placeholder? v) (resolve v) v))
        x))
  (define (shared-fill p v)
    (cond
     [(not p) (make-placeholder #f)]
     [(placeholder? p) (set-placeholder-value! p v) v]
     [else
      (let ([seen (make-hash-table)])
        (let walk ([x (resolve v)])
          (unless (hash-table-get seen x (lambda () #f))
            (hash-table-put! seen x #t)
            (cond
             [(pair? x)
              (set-car! x (resolve (car x)))
              (set-cdr! x (resolve (cdr x)))
              (walk (car x))
              (walk (cdr x))]
             [(vector? x)
              (let loop ([i 0])
                (when (< i (vector-length x))
                  (vector-set! x i (resolve (vector-ref x i)))
                  (walk (vector-ref x i))
                  (loop (+ i 1))))]
             [(box? x) (set-box! x (resolve (unbox x))) (walk (unbox x))])))
        (resolve v))])))
