;; Memory images: both primitives check their arguments, expand the path
;; and then report that images are not supported.
(load "check.ss")

(define-values (unsupported?)
  (lambda (thunk)
    (call/ec
     (lambda (k)
       (current-exception-handler (lambda (e) (k (exn:misc:unsupported? e))))
       (thunk)))))

; The path is expanded with the primitive's name: a NUL in it raises the
; filesystem error (kind, and the message without its last characters: ": a" and the NUL).
(define-values (path-failure)
  (lambda (thunk)
    (call/ec
     (lambda (k)
       (current-exception-handler
        (lambda (e)
          (let ((m (exn-message e)))
            (k (list (exn:i/o:filesystem? e) (substring m 0 (- (string-length m) 4)))))))
       (thunk)))))

(check-table "write-image-to-file"
  '(("(write-image-to-file \"x.img\")" error "write-image-to-file: not supported")
    ("(write-image-to-file \"x.img\" #f)" error "write-image-to-file: not supported")
    ("(write-image-to-file \"x.img\" (lambda () 'resumed))" error "write-image-to-file: not supported")
    ("(unsupported? (lambda () (write-image-to-file \"x.img\")))" "#t")
    ("(write-image-to-file 5)" error "write-image-to-file: expects argument of type <string>; given 5")
    ("(write-image-to-file 5 #f)" error
     "write-image-to-file: expects type <string> as 1st argument, given: 5; other arguments were: #f")
    ("(write-image-to-file \"x.img\" (lambda (a) a))" error
     "write-image-to-file: expects type <procedure (arity 0)> as 2nd argument, given: #<procedure>; other arguments were: \"x.img\"")
    ("(write-image-to-file \"x.img\" 7)" error
     "write-image-to-file: expects type <procedure (arity 0)> as 2nd argument, given: 7; other arguments were: \"x.img\"")
    ("(path-failure (lambda () (write-image-to-file (string #\\a (integer->char 0)))))"
     "(#t \"write-image-to-file: pathname contains a null character\")")
    ("(write-image-to-file)" error "write-image-to-file: expects 1 to 2 arguments, given 0")))

(check-table "read-image-from-file"
  '(("(read-image-from-file \"x.img\" (vector \"a\" \"b\"))" error "read-image-from-file: not supported")
    ("(read-image-from-file \"x.img\" (vector))" error "read-image-from-file: not supported")
    ("(unsupported? (lambda () (read-image-from-file \"x.img\" (vector))))" "#t")
    ("(read-image-from-file \"x.img\" (vector \"a\" 'b))" error
     "read-image-from-file: expects type <vector of strings> as 2nd argument, given: #2(\"a\" b); other arguments were: \"x.img\"")
    ("(read-image-from-file \"x.img\" '(\"a\"))" error
     "read-image-from-file: expects type <vector of strings> as 2nd argument, given: (\"a\"); other arguments were: \"x.img\"")
    ("(read-image-from-file 5 (vector))" error
     "read-image-from-file: expects type <string> as 1st argument, given: 5; other arguments were: #0()")
    ("(path-failure (lambda () (read-image-from-file (string #\\a (integer->char 0)) (vector))))"
     "(#t \"read-image-from-file: pathname contains a null character\")")
    ("(read-image-from-file \"x.img\")" error "read-image-from-file: expects 2 arguments, given 1: \"x.img\"")))

(report)
