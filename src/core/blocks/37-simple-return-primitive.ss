; simple-return-primitive?: a primitive that returns to its caller in the ordinary way
(#%define-values (simple-return-primitive?)
  (#%lambda (p)
    (#%if (#%not (#%primitive? p)) (#%raise-type-error (#%quote simple-return-primitive?) "primitive-procedure" p))
    (#%not (#%ormap (#%lambda (name)
                      (#%if (#%defined? name) (#%eq? p (#%global-defined-value name)) #f))
                    (#%quote (#%call-with-values #%apply #%error #%call-with-current-continuation #%hash-table-get
                              #%write-image-to-file))))))
