; verify-linkage-signature-match: the sub-units of a compound-unit/sig before
; linking. tags: the link tags; units: the sub-unit values; exports: per
; sub-unit its specified export signature (name . signature); links: per
; sub-unit the signatures (name . signature) of what is linked to its imports,
; which must match the sub-unit's imports exactly (a sub-unit's variables
; are linked by position)
(#%define-values (verify-linkage-signature-match)
  (#%let ((suffix (#%lambda (n)
                    (#%let ((m (#%modulo (#%- n 1) 100)))
                      (#%if (#%if (#%>= m 10) (#%<= m 19) #f)
                            (#%quote th)
                            (#%case (#%modulo m 10) ((0) (#%quote st)) ((1) (#%quote nd)) ((2) (#%quote rd))
                              (else (#%quote th))))))))
    (#%lambda (who tags units exports links)
      (#%for-each
       (#%lambda (tag unit)
         (#%if (#%not (#%unit-with-signature? unit))
               (#%raise (#%make-exn:unit
                         (#%format "~s: expression for \"~s\" is not a signed unit: ~e" who tag unit)
                         (#%current-continuation-marks)))))
       tags units)
      (#%for-each
       (#%lambda (tag unit link)
         (#%let ((n (#%length (#%unit-with-signature-imports unit))) (m (#%length link)))
           (#%if (#%not (#%= n m))
                 (#%raise (#%make-exn:unit
                           (#%format "~s: ~a unit imports ~a units, but ~a units were provided" who tag n m)
                           (#%current-continuation-marks))))))
       tags units links)
      (#%for-each
       (#%lambda (tag unit export link)
         (#%verify-signature-match who #f (#%format "specified export signature for ~a" tag) (#%cdr export)
                                   (#%format "export signature for actual ~a sub-unit" tag)
                                   (#%cdr (#%unit-with-signature-exports unit)))
         (#%let loop ((imports (#%unit-with-signature-imports unit)) (link link) (i 1))
           (#%if (#%pair? imports)
                 (#%begin
                   (#%verify-signature-match
                    who #t
                    (#%format "~a unit's ~s~s import (~a signature)" tag i (suffix i) (#%car (#%car imports)))
                    (#%cdr (#%car imports))
                    (#%format "~s~s linkage (~a signature) for ~a" i (suffix i) (#%car (#%car link)) tag)
                    (#%cdr (#%car link)))
                   (loop (#%cdr imports) (#%cdr link) (#%+ i 1))))))
       tags units exports links))))
