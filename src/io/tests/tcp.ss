;; TCP on the loopback address: listeners, connections as port pairs,
;; end of file and closing, the exact errors, and waits that let other
;; threads run. Threads wait for each other on semaphores, never by
;; sleeping a guessed time. Port numbers are picked at run time (other runs
;; may share the machine).
(load "check.ss")
(load "port_support.ss")

(define-values (next-port) (+ 20000 (modulo (current-milliseconds) 20000)))

;; a listener on a free port, and that port
(define-values (fresh-listener)
  (lambda ()
    (let loop ()
      (set! next-port (if (> next-port 60000) 20000 (+ next-port 1)))
      (let ((l (with-handlers ((exn:i/o:tcp? (lambda (e) #f))) (tcp-listen next-port 16))))
        (if l (values l next-port) (loop))))))

;; client input, client output, server input, server output, listener
(define-values (connection)
  (lambda ()
    (let-values (((l port) (fresh-listener)))
      (let-values (((ci co) (tcp-connect "127.0.0.1" port)))
        (let-values (((si so) (tcp-accept l)))
          (list ci co si so l))))))

(define-values (text-tail)
  (lambda (s n) (substring s (- (string-length s) n) (string-length s))))

(check-table "arguments"
  '(("(tcp-connect \"127.0.0.1\" 0)" error
     "tcp-connect: expects type <exact integer in [1, 65535]> as 2nd argument, given: 0; other arguments were: \"127.0.0.1\"")
    ("(tcp-connect \"127.0.0.1\" 65536)" error
     "tcp-connect: expects type <exact integer in [1, 65535]> as 2nd argument, given: 65536; other arguments were: \"127.0.0.1\"")
    ("(tcp-connect 'host 80)" error "tcp-connect: expects type <string> as 1st argument, given: host; other arguments were: 80")
    ("(tcp-listen 0)" error "tcp-listen: expects argument of type <exact integer in [1, 65535]>; given 0")
    ("(tcp-listen 4000.0)" error "tcp-listen: expects argument of type <exact integer in [1, 65535]>; given 4000.0")
    ("(tcp-listen 40000 0)" error "tcp-listen: expects type <small positive integer> as 2nd argument, given: 0; other arguments were: 40000")
    ("(tcp-accept 5)" error "tcp-accept: expects argument of type <tcp-listener>; given 5")
    ("(tcp-accept-ready? \"l\")" error "tcp-accept-ready?: expects argument of type <tcp-listener>; given \"l\"")
    ("(tcp-close 'l)" error "tcp-close: expects argument of type <tcp-listener>; given l")
    ("(tcp-addresses (open-input-string \"\"))" error
     "tcp-addresses: expects argument of type <tcp-port>; given #<string-input-port>")
    ("(list (tcp-listener? 5) (tcp-listener? (current-input-port)))" "(#f #f)")))

(check-table "listeners"
  '(("(let-values (((l port) (fresh-listener))) (let ((r (list (tcp-listener? l) l (tcp-accept-ready? l)))) (tcp-close l) r))"
     "(#t #<tcp-listener> #f)")
    ;; a pending connection makes the listener ready
    ("(let-values (((l port) (fresh-listener)))
       (let-values (((ci co) (tcp-connect \"127.0.0.1\" port)))
         (let loop () (if (not (tcp-accept-ready? l)) (begin (sleep) (loop))))
         (let-values (((si so) (tcp-accept l)))
           (let ((r (tcp-accept-ready? l)))
             (for-each close-input-port (list ci si)) (for-each close-output-port (list co so)) (tcp-close l)
             r))))" "#f")
    ("(let-values (((l port) (fresh-listener))) (tcp-close l) (tcp-close l))" error "tcp-close: listener was already closed")
    ("(let-values (((l port) (fresh-listener))) (tcp-close l) (tcp-accept l))" error "tcp-accept: listener is closed")
    ("(let-values (((l port) (fresh-listener))) (tcp-close l) (tcp-accept-ready? l))" error
     "tcp-accept-ready?: listener is closed")
    ("(let-values (((l port) (fresh-listener))) (tcp-close l) (exn:i/o:tcp? (with-handlers ((void (lambda (e) e))) (tcp-accept l))))"
     "#t")
    ;; a listener closed while a thread waits in tcp-accept
    ("(let-values (((l port) (fresh-listener)))
       (let* ((r #f) (t (thread (lambda () (set! r (error-text (lambda () (tcp-accept l))))))))
         (sleep)
         (tcp-close l)
         (thread-wait t)
         r))" "\"tcp-accept: listener is closed\"")
    ;; the port is in use while the listener lives, and free after tcp-close
    ("(let-values (((l port) (fresh-listener)))
       (let ((busy (error-text (lambda () (tcp-listen port)))))
         (tcp-close l)
         (let ((again (tcp-listen port)))
           (tcp-close again)
           (equal? busy (format \"tcp-listen: listen on ~a failed (Unknown error; errno=10048)\" port)))))" "#t")))

(check-table "refused connections"
  '(("(let-values (((l port) (fresh-listener)))
       (tcp-close l)
       (let ((m (error-text (lambda () (tcp-connect \"127.0.0.1\" port))))
             (head (format \"tcp-connect: connection to 127.0.0.1, port ~a failed (at step 4: \" port)))
         ;; the text between is the system's own for the error code
         (list (equal? (substring m 0 (string-length head)) head) (text-tail m 14))))"
     "(#t \"; errno=10061)\")")
    ("(let-values (((l port) (fresh-listener)))
       (tcp-close l)
       (exn:i/o:tcp? (with-handlers ((void (lambda (e) e))) (tcp-connect \"127.0.0.1\" port))))" "#t")))

(check-table "connections"
  '(;; data both ways; closing only the output side leaves the input readable
    ("(let ((c (connection)))
       (display \"hello\" (cadr c)) (newline (cadr c))
       (close-output-port (cadr c))
       (let* ((line (read-line (caddr c))) (e1 (read-char (caddr c))) (e2 (read-char (caddr c))))
         (display (string-append \"re: \" line) (cadddr c))
         (close-output-port (cadddr c))
         (let ((back (drain (car c))))
           (close-input-port (car c)) (close-input-port (caddr c)) (tcp-close (list-ref c 4))
           (list line e1 e2 back))))" "(\"hello\" #<eof> #<eof> \"re: hello\")")
    ("(let ((c (connection)))
       (let ((r (list (car c) (cadr c)
                      (call-with-values (lambda () (tcp-addresses (car c))) list)
                      (call-with-values (lambda () (tcp-addresses (cadddr c))) list))))
         (close-input-port (car c)) (close-output-port (cadr c)) (close-input-port (caddr c)) (close-output-port (cadddr c))
         (tcp-close (list-ref c 4))
         r))" "(#<tcp-input-port> #<tcp-output-port> (\"127.0.0.1\" \"127.0.0.1\") (\"127.0.0.1\" \"127.0.0.1\"))")
    ("(let ((c (connection)))
       (close-input-port (car c)) (close-output-port (cadr c)) (close-input-port (caddr c)) (close-output-port (cadddr c))
       (tcp-close (list-ref c 4))
       (tcp-addresses (car c)))" error "tcp-addresses: port is closed")
    ("(let ((c (connection)))
       (close-output-port (cadr c))
       (let ((m (error-text (lambda () (write-char #\\x (cadr c))))))
         (close-input-port (car c)) (close-input-port (caddr c)) (close-output-port (cadddr c)) (tcp-close (list-ref c 4))
         m))" "\"write-char: output port is closed\"")
    ;; 200000 characters one way while the other side reads: the writer
    ;; waits through the scheduler whenever the socket is full
    ("(let* ((c (connection)) (text (make-string 200000 #\\a)) (got #f)
             (reader (thread (lambda () (set! got (drain (caddr c)))))))
       (string-set! text 199999 #\\z)
       (display text (cadr c))
       (close-output-port (cadr c))
       (thread-wait reader)
       (close-input-port (car c)) (close-input-port (caddr c)) (close-output-port (cadddr c)) (tcp-close (list-ref c 4))
       (list (string-length got) (equal? got text)))" "(200000 #t)")
    ;; read-string-avail! takes what has arrived, without waiting for more
    ("(let ((c (connection)) (buf (make-string 10 #\\-)))
       (display \"abc\" (cadr c)) (flush-output (cadr c))
       (let ((n (read-string-avail! buf (caddr c))))
         (close-input-port (car c)) (close-output-port (cadr c)) (close-input-port (caddr c)) (close-output-port (cadddr c))
         (tcp-close (list-ref c 4))
         (list (<= 1 n 3) (substring buf 0 1))))" "(#t \"a\")")))

;; all of a port's text, read in pieces of sizes smaller and larger than
;; what the port takes from the socket at once
(define-values (drain-fast)
  (lambda (in)
    (let ((out (open-output-string)))
      (let loop ((sizes '(65536 1 5000 300000)))
        (let ((s (read-string (car sizes) in)))
          (if (eof-object? s)
              (get-output-string out)
              (begin (display s out) (loop (if (null? (cdr sizes)) '(65536 1 5000 300000) (cdr sizes))))))))))

;; text where every position shows: i mod 7919 as a letter
(define-values (numbered-text)
  (lambda (n)
    (let ((s (make-string n)))
      (let loop ((i 0))
        (if (< i n)
            (begin (string-set! s i (integer->char (+ 97 (modulo (modulo i 7919) 26)))) (loop (+ i 1)))
            s)))))

(check-table "bytes in flight"
  '(;; pieces of every size, several megabytes in all: the bytes arrive in
    ;; order and complete although the output side closes at once
    ("(let* ((c (connection)) (text (numbered-text 3000000)) (got #f)
             (reader (thread (lambda () (set! got (drain-fast (caddr c)))))))
       (let loop ((at 0) (sizes '(1 100 4096 70000 1 1500000 333 65536)))
         (if (< at 3000000)
             (let ((end (min 3000000 (+ at (car sizes)))))
               (display (substring text at end) (cadr c))
               (loop end (if (null? (cdr sizes)) '(1 100 4096 70000 1 1500000 333 65536) (cdr sizes))))))
       (close-output-port (cadr c))
       (thread-wait reader)
       (close-input-port (car c)) (close-input-port (caddr c)) (close-output-port (cadddr c)) (tcp-close (list-ref c 4))
       (list (string-length got) (equal? got text)))" "(3000000 #t)")
    ;; a program that writes and ends at once, closing nothing, while its
    ;; peer has not read yet: all arrives
    ("(let-values (((l port) (fresh-listener)))
       (let* ((expr (format \"(let-values (((i o) (tcp-connect \\\"127.0.0.1\\\" ~a))) (display (make-string 600000 #\\\\q) o) (display \\\"end\\\" o) (display \\\"written\\\") (newline) (flush-output))\" port))
              (p (process* program \"-e\" expr)))
         (let-values (((si so) (tcp-accept l)))
           (let* ((line (read-line (car p))) (got (drain-fast si)))
             ((list-ref p 4) 'wait)
             (close-input-port si) (close-output-port so) (tcp-close l)
             (close-input-port (car p)) (close-output-port (cadr p)) (close-input-port (cadddr p))
             (list line (string-length got) (text-tail got 4) ((list-ref p 4) 'status))))))"
     "(\"written\" 600003 \"qend\" done-ok)")))

;; closes every port of a connection and its listener
(define-values (close-connection)
  (lambda (c)
    (for-each (lambda (p) (if (input-port? p) (close-input-port p) (if (output-port? p) (close-output-port p) (tcp-close p))))
              c)))

(check-table "conversations"
  '(;; requests and replies in turn, the replies growing past every size
    ;; the reader's buffer takes and shrinking again: each reply arrives
    ;; whole, in order, and nothing of the next one comes early
    ("(let* ((c (connection)) (sizes '(1 7 100 4096 65535 65536 65537 200000 3 1 1100000 5 70000 2))
             (server (thread (lambda ()
                       (let loop ()
                         (let ((n (read (caddr c))))
                           (if (eof-object? n)
                               (close-output-port (cadddr c))
                               (begin (display (numbered-text n) (cadddr c)) (loop)))))))))
       (let ((r (map (lambda (n)
                       (write n (cadr c)) (newline (cadr c))
                       (let ((back (read-string n (car c))))
                         (and (string? back) (string=? back (numbered-text n)) (not (char-ready? (car c))))))
                     sizes)))
         (close-output-port (cadr c))
         (thread-wait server)
         (let ((end (read-char (car c))))
           (close-connection c)
           (list (andmap (lambda (x) x) r) end))))" "(#t #<eof>)")
    ;; the peer closes while this side keeps writing: a later write raises
    ;; the write error, nothing hangs
    ("(let* ((c (connection)) (text (make-string 65536 #\\z)))
       (display \"x\" (cadr c))
       (read-char (caddr c))
       (close-input-port (caddr c)) (close-output-port (cadddr c))
       (let ((m (error-text (lambda () (let loop ((i 0)) (if (< i 2000) (begin (display text (cadr c)) (loop (+ i 1)))))))))
         (close-input-port (car c)) (close-output-port (cadr c)) (tcp-close (list-ref c 4))
         m))" "\"tcp-write: error writing (Unknown error; errno=10054)\"")))

(check-table "custodians"
  '(("(let* ((c (make-custodian)) (l (parameterize ((current-custodian c)) (let-values (((l port) (fresh-listener))) l))))
       (custodian-shutdown-all c)
       (list (error-text (lambda () (tcp-accept l))) (error-text (lambda () (tcp-close l)))))"
     "(\"tcp-accept: listener is closed\" \"tcp-close: listener was already closed\")")
    ;; shutting a custodian down closes both ports of its connections
    ("(let-values (((l port) (fresh-listener)))
       (let* ((c (make-custodian))
              (ports (parameterize ((current-custodian c)) (call-with-values (lambda () (tcp-connect \"127.0.0.1\" port)) list))))
         (let-values (((si so) (tcp-accept l)))
           (custodian-shutdown-all c)
           (let ((r (list (error-text (lambda () (read-char (car ports)))) (error-text (lambda () (display 1 (cadr ports))))
                          (read-char si))))
             (close-input-port si) (close-output-port so) (tcp-close l)
             r))))"
     "(\"#<primitive:get-port-char>: input port is closed\" \"display: output port is closed\" #<eof>)")))

(check-table "waiting threads"
  '(;; a thread blocked in tcp-accept does not stop the others
    ("(let-values (((l port) (fresh-listener)))
       (let* ((accepted #f) (done (make-semaphore))
              (server (thread (lambda () (let-values (((i o) (tcp-accept l))) (set! accepted (read-line i)) (close-input-port i) (close-output-port o)))))
              (worker (thread (lambda () (let loop ((k 0)) (if (< k 30000) (loop (+ k 1)))) (semaphore-post done)))))
         (semaphore-wait done)
         (let ((still-waiting accepted))
           (let-values (((ci co) (tcp-connect \"127.0.0.1\" port)))
             (display \"knock\" co) (newline co)
             (thread-wait server)
             (close-input-port ci) (close-output-port co) (tcp-close l)
             (list still-waiting accepted)))))" "(#f \"knock\")")
    ;; a reader alone, woken only by the socket: another program sends
    ;; twenty pieces with pauses between them, each waited for
    ("(let-values (((l port) (fresh-listener)))
       (let* ((expr (format \"(let-values (((i o) (tcp-connect \\\"127.0.0.1\\\" ~a))) (let loop ((k 0)) (if (< k 20) (begin (sleep 0.02) (display k o) (newline o) (loop (+ k 1))))) (close-output-port o))\" port))
              (p (process* program \"-e\" expr)))
         (let-values (((si so) (tcp-accept l)))
           (let ((got (let loop ((acc '())) (let ((x (read si))) (if (eof-object? x) (reverse acc) (loop (cons x acc)))))))
             ((list-ref p 4) 'wait)
             (close-input-port si) (close-output-port so) (tcp-close l)
             (close-input-port (car p)) (close-output-port (cadr p)) (close-input-port (cadddr p))
             (list got ((list-ref p 4) 'status))))))"
     "((0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19) done-ok)")
    ;; a thread blocked reading wakes when another thread closes the port
    ("(let* ((c (connection)) (r #f)
             (t (thread (lambda () (set! r (error-text (lambda () (read-char (caddr c)))))))))
       (sleep)
       (close-input-port (caddr c))
       (thread-wait t)
       (close-input-port (car c)) (close-output-port (cadr c)) (close-output-port (cadddr c)) (tcp-close (list-ref c 4))
       r)" "\"#<primitive:get-port-char>: input port is closed\"")))

(check-table "available-mode writes"
  ;; write-string-avail writes what the socket takes at once (at least one
  ;; character here), and exactly that much arrives
  '(("(let* ((c (connection)) (n (write-string-avail \"hello\" (cadr c) 1 4)))
       (close-output-port (cadr c))
       (let ((got (drain (caddr c))))
         (for-each (lambda (p) (if (input-port? p) (close-input-port p) (if (output-port? p) (close-output-port p) (tcp-close p)))) c)
         (list (<= 1 n 3) (string=? got (substring \"hello\" 1 (+ 1 n))))))"
     "(#t #t)")
    ;; nobody reads: only part of a large string fits, and the call returns
    ("(let* ((c (connection)) (n (write-string-avail (make-string 4000000 #\\a) (cadr c))))
       (for-each (lambda (p) (if (input-port? p) (close-input-port p) (if (output-port? p) (close-output-port p) (tcp-close p)))) c)
       (< 0 n 4000000))"
     "#t")
    ("(let* ((c (connection)) (n (write-string-avail \"\" (cadr c))))
       (for-each (lambda (p) (if (input-port? p) (close-input-port p) (if (output-port? p) (close-output-port p) (tcp-close p)))) c)
       n)"
     "0")))

(report)
