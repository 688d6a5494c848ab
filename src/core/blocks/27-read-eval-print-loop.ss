; read-eval-print-loop: read with current-prompt-read, evaluate with
; current-eval, print every value with current-print, until end of file; an
; error escape returns to the loop
(#%define-values (read-eval-print-loop)
  (#%lambda ()
    (#%let loop ()
      (#%if (#%call/ec
             (#%lambda (k)
               (#%let ((rep-error-escape-handler (#%lambda () (k #t)))
                       (old (#%error-escape-handler)))
                 (#%dynamic-wind
                  (#%lambda () (#%error-escape-handler rep-error-escape-handler))
                  (#%lambda ()
                    (#%let ((v ((#%current-prompt-read))))
                      (#%if (#%eof-object? v)
                            #f
                            (#%begin
                              (#%call-with-values (#%lambda () ((#%current-eval) v))
                                                  (#%lambda results (#%for-each (#%current-print) results)))
                              #t))))
                  (#%lambda () (#%error-escape-handler old))))))
            (loop)
            (#%void)))))
