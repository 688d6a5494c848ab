; when: #%if with a #%begin
(#%define-macro #%when
  (#%lambda (test . body)
    (#%list (#%quote #%if) test (#%cons (#%quote #%begin) body))))
