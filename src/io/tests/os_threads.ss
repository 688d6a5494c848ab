;; Threaded handle ports under the scheduler: a thread that waits on a pipe
;; leaves the others running, waits end when data arrives or the port is
;; closed, and writers of one port take turns. The pipes are those of
;; lumex-child.exe processes; threads wait for each other on semaphores.
(load "check.ss")
(load "port_support.ss")

(define-values (finish)
  (lambda (p)
    (if (cadr p) (close-output-port (cadr p)))
    ((list-ref p 4) 'wait)))

(check-table "threaded ports"
  '(("(let ((p (process* child \"exit\" \"0\")))
       (let ((r (list (car p) (cadr p) (file-stream-port? (car p)) (file-stream-port? (cadr p)))))
         (finish p) r))" "(#<file-input-port> #<file-output-port> #f #f)")
    ("(list (file-stream-port? (current-input-port)) (file-stream-port? (current-output-port)))" "(#f #f)")
    ;; while one thread waits on the pipe, another counts to the end
    ("(let* ((p (process* child \"echo\")) (got #f) (counted 0) (done (make-semaphore))
             (reader (thread (lambda () (set! got (read-line (car p))))))
             (counter (thread (lambda () (let loop () (set! counted (+ counted 1)) (if (< counted 50000) (loop))) (semaphore-post done)))))
       (semaphore-wait done)
       (let ((before got))
         (display \"ping\" (cadr p)) (newline (cadr p))
         (thread-wait reader)
         (finish p)
         (list before counted got)))" "(#f 50000 \"ping\")")
    ;; end of file once the child's output ends, and again after
    ("(let ((p (process* child \"out\" \"ab\")))
       (let* ((a (read-char (car p))) (b (read-char (car p))) (e1 (read-char (car p))) (e2 (read-char (car p))))
         (finish p)
         (list a b e1 e2)))" "(#\\a #\\b #<eof> #<eof>)")
    ;; char-ready? asks for input without waiting for it
    ("(let ((p (process* child \"echo\")))
       (let ((r (char-ready? (car p))))
         (display \"x\" (cadr p)) (newline (cadr p))
         (let ((c (read-char (car p))))
           (finish p)
           (list r c (char-ready? (car p))))))" "(#f #\\x #t)")
    ;; a thread blocked reading wakes when another thread closes the port
    ("(let* ((p (process* child \"echo\")) (r #f)
             (t (thread (lambda () (set! r (error-text (lambda () (read-char (car p)))))))))
       (sleep)
       (close-input-port (car p))
       (thread-wait t)
       (finish p)
       r)" "\"#<primitive:get-port-char>: input port is closed\"")
    ;; two threads writing to one port: each string arrives whole
    ("(let* ((p (process* child \"echo\")) (a (make-string 3000 #\\a)) (b (make-string 3000 #\\b))
             (t1 (thread (lambda () (display a (cadr p)))))
             (t2 (thread (lambda () (display b (cadr p))))))
       (thread-wait t1) (thread-wait t2)
       (close-output-port (cadr p))
       (let ((back (drain (car p))))
         ((list-ref p 4) 'wait)
         (list (string-length back) (if (member back (list (string-append a b) (string-append b a))) #t #f))))"
     "(6000 #t)")
    ;; writing to a child that has ended
    ("(let ((p (process* child \"exit\" \"0\")))
       ((list-ref p 4) 'wait)
       (let ((r (error-text (lambda () (display \"late\" (cadr p)) (newline (cadr p))))))
         (close-input-port (car p))
         r))" "\"error writing to file port (Broken pipe; errno=32)\"")
    ;; a custodian shutdown closes the ports of a process
    ("(let* ((c (make-custodian)) (p (parameterize ((current-custodian c)) (process* child \"echo\"))))
       (display \"unflushed\" (cadr p))
       (custodian-shutdown-all c)
       ((list-ref p 4) 'wait)
       (list (error-text (lambda () (read-char (car p)))) (error-text (lambda () (display 1 (cadr p))))
             ((list-ref p 4) 'status)))"
     "(\"#<primitive:get-port-char>: input port is closed\" \"display: output port is closed\" done-ok)")
    ;; a closed threaded port
    ("(let ((p (process* child \"exit\" \"0\"))) (finish p) (close-input-port (car p)) (read-char (car p)))" error
     "#<primitive:get-port-char>: input port is closed")
    ("(let ((p (process* child \"exit\" \"0\"))) (finish p) (write-char #\\a (cadr p)))" error
     "write-char: output port is closed")))

;; lumex as the child: its standard ports start their threads only when the
;; program first uses them, here after a computation with collections
(define-values (late-reader)
  "(let loop ((i 0)) (if (< i 30) (begin (make-vector 200000) (collect-garbage) (loop (+ i 1)))))
   (display \"late\" (current-error-port))
   (write (let loop ((n 0) (sum 0))
            (let ((c (read-char)))
              (if (eof-object? c) (list n sum) (loop (+ n 1) (+ sum (char->integer c)))))))")

(check-table "standard ports that start late"
  '(;; every byte written before the child reads arrives, a Ctrl-Z too
    ("(let ((p (process* program \"-e\" late-reader)))
       (display (make-string 19999 #\\a) (cadr p))
       (write-char (integer->char 26) (cadr p))
       (close-output-port (cadr p))
       (let* ((out (drain (car p))) (err (drain (list-ref p 3))))
         ((list-ref p 4) 'wait)
         (list out err ((list-ref p 4) 'status))))"
     "(\"(20000 1939929)\" \"late\" done-ok)")
    ;; a child that never reads its input nor writes to its error port
    ("(let ((p (process* program \"-e\" \"(collect-garbage) (display 'done)\")))
       (let* ((out (drain (car p))) (err (drain (list-ref p 3))))
         ((list-ref p 4) 'wait)
         (close-output-port (cadr p))
         (list out err ((list-ref p 4) 'status))))"
     "(\"done\" \"\" done-ok)")))

;; lumex as the child, its reader gone: the write error says so, once, and
;; the program ends with a failure status
(define-values (endless)
  (lambda (port)
    (string-append "(let loop ((i 0)) (display i " port ") (newline " port ") (loop (+ i 1)))")))

(check-table "standard ports whose reader is gone"
  '(("(let ((p (process* program \"-e\" (endless \"(current-output-port)\"))))
       (let ((first (read-line (car p))))
         (close-input-port (car p))
         (let* ((message (read-line (list-ref p 3))) (more (drain (list-ref p 3))))
           ((list-ref p 4) 'wait)
           (close-output-port (cadr p))
           (list first message more ((list-ref p 4) 'status)))))"
     "(\"0\" \"error writing to file port (Broken pipe; errno=32)\" \"\" done-error)")
    ;; the error port too: the message has nowhere to go
    ("(let ((p (process* program \"-e\" (endless \"(current-error-port)\"))))
       (let ((first (read-line (list-ref p 3))))
         (close-input-port (list-ref p 3))
         (let ((out (drain (car p))))
           ((list-ref p 4) 'wait)
           (close-output-port (cadr p))
           (list first out ((list-ref p 4) 'status)))))"
     "(\"0\" \"\" done-error)")
    ;; the read-eval-print loop ends by itself while its input stays open
    ("(let ((p (process* program)) (line \"(begin (display 1) (newline))\"))
       (display line (cadr p)) (newline (cadr p))
       (let ((first (read-line (car p))))
         (close-input-port (car p))
         (let ((lines (let loop ((i 0))
                        ;; a line every 50 ms until the loop has gone, for up to a minute
                        (if (and (< i 1200) (eq? ((list-ref p 4) 'status) 'running)
                                 (eq? (error-text (lambda () (display line (cadr p)) (newline (cadr p)))) 'no-error))
                            (begin (sleep 0.05) (loop (+ i 1)))
                            i))))
           (error-text (lambda () (close-output-port (cadr p))))
           (let* ((message (read-line (list-ref p 3))) (more (drain (list-ref p 3))))
             ((list-ref p 4) 'wait)
             (list first message more (< lines 1200) ((list-ref p 4) 'status))))))"
     "(\"1\" \"error writing to file port (Broken pipe; errno=32)\" \"\" #t done-error)")))

(report)
