;; (trace name ...) shows every call of the named procedures and its
;; results; (untrace name ...) stops it. Both answer the list of names.
(require-relative-library "traceld.ss")
(define-macro trace
  (lambda names
    (unless (andmap symbol? names) (raise-syntax-error 'trace "not an identifier" (cons 'trace names)))
    `(#%begin ,@(map (lambda (n) `(#%set! ,n (kvlib:trace-install (#%quote ,n) ,n))) names) (#%quote ,names))))
(define-macro untrace
  (lambda names
    (unless (andmap symbol? names) (raise-syntax-error 'untrace "not an identifier" (cons 'untrace names)))
    `(#%begin ,@(map (lambda (n) `(#%set! ,n (kvlib:trace-remove ,n))) names) (#%quote ,names))))
