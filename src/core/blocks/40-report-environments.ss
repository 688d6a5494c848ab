; scheme-report-environment, null-environment: namespaces holding only the
; standard syntax and, for the report environment, the standard procedures
; (besides the protected "#%" names that expansions use)
(#%define-values (scheme-report-environment null-environment)
  (#%let* ((syntax-names
            (#%quote (quasiquote unquote unquote-splicing lambda define quote if let let* letrec begin do delay
                      and or cond case set!)))
           (procedure-names
            (#%quote (car cdr cons set-car! set-cdr! caar cadr cdar cddr caaar caadr cadar caddr cdaar cdadr cddar
                      cdddr caaaar caaadr caadar caaddr cadaar cadadr caddar cadddr cdaaar cdaadr cdadar cdaddr
                      cddaar cddadr cdddar cddddr pair? null? list? list length append reverse list-tail list-ref
                      memq memv member assq assv assoc eq? eqv? equal? not boolean? symbol? string? char? vector?
                      procedure? number? complex? real? rational? integer? exact? inexact? = < > <= >= zero?
                      positive? negative? odd? even? max min + * - / abs quotient remainder modulo gcd lcm
                      numerator denominator floor ceiling truncate round rationalize exp log sin cos tan asin acos
                      atan sqrt expt make-rectangular make-polar real-part imag-part magnitude angle exact->inexact
                      inexact->exact number->string string->number char=? char<? char>? char<=? char>=? char-ci=?
                      char-ci<? char-ci>? char-ci<=? char-ci>=? char-alphabetic? char-numeric? char-whitespace?
                      char-upper-case? char-lower-case? char->integer integer->char char-upcase char-downcase
                      make-string string string-length string-ref string-set! string=? string-ci=? string<?
                      string>? string<=? string>=? string-ci<? string-ci>? string-ci<=? string-ci>=? substring
                      string-append string->list list->string string-copy string-fill! make-vector vector
                      vector-length vector-ref vector-set! vector->list list->vector vector-fill! symbol->string
                      string->symbol apply map for-each force call-with-current-continuation values
                      call-with-values dynamic-wind eval scheme-report-environment null-environment
                      interaction-environment call-with-input-file call-with-output-file input-port? output-port?
                      current-input-port current-output-port with-input-from-file with-output-to-file
                      open-input-file open-output-file close-input-port close-output-port read read-char peek-char
                      eof-object? char-ready? write display newline write-char load)))
           (protected (#%lambda (name) (#%string->symbol (#%string-append "#%" (#%symbol->string name)))))
           (make (#%lambda (names)
                   (#%lambda (version)
                     (#%let ((ns (#%make-namespace (#%quote hash-percent-syntax) (#%quote hash-percent-globals)))
                             (values (#%map (#%lambda (name)
                                              (#%let ((p (protected name)))
                                                (#%if (#%defined? p) (#%global-defined-value p) #f)))
                                            names)))
                       (#%parameterize ((#%current-namespace ns))
                         (#%for-each (#%lambda (name v) (#%if v (#%global-defined-value name v)))
                                     names values))
                       ns)))))
    (#%values (make (#%append syntax-names procedure-names)) (make syntax-names))))
