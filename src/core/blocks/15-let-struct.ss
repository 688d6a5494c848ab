; let-struct: a #%let around a #%define-struct
(#%define-macro #%let-struct
  (#%lambda (head fields . body)
    (#%list* (#%quote #%let) (#%quote ()) (#%list (#%quote #%define-struct) head fields) body)))
