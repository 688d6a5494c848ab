; or: the first true value, each test evaluated once
(#%define-macro #%or
  (#%lambda args
    (#%if (#%null? args)
          #f
          (#%if (#%null? (#%cdr args))
                (#%car args)
                (#%let ((t (#%gensym)))
                  (#%list (#%quote #%let) (#%list (#%list t (#%car args)))
                          (#%list (#%quote #%if) t t (#%cons (#%quote #%or) (#%cdr args)))))))))
