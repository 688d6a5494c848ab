; begin-elaboration-time: the body is evaluated when the form is expanded;
; the expansion is a #%begin of the quoted result
(#%define-macro #%begin-elaboration-time
  (#%lambda body
    (#%if (#%not (#%if (#%list? body) (#%pair? body) #f))
          (#%raise-syntax-error (#%quote begin-elaboration-time) "empty or ill-formed body"
                                (#%cons (#%quote begin-elaboration-time) body)))
    (#%list (#%quote #%begin)
            (#%list (#%quote #%quote) (#%eval (#%cons (#%quote #%begin) body))))))
