;; The version text: the runtime's version followed by every added
;; specification and its revision, in the order added.
(require-relative-library "frameworks.ss")
(unit/sig framework:version^
  (import)
  (define specs '())
  (define (version)
    (apply string-append (#%version) (map (lambda (s) (string-append (car s) (cdr s))) specs)))
  (define (add-spec spec revision)
    (unless (or (symbol? spec) (string? spec)) (raise-type-error 'add-spec "symbol or string" spec))
    (set! specs (append specs (list (cons (format "~a" spec) (format "~a" revision)))))))
