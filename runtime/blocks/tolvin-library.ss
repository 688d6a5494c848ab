;; The GUI library: given the primitive unit, it links a unit of its own to
;; it, invokes the result once and answers the installer, a procedure of no
;; arguments that defines the library's names in the current namespace.
;;
;; This library defines nothing of its own yet: it passes through, under
;; their own names, the primitive unit's entries that tolvin^ names. Names
;; of tolvin^ that the primitive unit does not export stay unbound.
(#%let-macro signature-names
  ;; the names of a signature, known when this block is compiled
  (#%lambda (signature)
    (#%list (#%quote #%quote)
            (#%vector->list (#%vector-ref (#%local-expansion-time-value signature) 2))))
  (#%lambda (primitives)
    (#%letrec ([primitive-unit (#%list (#%quote #%quote) primitives)]
               ;; Linking fails at once for a name the unit does not export.
               [exported?
                (#%lambda (name)
                  (with-handlers ([exn:unit? (#%lambda (e) #f)])
                    (#%eval `(#%compound-unit
                              (import)
                              (link [p (,primitive-unit)]
                                    [u ((#%unit (import ,name) (export)) (p ,name))])
                              (export)))
                    #t))]
               [keep
                (#%lambda (l)
                  (#%cond
                   [(#%null? l) l]
                   [(exported? (#%car l)) (#%cons (#%car l) (keep (#%cdr l)))]
                   [else (keep (#%cdr l))]))])
      (#%let* ([names (keep (signature-names tolvin^))]
               [values (#%invoke-unit
                        (#%eval `(#%compound-unit
                                  (import)
                                  (link [p (,primitive-unit)]
                                        [u ((#%unit (import ,@names) (export) (#%list ,@names))
                                            (p ,@names))])
                                  (export))))])
        (#%lambda ()
          (#%for-each (#%lambda (name value) (#%global-defined-value name value)) names values))))))
