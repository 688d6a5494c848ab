;; The benchmark's work in Scheme, for lumex.exe and guile alike: each line
;; printed is "<name> <milliseconds per run> ms" (bench/prelude.ss has the
;; timer).
(define (fact n) (let loop ((i 2) (acc 1)) (if (> i n) acc (loop (+ i 1) (* acc i)))))
(define (float-loop n)
  (let loop ((i 0) (x 0.0))
    (if (= i n) x (loop (+ i 1) (+ (* x 1.0000001) (/ 1.0 (+ i 1)))))))
(timed "factorial-1000" 20 (lambda () (fact 1000)))
(timed "factorial-2000-printed" 10 (lambda () (number->string (fact 2000))))
(timed "factorial-5000" 3 (lambda () (fact 5000)))
(define f5000 (fact 5000))
(timed "factorial-5000-printed" 3 (lambda () (number->string f5000)))
(define p (expt 2 10000))
(timed "2^10000-printed" 50 (lambda () (number->string p)))
(timed "float-loop-10^6" 1 (lambda () (float-loop 1000000)))
;; long operands: products, radix conversion both ways, a large power
(define a (- (expt 7 118000) 1))
(define b (+ (expt 3 209000) 1))
(timed "product-10^5-digits" 3 (lambda () (* a b)))
(define m (expt 7 1183000)) ; 999,751 digits, all of them in use
(define m-text (number->string m))
(timed "10^6-digits-printed" 1 (lambda () (number->string m)))
(timed "10^6-digits-read" 1 (lambda () (string->number m-text)))
(timed "3^10000000" 1 (lambda () (expt 3 10000000)))
;; long divisions: balanced, and a long dividend over a shorter divisor
(define m1 (+ m 1))
(timed "product-10^6-digits" 3 (lambda () (* m m1)))
(define mm (* m (+ m 12345)))
(timed "quotient-2x10^6-by-10^6" 1 (lambda () (quotient mm (+ m 7))))
(define ab (* a b))
(timed "quotient-2x10^5-by-10^5" 3 (lambda () (quotient ab (+ b 3))))
(timed "remainder-10^6-by-10^5" 3 (lambda () (remainder m (+ b 3))))
