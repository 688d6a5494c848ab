;; The help pages: numbered lines in a two-level table, and `help`, which
;; prints a topic's page to the transcript. Uses `assoc`, `delta-print`,
;; `color-print`, `newline` and the deltas `output-delta`, `result-delta`
;; and `error-delta` of the application.

;; A two-level association table: its dispatch procedure.
(define (make-table)
  (let ((local-table (list '*table*)))
    (define (lookup key-1 key-2)
      (let ((subtable (assoc key-1 (cdr local-table))))
        (and subtable
             (let ((record (assoc key-2 (cdr subtable))))
               (and record (cdr record))))))
    (define (insert! key-1 key-2 value)
      (let ((subtable (assoc key-1 (cdr local-table))))
        (if subtable
            (let ((record (assoc key-2 (cdr subtable))))
              (if record
                  (set-cdr! record value)
                  (set-cdr! subtable (cons (cons key-2 value) (cdr subtable)))))
            (set-cdr! local-table (cons (list key-1 (cons key-2 value)) (cdr local-table)))))
      'ok)
    (define (dispatch m)
      (cond ((eq? m 'lookup-proc) lookup)
            ((eq? m 'insert-proc!) insert!)
            (else (error "Unknown operation -- TABLE" m))))
    dispatch))

(define help-table (make-table))
(define get-help (help-table 'lookup-proc))
(define put-help (help-table 'insert-proc!))

;; a topic's lines, numbered from 1
(define (put-page topic lines)
  (let loop ((n 1) (lines lines))
    (unless (null? lines)
      (put-help topic n (car lines))
      (loop (+ n 1) (cdr lines)))))

(define (help-rule char) (make-string 52 char))

;; (the application's list->string is its printer's)
(define (upcase-text text)
  (let ((s (string-copy text)))
    (let loop ((i 0))
      (when (< i (string-length s))
        (string-set! s i (char-upcase (string-ref s i)))
        (loop (+ i 1))))
    s))

;; index pages
(put-page 'reference
          '("[SPRUCETOP LOGO REFERENCE]" "Turtle Functions: /help turtle"
            "Other graphics functions: /help othergraph" "Other numerical operators:: /help numoperator"
            "Iterations: /help iterations" "List of all Scheme Primitives recognized: /help primitives"))
(put-page 'othergraph '("[OTHER GRAPHICS FUNCTIONS] in Sprucetop Reference" "clearscreen, draw-text"))
(put-page 'numoperator '("[OTHER NUMERICAL OPERATORS] in Sprucetop Reference" "++ , -- , += , -= , *= , /="))
(put-page 'iterations '("[ITERATIONS] in Sprucetop Reference" "repeat, do, while, for"))
(put-page 'turtle
          '("[TURTLE FUNCTIONS] in Sprucetop Reference" "maketurtle, showturtle, hideturtle, penup, pendown"
            "setpos, setangle, forward, back , left, right" "pushturtle, popturtle, gohome, setpenwidth"
            "setpenstyle, info, setpencolor"))
(put-page 'primitives
          (list "[RECOGNIZED SCHEME PRIMITIVES]" "Note: no online help available for these topics"
                (help-rule #\=)
                "car, cdr, cadr, cddr, caddr" "caar, error, cons, null?, pair?"
                "set-car!, set-cdr!, list, length" "list-tail, list-ref, append, reverse"
                "memq, memv, member" "assq, assv, assoc, not" "eq?, eqv?, equal?, symbol?"
                "max, min, positive?, negative?" "number?, integer?, rational?, real?"
                "complex?, exact?, inexact?, zero?, even?" "odd?, modulo, remainder, quotient, gcd"
                "lcm, numerator, denominator, floor" "ceiling, truncate, round, exp, log"
                "sqrt, expt, apply, abs, +, -, *, /, =" ">, <, >=, <=, atom?, display, newline,"))

;; other graphics functions
(put-page 'clearscreen
          '("[CLEARSCREEN] in Other Graphics Functions" "SYNTAX: (clearscreen)"
            "DESCRIPTION: Clears the graphics screen"))
(put-page 'draw-text
          '("[DRAW-TEXT] in Other Graphics Functions" "SYNTAX: (draw-text <text> x y)"
            "DESCRIPTION: Writes <text> at position x,y of the graphics window" "RETURN VALUE: none"
            "EXAMPLE: (draw-text 'Hello World!' 100 10)"))

;; numerical operators: (topic syntax description)
(for-each
 (lambda (row)
   (put-page (car row)
             (list (string-append "[" (symbol->string (car row)) "] in Other Numerical Operators")
                   (string-append "SYNTAX: " (cadr row))
                   (string-append "DESCRIPTION: " (caddr row))
                   "RETURN VALUE: <var>")))
 '((++ "(++ <var>)" "Increments <var> by one")
   (-- "(-- <var>)" "Decrements <var> by one")
   (+= "(+= <var> <value>)" "Increments <var> by <value>")
   (-= "(-= <var> <value>)" "Decrements <var> by <value>")
   (*= "(*= <var> <value>)" "Multiply <var> by <value>")
   (/= "(/= <var> <value>)" "Divides <var> by <value>")))

;; iterations: (topic title line ...), each ending with the return value
(for-each
 (lambda (row)
   (put-page (car row) (append (cdr row) '("RETURN VALUE: none"))))
 '((repeat "[REPEAT] in Iterations" "SYNTAX: (repeat <n> <expressions>)"
           "DESCRIPTION: Repeats <expressions> n times" "EXAMPLE: (repeat 6 (display 'hi!')(newline)")
   (do "[DO] in Iterations" "SYNTAX: (do <expressions> until <test>)"
       "DESCRIPTION: Repeats <expressions> until <test> is true"
       "EXAMPLE: (do (display 'hi!')(newline) until (> a 5))")
   (while "[WHILE] in Iterations" "SYNTAX: (while <test> <expressions>)"
          "DESCRIPTION: Repeats <expressions> while <test> is true"
          "EXAMPLE: (while (< a 6) (display 'hi!')(newline))")
   (for "[FOR] in Iterations" "SYNTAX: (for <var> from <a> to <b> <expressions>)"
        "DESCRIPTION: Declares var equal to a, then repeats <expressions>"
        "incrementing a at each cycle. It stops when a equal to b"
        "EXAMPLE: (for i from 1 to 10 (display 'hi!')(display i)(newline))")))

;; turtle functions: (topic syntax description return example line-6 see-also),
;; line 6 and see-also #f where the page has its default or none
(define default-line-6 "         'ok")
(for-each
 (lambda (row)
   (let ((topic (car row)) (line-6 (list-ref row 5)) (see (list-ref row 6)))
     (put-page topic
               (append (list (string-append "[" (upcase-text (symbol->string topic))
                                            "] in Turtle Functions")
                             (string-append "SYNTAX: " (list-ref row 1))
                             (string-append "DESCRIPTION: " (list-ref row 2))
                             (string-append "RETURN VALUE: " (list-ref row 3))
                             (string-append "EXAMPLE: " (list-ref row 4))
                             (or line-6 default-line-6))
                       (if see (list (string-append "SEE ALSO: " see)) '())))))
 '((maketurtle "(maketurtle <turtle>)" "Creates a new turtle named <turtle>" "see below"
               "(maketurtle new_turtle)" "         (a new turtle named new_turtle is born!)" "showturtle")
   (showturtle "(showturtle <turtle>)" "Shows the turtle named <turtle>" "On success the turtle is shown, 'ok"
               "(showturtle my_turtle)" #f "hideturtle")
   (left "(left <turtle> <n>)" "Rotates the <turtle> left by <n> degrees" "'ok" "(left my_turtle 45)" #f "right")
   (right "(right <turtle> <n>)" "Rotates the <turtle> right by <n> degrees" "'ok" "(right my_turtle 45)" #f "left")
   (pendown "(pendown <turtle>)" "Enables the turtle's pen" "'ok" "(pendown my_turtle)" #f "penup")
   (penup "(penup <turtle>)" "Disables the turtle's pen" "'ok" "(penup my_turtle)" #f "pendown")
   (popturtle "(popturtle <turtle>)" "Retrieves the turtle's position and angle from the stack" "'ok"
              "(popturtle my_turtle)" #f "pushturtle")
   (pushturtle "(pushturtle <turtle>)" "Stores the turtle's current position and angle in the stack" "'ok"
               "(pushturtle my_turtle)" #f "popturtle")
   (forward "(forward <turtle> <distance>)" "Moves the turtle forward by <distance> pixels" "'ok"
            "(forward my_turtle 100)" #f "back")
   (back "(back <turtle> <distance>)" "Moves the turtle backward by <distance> pixels" "'ok"
         "(back my_turtle 100)" #f "forward")
   (setpos "(setpos <turtle> <x> <y>)" "Sets the turtle position to x y" "'ok" "(setpos my_turtle 100 34)" #f
           "setangle")
   (setangle "(setangle <turtle> <angle>)" "Sets the turtle angle to <angle>" "'ok" "(setangle my_turtle 100)" #f
             "setpos")
   (gohome "(gohome <turtle>)" "Sets the turtle angle to 0 and position to 0,0" "'ok" "(gohome my_turtle)" #f #f)
   (setpenwidth "(setpenwidth <turtle> <n>)" "Sets the turtle's pen width to <n>" "'ok" "(setpenwidth my_turtle 4)"
                #f "setpencolor")
   (setpencolor "(setpencolor <turtle> <color>)" "Sets the turtle's pen color to <color>" "'ok"
                "(setpencolor my_turtle 'red')" #f "setpenstyle")
   (setpenstyle "(setpenstyle <turtle> <style>)" "Sets the turtle's pen style to <style>" "'ok"
                "(setpenstyle my_turtle 'dot)" #f "setpenwidth")
   (info "(info <turtle>)" "Returns informations about the turtle" "see below" "(info my_turtle)"
         "(x: 0 y: 0 angle: 0 color: black width: 1 style: solid showturtle? #f pendown? #f)" #f)))

;; A topic's page; a page ends at its first missing line.
(define (help topic)
  (if (not (get-help topic 1))
      (begin
        (print-to-transcript topic)
        (newline)
        (delta-print "Topic not found!" error-delta))
      (begin
        (delta-print (help-rule #\=) result-delta)
        (newline)
        (delta-print (get-help topic 1) output-delta)
        (newline)
        (delta-print (help-rule #\-) result-delta)
        (let loop ((n 2))
          (let ((line (get-help topic n)))
            (when line
              (newline)
              (color-print line "dark green")
              (loop (+ n 1)))))
        (newline)
        (delta-print (help-rule #\_) result-delta))))
