; do: a loop of #%let and #%if
(#%define-macro #%do
  (#%lambda args
    (#%let ((form (#%cons (#%quote do) args)))
      (#%if (#%not (#%if (#%list? args) (#%>= (#%length args) 2) #f))
            (#%raise-syntax-error (#%quote do) "bad syntax" form))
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
        (#%if (#%not (#%if (#%pair? test+result) (#%list? test+result) #f))
              (#%raise-syntax-error (#%quote do) "bad syntax (bad test and result)" form test+result))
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
