; unless: #%if with void and a #%begin
(#%define-macro #%unless
  (#%lambda (test . body)
    (#%list (#%quote #%if) test (#%list (#%quote #%void)) (#%cons (#%quote #%begin) body))))
