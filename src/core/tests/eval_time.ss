(load "check.ss")

;; 1000000000 is 2001-09-09 01:46:40 UTC, a Sunday; the local fields and
;; the time-zone offset must agree with it whatever the zone.
(check-table "seconds->date"
  '(("(let ((d (seconds->date 1000000000))) (list (date? d) (date-year d) (date-month d) (date-second d)))" "(#t 2001 9 40)")
    ("(let ((d (seconds->date 1000000000))) (= (- (+ (* (date-day d) 86400) (* (date-hour d) 3600) (* (date-minute d) 60) (date-second d)) (+ (* 9 86400) 3600 (* 46 60) 40)) (date-time-zone-offset d)))" "#t")
    ("(let ((d (seconds->date 1000000000))) (list (= (date-year-day d) (+ 243 (- (date-day d) 1))) (= (date-week-day d) (modulo (- (date-day d) 9) 7)) (boolean? (date-dst? d))))" "(#t #t #t)")
    ("(date? (seconds->date (current-seconds)))" "#t")
    ("(seconds->date (expt 2 40))" error "seconds->date: integer 1099511627776 is out-of-range")
    ("(seconds->date 1.5)" error "seconds->date: expects argument of type <exact integer>; given 1.5")
    ("(seconds->date 'now)" error "seconds->date: expects argument of type <exact integer>; given now")))

(check-table "clocks"
  '(("(map (lambda (t) (and (exact? t) (integer? t))) (list (current-milliseconds) (current-process-milliseconds) (current-gc-milliseconds) (current-seconds)))" "(#t #t #t #t)")
    ("(list (>= (current-process-milliseconds) 0) (>= (current-gc-milliseconds) 0) (> (current-seconds) 1000000000))" "(#t #t #t)")
    ("(current-seconds 1)" error "current-seconds: expects no arguments, given 1: 1")
    ("(call-with-values (lambda () (time-apply (lambda () (values)) '())) (lambda (r a b c) r))" "()")
    ("(call-with-values (lambda () (time-apply + '(1 2))) (lambda (r a b c) (map (lambda (t) (and (exact? t) (>= t 0))) (list a b c))))" "(#t #t #t)")
    ;; collections shorter than a millisecond each still add up, and take
    ;; no longer than the time around them
    ("(call-with-values (lambda () (time-apply (lambda () (let loop ((i 0)) (if (< i 300) (begin (collect-garbage) (loop (+ i 1)))))) '()))
       (lambda (r cpu real gc) (list (> gc 0) (<= gc (+ real 1)))))" "(#t #t)")
    ("(time-apply 5 '())" error "time-apply: expects type <procedure> as 1st argument, given: 5; other arguments were: ()")
    ("(time-apply car '(1 . 2))" error "time-apply: expects type <proper list> as 2nd argument, given: (1 . 2); other arguments were: #<primitive:car>")
    ("(time-apply (case-lambda ((a) 1) ((a b) 2)) '())" error "time-apply: arity mismatch for #<case-lambda-procedure>: no clause matching 0 arguments")))

(check-table "print and prompt-read handlers"
  '(("(let ((p (open-output-string))) (parameterize ((current-output-port p)) ((current-print) (void)) ((current-print) 5) ((current-print) 'x)) (equal? (get-output-string p) (string #\\5 #\\newline #\\x #\\newline)))" "#t")
    ("(let ((o (open-output-string))) (parameterize ((current-output-port o) (current-input-port (open-input-string \"(a b) c\"))) (let ((v ((current-prompt-read)))) (list v (get-output-string o)))))" "((a b) \"> \")")
    ("(parameterize ((current-output-port (open-output-string)) (current-input-port (open-input-string \"\"))) (eof-object? ((current-prompt-read))))" "#t")
    ("(let ((p (open-output-string))) (parameterize ((current-output-port p) (current-print (lambda (v) (display \"<\" p) (display v p) (display \">\" p)))) ((current-print) 1)) (get-output-string p))" "\"<1>\"")
    ("(current-print (lambda () 1))" error "current-print: expects argument of type <procedure (arity 1)>; given #<procedure>")
    ("(current-prompt-read car)" error "current-prompt-read: expects argument of type <procedure (arity 0)>; given #<primitive:car>")))

(report)
