; make-generic: #%make-generic/proc with the quoted name
(#%define-macro #%make-generic
  (#%lambda (clori name)
    (#%if (#%symbol? name)
          (#%list (#%quote #%make-generic/proc) clori (#%list (#%quote #%quote) name))
          (#%raise-syntax-error (#%quote make-generic) "bad syntax (expected an ivar name)"
                                (#%list (#%quote make-generic) clori name) name))))
