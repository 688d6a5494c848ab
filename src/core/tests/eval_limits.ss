(load "check.ss")

;; Proper tail calls run in constant space, however long the loop.
(check-table "tail calls"
  '(("(define (tail-loop n) (if (= n 0) 'done (tail-loop (- n 1)))) (tail-loop 10000000)" "done")
    ("(define (ping n) (if (= n 0) 'done (pong (- n 1)))) (define (pong n) (apply ping (list n))) (ping 1000000)" "done")
    ("(define (t2 n) (cond ((= n 0) 'done) (else (and #t (or #f (t2 (- n 1))))))) (t2 1000000)" "done")
    ("(define (wl n) (if (= n 0) 'done (with-continuation-mark 'k n (wl (- n 1))))) (wl 1000000)" "done")
    ("(let loop ((i 0)) (if (< i 1000000) (let ((j (+ i 1))) (loop j)) i))" "1000000")))

;; Deep non-tail recursion moves to new value-stack segments and continues
;; the native stack on fresh stacks; escapes and errors leave it cleanly.
(check-table "deep recursion"
  '(("(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1))))) (deep 100000)" "100000")
    ("(define (build n) (if (= n 0) '() (cons n (build (- n 1))))) (length (build 100000))" "100000")
    ("(define (wide n) (if (= n 0) 0 (let ((a 1) (b 2) (c 3)) (+ a b c (wide (- n 1)) (- c a b))))) (wide 100000)" "600000")
    ("(define (deep-esc n k) (if (= n 0) (k 'out) (+ 1 (deep-esc (- n 1) k)))) (call/ec (lambda (k) (deep-esc 100000 k)))" "out")
    ("(define (deep-err n) (if (= n 0) (car 5) (+ 1 (deep-err (- n 1))))) (deep-err 100000)" error "car: expects argument of type <pair>; given 5")
    ("(define (deepk n) (if (= n 0) (call/cc (lambda (k) k)) (let ((r (deepk (- n 1)))) r))) (procedure? (deepk 100000))" "#t")
    ("(define (deep-rest n . xs) (if (= n 0) xs (cons n (apply deep-rest (- n 1) xs)))) (length (deep-rest 100000 'a 'b))" "100002")
    ("(define (deep-map n) (if (= n 0) 0 (car (map (lambda (m) (+ 1 (deep-map m))) (list (- n 1)))))) (deep-map 100000)" "100000")
    ("(define (deep-letrec n) (letrec ((f (lambda () n)) (g (lambda () (f)))) (if (= n 0) (g) (+ 1 (deep-letrec (- n 1)))))) (deep-letrec 100000)" "100000")
    ("(eval (let loop ((i 0) (e 0)) (if (= i 10000) e (loop (+ i 1) (list '+ 1 e)))))" "10000")
    ;; code nested deeper than one native stack holds compiles and links
    ("(define (me) me) (eq? me (eval (let loop ((i 0) (e '(me))) (if (= i 50000) e (loop (+ i 1) (list e))))))" "#t")))

;; The segments a deep recursion leaves by returning serve the next one.
;; Collections on the way back keep them; memory allocated after those
;; collections must not be one of them: each vector still holds its fill
;; after the second recursion ran on the segments.
(define (vector-filled? v x)
  (let loop ((i (- (vector-length v) 1))) (or (< i 0) (and (eq? (vector-ref v i) x) (loop (- i 1))))))
(define made '())
(define (up-collecting n)
  (if (= n 0)
      0
      (let ((r (up-collecting (- n 1))))
        (if (= 0 (modulo n 20000))
            (begin (collect-garbage) (set! made (cons (make-vector 4999 n) made))))
        (+ r 1))))
(define (sum-up n) (if (= n 0) 0 (+ n (sum-up (- n 1)))))
(define (deep-then-spin n ready)
  (if (= n 0) (begin (semaphore-post ready) (let spin () (spin))) (+ 1 (deep-then-spin (- n 1) ready))))
(define (break-text thunk)
  (call/ec (lambda (k) (with-handlers ((exn:misc:user-break? (lambda (e) (k (list 'break (exn-message e)))))) (thunk)))))
(check-table "segments left by deep recursion"
  '(("(list (up-collecting 200000) (up-collecting 200000))" "(200000 200000)")
    ("(let loop ((l made)) (or (null? l) (and (vector-filled? (car l) (vector-ref (car l) 0)) (loop (cdr l)))))" "#t")
    ("(length made)" "20")
    ;; threads switching in the middle of their deep recursions
    ("(let* ((r1 #f) (r2 #f)
             (t1 (thread (lambda () (set! r1 (sum-up 200000)))))
             (t2 (thread (lambda () (set! r2 (up-collecting 150000))))))
        (thread-wait t1) (thread-wait t2) (list r1 r2))" "(20000100000 150000)")
    ;; a break reaches a thread at the bottom of a deep recursion; the
    ;; next deep recursion runs as before
    ("(let* ((ready (make-semaphore)) (r #f)
             (t (thread (lambda () (break-enabled #t) (set! r (break-text (lambda () (deep-then-spin 200000 ready))))))))
        (semaphore-wait ready) (break-thread t) (thread-wait t) (list r (sum-up 200000)))" "((break \"user break\") 20000100000)")))

;; Code nodes count in 16 bits: longer sequences are split, larger frames
;; are refused at compile time.
(check-table "large code"
  '(("(length (eval (cons 'list (vector->list (make-vector 30000 1)))))" "30000")
    ("(length ((eval (list 'lambda '() (cons 'list (vector->list (make-vector 30000 1)))))))" "30000")
    ("(define sq 0) (eval (cons 'begin (vector->list (make-vector 40000 '(set! sq (+ sq 1)))))) sq" "40000")
    ("(eval (list 'let '((n 0)) (cons 'begin (vector->list (make-vector 40000 '(set! n (+ n 1))))) 'n))" "40000")
    ("(call-with-values (lambda () (eval (list 'begin0 '(values 1 2) (cons 'begin (vector->list (make-vector 40000 '(set! sq 0))))))) list)" "(1 2)")
    ("(eval (cons 'list (vector->list (make-vector 40000 1))))" error "application: bad syntax (too many arguments or local variables) in: (list 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1...")
    ("(eval (let loop ((i 0) (e 0)) (if (= i 20000) e (loop (+ i 1) (list '+ 1 e)))))" error "compile: bad syntax (too many arguments or local variables) in: (+ 1 (+ 1 (+ 1 (+ 1 (+ 1 (+ 1 (+ 1 (+...")
    ("(eval (list 'lambda '() (let loop ((i 0) (e 0)) (if (= i 20000) e (loop (+ i 1) (list '+ 1 e))))))" error "lambda: bad syntax (too many arguments or local variables) in: (lambda () (+ 1 (+ 1 (+ 1 (+ 1 (+ 1 (...")))

(report)
