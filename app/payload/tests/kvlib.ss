;; The kvlib collection: the registry rows, every file requested and its
;; exports bound, and each library's main paths and errors.
;;   lumex kvlib.ss PAYLOAD-SOURCE-DIR             (from the collection directory)
;;   tolvin -f kvlib.ss -- PAYLOAD-SOURCE-DIR PAYLOAD  (from the payload's registrations,
;;                                                   with no collection directory)
(load "check.ss")
(define source-dir (vector-ref argv 0))
(define payload (and (> (vector-length argv) 1) (vector-ref argv 1)))
(if payload
    (begin
      (parameterize ([read-accept-compiled #t]) (load payload))
      (current-library-collection-paths '()))
    (current-library-collection-paths (list (path->complete-path source-dir))))

(define manifest (with-input-from-file (build-path source-dir "manifest.ss") read))
(define kvlib-rows
  (let loop ([l (cadr (assq 'libraries manifest))])
    (cond [(null? l) '()]
          [(string=? (caar l) "kvlib") (cons (cdar l) (loop (cdr l)))]
          [else (loop (cdr l))])))

;; file, then the names it defines globally
(define exports
  '(("string.ss" eval-string expr->string newline-string read-from-string read-from-string-all
                 regexp-match-exact? string-lowercase! string-uppercase!)
    ("function.ss" foldl foldr filter quicksort compose first second third fourth fifth sixth seventh
                   eighth last-pair remove remq assf build-list)
    ("pretty.ss" pretty-print pretty-display pretty-print-columns pretty-print-depth)
    ("file.ss" file-name-from-path path-only filename-extension normalize-path explode-path
               find-relative-path make-temporary-file make-directory* delete-directory/files
               build-absolute-path build-relative-path find-library)
    ("thread.ss" consumer-thread dynamic-disable-break dynamic-enable-break make-single-threader
                 merge-input semaphore-wait-multiple with-semaphore)
    ("math.ss" conjugate cosh e pi sgn sinh square)
    ("compile.ss" compile-file)
    ("date.ss" date->string date-display-format find-seconds date->julian/scalinger julian/scalinger->string)
    ("deflate.ss" deflate gzip gzip-through-ports)
    ("inflate.ss" inflate gunzip gunzip-through-ports)
    ("cmdline.ss" parse-command-line)
    ("compat.ss" 1+ 1- <=? <? =? >? >=? atom? bound? gentemp getprop putprop real-time sort new-cafe)
    ("pconver.ss" print-convert constructor-style-printing abbreviate-cons-as-list booleans-as-true/false show-sharing)
    ("restart.ss" restart-lumex)
    ("transcr.ss" transcript-on transcript-off)
    ("awk.ss" awk match:start match:end match:substring regexp-exec)
    ("match.ss" match match-lambda match-lambda* match-let match-let* match-letrec match:error-control-param)
    ("synrule.ss" define-syntax)
    ("macro.ss" class-asi class*-asi opt-lambda send* local recur rec evcase nor nand signature->symbols)
    ("invoke.ss" define-values/invoke-unit define-values/invoke-unit/sig global-define-values/invoke-unit
                 global-define-values/invoke-unit/sig)
    ("cmdlinem.ss" command-line)
    ("compatm.ss" defmacro letmacro)
    ("defstru.ss" define-structure define-const-structure)
    ("shared.ss" shared)
    ("trace.ss" trace untrace)
    ("classd.ss" class/d class/d* class/d*/names)))

(define (list-head* l n) (if (= n 0) '() (cons (car l) (list-head* (cdr l) (- n 1)))))
(check-table "registry"
  `(("(length kvlib-rows)" "105")
    ("(map car (list-head* kvlib-rows 4))" "(\"awk.ss\" \"awkr.ss\" \"classd.ss\" \"classdr.ss\")")
    ("(car (list-ref kvlib-rows 104))" "\"transcru.ss\"")
    ("(cadr (assoc \"letplsrc.ss\" kvlib-rows))" "source")
    ("(cadr (assoc \"prettys.ss\" kvlib-rows))" "elaboration")))

;; with the payload loaded, every row is registered under "kvlib" (a second
;; registration is refused) and nothing else is
(when payload
  (check-table "registrations"
    '(("(andmap (lambda (row) (not (provide-library void (car row) \"kvlib\"))) kvlib-rows)" "#t")
      ("(provide-library void \"strings.ss\" \"kvlib\" \"sub\")" "#t")
      ("(provide-library void \"lists.ss\" \"kvlib\")" "#t"))))

;; every file requested from the directory, then every export bound
(check-table "requests"
  (map (lambda (row)
         (list (format "(begin (require-library ~s) 'ok)" (car row)) "ok"))
       kvlib-rows))
(check-table "exports"
  (map (lambda (e)
         (list (format "(require-library ~s) (andmap defined? '~s)" (car e) (cdr e)) "#t"))
       exports))

(check-table "string"
  '(("(expr->string '(a \"b\" #\\c))" "\"(a \\\"b\\\" #\\\\c)\"")
    ("(read-from-string-all \"1 (2) x\")" "(1 (2) x)")
    ("(read-from-string \"(\" (lambda () 'bad))" "bad")
    ("(list (regexp-match-exact? \"a|ab\" \"ab\") (regexp-match-exact? \"a\" \"ab\"))" "(#t #f)")
    ("(let ([s (string-copy \"AbC\")]) (string-lowercase! s) s)" "\"abc\"")
    ("(eval-string \"(define zz 4) (* zz 2)\")" "8")
    ("(string-uppercase! 5)" error "string-uppercase!: expects argument of type <string>; given 5")))

(check-table "function"
  '(("(quicksort '(3 1 2 5 4 1 9 0) <=)" "(0 1 1 2 3 4 5 9)")
    ("(quicksort '() <)" "()")
    ("(mergesort '((1 . a) (0 . b) (1 . c)) (lambda (x y) (<= (car x) (car y))))" "((0 . b) (1 . a) (1 . c))")
    ("(list (foldl cons '() '(1 2 3)) (foldr cons '() '(1 2 3)) (foldl + 0 '(1 2) '(3 4)))" "((3 2 1) (1 2 3) 10)")
    ("(list (remove 2 '(1 2 3 2)) (remove \"a\" '(\"a\" \"b\")) (remq 'x '(y x)) (remove 1 '(1 2) (lambda (a b) (< a b))))"
     "((1 3 2) (\"b\") (y) (1))")
    ("(list (first '(1 2 3)) (third '(1 2 3)) (last-pair '(1 2 3)) (assf even? '((1 a) (2 b))))" "(1 3 (3) (2 b))")
    ("((compose car cdr) '(1 2))" "2")
    ("(build-list 3 (lambda (i) (* i i)))" "(0 1 4)")
    ("(third '(1 2))" error "third: list contains too few elements: (1 2)")
    ("(first '())" error "first: expects argument of type <non-empty list>; given ()")))

(define (pp v cols)
  (let ([p (open-output-string)])
    (parameterize ([pretty-print-columns cols]) (pretty-print v p))
    (get-output-string p)))
(check-table "pretty"
  '(("(pp '(a b c) 79)" "\"(a b c)
\"")
    ("(pp '(aaaa bbbb cccc dddd) 12)" "\"(aaaa bbbb
      cccc
      dddd)
\"")
    ("(pp '(define (f x) (let loop ((i 0)) (loop (+ i 1)))) 30)"
     "\"(define (f x)
  (let loop ((i 0))
    (loop (+ i 1))))
\"")
    ("(let ([s (pp '(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20) 20)]) (andmap (lambda (l) (<= (string-length l) 20)) (let split ([i 0] [j 0]) (cond [(= j (string-length s)) '()] [(char=? (string-ref s j) #\\newline) (cons (substring s i j) (split (+ j 1) (+ j 1)))] [else (split i (+ j 1))]))))" "#t")
    ("(pp ''(x) 79)" "\"'(x)
\"")
    ("(parameterize ([pretty-print-depth 1]) (pp '(a (b (c))) 79))" "\"(a (b ...))
\"")
    ("(pretty-print-columns 0)" error "pretty-print-columns: expects argument of type <positive exact integer or 'infinity>; given 0")))

(define windows (path->complete-path "c:\\windows"))
(check-table "file"
  '(("(normalize-path \"system32\\\\..\\\\x.txt\" \"c:\\\\windows\")" "\"c:\\\\windows\\\\x.txt\"")
    ("(normalize-path \".\\\\a\" \"c:\\\\windows\")" "\"c:\\\\windows\\\\a\"")
    ("(normalize-path \"c:\\\\no-such-dir\\\\x\")" error "normalize-path: \"c:\\\\no-such-dir\" (within the input path) is not a directory or does not exist")
    ("(normalize-path \"c:\\\\..\")" error "normalize-path: root has no parent directory: \"c:\\\\\"")
    ("(list (path-only \"c:\\\\a\\\\b.txt\") (path-only \"c:\\\\a\\\\\") (path-only \"b.txt\"))" "(\"c:\\\\a\\\\\" \"c:\\\\a\\\\\" #f)")
    ("(list (filename-extension \"c:\\\\x\\\\A.TXT\") (filename-extension \"noext\") (file-name-from-path \"c:\\\\a\\\\\"))" "(\"txt\" #f #f)")
    ("(explode-path \"c:\\\\a\\\\b\")" "(\"c:\\\\\" \"a\" \"b\")")
    ("(let* ([f (make-temporary-file)] [ok (file-exists? f)]) (delete-file f) ok)" "#t")
    ("(let ([d (build-path (find-system-path 'temp-dir) \"kvlib-test-dir\")]) (make-directory* (build-path d \"x\" \"y\")) (with-output-to-file (build-path d \"x\" \"f\") (lambda () (display 1))) (delete-directory/files d) (directory-exists? d))" "#f")))

(check-table "thread"
  '(("(let ([got '()]) (let-values ([(t enq) (consumer-thread (lambda (x) (set! got (cons x got))))]) (enq 1) (enq 2) (let loop ([n 0]) (unless (or (= (length got) 2) (> n 3000)) (sleep 0.01) (loop (+ n 1)))) (reverse got)))" "(1 2)")
    ("(semaphore-wait-multiple (list (make-semaphore 0)) 0.01)" "#f")
    ("(let ([s (make-semaphore 1)]) (eq? s (semaphore-wait-multiple (list (make-semaphore 0) s))))" "#t")
    ("(let ([s (make-semaphore 1)]) (with-handlers ([void void]) (with-semaphore s (lambda () (error 'x \"y\")))) (semaphore-try-wait? s))" "#t")
    ("(let ([a (open-input-string \"ab\")] [b (open-input-string \"c\")]) (let ([m (merge-input a b)]) (let loop ([acc '()]) (let ([c (read-char m)]) (if (eof-object? c) (length acc) (loop (cons c acc)))))))" "3")))

(check-table "match"
  '(("(match '(1 (2 3) #(4 5)) [(a (b c) #(d e)) (list a b c d e)])" "(1 2 3 4 5)")
    ("(match '((a 1) (b 2)) [((k v) ...) (list k v)])" "((a b) (1 2))")
    ("(match '(1 2 3 4) [(x ... 4) x])" "(1 2 3)")
    ("(match 5 [(? even?) 'even] [(? odd? n) (list 'odd n)])" "(odd 5)")
    ("(match '(1 2) [(a b) (=> fail) (if (> a b) 'gt (fail))] [(a b) 'le])" "le")
    ("(match '(x . 2) [(list-rest 'x (and n (? number?))) n])" "2")
    ("(match 3 [(or 1 2) 'small] [(not 3) 'other] [_ 'three])" "three")
    ("(match-letrec ([(f) (list (lambda (n) (if (= n 0) 1 (* n (f (- n 1))))))]) (f 5))" "120")
    ("(match-let* ([(a b) '(1 2)] [c (+ a b)]) c)" "3")
    ("(match 7 [(? string?) 1])" error "match: no matching clause for 7")
    ("(parameterize ([match:error-control-param 'fail]) (match 7 [(? string?) 1]))" "#f")))

(check-table "syntax-rules"
  '(("(define-syntax my-let (syntax-rules () [(_ ((n v) ...) b ...) ((lambda (n ...) b ...) v ...)])) (my-let ([a 1] [b 2]) (+ a b))" "3")
    ("(define-syntax my-cond (syntax-rules (else) [(_ (else e)) e] [(_ (c e) r ...) (if c e (my-cond r ...))])) (my-cond (#f 1) (else 2))" "2")
    ("(define-syntax swap-pairs (syntax-rules () [(_ (a b) ...) '((b a) ...)])) (swap-pairs (1 2) (3 4))" "((2 1) (4 3))")
    ("(define-syntax two (syntax-rules () [(_ a b) (list a b)])) (two 1)" error "two: bad syntax in: (two 1)")))

(check-table "date"
  '(("(let ([s (find-seconds 5 4 3 2 3 2001)]) (let ([d (seconds->date s)]) (list (date-second d) (date-minute d) (date-hour d) (date-day d) (date-month d) (date-year d))))" "(5 4 3 2 3 2001)")
    ("(let ([s 1000000000]) (let ([d (seconds->date s)]) (= s (find-seconds (date-second d) (date-minute d) (date-hour d) (date-day d) (date-month d) (date-year d)))))" "#t")
    ("(let ([d (seconds->date (find-seconds 0 0 12 29 2 2000))]) (list (date->string d) (parameterize ([date-display-format 'iso-8601]) (date->string d #t))))"
     "(\"Tuesday, February 29th, 2000\" \"2000-02-29T12:00:00\")")
    ("(date->julian/scalinger (seconds->date (find-seconds 0 0 12 1 1 2000)))" "2451545")
    ("(find-seconds 0 0 0 30 2 2001)" error "find-seconds: expects argument of type <exact integer in [1, 28] for the day>; given 30")))

(check-table "command-line"
  '(("(command-line \"prog\" (vector \"-v\" \"-o\" \"x\" \"a\") (once-each [(\"-v\") \"Verbose\" 'v] [(\"-o\") file \"Out\" (list 'o file)]) (args (a) (list flags a)))" "((v (o \"x\")) \"a\")")
    ("(command-line \"prog\" (vector \"-q\") (once-each [(\"-v\") \"V\" 1]))" error "prog: unknown flag: -q")
    ("(command-line \"prog\" (vector \"-o\") (once-each [(\"-o\") f \"Out\" f]))" error "prog: -o flag needs 1 argument: <f>")
    ("(command-line \"prog\" (vector \"a\") (once-each [(\"-v\") \"V\" 1]))" error "prog: expects 0 arguments on the command line, given 1 argument: a ")))

(check-table "others"
  '(("(list (sgn -2.5) (square 3) (conjugate 1+2i))" "(-1.0 9 1-2i)")
    ("(list (sort < '(3 1 2)) (1+ 1) (atom? '()))" "((1 2 3) 2 #t)")
    ("(putprop 'kv-sym 'k 5) (getprop 'kv-sym 'k)" "5")
    ("(defmacro swap2 (a b) `(list ,b ,a)) (swap2 1 2)" "(2 1)")
    ("(define-structure (kvpt x y) ((z 0))) (let ([p (make-kvpt 1 2)]) (set-kvpt-z! p 3) (list (kvpt-x p) (kvpt-z p) (kvpt? p)))" "(1 3 #t)")
    ("(shared ([a (cons 1 a)]) (eq? a (cdr a)))" "#t")
    ("(list (recur loop ([i 0]) (if (= i 3) i (loop (+ i 1)))) (nor #f #f) (evcase 2 [1 'a] [2 'b] [else 'c]))" "(3 #t b)")
    ("((opt-lambda (a [b 2]) (list a b)) 1)" "(1 2)")
    ("(parameterize ([constructor-style-printing #t]) (print-convert '(1 #t)))" "(list 1 true)")
    ("(print-convert '(1 x))" "(quasiquote (1 x))")
    ("(let ([in (open-input-string (string-append \"a 1\" (string #\\newline) \"b 2\"))]) (awk (read-line in) (line) ((n 0)) (\"^a\" (set! n (+ n 1))) (else (set! n (+ n 10)))))" "11")
    ("(define (kvsq x) (* x x)) (trace kvsq) (let ([o (open-output-string)]) (parameterize ([current-output-port o]) (kvsq 3)) (untrace kvsq) (get-output-string o))" "\"(kvsq 3)
9 
\"")))
(report)
