;; Bytes moved from one thread to another through a TCP connection over
;; the loopback address and through an in-process pipe, in chunks written
;; with display and read with read-string. Prints MB/s for each, for a
;; short transfer on a fresh connection and for a longer one.
(define chunk (make-string 4096 #\x))

;; sends `chunks` chunks on out, closes it; reads all from in; seconds taken
(define (move in out chunks)
  (let ((start (current-milliseconds))
        (writer (thread (lambda ()
                          (let loop ((i 0))
                            (when (< i chunks) (display chunk out) (loop (+ i 1))))
                          (close-output-port out)))))
    (let loop ((got 0))
      (let ((s (read-string 65536 in)))
        (if (eof-object? s)
            (begin
              (thread-wait writer)
              (unless (= got (* chunks 4096)) (error 'move "lost bytes: ~a" got))
              (/ (- (current-milliseconds) start) 1000.0))
            (loop (+ got (string-length s))))))))

(define (report name total-mb secs)
  (display name) (display " ") (display total-mb) (display " MB ")
  (display (/ (round (* 10 (/ total-mb (max secs 0.001)))) 10.0))
  (display " MB/s") (newline))

(define (listener p)
  (let ((l (with-handlers ((exn:i/o:tcp? (lambda (e) #f))) (tcp-listen p))))
    (if l (values l p) (listener (+ p 1)))))

(define (bench total-mb)
  (define chunks (quotient (* total-mb 1024 1024) 4096))
  (let-values (((in out) (make-pipe)))
    (report "pipe" total-mb (move in out chunks)))
  (let-values (((l port) (listener (+ 20000 (modulo (current-milliseconds) 20000)))))
    (let-values (((ci co) (tcp-connect "127.0.0.1" port)))
      (let-values (((si so) (tcp-accept l)))
        (report "tcp-loopback" total-mb (move si co chunks))
        (close-input-port si) (close-output-port so) (close-input-port ci)
        (tcp-close l)))))

(bench 16)
(bench 64)
