; ivar: #%ivar/proc with the quoted name
(#%define-macro #%ivar
  (#%lambda args
    (#%let ((form (#%cons (#%quote ivar) args)))
      (#%if (#%not (#%list? args))
            (#%raise-syntax-error (#%quote ivar) "bad syntax (illegal use of `.')" form))
      (#%if (#%not (#%= (#%length args) 2))
            (#%raise-syntax-error (#%quote ivar)
                                  (#%format "bad syntax (~s parts after the keyword)" (#%length args)) form))
      (#%if (#%not (#%symbol? (#%cadr args)))
            (#%raise-syntax-error (#%quote ivar) "bad syntax (expected an ivar name)" form (#%cadr args)))
      (#%list (#%quote #%ivar/proc) (#%car args) (#%list (#%quote #%quote) (#%cadr args))))))
