; and: nested #%if
(#%define-macro #%and
  (#%lambda args
    (#%if (#%null? args)
          #t
          (#%if (#%null? (#%cdr args))
                (#%car args)
                (#%list (#%quote #%if) (#%car args) (#%cons (#%quote #%and) (#%cdr args)) #f)))))
