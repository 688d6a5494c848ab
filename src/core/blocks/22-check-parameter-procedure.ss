; check-parameter-procedure: a procedure that accepts 0 and 1 arguments
(#%define-values (check-parameter-procedure)
  (#%lambda (p)
    (#%if (#%if (#%procedure? p)
                (#%if (#%procedure-arity-includes? p 0) (#%procedure-arity-includes? p 1) #f)
                #f)
          p
          (#%raise-type-error (#%quote parameterize) "procedure (arity 0 and 1)" p))))
