;; What "Allow Break" costs a long evaluation: the Logo evaluator runs the
;; same loop with the flag off and on, in the runtime image with a frame
;; shown (the evaluator gives way to its event loop while the flag is on).
;; Medians of ROUNDS runs of each; run by bench/sprucetop/allow-break.
;;   tolvin-image -mV -f allow-break.ss -- SPRUCETOP-SOURCE-DIR [ROUNDS]
(define source-dir (vector-ref argv 0))
(define rounds (if (> (vector-length argv) 1) (string->number (vector-ref argv 1)) 5))

(load-relative "logo.ss")

(define program '(begin (define c 0) (repeat 20000 (+= c 1)) c))

(define (run-ms debugging)
  (set! with_debugging? debugging)
  (let ((start (current-milliseconds)))
    (myeval program the-global-environment)
    (- (current-milliseconds) start)))

(define (median l)
  (let ((s (quicksort-numbers l)))
    (list-ref s (quotient (length s) 2))))
(define (quicksort-numbers l)
  (if (null? l)
      '()
      (let ((p (car l)))
        (append (quicksort-numbers (filter-list (lambda (x) (< x p)) (cdr l)))
                (list p)
                (quicksort-numbers (filter-list (lambda (x) (>= x p)) (cdr l)))))))
(define (filter-list keep? l)
  (cond ((null? l) '()) ((keep? (car l)) (cons (car l) (filter-list keep? (cdr l)))) (else (filter-list keep? (cdr l)))))

(define frame (make-object frame% "Allow Break"))
(send frame show #t)
(yield)
(let loop ((i 0) (off '()) (on '()))
  (if (< i rounds)
      (loop (+ i 1) (cons (run-ms #f) off) (cons (run-ms #t) on))
      (let ((off (median off)) (on (median on)))
        (runtime-printf "(repeat 20000 (+= c 1)), medians of ~a runs~n" rounds)
        (runtime-printf "Allow Break off: ~a ms~n" off)
        (runtime-printf "Allow Break on:  ~a ms (~a times as long)~n" on
                        (/ (round (* 100 (/ on (max off 1)))) 100.0)))))
(send frame show #f)
(exit 0)
