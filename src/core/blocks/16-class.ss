; class: #%class*/names with this and super-init and no interfaces
(#%define-macro #%class
  (#%lambda (super args . clauses)
    (#%list* (#%quote #%class*/names) (#%quote (this super-init)) super (#%quote ()) args clauses)))
