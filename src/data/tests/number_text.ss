(load "check.ss")

(check-table "string->number"
  '(("(string->number \"1e3\")" "1000.0") ("(string->number \"#e1.5\")" "3/2") ("(string->number \"#i3/4\")" "0.75")
    ("(string->number \"#x1F\")" "31") ("(string->number \"#b1e10\")" "4.0") ("(string->number \"1/0\")" "#f")
    ("(string->number \"+inf.0\")" "+inf.0") ("(string->number \"-inf.0\")" "-inf.0") ("(string->number \"-NaN.0\")" "+nan.0")
    ("(string->number \"-0.0\")" "-0.0") ("(string->number \"1+2i\")" "1+2i") ("(string->number \"+i\")" "0+1i")
    ("(string->number \"-i\")" "0-1i") ("(string->number \"1@0\")" "1") ("(string->number \"1+2\")" "#f")
    ("(string->number \"1+2i3\")" "#f") ("(string->number \"12#.#\")" "120.0") ("(string->number \"1#2\")" "#f")
    ("(string->number \"1e500\")" "+inf.0") ("(= (string->number \"#e1e500\") (expt 10 500))" "#t")
    ("(string->number \"-1e500\")" "-inf.0") ("(string->number \"1e-500\")" "0.0") ("(string->number \"#i0e999999\")" "0.0")
    ("(string->number \"#e1.5e2\")" "150") ("(string->number \"#e-.5\")" "-1/2") ("(string->number \"#i5\")" "5.0")
    ("(string->number \"#i-0\")" "-0.0") ("(string->number \"#e#x10\")" "16") ("(string->number \"#x#e10\")" "16")
    ("(string->number \"#x-ff\")" "-255") ("(string->number \"#o17\")" "15") ("(string->number \"#b-101\")" "-5")
    ("(string->number \"101\" 3)" "10") ("(string->number \"z\" 16)" "#f") ("(string->number \"ff\" 16)" "255")
    ("(string->number \"1.\")" "1.0") ("(string->number \".5\")" "0.5") ("(string->number \"+5\")" "5")
    ("(string->number \"-\")" "#f") ("(string->number \".\")" "#f") ("(string->number \"\")" "#f") ("(string->number \"abc\")" "#f")
    ("(string->number \"1/2\")" "1/2") ("(string->number \"-6/4\")" "-3/2") ("(string->number \"#i1/3\")" "0.3333333333333333")
    ("(string->number \"1#/2\")" "5.0") ("(string->number \"1.5e2\")" "150.0") ("(string->number \"1.5d2\")" "150.0")
    ("(string->number \"15s-1\")" "1.5") ("(string->number \"1e+2\")" "100.0") ("(string->number \"1E2\")" "100.0")
    ("(string->number \"1.0@0\")" "1.0") ("(< (magnitude (- (string->number \"2@1.5707963267948966\") 0+2i)) 1e-12)" "#t")
    ("(string->number \"1.5+2i\")" "1.5+2.0i") ("(string->number \"0+2.5i\")" "0+2.5i") ("(string->number \"#i1+2i\")" "1.0+2.0i")
    ("(string->number \"#e1.5+2.5i\")" "3/2+5/2i") ("(string->number \"1/2-3/4i\")" "1/2-3/4i")
    ("(string->number \"+inf.0+2i\")" "+inf.0+2.0i") ("(string->number \"1-inf.0i\")" "1.0-inf.0i")
    ("(string->number \"+inf.0+inf.0i\")" "+inf.0+inf.0i") ("(string->number \"-nan.0i\")" "#f")
    ("(string->number \"12345678901234567890\")" "12345678901234567890")
    ("(string->number \"-12345678901234567890123\")" "-12345678901234567890123")
    ("(string->number \"#xffffffffffffffffff\")" "4722366482869645213695")
    ("(string->number \"0.1000000000000000000000000000000000000000000000000000000000001\")" "0.1")
    ("(string->number \"9007199254740993\")" "9007199254740993")
    ("(string->number \"9007199254740993.0\")" "9007199254740992.0")
    ("(string->number \"9007199254740993.00000000000000000000000000000000000000000000000001\")" "9007199254740994.0")
    ("(string->number 5)" error "string->number: expects argument of type <string>; given 5")
    ("(string->number \"1\" 17)" error "string->number: expects type <exact integer in [2, 16]> as 2nd argument, given: 17; other arguments were: \"1\"")))

