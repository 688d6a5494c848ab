;; gzip and gunzip of one file, timed by lumex.exe:
;;   lumex gzip.ss PAYLOAD-SOURCE-DIR TEXT OUTPUT.gz ROUNDS
;; prints, for each, the median of the rounds' milliseconds, and the
;; compressed size.
(current-library-collection-paths (list (path->complete-path (vector-ref argv 0))))
(require-library "deflate.ss")
(require-library "inflate.ss")
(define text (vector-ref argv 1))
(define packed (vector-ref argv 2))
(define rounds (string->number (vector-ref argv 3)))

(define (median l)
  (let ([v (list->vector (let sort ([l l]) (if (null? l) '() (let ([p (car l)]) (append (sort (filter-less p (cdr l))) (list p) (sort (filter-not-less p (cdr l))))))))])
    (vector-ref v (quotient (vector-length v) 2))))
(define (filter-less p l) (cond [(null? l) '()] [(< (car l) p) (cons (car l) (filter-less p (cdr l)))] [else (filter-less p (cdr l))]))
(define (filter-not-less p l) (cond [(null? l) '()] [(>= (car l) p) (cons (car l) (filter-not-less p (cdr l)))] [else (filter-not-less p (cdr l))]))

(define (timed thunk)
  (let loop ([i 0] [times '()])
    (if (= i rounds)
        (median times)
        (let ([start (current-milliseconds)])
          (thunk)
          (loop (+ i 1) (cons (- (current-milliseconds) start) times))))))

(define gzip-ms
  (timed (lambda ()
           (call-with-input-file text
             (lambda (in)
               (call-with-output-file packed
                 (lambda (out) (gzip-through-ports in out #f 0))
                 'truncate))))))
(define gunzip-ms
  (timed (lambda ()
           (call-with-input-file packed
             (lambda (in) (gunzip-through-ports in (make-output-port void void)))))))
(printf "lumex gzip ~a ms~n" gzip-ms)
(printf "lumex gunzip ~a ms~n" gunzip-ms)
(printf "lumex size ~a bytes~n" (file-size packed))
