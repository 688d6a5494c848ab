;; Shared definitions of the path, file-system, file-port and load tables.
;;
;; The tables run in a fresh directory under the temporary directory, which
;; becomes `current-directory'; `finish-test-dir' removes it again. Messages
;; that name paths inside it are compared with that directory written as
;; "<dir>". Only core forms are used.

(define-values (replace-all)
  (lambda (s from to)
    (let ((n (string-length s)) (k (string-length from)))
      (let loop ((i 0) (start 0) (acc ""))
        (if (> (+ i k) n)
            (string-append acc (substring s start n))
            (if (string=? (substring s i (+ i k)) from)
                (loop (+ i k) (+ i k) (string-append acc (substring s start i) to))
                (loop (+ i 1) start acc)))))))

;; Set by enter-test-dir: the first name that no other run holds.
(define-values (test-dir) #f)

(define-values (start-dir) (current-directory))

;; Runs thunk; an exception comes out again with test-dir shown as <dir>.
(define-values (in-dir)
  (lambda (thunk)
    (call/ec
     (lambda (k)
       (let ((saved #f))
         (let ((v (call/ec
                   (lambda (catch)
                     (let ((h (current-exception-handler)))
                       (dynamic-wind
                        (lambda () (current-exception-handler (lambda (e) (catch (cons 'raised e)))))
                        (lambda () (k (thunk)))
                        (lambda () (current-exception-handler h))))))))
           (let ((e (cdr v)))
             (if (exn? e)
                 (raise (make-exn (replace-all (exn-message e) test-dir "<dir>")
                                  (exn-continuation-marks e)))
                 (raise e)))))))))

;; A string is immutable when string-set! refuses it (the character written
;; is the one already there).
(define-values (immutable-string?)
  (lambda (s)
    (call/ec
     (lambda (k)
       (let ((h (current-exception-handler)))
         (dynamic-wind
          (lambda () (current-exception-handler (lambda (e) (k #t))))
          (lambda () (string-set! s 0 (string-ref s 0)) #f)
          (lambda () (current-exception-handler h))))))))

;; The detail field of a file-system exception, or a symbol saying what
;; else happened.
(define-values (detail-of)
  (lambda (thunk)
    (call/ec
     (lambda (k)
       (let ((h (current-exception-handler)))
         (dynamic-wind
          (lambda ()
            (current-exception-handler
             (lambda (e)
               (k (if (exn:i/o:filesystem? e) (exn:i/o:filesystem-detail e) 'other-exn)))))
          (lambda () (thunk) 'no-error)
          (lambda () (current-exception-handler h))))))))

(define-values (file-text)
  (lambda (name)
    (call-with-input-file name
      (lambda (p)
        (let ((s (read-string 100000 p)))
          (if (eof-object? s) "" s))))))

(define-values (write-file)
  (lambda (name text)
    (call-with-output-file name (lambda (p) (display text p)) 'truncate)))

(define-values (remove-tree)
  (lambda (path)
    (if (directory-exists? path)
        (begin
          (for-each (lambda (n) (remove-tree (build-path path n))) (directory-list path))
          (delete-directory path))
        (if (file-exists? path) (delete-file path) (void)))))

;; Tables of several files may start in the same millisecond: making the
;; directory is the test of who owns a name.
(define-values (enter-test-dir)
  (lambda ()
    (let loop ((k 0))
      (let ((dir (build-path (find-system-path 'temp-dir)
                             (string-append "lumex-files-" (number->string (current-milliseconds))
                                            "-" (number->string k)))))
        (if (call/ec (lambda (fail)
                       (with-handlers ((exn:i/o:filesystem? (lambda (e) (fail #f))))
                         (make-directory dir)
                         #t)))
            (begin (set! test-dir dir) (current-directory dir))
            (loop (+ k 1)))))))

(define-values (finish-test-dir)
  (lambda ()
    (current-directory start-dir)
    (remove-tree test-dir)
    (directory-exists? test-dir)))
