; let/cc: the current continuation bound to a name
(#%define-macro #%let/cc
  (#%lambda (name . body)
    (#%list (#%quote #%call/cc) (#%cons (#%quote #%lambda) (#%cons (#%list name) body)))))
