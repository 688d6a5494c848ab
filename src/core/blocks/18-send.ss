; send: application of the ivar of an object
(#%define-macro #%send
  (#%lambda (obj name . args)
    (#%if (#%symbol? name)
          (#%cons (#%list (#%quote #%ivar) obj name) args)
          (#%raise-syntax-error (#%quote send) "bad syntax (expected an ivar name)"
                                (#%list* (#%quote send) obj name args) name))))
