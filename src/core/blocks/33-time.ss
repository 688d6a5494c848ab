; time: times the body with #%time-apply, prints the times, returns the values
(#%define-macro #%time
  (#%lambda body
    (#%let ((v (#%gensym)) (cpu (#%gensym)) (real (#%gensym)) (gc (#%gensym)))
      (#%list (#%quote #%let-values)
              (#%list (#%list (#%list v cpu real gc)
                              (#%list (#%quote #%time-apply) (#%list* (#%quote #%lambda) (#%quote ()) body)
                                      (#%quote (#%quote ())))))
              (#%list (#%quote #%printf) "cpu time: ~s real time: ~s gc time: ~s~n" cpu real gc)
              (#%list (#%quote #%apply) (#%quote #%values) v)))))
