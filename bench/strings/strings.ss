;; String work in Scheme, for lumex.exe and guile alike: each line printed is
;; "<name> <milliseconds per run> ms" (bench/prelude.ss has the timer).
;; a string grown by appending: each step allocates the whole string again
(define (grow n)
  (let loop ((s "") (i 0))
    (if (< i n) (loop (string-append s "abcdefghij") (+ i 1)) (string-length s))))
(timed "string-append-growth-20000" 1 (lambda () (grow 20000)))
;; many short-lived small strings
(define (churn n)
  (let loop ((i 0) (acc '()))
    (if (< i n)
        (loop (+ i 1) (if (= 0 (remainder i 1000)) '() (cons (make-string 20 #\a) acc)))
        (length acc))))
(timed "small-string-churn-2000000" 1 (lambda () (churn 2000000)))
;; a repetition that fails at every start of a long run
(define (rx-search p s) (regexp-match p s)) ; guile: (use-modules (ice-9 regex)) (define (rx-search p s) (string-match p s))
(define xs (string-append (make-string 200000 #\x) "y"))
(timed "regexp-x*$-200000" 1 (lambda () (rx-search "x*$" xs)))
