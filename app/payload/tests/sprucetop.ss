;; The Logo evaluator and the value printer, with the application's GUI
;; parts replaced by stand-ins that record what they are asked to do.
;;   lumex sprucetop.ss SPRUCETOP-SOURCE-DIR   (from the Scheme test directory)
(load "check.ss")
(define source-dir (vector-ref argv 0))
(define runtime-display display)
(define runtime-newline newline)

;; Flags of the application and the break check: `yield` is where a Break
;; click would be handled; the stand-in clicks Break at its Nth call.
(define break? #f)
(define with_debugging? #t)
(define show_log? #f)
(define yield-calls 0)
(define break-at-yield #f)
(define (yield)
  (set! yield-calls (+ yield-calls 1))
  (if (and break-at-yield (= yield-calls break-at-yield))
      (set! break? with_debugging?)))

;; The transcript editor: its text, and the styles changed as
;; (colour start end).
(define style-delta%
  (class object% (kind)
    (private (colour #f))
    (public (set-delta-foreground (lambda (c) (set! colour c)))
            (get-colour (lambda () colour)))
    (sequence (super-init))))

(define transcript%
  (class object% ()
    (private (text "") (position 0) (styles '()))
    (public
     (last-position (lambda () (string-length text)))
     (set-position (lambda (p) (set! position p)))
     (insert (lambda (s)
               (set! text (string-append (substring text 0 position) s
                                         (substring text position (string-length text))))
               (set! position (+ position (string-length s)))))
     (change-style (lambda (delta start end)
                     (set! styles (cons (list (send delta get-colour) start end) styles))))
     (get-text (lambda () text))
     (get-styles (lambda () (reverse styles))))
    (sequence (super-init))))

(define transcripteditor #f)
(define nl (string #\newline))

;; Turtles and drawing: each call is recorded as (request argument ...).
(define drawing-log '())
(define (record! call) (set! drawing-log (cons call drawing-log)))
(define (maketurtle)
  (lambda (request)
    (if (eq? request 'info)
        '(x: 0 y: 0 angle: 0 color: "black" width: 1 style: solid showturtle? #f pendown? #f)
        (lambda arguments (record! (cons request arguments))))))
(define (clearscreen) (record! '(clearscreen)) 'done)
(define (my-draw-text text x y) (record! (list 'draw-text text x y)) 'done)

(for-each (lambda (file) (load (build-path source-dir file)))
          '("printing.ss" "primitives.ss" "environment.ss" "evaluator.ss" "logo-forms.ss" "help.ss"))

(define (reset-stand-ins!)
  (set! transcripteditor (make-object transcript%))
  (set! drawing-log '())
  (set! break? #f)
  (set! yield-calls 0))

;; Evaluates the data of the text in a fresh global environment; the value
;; of the last one as the transcript prints it.
(define (logo-eval text)
  (reset-stand-ins!)
  (setup-global-environment)
  ;; the Break button
  (define-variable! 'click-break (list 'primitive (lambda () (set! break? #t)))
                    the-global-environment)
  ;; the memory in use after a collection
  (define-variable! 'heap-in-use (list 'primitive (lambda () (collect-garbage) (current-memory-use)))
                    the-global-environment)
  (let ((port (open-input-string text)))
    (let loop ((value (void)))
      (let ((datum (read port)))
        (if (eof-object? datum)
            (converttostring value 1)
            (loop (myeval datum the-global-environment)))))))

;; (transcript printed-value)
(define (logo-run text)
  (let ((printed (logo-eval text)))
    (list (send transcripteditor get-text) printed)))

;; (printed-value drawing-calls)
(define (logo-draw text)
  (let ((printed (logo-eval text)))
    (list printed (reverse drawing-log))))

;; Rows (logo-text expected ...) or (logo-text error message), run by runner.
(define (logo-table name runner rows)
  (check-table name
    (map (lambda (row)
           (cons (string-append "(" runner " " (check-write-text (car row)) ")")
                 (if (eq? (cadr row) 'error)
                     (cdr row)
                     (list (check-write-text (cdr row))))))
         rows)))

(logo-table "values and definitions" "logo-run"
  '(("42 \"s\"" "" "s")
    ("true" "" "#t")
    ("(if false 1)" "" "#f")
    ("(if 0 1 2)" "" "1")
    ("'(1 \"a\" b)" "" "(1 a b)")
    ("(define (sq x) (* x x))" "" "sq")
    ("(define (sq x) (* x x)) (sq 5)" "" "25")
    ("(define (adder n) (lambda (x) (+ x n))) ((adder 2) 3)" "" "5")
    ("(define x 1) (define (f) (define x 2) x) (f) x" "" "1")
    ("(define a 1) (set! a 2)" "" "")
    ("(define a 1) (set! a 2) a" "" "2")
    ("(define (repeat x) x) (repeat 1 (display 7))" "7" "")
    ("(begin (display 1) 2)" "1" "2")
    ("(let ((a 1) (b 2)) (display a) (+ a b))" "1" "3")
    ("(let* ((a 1)) (display a) (display 2))" "1" "")
    ("(let* ((a 1) (b (+ a 1))) (* a b))" "" "2")
    ("(let* () 5 6)" "" "5")
    ("(cond ((= 1 2) 1) ((= 1 1) 2 3))" "" "3")
    ("(cond ((= 1 2) 1) (else 4 5))" "" "5")
    ("(cond ((= 1 2) 1))" "" "#f")))

;; A procedure that calls itself last runs in constant space: the memory in
;; use at the bottom of a recursion 100000 calls deep is about what it is
;; at its top.
(define (heap-at-depth n)
  (string->number
   (cadr (logo-run (string-append "(define (down n) (if (= n 0) (heap-in-use) (down (- n 1)))) (down "
                                  (number->string n) ")")))))

(check-table "tail calls"
  '(("(< (- (heap-at-depth 100000) (heap-at-depth 0)) 1000000)" "#t")))

(logo-table "and, or" "logo-run"
  '(("(and)" "" "#t")
    ("(or)" "" "#t")
    ("(and 1 2)" "" "#t")
    ("(and 1 false (car 1))" "" "#f")
    ("(or false 7)" "" "#t")
    ("(or 1 (car 1))" "" "#t")
    ("(or false false)" "" "#f")))

(logo-table "increments" "logo-run"
  '(("(define a 1) (++ a)" "" "2")
    ("(define a 1) (++ a) (+= a 5)" "" "7")
    ("(define a 1) (++ a) (+= a 5) a" "" "7")
    ("(define a 10) (-= a 3) (*= a 4) (/= a 2) (-- a)" "" "13")
    ("(define a 1) (define b 2) (+= a b)"
     error "+: expects type <number> as 1st argument, given: b; other arguments were: 1")
    ("(++ nothing)" error "Unbound variable nothing")))

(logo-table "loops" "logo-run"
  '(("(for i from 1 to 3 (display i)) i" "123" "4")
    ("(for i from 1 to 1 i)" "" "")
    ("(for i from 5 to 1 (display i)) i" "" "5")
    ("(define n 3) (for i from 1 to n (display i) (-- n)) i" "12" "3")
    ("(define c 0) (repeat 2.5 (++ c)) c" "" "3")
    ("(repeat 3 (display \"a\") (display \"b\"))" "ababab" "")
    ("(repeat 0 (display 1))" "" "")
    ("(repeat -1 (display 1))" error "Repeat - negative value for n!")
    ("(define a 0) (while 1 (++ a)) a" "" "0")
    ("(define a 0) (while (< a 3) (++ a)) a" "" "3")
    ("(define a 10) (do (++ a) until (> a 5)) a" "" "11")
    ("(define a 0) (do (++ a) (display a) until (> a 2))" "123" "")))

(logo-table "errors" "logo-run"
  '(("#t" error "Unknown expression type -- EVAL #t")
    ("#\\a" error "Unknown expression type -- EVAL #\\a")
    ("#(1 2)" error "Unknown expression type -- EVAL #2(1 2)")
    ("(cond ((= 1 1)))" error "Unknown expression type -- EVAL ()")
    ("zz" error "Unbound variable zz")
    ("(set! zz 1)" error "Unbound variable -- SET! zz")
    ("(define (f x) x) (f 1 2)" error "Too many arguments supplied (x) (1 2)")
    ("(define (f x y) x) (f 1)" error "Too few arguments supplied (x y) (1)")
    ("(1 2)" error "Unknown procedure type -- APPLY 1 (2)")
    ("(maketurtle t) (t 'forward)" error "Unknown procedure type -- APPLY #<procedure> (forward)")
    ("(cond (else 1) ((= 1 1) 2))"
     error "ELSE clause isn't last -- COND->IF ((else 1) ((= 1 1) 2))")
    ("(begin)" error "car: expects argument of type <pair>; given ()")
    ("(error \"Custom\" 1)" error "Custom 1")))

(logo-table "printing" "logo-run"
  '(("(cons 1 2)" "" "(1 . 2 )")
    ("(list 1 (cons \"a\" 2) '(3 4))" "" "(1 (a . 2 ) (3 4))")
    ("(/ 1 2) " "" "1/2")
    ("2.5" "" "2.5")
    ("car" "" "#<PRIM-PROC>")
    ("(define (sq x) (* x x)) sq" "" "#<COMPOUND-PROC>")
    ("(maketurtle t) t" "" "#<DISPATCH-PROC>")
    ("'()" error "car: expects argument of type <pair>; given ()")
    ("(display '(1 \"a\" b))" "(1 a b)" "")
    ("(assoc 2 '((1 a) (2 b)))" "" "(2 b)")
    ("(assoc 3 '((1 a)))" "" "#f")
    ("(assoc \"k\" '((\"k\" 1)))" "" "(k 1)")
    ("(list (atom? 1) (atom? '(1)) (atom? '()))" "" "(#t #f #t)")))

(logo-table "newline" "logo-run"
  `(("(display 1) (newline) (display 2)" ,(string-append "1" nl "2") "")))

(check-table "write form"
  '(("(converttostring (list 1 \"a\" 'b) 0)" "\"(1 \\\"a\\\" b)\"")
    ("(converttostring (list 1 (list \"x\")) 0)" "\"(1 (\\\"x\\\"))\"")
    ("(converttostring (cons \"a\" \"b\") 0)" "\"(a . b )\"")
    ("(converttostring \"a\\\"b\" 0)" "\"\\\"a\\\"b\\\"\"")
    ("(list (converttostring (void) 1) (converttostring #\\a 1) (converttostring (vector 1) 1))"
     "(\"\" \"\" \"\")")))

(logo-table "turtles and drawing" "logo-draw"
  '(("(maketurtle t1)" "(a turtle named t1 is born!)" ())
    ("(maketurtle)" "(a turtle named maketurtle is born!)" ())
    ("(maketurtle t) (pendown t) (forward t 100) (left t 90) (setpos t 1 2)"
     "ok" ((pendown) (forward 100) (left 90) (setpos 1 2)))
    ("(maketurtle t) (setpencolor t \"red\") (back t 5) (gohome t)"
     "ok" ((setpencolor "red") (back 5) (gohome)))
    ("(maketurtle t) (info t)"
     "(x: 0 y: 0 angle: 0 color: black width: 1 style: solid showturtle? #f pendown? #f)" ())
    ("(clearscreen)" "done" ((clearscreen)))
    ("(draw-text \"hi\" 1 2)" "done" ((draw-text "hi" 1 2)))
    ;; the turtle counts among the arguments
    ("(maketurtle t) (forward t)" error "forward: expects 2 arguments, given 1")
    ("(maketurtle t) (setpos t 1)" error "setpos: expects 3 arguments, given 2")
    ("(maketurtle t) (penup t 5)" error "penup: expects 1 argument, given 2")))

;; the names bound from the table, after the runtime's procedures
(check-table "primitive table"
  '(("(length primitive-procedures)" "98")
    ("(cdr (memq 'atom? primitive-procedure-names))"
     "(maketurtle showturtle hideturtle forward back right left pendown penup info setpos setangle pushturtle popturtle setpencolor setpenwidth setpenstyle display gohome draw-text)")
    ("(logo-run \"(define car 5) car\") (setup-global-environment) (myeval 'car the-global-environment)"
     "(primitive #<primitive:car>)")))

;; The global frame's bindings: found, redefined and set wherever they lie in
;; it; an environment made before a reset keeps its own bindings.
(logo-table "global bindings" "logo-run"
  '(("(define x 1) (define x 2) x" "" "2")
    ("(set! car 4) car" "" "4")
    ("(define + 7) (+ 1 2)" error "Unknown procedure type -- APPLY 7 (1 2)")
    ("(define (f car) car) (f 1)" "" "1")
    ("(define (f) (set! draw-text 3)) (f) draw-text" "" "3")))

(check-table "global frame"
  '(("(begin (logo-run \"(define x 1) (define x 2) (define car 3)\") (list (myeval 'x the-global-environment) (myeval 'car the-global-environment) (length (frame-variables (car the-global-environment)))))"
     "(2 3 103)")
    ("(let ((old (begin (logo-run \"(define y 1)\") the-global-environment))) (setup-global-environment) (define-variable! 'z 2 old) (list (myeval '(+ y z) old) (myeval 'car the-global-environment) (with-handlers ((exn? exn-message)) (myeval 'y the-global-environment))))"
     "(3 (primitive #<primitive:car>) \"Unbound variable y\")")))

;; Break, eval log and colours
(define (with-flags debugging log break-at thunk)
  (set! with_debugging? debugging)
  (set! show_log? log)
  (set! break-at-yield break-at)
  (let ((result (thunk)))
    (set! with_debugging? #t)
    (set! show_log? #f)
    (set! break-at-yield #f)
    result))

;; a Break clicked at the Nth yield: the message, the counter c and the
;; yields made
(define (logo-broken text n)
  (with-flags #t #f n
    (lambda ()
      (let ((message (check-run (string-append "(logo-run " (check-write-text text) ")"))))
        (list message (lookup-variable-value 'c the-global-environment) yield-calls)))))

(check-table "break"
  '(("(let ((r (logo-broken \"(define c 0) (repeat 1000000 (++ c))\" 50))) (list (car r) (< 0 (cadr r) 1000000) (caddr r)))"
     "((error . \"User Break!\") #t 50)")
    ;; the evaluator yields seldom, but a Break lands within some hundred steps
    ("(with-flags #t #f #f (lambda () (logo-run \"(repeat 3000 (+ 1 1))\") (< 0 yield-calls 100)))" "#t")
    ("(let ((r (logo-broken \"(define c 0) (repeat 1000000 (++ c))\" 2))) (list (car r) (< (cadr r) 1000)))"
     "((error . \"User Break!\") #t)")
    ("(logo-run \"(click-break) (display 1)\")" error "User Break!")
    ;; with breaks off, the evaluator clears a pending Break at every step
    ("(with-flags #f #f #f (lambda () (logo-run \"(click-break) (repeat 3 (display 1))\")))"
     "(\"111\" \"\")")
    ("(with-flags #f #f 1 (lambda () (logo-run \"(repeat 3 (display 1))\") yield-calls))"
     "0")))

(check-table "eval log"
  `(("(with-flags #t #t #f (lambda () (logo-run \"(+ 1 2)\")))"
     ,(check-write-text
       (list (string-append nl "Evaluating: (+ 1 2)" nl "Evaluating: +" nl "Evaluating: 1"
                            nl "Evaluating: 2")
             "3")))
    ("(with-flags #t #t #f (lambda () (logo-run \"7\") (send transcripteditor get-styles)))"
     "((\"silver\" 1 14))")
    ("(reset-stand-ins!) (send transcripteditor insert \"ab\") (send transcripteditor set-position 0) (color-print '(1 2) \"blue\") (list (send transcripteditor get-text) (send transcripteditor get-styles))"
     "(\"ab(1 2)\" ((\"blue\" 2 7)))")))


;; Help pages: the transcript's text and its styles as (colour start end).
(define (named-delta name)
  (let ((d (make-object style-delta% 'change-nothing)))
    (send d set-delta-foreground name)
    d))
(define output-delta (named-delta 'output))
(define result-delta (named-delta 'result))
(define error-delta (named-delta 'error))
(define (help-lines topic)
  (reset-stand-ins!)
  (help topic)
  (let ((text (send transcripteditor get-text)))
    (let loop ((start 0) (i 0) (lines '()))
      (cond ((= i (string-length text)) (reverse (cons (substring text start i) lines)))
            ((char=? (string-ref text i) #\newline) (loop (+ i 1) (+ i 1) (cons (substring text start i) lines)))
            (else (loop start (+ i 1) lines))))))
;; the page's own lines: between the rules
(define (page-lines topic)
  (let ((lines (help-lines topic)))
    (if (< (length lines) 4) lines (reverse (cdr (reverse (cdddr lines)))))))
(define (help-colours topic)
  (reset-stand-ins!)
  (help topic)
  (map car (send transcripteditor get-styles)))

(check-table "help pages"
  `(("(length (page-lines 'gohome))" "5")
    ("(page-lines 'gohome)"
     ,(check-write-text '("SYNTAX: (gohome <turtle>)" "DESCRIPTION: Sets the turtle angle to 0 and position to 0,0"
                          "RETURN VALUE: 'ok" "EXAMPLE: (gohome my_turtle)" "         'ok")))
    ("(length (page-lines '++))" "3")
    ("(length (page-lines 'primitives))" "17")
    ("(list-ref (help-lines 'left) 1)" "\"[LEFT] in Turtle Functions\"")
    ("(list-ref (page-lines 'left) 5)" "\"SEE ALSO: right\"")
    ("(list-ref (page-lines 'info) 4)"
     "\"(x: 0 y: 0 angle: 0 color: black width: 1 style: solid showturtle? #f pendown? #f)\"")
    ("(car (page-lines 'for))" "\"SYNTAX: (for <var> from <a> to <b> <expressions>)\"")
    ("(map (lambda (l) (string-length l)) (let ((l (help-lines 'turtle))) (list (car l) (caddr l) (list-ref l 7))))"
     "(52 52 52)")
    ("(help-lines 'hideturtle)" "(\"hideturtle\" \"Topic not found!\")")
    ("(help-lines 'help)" "(\"help\" \"Topic not found!\")")
    ("(help-lines 42)" "(\"42\" \"Topic not found!\")")
    ("(help-lines \"turtle\")" "(\"turtle\" \"Topic not found!\")")
    ("(help-colours 'hideturtle)" "(error)")
    ("(help-colours 'clearscreen)" "(result output result \"dark green\" \"dark green\" result)")))

(check-table "two-level tables"
  '(("(let ((t (make-table))) ((t 'insert-proc!) 'a 1 'x) ((t 'insert-proc!) 'a 1 'y) ((t 'lookup-proc) 'a 1))" "y")
    ("(let ((t (make-table))) ((t 'insert-proc!) \"a\" '(1) 'x) ((t 'lookup-proc) \"a\" '(1)))" "x")
    ("(let ((t (make-table))) ((t 'lookup-proc) 'a 1))" "#f")
    ("((make-table) 'delete)" error "Unknown operation -- TABLE delete")))

(set! display runtime-display)
(set! newline runtime-newline)
(report)
