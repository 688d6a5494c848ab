; do: a loop of #%let and #%if
(#%define-macro #%do
  (#%lambda args
    (#%let ((form (#%cons (#%quote do) args)))
      (#%if (#%not (#%if (#%pair? args) (#%pair? (#%cdr args)) #f))
            (#%raise-syntax-error (#%quote do) "bad syntax" form))
      (#%if (#%not (#%list? (#%cddr args)))
            (#%raise-syntax-error (#%quote do) "bad syntax (improper body)" form))
      (#%let ((bindings (#%car args))
              (test+result (#%cadr args))
              (body (#%cddr args))
              (loop (#%gensym)))
        (#%if (#%not (#%list? bindings))
              (#%raise-syntax-error (#%quote do) "bad syntax (bad binding sequence)" form bindings))
        (#%for-each (#%lambda (b)
                      (#%if (#%not (#%if (#%pair? b) (#%if (#%list? b) (#%<= 2 (#%length b) 3) #f) #f))
                            (#%raise-syntax-error (#%quote do) "bad syntax (bad binding)" form b))
                      (#%if (#%not (#%symbol? (#%car b)))
                            (#%raise-syntax-error (#%quote do) "bad syntax (variable must be an identifier)" form b)))
                    bindings)
        (#%if (#%not (#%list? test+result))
              (#%raise-syntax-error (#%quote do) "bad syntax (bad test and result)" form test+result))
        (#%if (#%null? test+result)
              (#%raise-syntax-error (#%quote do) "bad syntax (test/result part)" form test+result))
        (#%list (#%quote #%let) loop
                (#%map (#%lambda (b) (#%list (#%car b) (#%cadr b))) bindings)
                (#%list (#%quote #%if) (#%car test+result)
                        (#%cons (#%quote #%begin) (#%cons (#%list (#%quote #%void)) (#%cdr test+result)))
                        (#%cons (#%quote #%begin)
                                (#%append body
                                          (#%list (#%cons loop
                                                          (#%map (#%lambda (b)
                                                                   (#%if (#%null? (#%cddr b)) (#%car b) (#%caddr b)))
                                                                 bindings)))))))))))
