;; The procedures Logo code may call: the table the global environment is
;; made from. Uses the turtle procedures `maketurtle`, `clearscreen` and
;; `my-draw-text`, and `display` and `newline` of the transcript.

(define true #t)
(define false #f)

(define (assoc key alist)
  (cond ((null? alist) #f)
        ((equal? key (caar alist)) (car alist))
        (else (assoc key (cdr alist)))))

(define (atom? x) (not (pair? x)))

;; A turtle command of the turtle and COUNT values: send the request, run
;; the operation it returns. A call with a wrong number of values is
;; refused in the words of the runtime, counting the turtle too (the
;; operation alone would count one less).
(define (turtle-command request count)
  (lambda arguments
    (unless (= (length arguments) (+ count 1))
      (error request "expects ~a argument~a, given ~a"
             (+ count 1) (if (= count 0) "" "s") (length arguments)))
    (apply ((car arguments) request) (cdr arguments))
    'ok))

(define primitive-procedures
  (list (list 'car car) (list 'cdr cdr) (list 'cadr cadr) (list 'cddr cddr)
        (list 'caddr caddr) (list 'caar caar) (list 'error error)
        (list 'cons cons) (list 'null? null?) (list 'pair? pair?)
        (list 'set-car! set-car!) (list 'set-cdr! set-cdr!) (list 'list list)
        (list 'length length) (list 'list-tail list-tail)
        (list 'list-ref list-ref) (list 'append append)
        (list 'reverse reverse) (list 'memq memq) (list 'memv memv)
        (list 'member member) (list 'assq assq) (list 'assv assv)
        (list 'assoc assoc)
        (list 'not not) (list 'eq? eq?) (list 'eqv? eqv?)
        (list 'equal? equal?) (list 'symbol? symbol?)
        (list 'clearscreen clearscreen)
        (list 'max max) (list 'min min) (list 'positive? positive?)
        (list 'negative? negative?) (list 'number? number?)
        (list 'integer? integer?) (list 'rational? rational?)
        (list 'real? real?) (list 'complex? complex?) (list 'exact? exact?)
        (list 'inexact? inexact?) (list 'zero? zero?) (list 'even? even?)
        (list 'odd? odd?) (list 'modulo modulo) (list 'remainder remainder)
        (list 'quotient quotient) (list 'gcd gcd) (list 'lcm lcm)
        (list 'numerator numerator) (list 'denominator denominator)
        (list 'floor floor) (list 'ceiling ceiling) (list 'truncate truncate)
        (list 'round round) (list 'exp exp) (list 'log log) (list 'sqrt sqrt)
        (list 'expt expt) (list 'apply apply) (list 'abs abs)
        (list '+ +) (list '- -) (list '* *) (list '/ /)
        (list '= =) (list '> >) (list '< <)
        (list 'sin sin) (list 'cos cos) (list 'tan tan)
        (list 'asin asin) (list 'acos acos) (list 'atan atan)
        (list 'newline newline)
        (list '<= <=) (list '>= >=)
        (list 'atom? atom?)
        (list 'maketurtle maketurtle)
        (list 'showturtle (turtle-command 'showturtle 0))
        (list 'hideturtle (turtle-command 'hideturtle 0))
        (list 'forward (turtle-command 'forward 1))
        (list 'back (turtle-command 'back 1))
        (list 'right (turtle-command 'right 1))
        (list 'left (turtle-command 'left 1))
        (list 'pendown (turtle-command 'pendown 0))
        (list 'penup (turtle-command 'penup 0))
        (list 'info (lambda (turtle) (turtle 'info)))
        (list 'setpos (turtle-command 'setpos 2))
        (list 'setangle (turtle-command 'setangle 1))
        (list 'pushturtle (turtle-command 'pushturtle 0))
        (list 'popturtle (turtle-command 'popturtle 0))
        (list 'setpencolor (turtle-command 'setpencolor 1))
        (list 'setpenwidth (turtle-command 'setpenwidth 1))
        (list 'setpenstyle (turtle-command 'setpenstyle 1))
        (list 'display print-to-transcript)
        (list 'gohome (turtle-command 'gohome 0))
        (list 'draw-text my-draw-text)))

(define primitive-procedure-names (map car primitive-procedures))

(define primitive-procedure-objects
  (map (lambda (entry) (list 'primitive (cadr entry))) primitive-procedures))
