; require-library, require-relative-library: the name arguments are
; evaluated when the form is expanded and must give strings
(#%define-values (#%require-library #%require-relative-library)
  (#%let ((make (#%lambda (who proc kinds)
                  (#%lambda args
                    (#%let ((form (#%cons who args)))
                      (#%if (#%not (#%if (#%list? args) (#%pair? args) #f))
                            (#%raise-syntax-error who "bad syntax" form))
                      (#%list* proc
                               (#%let loop ((args args) (kinds kinds))
                                 (#%if (#%null? args)
                                       (#%quote ())
                                       (#%let ((v (#%eval (#%car args))))
                                         (#%if (#%not (#%string? v))
                                               (#%raise-syntax-error who (#%format "~a name is not a string" (#%car kinds))
                                                                     form (#%car args)))
                                         (#%cons v (loop (#%cdr args)
                                                         (#%if (#%null? (#%cdr kinds)) kinds (#%cdr kinds)))))))))))))
    (#%values (make (#%quote require-library) (#%quote #%require-library/proc)
                    (#%list "library" "collection" "sub-collection"))
              (make (#%quote require-relative-library) (#%quote #%require-relative-library/proc)
                    (#%list "library" "sub-collection")))))
(#%define-macro #%require-library #%require-library)
(#%define-macro #%require-relative-library #%require-relative-library)