(check-table "read errors"
  '(("#x1/0" error "read-number: division by zero in #x1/0")
    ("#d1+2i3" error "read-number: `i' must be at the end: #d1+2i3")
    ("#e#e1" error "read-number: bad exactness specification: #e#e1")
    ("#x#b1" error "read-number: bad radix specification: #x#b1")
    ("#d1@2@3" error "read-number: too many `@'s: #d1@2@3")
    ("#d1@2i" error "read-number: cannot mix `@' and `i': #d1@2i")
    ("#d1++2i" error "read-number: too many signs: #d1++2i")
    ("#d1..2" error "read-number: multiple decimal points: #d1..2")
    ("#d1/2/3" error "read-number: multiple slashes: #d1/2/3")
    ("#d1.2/3" error "read-number: decimal points and fractions cannot be mixed: #d1.2/3")
    ("#d1.5x" error "read-number: bad decimal number: #d1.5x")
    ("#d1#2" error "read-number: misplaced hash: #d1#2")
    ("#d1/-2" error "read-number: misplaced sign: #d1/-2")
    ("#de5" error "read-number: cannot begin with `e' in #de5")
    ("#d1e5x" error "read-number: bad decimal number #d1e5x")
    ("#e1ex" error "read-number: bad exponent: #e1ex")
    ("#d12a" error "read-number: bad number #d12a")
    ("#x1g" error "read-number: bad number #x1g")
    ("#b10000000000000000000000000000000000000000000000000000000000000002" error
     "read-number: bad number #b10000000000000000000000000000000000000000000000000000000000000002")
    ("#o-7777777777777777777777777777778" error "read-number: bad number #o-7777777777777777777777777777778")))

(check-table "long texts in radix 2, 8 and 16"
  '(("#x-0000000000000000000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF" "-340282366920938463463374607431768211455")
    ("#b+111111111111111111111111111111111111111111111111111111111111111" "9223372036854775807")
    ("(string->number \"7777777777777777777777777777777777777777\" 8)" "1329227995784915872903807060280344575")
    ("(string->number \"12345678901234567890abcdefABCDEFg\" 16)" "#f")))

(check-table "number->string"
  '(("(number->string 0.1)" "\"0.1\"") ("(number->string 100.0)" "\"100.0\"") ("(number->string 1/3 2)" "\"1/11\"")
    ("(number->string 255 16)" "\"ff\"") ("(number->string -255 16)" "\"-ff\"") ("(number->string 8 8)" "\"10\"")
    ("(number->string 1.5 2)" error "number->string: inexact numbers can only be printed in base 10")
    ("(number->string (make-rectangular 1.0 -2.0))" "\"1.0-2.0i\"")
    ("(number->string (expt 2 64) 16)" "\"10000000000000000\"")
    ("(number->string (- (expt 2 64)) 2)" "\"-10000000000000000000000000000000000000000000000000000000000000000\"")
    ("(number->string (- (expt 2 64)) 8)" "\"-2000000000000000000000\"")
    ("(number->string (expt 10 30))" "\"1000000000000000000000000000000\"")
    ("(number->string (- 1 (expt 10 30)))" "\"-999999999999999999999999999999\"")
    ("(number->string 1e20)" "\"1e+020\"") ("(number->string 1e-5)" "\"1e-005\"") ("(number->string 1e100)" "\"1e+100\"")
    ("(number->string 1e14)" "\"1e+014\"") ("(number->string 12345678901234.0)" "\"12345678901234.0\"")
    ("(number->string 123456789012345.0)" "\"123456789012345.0\"") ("(number->string (/ 1. 3))" "\"0.3333333333333333\"")
    ("(number->string (+ 0.1 0.2))" "\"0.30000000000000004\"") ("(number->string -1.5)" "\"-1.5\"")
    ("(number->string 1.7976931348623157e308)" "\"1.7976931348623157e+308\"")
    ("(number->string (make-rectangular 1/2 -3))" "\"1/2-3i\"") ("(number->string -1-1i 2)" "\"-1-1i\"")
    ("(number->string +nan.0)" "\"+nan.0\"") ("(number->string -0.0)" "\"-0.0\"") ("(number->string -inf.0)" "\"-inf.0\"")
    ("(number->string 1 3)" error "number->string: expects type <2, 8, 10, or 16> as 2nd argument, given: 3; other arguments were: 1")
    ("(number->string 'a)" error "number->string: expects argument of type <number>; given a")
    ("(= (string->number (number->string 4.9406564584124654e-324)) 4.9406564584124654e-324)" "#t")
    ("(= (string->number (number->string 2.2250738585072014e-308)) 2.2250738585072014e-308)" "#t")))

