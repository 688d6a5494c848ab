(load "check.ss")

;; Shared state lives in globals: a re-entered continuation puts the value
;; stack back as it was, globals keep what was stored since.
(define-values (trail k1 k2 n1) (values '() #f #f 0))
(define-values (note) (lambda (x) (set! trail (cons x trail))))
(define-values (trail-of) (lambda () (let ((t (reverse trail))) (set! trail '()) t)))
;; Resumes the continuations of a vector with v, the last first; the code
;; after each capture hands its result back through k2. The results in
;; vector order.
(define-values (resume-each) (lambda (ks v)
  (let loop ((i (- (vector-length ks) 1)) (acc '()))
    (if (< i 0) acc
        (loop (- i 1) (cons (call/cc (lambda (ret) (set! k2 ret) ((vector-ref ks i) v))) acc))))))

(check-table "call/cc"
  '(("(+ 1 (call/cc (lambda (k) (k 2))))" "3")
    ("(+ 1 (call/cc (lambda (k) 2)))" "3")
    ;; re-entry: the addition runs again with each new value
    ("(begin (set! n1 0)
       (let ((v (+ 100 (call/cc (lambda (k) (set! k1 k) 0)))))
         (set! n1 (+ n1 1))
         (if (< n1 4) (k1 n1) (list v n1))))" "(103 4)")
    ;; re-entry after the procedure that captured has returned
    ("(define-values (capture) (lambda () (call/cc (lambda (k) (set! k1 k) 0))))
      (set! n1 0)
      (let ((v (capture)))
        (set! n1 (+ n1 1))
        (if (< n1 3) (k1 (* 10 n1)) (list v n1)))" "(20 3)")
    ;; a generator: two continuations passing control back and forth
    ("(define-values (walk) (lambda (l)
         (if (null? l) 'done
             (begin (call/cc (lambda (resume) (set! k2 resume) (k1 (car l))))
                    (walk (cdr l))))))
      (define-values (next) (lambda ()
         (call/cc (lambda (ret)
           (set! k1 ret)
           (if k2 (k2 #f) (begin (walk '(a b c)) (k1 'end)))))))
      (set! k2 #f)
      (let* ((a (next)) (b (next)) (c (next)) (d (next))) (list a b c d))" "(a b c end)")
    ;; a deep recursion resumed from the bottom many times
    ("(define-values (deep) (lambda (n)
         (if (= n 0) (call/cc (lambda (k) (set! k1 k) 0)) (+ 1 (deep (- n 1))))))
      (set! n1 0)
      (let ((r (deep 1000)))
        (set! n1 (+ n1 1))
        (if (< n1 50) (k1 n1) (list r n1)))" "(1049 50)")
    ;; thirty continuations captured one after another at nearby depths,
    ;; each frame holding its own i; each resumed later, newest first,
    ;; returns through its own frames: 1000 plus depth times i
    ("(define-values (ks) (make-vector 30 #f))
      (define-values (dive) (lambda (n i)
         (if (= n 0) (call/cc (lambda (k) (vector-set! ks i k) 0)) (+ i (dive (- n 1) i)))))
      (define-values (capture-all) (lambda (i)
         (if (< i 30)
             (let ((r (dive (+ 20 (modulo (* 5 i) 7)) i)))
               (if k2 (k2 r) (capture-all (+ i 1))))
             'done)))
      (set! k2 #f)
      (capture-all 0)
      (resume-each ks 1000)"
     "(1000 1025 1046 1063 1104 1120 1132 1140 1200 1207 1210 1286 1288 1286 1280 1375 1368 1357 1468 1456 1440 1420 1550 1529 1504 1650 1624 1594 1560 1725)")
    ;; each capture escapes out of the frames it saved; the next, less deep,
    ;; builds new frames in their place, which must be saved anew: 100 plus
    ;; depth times i for even i, twice that for odd i
    ("(define-values (kk) (make-vector 5 #f))
      (define-values (probe) (lambda (i n out)
         (if (= n 0)
             (call/cc (lambda (k) (vector-set! kk i k) (out 0)))
             (if (even? i) (+ i (probe i (- n 1) out)) (+ i i (probe i (- n 1) out))))))
      (define-values (run-all) (lambda (i)
         (if (< i 5)
             (let ((r (call/ec (lambda (out) (probe i (- 30 (* 5 i)) out)))))
               (if k2 (k2 r) (run-all (+ i 1))))
             'done)))
      (set! k2 #f)
      (run-all 0)
      (resume-each kk 100)"
     "(100 150 140 190 140)")
    ;; captured beyond the native-stack limit (the evaluator continued on a
    ;; fresh stack) and re-entered after that stack was unwound
    ("(set! n1 0)
      (let ((r (deep 200000)))
        (set! n1 (+ n1 1))
        (if (< n1 4) (k1 n1) (list r n1)))" "(200003 4)")
    ;; captured at the bottom of a deep recursion that then returns; each
    ;; resumption runs another deep recursion from the bottom, on fresh
    ;; value-stack segments that must not be those of the resumed frames
    ("(define-values (count) (lambda (n) (if (= n 0) 0 (+ 1 (count (- n 1))))))
      (define-values (deep-then) (lambda (n thunk)
         (if (= n 0)
             (begin (call/cc (lambda (k) (set! k1 k))) (thunk))
             (+ n (deep-then (- n 1) thunk)))))
      (set! n1 0)
      (let ((r (deep-then 100000 (lambda () (count 50000)))))
        (set! n1 (+ n1 1))
        (if (< n1 3) (k1 #f) (list r n1)))" "(5000100000 3)")
    ;; collections at every depth of a recursion that allocates on its way
    ;; down and is resumed from the bottom: its saved stacks are marked many
    ;; times over between resumptions, and every level finds its own data
    ("(define-values (deep-held) (lambda (n)
         (if (= n 0)
             (begin (call/cc (lambda (k) (set! k1 k))) (collect-garbage) 0)
             (let ((v (vector n (list n (make-string 2 #\\z)))))
               (if (= 0 (remainder n 25000)) (collect-garbage))
               (let ((r (deep-held (- n 1))))
                 (if (equal? v (vector n (list n \"zz\"))) (+ r 1) -1000000))))))
      (set! n1 0)
      (let ((r (deep-held 200000)))
        (set! n1 (+ n1 1))
        (if (< n1 3) (k1 #f) (list r n1)))" "(200000 3)")
    ;; deeper frames run between the capture and the jump from the frame that
    ;; applied call/cc: they must be put back under it
    ("(let ((a 1) (b 2)) (list a (call/cc (lambda (k) (deep 300) (k (+ b (deep 5))))) b))" "(1 7 2)")
    ;; captured 30 frames deep, re-entered from a call/cc applied 5 frames
    ;; deep: that frame came after the capture, so the frames above it (and
    ;; their n) are not the ones the continuation returns through
    ("(define-values (at-depth) (lambda (n thunk)
         (if (= n 0) (thunk) (let ((r (at-depth (- n 1) thunk))) (+ r n)))))
      (set! n1 0)
      (let ((r (at-depth 30 (lambda () (call/cc (lambda (k) (set! k1 k) 0))))))
        (set! n1 (+ n1 1))
        (if (< n1 3) (at-depth 5 (lambda () (call/cc (lambda (k) (k1 (* 100 n1)))))) (list r n1)))" "(665 3)")
    ;; captured under a frame that applied call/cc and is still running,
    ;; re-entered from other frames under it
    ("(set! n1 0)
      (call/cc (lambda (outer)
        (let ((r (+ 1000 (at-depth 10 (lambda () (call/cc (lambda (k) (set! k1 k) 0)))))))
          (set! n1 (+ n1 1))
          (if (< n1 3) (at-depth 3 (lambda () (k1 (* 5 n1)))) (list r n1)))))" "(1065 3)")
    ;; the procedure's argument takes the place of the let variable under
    ;; the call/cc; a continuation captured in its body, under enough
    ;; frames for their words to be shared, finds the argument
    ("(define-values (nest) (lambda (n thunk) (if (= n 0) (thunk) (car (list (nest (- n 1) thunk))))))
      (set! n1 0)
      (nest 40 (lambda ()
        (let ((r (let ((x (vector 7)))
                   (call/cc (lambda (k) (list (call/cc (lambda (k2) (set! k1 k2) 0)) (procedure? k) (vector-ref x 0)))))))
          (set! n1 (+ n1 1))
          (if (< n1 3) (k1 n1) (list r n1)))))" "((2 #t 7) 3)")
    ;; the yin-yang puzzle, cut after 40 characters
    ("(define-values (out stop) (values '() #f))
      (define-values (emit) (lambda (c)
         (set! out (cons c out))
         (if (= (length out) 40) (stop (list->string (reverse out))))))
      (call/cc (lambda (k) (set! stop k)
        (let* ((yin ((lambda (cc) (emit #\\@) cc) (call/cc (lambda (c) c))))
               (yang ((lambda (cc) (emit #\\*) cc) (call/cc (lambda (c) c)))))
          (yin yang))))" "\"@*@**@***@****@*****@******@*******@****\"")
    ;; re-entering a continuation captured inside map's procedure
    ("(set! n1 0)
      (let ((l (map (lambda (x) (call/cc (lambda (k) (if (= x 2) (set! k2 k)) x))) '(1 2 3))))
        (set! n1 (+ n1 1))
        (if (< n1 3) (k2 (* 10 n1)) (list l n1)))" "((1 20 3) 3)")
    ;; ... and the lists map returned before stay as they were
    ("(set! trail '())
      (let ((l (map (lambda (x) (call/cc (lambda (k) (if (= x 2) (set! k2 k)) x))) '(1 2 3))))
        (note l)
        (if (< (length trail) 3) (k2 (* 10 (length trail))) (trail-of)))" "((1 2 3) (1 10 3) (1 20 3))")
    ("(set! trail '())
      (let ((l (map (lambda (a b c d e f) (call/cc (lambda (k) (if (= a 2) (set! k2 k)) (list a f))))
                    '(1 2 3) '(1 2 3) '(1 2 3) '(1 2 3) '(1 2 3) '(4 5 6))))
        (note l)
        (if (< (length trail) 2) (k2 'x) (trail-of)))" "(((1 4) (2 5) (3 6)) ((1 4) x (3 6)))")
    ;; ... also when the capture was in the last call, after map returned
    ("(set! trail '())
      (let ((l (map (lambda (x) (call/cc (lambda (k) (if (= x 3) (set! k2 k)) x))) '(1 2 3))))
        (note l)
        (if (< (length trail) 3) (k2 (* 10 (length trail))) (trail-of)))" "((1 2 3) (1 2 10) (1 2 20))")
    ;; ... and in the first call, before any result was kept
    ("(set! trail '())
      (let ((l (map (lambda (x) (call/cc (lambda (k) (if (= x 1) (set! k2 k)) x))) '(1 2))))
        (note l)
        (if (< (length trail) 2) (k2 'y) (trail-of)))" "((1 2) (y 2))")
    ;; an operand of another call: the rest of that call runs again too
    ("(set! trail '())
      (let ((l (cons 0 (map (lambda (x) (call/cc (lambda (k) (if (= x 2) (set! k2 k)) x))) '(1 2 3)))))
        (note l)
        (if (< (length trail) 2) (k2 'z) (trail-of)))" "((0 1 2 3) (0 1 z 3))")
    ("(set! n1 0)
      (let ((r (andmap (lambda (x) (call/cc (lambda (k) (if (= x 2) (set! k2 k)) x))) '(1 2 3))))
        (set! n1 (+ n1 1))
        (if (< n1 3) (k2 (if (= n1 1) #f 5)) (list r n1)))" "(3 3)")
    ("(call-with-values (lambda () (call/cc (lambda (k) (k 1 2 3)))) list)" "(1 2 3)")
    ("(call-with-values (lambda () (call/cc (lambda (k) (k)))) list)" "()")
    ("(call/cc cons)" error
     "call-with-current-continuation: expects argument of type <procedure (arity 1)>; given #<primitive:cons>")
    ("(call/cc)" error "call-with-current-continuation: expects 1 argument, given 0")
    ("(procedure? (call/cc (lambda (k) k)))" "#t")
    ("(arity (call/cc (lambda (k) k)))" "#<struct:arity-at-least>")))

(check-table "call/ec"
  '(("(call/ec (lambda (k) (+ 1 (k 5))))" "5")
    ("(call/ec (lambda (k) 7))" "7")
    ("(call-with-escape-continuation (lambda (k) (k 'x)))" "x")
    ("(call-with-values (lambda () (call/ec (lambda (k) (k 1 2)))) list)" "(1 2)")
    ("(call-with-values (lambda () (call/ec (lambda (k) (k)))) list)" "()")
    ("(let ((k (call/ec (lambda (k) k)))) (k 1))" error
     "continuation application: attempt to jump into an escape continuation")
    ("(call/ec (lambda (outer) (+ 1 (call/ec (lambda (inner) (outer 10))))))" "10")
    ("(call/ec cons)" error
     "call-with-escaping-continuation: expects argument of type <procedure (arity 1)>; given #<primitive:cons>")))

(check-table "dynamic-wind"
  '(("(list (call/ec (lambda (k)
              (dynamic-wind (lambda () (note 'in)) (lambda () (k 5)) (lambda () (note 'out)))))
            (trail-of))" "(5 (in out))")
    ("(list (dynamic-wind (lambda () (note 1)) (lambda () (note 2) 'v) (lambda () (note 3))) (trail-of))"
     "(v (1 2 3))")
    ("(call-with-values (lambda () (dynamic-wind void (lambda () (values 1 2)) void)) list)" "(1 2)")
    ;; leaving nested winds by a continuation runs the posts innermost first
    ("(begin (call/cc (lambda (k)
        (dynamic-wind (lambda () (note 'a-in))
          (lambda () (dynamic-wind (lambda () (note 'b-in)) (lambda () (k 'x)) (lambda () (note 'b-out))))
          (lambda () (note 'a-out)))))
       (trail-of))" "(a-in b-in b-out a-out)")
    ;; re-entering a continuation captured in the value thunk runs pre again
    ("(let ((n (dynamic-wind (lambda () (note 'in))
                             (lambda () (call/cc (lambda (k) (set! k1 k) 1)))
                             (lambda () (note 'out)))))
        (note n)
        (if (< n 3) (k1 (+ n 1)) (trail-of)))" "(in out 1 in out 2 in out 3)")
    ;; a continuation called from another dynamic extent
    ("(let ((phase (dynamic-wind (lambda () (note 'a-in))
                                 (lambda () (call/cc (lambda (k) (set! k1 k) 'first)))
                                 (lambda () (note 'a-out)))))
        (if (eq? phase 'first)
            (dynamic-wind (lambda () (note 'b-in)) (lambda () (k1 'second)) (lambda () (note 'b-out)))
            (list phase (trail-of))))" "(second (a-in a-out b-in b-out a-in a-out))")
    ;; jumping between two extents that share an outer wind leaves it alone
    ("(begin (set! k1 #f)
       (dynamic-wind (lambda () (note 'outer-in))
         (lambda ()
           (let ((v (dynamic-wind (lambda () (note 'x-in))
                                  (lambda () (call/cc (lambda (k) (set! k1 k) 0)))
                                  (lambda () (note 'x-out)))))
             (if (= v 0)
                 (dynamic-wind (lambda () (note 'y-in)) (lambda () (k1 1)) (lambda () (note 'y-out))))))
         (lambda () (note 'outer-out)))
       (trail-of))" "(outer-in x-in x-out y-in y-out x-in x-out outer-out)")
    ;; an error leaving the value thunk runs post
    ("(list (call/ec (lambda (k)
              (current-exception-handler (lambda (e) (k (exn-message e))))
              (dynamic-wind void (lambda () (car 1)) (lambda () (note 'post)))))
            (trail-of))" "(\"car: expects argument of type <pair>; given 1\" (post))")
    ("(dynamic-wind 1 2 3)" error
     "dynamic-wind: expects type <procedure (arity 0)> as 1st argument, given: 1; other arguments were: 2 3")))

(check-table "continuation marks"
  '(("(with-continuation-mark 'k 1 (with-continuation-mark 'k 2
        (continuation-mark-set->list (current-continuation-marks) 'k)))" "(2)")
    ("(with-continuation-mark 'k 1 (car (list (with-continuation-mark 'k 2
        (continuation-mark-set->list (current-continuation-marks) 'k)))))" "(2 1)")
    ("(with-continuation-mark 'k 1 (with-continuation-mark 'j 2
        (list (continuation-mark-set->list (current-continuation-marks) 'k)
              (continuation-mark-set->list (current-continuation-marks) 'j)
              (continuation-mark-set->list (current-continuation-marks) 'none))))" "((1) (2) ())")
    ("(continuation-mark-set? (current-continuation-marks))" "#t")
    ("(continuation-mark-set? 5)" "#f")
    ;; marks come back with a re-entered continuation
    ("(set! n1 0)
      (with-continuation-mark 'k 'outer
        (car (list (let ((v (with-continuation-mark 'k 'inner
                              (call/cc (lambda (k) (set! k1 k) 0)))))
                     (set! n1 (+ n1 1))
                     (if (< n1 3) (k1 n1)
                         (list v (continuation-mark-set->list (current-continuation-marks) 'k)))))))"
     "(2 (outer))")
    ("(continuation-mark-set->list 5 'k)" error
     "continuation-mark-set->list: expects type <continuation-mark-set> as 1st argument, given: 5; other arguments were: k")))

(report)
