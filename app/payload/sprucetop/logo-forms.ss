;; The Logo forms of the evaluator: increment operators, the loops and
;; maketurtle.

;; (op v): v := its value plus or minus one.
(define (define-step-form! name step)
  (define-special-form! name
    (lambda (exp env)
      (let ((n (step (myeval (cadr exp) env))))
        (set-variable-value! (cadr exp) n env)
        n))))

(define-step-form! '++ (lambda (v) (+ v 1)))
(define-step-form! '-- (lambda (v) (- v 1)))

;; (op v k): v := combine of its value and k, k taken as written.
(define (define-update-form! name combine)
  (define-special-form! name
    (lambda (exp env)
      (let ((n (combine (myeval (cadr exp) env) (caddr exp))))
        (set-variable-value! (cadr exp) n env)
        n))))

(define-update-form! '+= (lambda (v k) (+ k v)))
(define-update-form! '-= (lambda (v k) (- v k)))
(define-update-form! '*= (lambda (v k) (* v k)))
(define-update-form! '/= (lambda (v k) (/ v k)))

;; (do b ... until t)
(define-special-form! 'do
  (lambda (exp env)
    (let* ((parts (cdr exp))
           (n (length parts))
           (body (cons 'begin (list-first parts (- n 2))))
           (test (list-ref parts (- n 1))))
      (let loop ()
        (myeval body env)
        (if (myeval test env) (void) (loop))))))

(define (list-first lst k)
  (if (= k 0) '() (cons (car lst) (list-first (cdr lst) (- k 1)))))

;; (while t b ...): runs while t is exactly #t.
(define-special-form! 'while
  (lambda (exp env)
    (let ((test (cadr exp))
          (body (cons 'begin (cddr exp))))
      (let loop ()
        (if (eq? (myeval test env) #t)
            (begin (myeval body env) (loop))
            (void))))))

;; (for v from a to z b ...): z is evaluated before every iteration.
(define-special-form! 'for
  (lambda (exp env)
    (let ((var (list-ref exp 1))
          (limit (list-ref exp 5))
          (body (cons 'begin (list-tail exp 6))))
      (myeval (list 'define var (list-ref exp 3)) env)
      (let loop ()
        (if (myeval (list '> var limit) env)
            (void)
            (begin
              (myeval body env)
              (myeval (list '++ var) env)
              (loop)))))))

;; (repeat n b ...): a fractional count runs one more time.
(define-special-form! 'repeat
  (lambda (exp env)
    (let ((count (myeval (cadr exp) env))
          (body (cons 'begin (cddr exp))))
      (if (< count 0) (error "Repeat - negative value for n!"))
      (let loop ((c count))
        (if (> c 0)
            (begin (myeval body env) (loop (- c 1)))
            (void))))))

(define-special-form! 'maketurtle
  (lambda (exp env)
    (let ((name (if (null? (cdr exp)) 'maketurtle (cadr exp))))
      (define-variable! name (maketurtle) env)
      (list 'a 'turtle 'named name 'is 'born!))))
