;; Bytes moved from one thread to another through a TCP connection over
;; the loopback address and through an in-process pipe, in chunks written
;; with display and read with read-string. Prints MB/s for each: short
;; transfers (1 and 4 MB, each on a fresh connection, repeated so that the
;; clock can see them), a 16 MB and a 64 MB one; then short request and
;; reply lines, round trips per second, and short connections (connect, a
;; line each way, close) per second.
(define chunk (make-string 4096 #\x))

;; sends `chunks` chunks on out, closes it; reads all from in; milliseconds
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
              (- (current-milliseconds) start))
            (loop (+ got (string-length s))))))))

(define (tenths x) (/ (round (* 10 x)) 10.0))

(define (report name total-mb times ms)
  (display name) (display " ") (display total-mb) (display " MB ")
  (unless (= times 1) (display "x") (display times) (display " "))
  (display (tenths (/ (* total-mb times) (/ (max ms 1) 1000.0))))
  (display " MB/s") (newline))

(define (listener p)
  (let ((l (with-handlers ((exn:i/o:tcp? (lambda (e) #f))) (tcp-listen p))))
    (if l (values l p) (listener (+ p 1)))))

(define base-port (+ 20000 (modulo (current-milliseconds) 20000)))

;; calls (f client-in client-out server-in server-out) on a fresh
;; connection, closes it; f's result
(define (with-connection f)
  (let-values (((l port) (listener base-port)))
    (let-values (((ci co) (tcp-connect "127.0.0.1" port)))
      (let-values (((si so) (tcp-accept l)))
        (let ((r (f ci co si so)))
          (for-each close-input-port (list ci si))
          (for-each close-output-port (list co so))
          (tcp-close l)
          r)))))

;; total-mb moved `times` times, each on a fresh pipe or connection (the
;; time to connect is not counted)
(define (bench total-mb times)
  (define chunks (quotient (* total-mb 1024 1024) 4096))
  (define (repeat one)
    (let loop ((i 0) (ms 0)) (if (< i times) (loop (+ i 1) (+ ms (one))) ms)))
  (report "pipe" total-mb times (repeat (lambda () (let-values (((in out) (make-pipe))) (move in out chunks)))))
  (report "tcp-loopback" total-mb times
          (repeat (lambda () (with-connection (lambda (ci co si so) (move si co chunks)))))))

;; n round trips: a short line out, the same line back from a thread that
;; echoes; milliseconds
(define (round-trips ci co si so n)
  (let ((start (current-milliseconds))
        (server (thread (lambda ()
                          (let loop ()
                            (let ((l (read-line si)))
                              (unless (eof-object? l)
                                (display l so) (newline so) (flush-output so)
                                (loop))))
                          (close-output-port so)))))
    (let loop ((i 0))
      (when (< i n)
        (display "request " co) (display i co) (newline co) (flush-output co)
        (let ((back (read-line ci)))
          (unless (equal? back (string-append "request " (number->string i))) (error 'round-trips "got ~s" back)))
        (loop (+ i 1))))
    (close-output-port co)
    (thread-wait server)
    (- (current-milliseconds) start)))

(define (report-trips name n ms)
  (display name) (display " request/reply ") (display n) (display " round trips ")
  (display (inexact->exact (round (/ n (/ (max ms 1) 1000.0))))) (display " per s") (newline))

(bench 1 16)
(bench 4 4)
(bench 16 1)
(bench 64 1)
(let-values (((ci so) (make-pipe)) ((si co) (make-pipe)))
  (report-trips "pipe" 20000 (round-trips ci co si so 20000)))
(report-trips "tcp-loopback" 1000 (with-connection (lambda (ci co si so) (round-trips ci co si so 1000))))

;; n connections one after another, each a line each way; milliseconds
(define (short-connections n)
  (let-values (((l port) (listener base-port)))
    (let* ((start (current-milliseconds))
           (server (thread (lambda ()
                             (let loop ((k 0))
                               (when (< k n)
                                 (let-values (((i o) (tcp-accept l)))
                                   (display (read-line i) o) (newline o)
                                   (close-output-port o) (close-input-port i))
                                 (loop (+ k 1))))))))
      (let loop ((k 0))
        (when (< k n)
          (let-values (((i o) (tcp-connect "127.0.0.1" port)))
            (display "hello" o) (newline o)
            (unless (equal? (read-line i) "hello") (error 'short-connections "lost the reply"))
            (close-output-port o) (close-input-port i))
          (loop (+ k 1))))
      (thread-wait server)
      (tcp-close l)
      (- (current-milliseconds) start))))

(let ((n 200))
  (display "tcp-loopback short connections ") (display n) (display " ")
  (display (inexact->exact (round (/ n (/ (max (short-connections n) 1) 1000.0))))) (display " per s") (newline))