;; Fixnums and fixnum fractions print without a bignum: the range's ends,
;; signs, and the powers of ten where the digit count changes.
(check-table "number->string of fixnums and fractions"
  '(("(map number->string (list 0 -1 9 10 -10 99 100 999999999 1000000000 -1000000000))"
     "(\"0\" \"-1\" \"9\" \"10\" \"-10\" \"99\" \"100\" \"999999999\" \"1000000000\" \"-1000000000\")")
    ("(map number->string (list 1073741823 -1073741824 1073741824 -1073741825))"
     "(\"1073741823\" \"-1073741824\" \"1073741824\" \"-1073741825\")")
    ("(map number->string (list 1/2 -1/2 -1073741824/1073741823 1073741823/1073741824 10/100000000000))"
     "(\"1/2\" \"-1/2\" \"-1073741824/1073741823\" \"1073741823/1073741824\" \"1/10000000000\")")
    ("(map (lambda (r) (number->string -7/16 r)) '(2 8 10 16))" "(\"-111/10000\" \"-7/20\" \"-7/16\" \"-7/10\")")
    ("(map number->string (list 12499.875 -0.0009765625 0.00006103515625 99999999999999.0 1e14 (/ 1 1024.)))"
     "(\"12499.875\" \"-0.0009765625\" \"6.103515625e-005\" \"99999999999999.0\" \"1e+014\" \"0.0009765625\")")))

(check-table "random"
  '(("(random 1)" "0")
    ("(begin (random-seed 7) (list (random 1000) (random 1000) (random 1000) (random 1000) (random 1000)))" "(677 299 899 871 325)")
    ("(begin (random-seed 0) (list (random 1000) (random 1000) (random 1000) (random 1000) (random 1000)))" "(11 187 401 420 269)")
    ("(begin (random-seed 2147483647) (list (random 2147483647) (random 2147483647) (random 2147483647)))" "(977399425 2046899839 966903128)")
    ("(random 0)" error "random: expects argument of type <exact integer in [1, 2147483647]>; given 0")
    ("(random 2147483648)" error "random: expects argument of type <exact integer in [1, 2147483647]>; given 2147483648")
    ("(random 1.0)" error "random: expects argument of type <exact integer in [1, 2147483647]>; given 1.0")
    ("(random-seed -1)" error "random-seed: expects argument of type <exact integer in [0, 2147483647]>; given -1")
    ("(random-seed (expt 2 31))" error "random-seed: expects argument of type <exact integer in [0, 2147483647]>; given 2147483648")
    ("(pseudo-random-generator? (make-pseudo-random-generator))" "#t") ("(pseudo-random-generator? 5)" "#f")
    ("(pseudo-random-generator? (current-pseudo-random-generator))" "#t")
    ("(current-pseudo-random-generator 5)" error "current-pseudo-random-generator: expects argument of type <pseudo-random-generator>; given 5")))


