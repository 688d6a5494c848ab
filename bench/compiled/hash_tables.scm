;; 2 * 10^5 integer and 10^5 symbol keys put into hash tables and looked up
;; (table-make, table-put!, table-get come from the system's prelude).
(define t (table-make))
(define (fill i) (if (> i 0) (begin (table-put! t i (* i i)) (fill (- i 1)))))
(define (look i acc) (if (= i 0) acc (look (- i 1) (+ acc (table-get t i)))))
(fill 200000)
(define s (table-make))
(define keys (let loop ((i 0) (l '())) (if (= i 1000) l (loop (+ i 1) (cons (string->symbol (string-append "k" (number->string i))) l)))))
(define (sym-rounds r acc)
  (if (= r 0) acc
      (sym-rounds (- r 1) (let loop ((l keys) (acc acc)) (if (null? l) acc (begin (table-put! s (car l) r) (loop (cdr l) (+ acc (table-get s (car l))))))))))
(display (list (look 200000 0) (sym-rounds 100 0))) (newline)
