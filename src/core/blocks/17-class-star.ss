; class*: #%class*/names with this and super-init
(#%define-macro #%class*
  (#%lambda (super interfaces args . clauses)
    (#%list* (#%quote #%class*/names) (#%quote (this super-init)) super interfaces args clauses)))