;; Round trips at sizes around the conversion's block sizes: b^e prints as 1
;; and e zeros, b^e - 1 as e top digits, b^e + 1 as 1, e - 1 zeros and 1, each
;; also negated; each text reads back to its number. Lists the failures.
(define (text-failures base exps)
  (let ((top (string-ref (number->string (- base 1) base) 0)))
    (let loop ((es exps) (bad '()))
      (if (null? es)
          (reverse bad)
          (let* ((e (car es)) (p (expt base e))
                 (cases (list (list p (string-append "1" (make-string e #\0)))
                              (list (- p 1) (make-string e top))
                              (list (+ p 1) (string-append "1" (make-string (- e 1) #\0) "1"))))
                 (cases (append cases
                                (map (lambda (c) (list (- (car c)) (string-append "-" (cadr c)))) cases)))
                 (wrong (let check ((cs cases))
                          (cond ((null? cs) #f)
                                ((not (string=? (number->string (caar cs) base) (cadar cs))) 'printed)
                                ((not (eqv? (string->number (cadar cs) base) (caar cs))) 'read)
                                (else (check (cdr cs)))))))
            (loop (cdr es) (if wrong (cons (list base e wrong) bad) bad)))))))

;; Runs of 9s and 0s across the halves of a decimal text, as 10^k + 10^j,
;; 10^k - 10^j, 10^k - 10^j + 1, 10^k + 10^j - 1 and 10^j - 10^k, the
;; distance j from the right end at a block's edge. Lists the failing (k j).
(define (run-failures pairs)
  (let loop ((ps pairs) (bad '()))
    (if (null? ps)
        (reverse bad)
        (let* ((k (caar ps)) (j (cadar ps)) (p (expt 10 k)) (q (expt 10 j))
               (cases (list (list (+ p q) (string-append "1" (make-string (- k j 1) #\0) "1" (make-string j #\0)))
                            (list (- p q) (string-append (make-string (- k j) #\9) (make-string j #\0)))
                            (list (+ (- p q) 1) (string-append (make-string (- k j) #\9) (make-string (- j 1) #\0) "1"))
                            (list (- (+ p q) 1) (string-append "1" (make-string (- k j) #\0) (make-string j #\9)))
                            (list (- q p) (string-append "-" (make-string (- k j) #\9) (make-string j #\0)))))
               (wrong (let check ((cs cases))
                        (cond ((null? cs) #f)
                              ((not (string=? (number->string (caar cs)) (cadar cs))) #t)
                              (else (check (cdr cs)))))))
          (loop (cdr ps) (if wrong (cons (list k j) bad) bad))))))

;; Random digits of n characters (the first not 0) print back as themselves.
(define (random-text n)
  (let ((s (make-string n #\0)))
    (string-set! s 0 (integer->char (+ 49 (random 9))))
    (let loop ((i 1))
      (if (< i n)
          (begin (string-set! s i (integer->char (+ 48 (random 10)))) (loop (+ i 1)))
          s))))

(define (random-failures sizes)
  (random-seed 1234)
  (let loop ((ns sizes) (bad '()))
    (if (null? ns)
        (reverse bad)
        (let* ((t (random-text (car ns))) (x (string->number t)))
          (loop (cdr ns)
                (if (and (string=? (number->string x) t) (string=? (number->string (- x)) (string-append "-" t)))
                    bad
                    (cons (car ns) bad)))))))

;; Numbers from about 10^9216 to 10^18432 split at the top by 10^9216,
;; whose reciprocal is made only after the first few such divisions:
;; powers of ten and their neighbours on both sides of both ends (the
;; first of them without the reciprocal, the rest with it), random digits,
;; runs of 9s and 0s across the split, and 5000!. Before any longer number
;; is printed, which makes the reciprocal at once (a split below the top).
(check-table "decimal texts split once at the top"
  '(("(text-failures 10 '(9215 9216 9217 12345 18431))" "()")
    ("(random-failures '(9216 9217 16326 18431))" "()")
    ("(run-failures '((18431 9216) (18431 9215) (18000 9217) (9300 9216) (12000 1) (16326 8000)))" "()")
    ("(let ((f (let loop ((i 2) (acc 1)) (if (> i 5000) acc (loop (+ i 1) (* acc i))))))
        (let ((t (number->string f)))
          (list (string-length t) (substring t 0 12) (eqv? (string->number t) f)
                (string=? (number->string (- f)) (string-append \"-\" t)))))"
     "(16326 \"422857792660\" #t #t)")
    ;; the next power splits them once from here
    ("(text-failures 10 '(18432 30000 36863))" "()")))

;; The text of a long number is a string of its own: it outlives collections
;; and the allocations that follow them.
(check-table "long texts"
  '(("(let ((s (number->string (expt 7 100000))) (t (number->string (- (expt 7 100000)))))
       (collect-garbage)
       (let loop ((i 0)) (if (< i 100) (begin (make-string 50000 #\\a) (loop (+ i 1)))))
       (list (string=? s (number->string (expt 7 100000))) (string=? t (string-append \"-\" s))
             (= (string->number s) (expt 7 100000))))"
     "(#t #t #t)")))

(check-table "round trips by block sizes"
  '(("(text-failures 10 '(2 8 9 10 17 18 19 100 539 540 541 548 549 1151 1152 1153 2303 2304 2305 3011 4608 4609 20000))" "()")
    ("(text-failures 16 '(2 7 8 9 15 16 17 100 449 450 451 900 901 2048 2049 5000 20000))" "()")
    ("(text-failures 8 '(2 9 10 11 19 20 21 599 600 601 1200 1201 5000 20000))" "()")
    ("(text-failures 2 '(2 29 30 31 59 60 61 1799 1800 1801 3600 3601 20000 70000))" "()")))

;; Digits at the seams between 30-bit limbs: a hex digit straddles two limbs
;; wherever its bit offset is not a multiple of 30. Each value prints as the
;; digits found by repeated division, and reads back. Lists the failures.
(define (digits-by-division n base)
  (if (negative? n)
      (string-append "-" (digits-by-division (- n) base))
      (let loop ((n n) (acc '()))
        (let ((acc (cons (string-ref "0123456789abcdef" (remainder n base)) acc)) (q (quotient n base)))
          (if (zero? q) (list->string acc) (loop q acc))))))

(define (seam-failures base exps)
  (let loop ((es exps) (bad '()))
    (if (null? es)
        (reverse bad)
        (let* ((e (car es)) (p (expt 2 e))
               (vals (list p (- p 1) (- -1 p) (quotient (- (* 2 p) 1) 3) (- (quotient (* 4 p) 5)) (+ p (expt 3 (quotient e 2)))))
               (wrong (let check ((vs vals))
                        (cond ((null? vs) #f)
                              ((not (string=? (number->string (car vs) base) (digits-by-division (car vs) base))) (car vs))
                              ((not (eqv? (string->number (number->string (car vs) base) base) (car vs))) (car vs))
                              (else (check (cdr vs)))))))
          (loop (cdr es) (if wrong (cons (list base e wrong) bad) bad))))))

(check-table "digits across limbs"
  '(("(seam-failures 16 '(28 29 30 31 32 33 58 59 60 61 62 89 90 91 119 120 121 400 401 402 403))" "()")
    ("(seam-failures 8 '(29 30 31 32 59 60 61 62 89 90 91 400 401 402))" "()")
    ("(seam-failures 2 '(29 30 31 59 60 61 400))" "()")
    ("(number->string (- -1 (expt 2 29)) 8)" "\"-4000000001\"")
    ("(number->string (- -1 (expt 2 30)) 8)" "\"-10000000001\"")
    ("(number->string (- -1 (expt 2 31)) 8)" "\"-20000000001\"")
    ("(number->string (- -1 (expt 2 59)) 8)" "\"-40000000000000000001\"")
    ("(number->string (- -1 (expt 2 60)) 8)" "\"-100000000000000000001\"")
    ("(number->string (- -1 (expt 2 61)) 8)" "\"-200000000000000000001\"")
    ("(number->string (- (expt 2 61) 1) 16)" "\"1fffffffffffffff\"")
    ("(number->string (+ (expt 2 31) (expt 2 28)) 16)" "\"90000000\"")
    ("(number->string (- (+ (expt 2 59) (expt 2 56))) 16)" "\"-900000000000000\"")))

;; Long decimal texts on both sides of the length where printing changes
;; method (above 20000 limbs, 180618 digits), and across the length where its
;; blocks double (294912).
(check-table "long decimal texts"
  '(("(run-failures '((180617 1) (180618 288) (180620 90309) (200000 287) (200000 289) (200000 147456)
                     (294911 147455) (294912 1) (294913 576) (294913 147456)))"
     "()")
    ("(random-failures '(180617 180618 180619 220000 294912 294913))" "()")
    ("(text-failures 10 '(180617 180618 294912 294913))" "()")))

(report)
