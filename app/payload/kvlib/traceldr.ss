;; Installs the tracing support: kvlib:trace-install wraps a procedure so
;; that each call and its results are shown, indented by depth;
;; kvlib:trace-remove gives back the original.
(unit/sig ()
  (import)
  (define depth 0)
  (define originals (make-hash-table))
  (define (show prefix name items)
    (display (make-string depth #\|))
    (display prefix)
    (write (cons name items))
    (newline))
  (define (install name f)
    (unless (procedure? f) (raise-type-error 'trace "procedure" f))
    (if (hash-table-get originals f (lambda () #f))
        f
        (let ([traced (lambda args
                        (show "" name args)
                        (set! depth (+ depth 1))
                        (let ([results (dynamic-wind void
                                                     (lambda () (call-with-values (lambda () (apply f args)) list))
                                                     (lambda () (set! depth (- depth 1))))])
                          (display (make-string depth #\|))
                          (for-each (lambda (r) (write r) (display " ")) results)
                          (newline)
                          (apply values results)))])
          (hash-table-put! originals traced f)
          traced)))
  (define (remove f) (hash-table-get originals f (lambda () f)))
  (global-defined-value 'kvlib:trace-install install)
  (global-defined-value 'kvlib:trace-remove remove))
