;; define-structure and define-const-structure:
;;   (define-structure (name field ...) [((field init) ...)])
;; defines make-name over the fields, name?, name-field and set-name-field!;
;; the optional fields start with their init values. define-const-structure
;; has no setters (a field written (! f) keeps its setter).
(define-values (kvlib:structure-expander)
  (lambda (who const?)
    (lambda args
      (let* ([form (cons who args)]
             [bad (lambda (msg) (raise-syntax-error who msg form))])
        (unless (and (list? args) (<= 1 (length args) 2) (list? (car args)) (pair? (car args)) (symbol? (caar args)))
          (bad "bad syntax"))
        (let* ([name (caar args)]
               [spec (cdar args)]
               [field-name (lambda (f) (if (and (pair? f) (eq? (car f) '!) (pair? (cdr f))) (cadr f) f))]
               [fields (map field-name spec)]
               [inits (if (null? (cdr args)) '() (cadr args))]
               [_ (unless (and (andmap symbol? fields)
                               (list? inits)
                               (andmap (lambda (i) (and (list? i) (= (length i) 2) (symbol? (car i)))) inits))
                    (bad "bad field"))]
               [init-fields (map car inits)]
               [all (append fields init-fields)]
               [sym (lambda parts (string->symbol (apply string-append (map (lambda (p) (if (symbol? p) (symbol->string p) p)) parts))))]
               [struct-name (gensym name)]
               [mutable? (lambda (f) (or (not const?) (memq f init-fields)
                                         (ormap (lambda (s) (and (pair? s) (eq? (cadr s) f))) spec)))])
          `(#%begin
            (define-struct ,struct-name ,all)
            (define (,(sym "make-" name) ,@fields)
              (#%let* ,inits (,(sym "make-" struct-name) ,@all)))
            (define ,(sym name "?") ,(sym struct-name "?"))
            ,@(map (lambda (f) `(define ,(sym name "-" f) ,(sym struct-name "-" f))) all)
            ,@(map (lambda (f) `(define ,(sym "set-" name "-" f "!") ,(sym "set-" struct-name "-" f "!")))
                   (kvlib:filter-fields mutable? all))))))))
(define-values (kvlib:filter-fields)
  (lambda (keep? l)
    (if (null? l) '() (if (keep? (car l)) (cons (car l) (kvlib:filter-fields keep? (cdr l))) (kvlib:filter-fields keep? (cdr l))))))
(define-macro define-structure (kvlib:structure-expander 'define-structure #f))
(define-macro define-const-structure (kvlib:structure-expander 'define-const-structure #t))
