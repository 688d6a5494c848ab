;; (mixin (from-interface ...) (to-interface ...) init-args clause ...)
;; is a procedure from a class implementing every from-interface to its
;; subclass made by (class* super (to-interface ...) init-args clause ...).
;; When the mixin is made, both lists must hold interfaces and every ivar
;; the clauses inherit or rename must belong to one of the from-interfaces;
;; when it is applied, the argument must be a class implementing them all.
(define-macro mixin
  (lambda (from to args . clauses)
    (let* ([fail (lambda (msg) (raise-syntax-error 'mixin msg (list* 'mixin from to args clauses)))]
           [external (lambda (spec) (if (pair? spec) (cadr spec) spec))]
           [inherited
            (apply append
                   (map (lambda (clause)
                          (if (and (pair? clause) (memq (car clause) '(inherit rename)))
                              (map external (cdr clause))
                              '()))
                        clauses))]
           [from-temps (map (lambda (i) (gensym "from")) (if (list? from) from (fail "bad from-interface list")))]
           [to-temps (map (lambda (i) (gensym "to")) (if (list? to) to (fail "bad to-interface list")))])
      `(#%let ([from-list (#%list ,@from)] [to-list (#%list ,@to)])
         (#%unless (#%and (#%andmap #%interface? from-list) (#%andmap #%interface? to-list))
           (#%error 'mixin "expected interfaces for from and to, got: ~a ~a~n" from-list to-list))
         (#%for-each
          (#%lambda (ivar)
            (#%unless (#%ormap (#%lambda (i) (#%ivar-in-interface? ivar i)) from-list)
              (#%error 'mixin "ivar `~a' not in any of ~a, but was referenced in definition" ivar from-list)))
          '(,@inherited))
         (#%apply
          (#%lambda (,@from-temps ,@to-temps)
            (#%lambda (super)
              (#%unless (#%class? super)
                (#%error 'mixin "argument ~a not a class matching interfaces: ~a" super from-list))
              (#%for-each
               (#%lambda (i)
                 (#%unless (#%implementation? super i)
                   (#%error 'mixin "argument ~s does not match ~s" super i)))
               from-list)
              (#%class* super (,@to-temps) ,args ,@clauses)))
          (#%append from-list to-list))))))
