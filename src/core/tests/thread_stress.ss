;; Many threads: each does some work and exits; all of them finish, and
;; after a collection the memory in use is back near where it was.
(load "check.ss")

;; n threads that each build a list and count it; waits for all of them
;; on a semaphore; answers how many finished
(define-values (run-threads)
  (lambda (n together?)
    (let ((done 0) (finished (make-semaphore)) (start (make-semaphore)))
      (let loop ((i 0))
        (if (< i n)
            (begin
              (thread (lambda ()
                        (if together? (semaphore-wait start))
                        (let work ((k 0) (acc '()))
                          (if (< k 300)
                              (begin (if (= 0 (remainder k 100)) (sleep))
                                     (work (+ k 1) (cons k acc)))
                              (if (= (length acc) 300) (set! done (+ done 1)))))
                        (semaphore-post finished)))
              (loop (+ i 1)))))
      (if together?
          (let release ((i 0)) (if (< i n) (begin (semaphore-post start) (release (+ i 1))))))
      (let wait ((i 0)) (if (< i n) (begin (semaphore-wait finished) (wait (+ i 1)))))
      done)))

(define-values (memory-after-collection)
  (lambda () (collect-garbage) (collect-garbage) (current-memory-use)))

(define-values (growth)
  (lambda (n together?)
    (let* ((before (memory-after-collection))
           (done (run-threads n together?))
           (after (memory-after-collection)))
      (list done (< (- after before) 1000000)))))

(check-table "many threads"
  '(("(growth 1000 #f)" "(1000 #t)")
    ("(growth 1000 #f)" "(1000 #t)")
    ;; 1000 threads alive at once, released together
    ("(growth 1000 #t)" "(1000 #t)")
    ("(growth 1000 #t)" "(1000 #t)")
    ;; repeated rounds do not keep what earlier rounds made
    ("(let* ((m1 (begin (run-threads 500 #t) (memory-after-collection)))
             (m2 (begin (run-threads 500 #t) (run-threads 500 #f) (memory-after-collection))))
        (< (- m2 m1) 300000))" "#t")))

(report)
