;; Compiling code nested ever deeper: an application of an application ...
;; 25,000 to 400,000 levels deep (as a file of that many parentheses reads).
;; Prints the milliseconds of each compile and per 1,000 levels; the cost
;; per level stays about the same when compiling is linear in the depth.
;;   ./lumex bench/eval/nested_code.scm
(define (nest n) (if (= n 0) '(void) (list (nest (- n 1)))))
(define (ms thunk)
  (let ((t0 (current-milliseconds)))
    (thunk)
    (- (current-milliseconds) t0)))
(for-each
 (lambda (depth)
   (let* ((form (nest depth))
          (t (ms (lambda () (compile form)))))
     (display depth) (display " levels: ")
     (display (round t)) (display " ms, ")
     (display (/ (round (* 100 (/ t (/ depth 1000)))) 100.0))
     (display " ms per 1000") (newline)))
 '(25000 50000 100000 200000 400000))
