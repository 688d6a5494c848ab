; with-handlers: the body runs under an exception handler that escapes with
; the exception; the first handler whose predicate accepts it is applied
; outside the body, else the exception is raised again
(#%define-macro #%with-handlers
  (#%lambda args
    (#%let ((form (#%cons (#%quote with-handlers) args)))
      (#%if (#%not (#%if (#%list? args)
                         (#%if (#%pair? args)
                               (#%if (#%pair? (#%cdr args))
                                     (#%if (#%list? (#%car args))
                                           (#%andmap (#%lambda (c) (#%if (#%list? c) (#%= (#%length c) 2) #f))
                                                     (#%car args))
                                           #f)
                                     #f)
                               #f)
                         #f))
            (#%raise-syntax-error (#%quote with-handlers) "bad syntax" form))
      (#%let ((handlers (#%gensym)) (k (#%gensym)) (e (#%gensym)) (l (#%gensym)) (loop (#%gensym))
              (results (#%gensym)))
        `(#%let ((,handlers (#%list ,@(#%map (#%lambda (c) `(#%cons ,(#%car c) ,(#%cadr c))) (#%car args)))))
           ((#%call/ec
             (#%lambda (,k)
               (#%parameterize ((#%current-exception-handler
                                 (#%lambda (,e)
                                   (,k (#%lambda ()
                                         (#%let ,loop ((,l ,handlers))
                                           (#%if (#%null? ,l)
                                                 (#%raise ,e)
                                                 (#%if ((#%caar ,l) ,e)
                                                       ((#%cdar ,l) ,e)
                                                       (,loop (#%cdr ,l))))))))))
                 (#%call-with-values (#%lambda () ,@(#%cdr args))
                                     (#%lambda ,results (#%lambda () (#%apply #%values ,results)))))))))))))
