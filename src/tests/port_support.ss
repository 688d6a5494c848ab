;; Shared definitions of the port, process and TCP tables: the child
;; program built beside lumex.exe, the message of what a thunk raises, and
;; the whole text of an input port. Only core forms are used.

(define-values (here) (let-values (((base name dir?) (split-path program))) base))
(define-values (child) (build-path here "lumex-child.exe"))

;; the message of the exception the thunk raises, or 'no-error
(define-values (error-text)
  (lambda (thunk)
    (call/ec (lambda (k) (with-handlers ((void (lambda (e) (k (exn-message e))))) (thunk) 'no-error)))))

;; every character of a port, up to its end
(define-values (drain)
  (lambda (in)
    (let ((out (open-output-string)))
      (let loop ()
        (let ((c (read-char in)))
          (if (eof-object? c)
              (get-output-string out)
              (begin (write-char c out) (loop))))))))
