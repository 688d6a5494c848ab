; define-struct: #%define-values of the structure's names over #%struct
(#%define-macro #%define-struct
  (#%lambda args
    (#%let ((form (#%cons (#%quote define-struct) args))
            (fail (#%lambda (msg form sub)
                    (#%if sub
                          (#%raise-syntax-error (#%quote define-struct) msg form sub)
                          (#%raise-syntax-error (#%quote define-struct) msg form)))))
      (#%if (#%null? args) (fail "empty declaration" form #f))
      (#%if (#%not (#%if (#%list? args) (#%= (#%length args) 2) #f))
            (fail "wrong number of parts" form #f))
      (#%let ((head (#%car args))
              (fields (#%cadr args)))
        (#%let ((name (#%if (#%symbol? head)
                            head
                            (#%if (#%if (#%pair? head)
                                        (#%if (#%symbol? (#%car head))
                                              (#%if (#%pair? (#%cdr head)) (#%null? (#%cddr head)) #f)
                                              #f)
                                        #f)
                                  (#%car head)
                                  (fail "first part must be an identifier or identifier-expression pair"
                                        form head)))))
          (#%if (#%not (#%list? fields)) (fail "illegal use of `.' in field list" form fields))
          (#%for-each (#%lambda (f) (#%if (#%not (#%symbol? f)) (fail "field name not a identifier" form f)))
                      fields)
          (#%let ((s (#%symbol->string name))
                  (sym (#%lambda strs (#%string->symbol (#%apply #%string-append strs)))))
            (#%list (#%quote #%define-values)
                    (#%append (#%list (sym "struct:" s) (sym "make-" s) (sym s "?"))
                              (#%apply #%append
                                       (#%map (#%lambda (f)
                                                (#%let ((fs (#%symbol->string f)))
                                                  (#%list (sym s "-" fs) (sym "set-" s "-" fs "!"))))
                                              fields)))
                    (#%list (#%quote #%struct) head fields))))))))
