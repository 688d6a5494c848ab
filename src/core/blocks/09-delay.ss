; delay: a promise over a thunk of the expression
(#%define-macro #%delay
  (#%lambda (expr) (#%list (#%quote #%make-promise) (#%list (#%quote #%lambda) (#%quote ()) expr))))
