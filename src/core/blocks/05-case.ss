; case: eqv? tests of the key against quoted data
(#%define-macro #%case
  (#%lambda (key . clauses)
    (#%let ((form (#%cons (#%quote case) (#%cons key clauses)))
            (k (#%gensym)))
      (#%if (#%not (#%list? clauses))
            (#%raise-syntax-error (#%quote case) "bad syntax (body must contain a list of pairs)" form))
      (#%list (#%quote #%let) (#%list (#%list k key))
              (#%cons (#%quote #%cond)
                      (#%map (#%lambda (clause)
                               (#%if (#%not (#%pair? clause))
                                     (#%raise-syntax-error (#%quote case)
                                                           "bad syntax (clause is not a test-value pair)" form clause))
                               (#%if (#%not (#%list? (#%cdr clause)))
                                     (#%raise-syntax-error (#%quote case) "bad syntax (improper clause body)"
                                                           form clause))
                               (#%if (#%eq? (#%car clause) (#%quote else))
                                     clause
                                     (#%if (#%list? (#%car clause))
                                           (#%cons (#%cons (#%quote #%or)
                                                           (#%map (#%lambda (d)
                                                                    (#%list (#%quote #%eqv?) k
                                                                            (#%list (#%quote #%quote) d)))
                                                                  (#%car clause)))
                                                   (#%if (#%null? (#%cdr clause)) (#%list (#%list (#%quote #%void))) (#%cdr clause)))
                                           (#%raise-syntax-error (#%quote case) "bad syntax (improper datum list)"
                                                                 form clause))))
                             clauses))))))
