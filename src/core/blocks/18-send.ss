; send: application of the ivar of an object, by #%send/proc
(#%define-macro #%send
  (#%lambda (obj name . args)
    (#%if (#%symbol? name)
          (#%list* (#%quote #%send/proc) obj (#%list (#%quote #%quote) name) args)
          (#%raise-syntax-error (#%quote send) "bad syntax (expected an ivar name)"
                                (#%list* (#%quote send) obj name args) name))))
