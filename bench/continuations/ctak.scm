;; ctak: the tak function with every return through a full continuation
;; (call/cc), the classic benchmark of continuation capture. Plain R5RS, so
;; that lumex, scheme48 and guile run the same text; prints the result.
(define (ctak x y z)
  (call-with-current-continuation
   (lambda (k) (ctak-aux k x y z))))

(define (ctak-aux k x y z)
  (if (not (< y x))
      (k z)
      (call-with-current-continuation
       (lambda (k)
         (ctak-aux
          k
          (call-with-current-continuation
           (lambda (k) (ctak-aux k (- x 1) y z)))
          (call-with-current-continuation
           (lambda (k) (ctak-aux k (- y 1) z x)))
          (call-with-current-continuation
           (lambda (k) (ctak-aux k (- z 1) x y))))))))

(define (repeat n)
  (let loop ((i 0) (r #f))
    (if (= i n) r (loop (+ i 1) (ctak 18 12 6)))))

(display "ctak 18 12 6 x 10: ")
(display (repeat 10))
(newline)
