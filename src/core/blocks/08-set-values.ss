; set!-values: #%let-values into temporaries, #%set! of each, then void
(#%define-macro #%set!-values
  (#%lambda (ids expr)
    (#%let ((form (#%list (#%quote set!-values) ids expr)))
      (#%if (#%not (#%list? ids)) (#%raise-syntax-error (#%quote set!-values) "bad syntax (illegal use of `.')" form))
      (#%let check ((l ids))
        (#%if (#%pair? l)
              (#%begin
                (#%if (#%not (#%symbol? (#%car l)))
                      (#%raise-syntax-error (#%quote set!-values) "bad syntax (not an identifier)" form (#%car l)))
                (#%if (#%memq (#%car l) (#%cdr l))
                      (#%raise-syntax-error (#%quote set!-values) "bad syntax (duplicate identifier)" form (#%car l)))
                (check (#%cdr l)))))
      (#%let ((temps (#%map (#%lambda (id) (#%gensym)) ids)))
        (#%list (#%quote #%let-values) (#%list (#%list temps expr))
                (#%cons (#%quote #%begin)
                        (#%append (#%map (#%lambda (id t) (#%list (#%quote #%set!) id t)) ids temps)
                                  (#%list (#%list (#%quote #%void))))))))))
