; define: (define id expr), (define (id . formals) body ...), curried heads
(#%define-macro #%define
  (#%lambda args
    (#%let ((form (#%cons (#%quote define) args)))
      (#%if (#%not (#%if (#%pair? args) (#%list? args) #f))
            (#%raise-syntax-error (#%quote define) "bad syntax" form))
      (#%let loop ((head (#%car args)) (body (#%cdr args)))
        (#%if (#%symbol? head)
              (#%if (#%if (#%pair? body) (#%null? (#%cdr body)) #f)
                    (#%list (#%quote #%define-values) (#%list head) (#%car body))
                    (#%raise-syntax-error (#%quote define)
                                          "bad syntax (zero or multiple expressions after identifier)" form))
              (#%if (#%pair? head)
                    (#%if (#%null? body)
                          (#%raise-syntax-error (#%quote define) "bad syntax (no definition body)" form)
                          (loop (#%car head)
                                (#%list (#%cons (#%quote #%lambda) (#%cons (#%cdr head) body)))))
                    (#%raise-syntax-error (#%quote define) "not an identifier" form head)))))))
