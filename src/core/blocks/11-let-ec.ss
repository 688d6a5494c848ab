; let/ec: an escape continuation bound to a name
(#%define-macro #%let/ec
  (#%lambda (name . body)
    (#%list (#%quote #%call/ec) (#%cons (#%quote #%lambda) (#%cons (#%list name) body)))))
