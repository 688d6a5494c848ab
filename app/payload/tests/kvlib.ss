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
    ("function.ss" foldl foldr filter quicksort mergesort compose identity first second third fourth fifth
                   sixth seventh eighth rest last last-pair remove remq remv remove* remq* remv* assf memf
                   build-list build-string build-vector cons? empty empty? nonempty-list? loop-until boolean=?
                   symbol=? count remove-duplicates)
    ("pretty.ss" pretty-print pretty-display pretty-print-columns pretty-print-depth pretty-print-handler
                 pretty-print-show-inexactness pretty-print-exact-as-decimal pretty-print-print-line)
    ("file.ss" file-name-from-path path-only filename-extension normalize-path explode-path
               find-relative-path make-temporary-file make-directory* delete-directory/files
               build-absolute-path build-relative-path find-library)
    ("thread.ss" consumer-thread dynamic-disable-break dynamic-enable-break make-single-threader
                 merge-input semaphore-wait-multiple with-semaphore)
    ("math.ss" conjugate cosh e pi sgn sinh square)
    ("compile.ss" compile-file)
    ("date.ss" date->string date-display-format find-seconds date->julian/scalinger julian/scalinger->string)
    ("deflate.ss" deflate gzip gzip-through-ports)
    ("inflate.ss" inflate gunzip gunzip-through-ports crc-32)
    ("cmdline.ss" parse-command-line)
    ("compat.ss" 1+ 1- <=? <? =? >? >=? atom? bound? gentemp getprop putprop real-time sort new-cafe)
    ("pconver.ss" print-convert print-convert-expr constructor-style-printing quasi-read-style-printing
                  abbreviate-cons-as-list booleans-as-true/false whole/fractional-exact-numbers show-sharing
                  current-print-convert-hook)
    ("core.ss" pretty-print normalize-path quicksort expr->string compile-file square with-semaphore)
    ("kvlib.ss" 1+ print-convert date->string inflate deflate parse-command-line restart-lumex transcript-on)
    ("tarvik.ss" : type: define-type define-constructor polymorphic)
    ("refer.ss" begin-construction-time require-unit reference-file)
    ("letplsrc.ss" let+)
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

;; The library's files in registration order, with their form: c
;; compiled, m compiled with the elaboration marker, s source.
(define kvlib-table
  '((awk.ss m) (awkr.ss c) (classd.ss m) (classdr.ss c) (cmdline.ss c) (cmdlinem.ss m)
    (cmdlinemr.ss c) (cmdliner.ss c) (cmdlines.ss m) (cmdlineu.ss c) (compat.ss c) (compatm.ss m)
    (compatr.ss c) (compats.ss m) (compatu.ss c) (compile.ss c) (compiler.ss c) (compiles.ss m)
    (compileu.ss c) (core.ss c) (coreflatr.ss c) (coreflats.ss m) (corem.ss c) (corer.ss c)
    (cores.ss m) (coreu.ss c) (date.ss c) (dater.ss c) (dates.ss m) (dateu.ss c) (deflate.ss c)
    (deflater.ss c) (deflates.ss m) (deflateu.ss c) (defstru.ss m) (file.ss c) (filer.ss c)
    (files.ss m) (fileu.ss c) (functio.ss c) (function.ss c) (functior.ss c) (functios.ss m)
    (functiou.ss c) (inflate.ss c) (inflater.ss c) (inflates.ss m) (inflateu.ss c) (info.ss c)
    (invoke.ss m) (invoker.ss c) (letplsrc.ss s) (letplusr.ss c) (macro.ss m) (macror.ss c)
    (macrox.ss c) (macroxr.ss c) (match.ss m) (matchr.ss c) (math.ss c) (mathr.ss c) (maths.ss m)
    (mathu.ss c) (kvlib.ss c) (kvlibflatr.ss c) (kvlibflats.ss m) (kvlibm.ss c) (kvlibr.ss c)
    (kvlibs.ss m) (kvlibu.ss c) (pconver.ss c) (pconverr.ss c) (pconvers.ss m) (pconvert.ss c)
    (pconveru.ss c) (pretty.ss c) (prettyr.ss c) (prettys.ss m) (prettyu.ss c) (refer.ss s)
    (referf.ss c) (restart.ss c) (restartr.ss c) (restarts.ss m) (restartu.ss c) (shared.ss m)
    (sharedr.ss c) (tarvik.ss m) (string.ss c) (stringr.ss c) (strings.ss m) (stringu.ss c)
    (synrule.ss m) (synruler.ss c) (thread.ss c) (threadr.ss c) (threads.ss m) (threadu.ss c)
    (trace.ss m) (traceld.ss c) (traceldr.ss c) (transcr.ss c) (transcrr.ss c) (transcrs.ss m)
    (transcru.ss c)))
(define kinds '((c . compiled) (m . elaboration) (s . source)))

(check-table "registry"
  '(("(length kvlib-rows)" "105")
    ("(equal? kvlib-rows (map (lambda (r) (list (symbol->string (car r)) (cdr (assq (cadr r) kinds)))) kvlib-table))" "#t")))

;; The kvlib files in the order the payload's records register them: each
;; record is run alone in a namespace of its own, where the one key it
;; added is the one that provide-library then refuses.
(define (registration-order)
  (let ([p (open-input-file payload)] [files (map car kvlib-rows)])
    (let loop ([order '()] [records 0])
      (let ([e (parameterize ([read-accept-compiled #t]) (read p))])
        (if (or (eof-object? e) (not (compiled-expression? e)))
            (begin (close-input-port p) (reverse order))
            (let ([added (parameterize ([current-namespace (make-namespace)])
                           (eval e)
                           (let find ([l files])
                             (cond [(null? l) #f]
                                   [(not (provide-library void (car l) "kvlib")) (car l)]
                                   [else (find (cdr l))])))])
              (loop (if added (cons added order) order) (+ records 1))))))))

(define version-check "(#%if (#%not (#%string=? (#%version) \"103\"))")
(define (payload-text)
  (call-with-input-file payload
    (lambda (p)
      (let loop ([acc '()])
        (let ([s (read-string 65536 p)])
          (if (eof-object? s) (apply string-append (reverse acc)) (loop (cons s acc))))))))
(define (occurrences text part)
  (let ([n (string-length part)])
    (let loop ([i 0] [count 0])
      (cond [(> (+ i n) (string-length text)) count]
            [(string=? (substring text i (+ i n)) part) (loop (+ i n) (+ count 1))]
            [else (loop (+ i 1) count)]))))
(define (count-kind kind)
  (let loop ([l (map cdr (cadr (assq 'libraries manifest)))] [n 0])
    (cond [(null? l) n] [(eq? (cadar l) kind) (loop (cdr l) (+ n 1))] [else (loop (cdr l) n)])))

;; with the payload loaded, every row is registered under "kvlib" (a second
;; registration is refused) and nothing else is
(when payload
  (check-table "registrations"
    `(("(andmap (lambda (row) (not (provide-library void (car row) \"kvlib\"))) kvlib-rows)" "#t")
      ("(provide-library void \"strings.ss\" \"kvlib\" \"sub\")" "#t")
      ("(provide-library void \"lists.ss\" \"kvlib\")" "#t")
      ("(equal? (registration-order) (map car kvlib-rows))" "#t")
      ;; the texts: each compiled file starts with its version check, a marked
      ;; one with 'e before it
      ("(list (occurrences (payload-text) (string-append \"'e \" version-check)) (occurrences (payload-text) version-check))"
       ,(format "~s" (list (count-kind 'elaboration) (+ 1 (count-kind 'elaboration) (count-kind 'compiled))))))))

;; every file requested from the directory, then every export bound
(check-table "requests"
  (map (lambda (row)
         (list (format "(begin (require-library ~s) 'ok)" (car row)) "ok"))
       kvlib-rows))
(check-table "info"
  '(("(let ([info (require-library \"info.ss\")]) (list (info 'name (lambda () #f)) (equal? (info 'files void) (map car kvlib-rows)) (info 'other (lambda () 'none))))" "(\"KvLib\" #t none)")))
(check-table "exports"
  (map (lambda (e)
         (list (format "(require-library ~s) (andmap defined? '~s)" (car e) (cdr e)) "#t"))
       exports))

;; each library's file defines every name of its signature
(check-table "signatures"
  (map (lambda (l)
         (list (format "(require-library \"macro.ss\") (require-library ~s) (andmap defined? (signature->symbols ~a))"
                       (car l) (cadr l))
               "#t"))
       '(("string.ss" kvlib:string^) ("functio.ss" kvlib:function^) ("pretty.ss" kvlib:pretty-print^)
         ("file.ss" kvlib:file^) ("thread.ss" kvlib:thread^) ("math.ss" kvlib:math^) ("compile.ss" kvlib:compile^)
         ("date.ss" kvlib:date^) ("deflate.ss" kvlib:deflate^) ("inflate.ss" kvlib:inflate^)
         ("cmdline.ss" kvlib:command-line^) ("compat.ss" kvlib:compat^) ("pconver.ss" kvlib:print-convert^)
         ("restart.ss" kvlib:restart^) ("transcr.ss" kvlib:transcript^) ("core.ss" kvlib:core-flat^)
         ("kvlib.ss" kvlib:kvlib-flat^))))

(check-table "string"
  '(("(expr->string '(a \"b\" #\\c))" "\"(a \\\"b\\\" #\\\\c)\"")
    ("(read-from-string-all \"1 (2) x\")" "(1 (2) x)")
    ("(read-from-string \"(\" (lambda () 'bad))" "bad")
    ("(list (regexp-match-exact? \"a|ab\" \"ab\") (regexp-match-exact? \"a\" \"ab\"))" "(#t #f)")
    ("(let ([s (string-copy \"AbC\")]) (string-lowercase! s) s)" "\"abc\"")
    ("(eval-string \"(define zz 4) (* zz 2)\")" "8")
    ("(eval-string \"(car 1)\")" error "car: expects argument of type <pair>; given 1")
    ("(list (eval-string \"(car 1)\" (lambda () 'failed)) (eval-string \"\"))" "(failed #<void>)")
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
    ("(list (build-list 3 (lambda (i) (* i i))) (build-string 3 (lambda (i) (integer->char (+ 97 i)))) (build-vector 2 -))" "((0 1 4) \"abc\" #2(0 -1))")
    ("(build-string 2 (lambda (i) i))" error "build-string: expects argument of type <procedure returning a character>; given 0")
    ("(list (remove-duplicates '(1 2 1 3 2)) (remove-duplicates '(1 2 11) (lambda (a b) (= (remainder a 10) (remainder b 10)))))" "((1 2 3) (1 2))")
    ("(list (remove* '(1 2) '(1 2 3 1)) (count odd? '(1 2 3)) (last '(1 2 3)) (memf even? '(1 2 3)))" "((3) 2 3 (2 3))")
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
    ("(let ([l (list 1 2)]) (set-cdr! (cdr l) l) (pp l 79))" "\"#0=(1 2 . #0#)
\"")
    ("(let ([l (list 1 2)]) (pp (list l l) 79))" "\"((1 2) (1 2))
\"")
    ("(pp '(define (f x) (let loop ((i 0)) (loop (+ i 1)))) 'infinity)" "\"(define (f x) (let loop ((i 0)) (loop (+ i 1))))
\"")
    ("(pp '(a-very-long-symbol-name-indeed (b)) 10)" "\"(a-very-long-symbol-name-indeed
 (b))
\"")
    ("(pretty-print-columns 0)" error "pretty-print-columns: expects argument of type <positive exact integer or 'infinity>; given 0")))

(define windows (path->complete-path "c:\\windows"))
(check-table "file"
  '(("(normalize-path \"system32\\\\..\\\\x.txt\" \"c:\\\\windows\")" "\"c:\\\\windows\\\\x.txt\"")
    ("(normalize-path \".\\\\a\" \"c:\\\\windows\")" "\"c:\\\\windows\\\\a\"")
    ("(normalize-path \"c:\\\\no-such-dir\\\\x\")" error "normalize-path: \"c:\\\\no-such-dir\" (within the input path) is not a directory or does not exist")
    ("(normalize-path \"x\" \"relative\")" error "normalize-path: expects argument of type <complete path>; given \"relative\"")
    ("(normalize-path \"c:\\\\windows\\\\.\\\\system32\\\\..\\\\..\\\\windows\\\\\")" "\"c:\\\\windows\\\\\"")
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
    ("(define match-split 5) (define match-failure 6) (list (match '(1 2) [(a ...) a]) (match:error-control-param))" "((1 2) error)")
    ("(parameterize ([match:error-control-param 'fail]) (match 7 [(? string?) 1]))" "#f")))

(check-table "syntax-rules"
  '(("(define-syntax my-let (syntax-rules () [(_ ((n v) ...) b ...) ((lambda (n ...) b ...) v ...)])) (my-let ([a 1] [b 2]) (+ a b))" "3")
    ("(define-syntax my-cond (syntax-rules (else) [(_ (else e)) e] [(_ (c e) r ...) (if c e (my-cond r ...))])) (my-cond (#f 1) (else 2))" "2")
    ("(define-syntax swap-pairs (syntax-rules () [(_ (a b) ...) '((b a) ...)])) (swap-pairs (1 2) (3 4))" "((2 1) (4 3))")
    ("(define-syntax two (syntax-rules () [(_ a b) (list a b)])) (two 1)" error "two: bad syntax in: (two 1)")
    ;; names the template binds do not capture the user's
    ("(define-syntax kv-swap! (syntax-rules () [(_ a b) (let ([tmp a]) (set! a b) (set! b tmp))])) (let ([tmp 1] [y 2]) (kv-swap! tmp y) (list tmp y))" "(2 1)")
    ("(define-syntax kv-or2 (syntax-rules () [(_ a b) (let ([t a]) (if t t b))])) (let ([t 5]) (kv-or2 #f t))" "5")
    ("(define-syntax kv-loop (syntax-rules () [(_ n body) (let loop ([i 0]) (when (< i n) body (loop (+ i 1))))])) (let ([i 10] [acc '()]) (kv-loop 3 (set! acc (cons i acc))) acc)" "(10 10 10)")
    ("(define-syntax kv-bind (syntax-rules () [(_ x e body) (let ([x e]) body)])) (kv-bind z 4 (* z z))" "16")))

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
    ("(putprop 'kv-sym 'k 5) (list (getprop 'kv-sym 'k) (getprop 'kv-sym 'other) (getprop 'kv-sym 'other 0))" "(5 #f 0)")
    ("(list (bound? 'car) (bound? 'kv-no-such-thing) (symbol? (gentemp)) (integer? (real-time)) (sort '(3 1 2) >))" "(#t #f #t #t (3 2 1))")
    ("(let ([o (open-output-string)]) (parameterize ([current-input-port (open-input-string \"(+ 1 2)\")] [current-output-port o]) (new-cafe (lambda (e) (list 'evaluated e)))) (get-output-string o))" "\"> (evaluated (+ 1 2))
> \"")
    ("(defmacro swap2 (a b) `(list ,b ,a)) (swap2 1 2)" "(2 1)")
    ("(define-structure (kvpt x y) ((z 0))) (let ([p (make-kvpt 1 2)]) (set-kvpt-z! p 3) (list (kvpt-x p) (kvpt-z p) (kvpt? p)))" "(1 3 #t)")
    ("(shared ([a (cons 1 a)]) (eq? a (cdr a)))" "#t")
    ("(list (recur loop ([i 0]) (if (= i 3) i (loop (+ i 1)))) (nor #f #f) (evcase 2 [1 'a] [2 'b] [else 'c]))" "(3 #t b)")
    ("((opt-lambda (a [b 2]) (list a b)) 1)" "(1 2)")
    ("(parameterize ([constructor-style-printing #t]) (print-convert '(1 #t)))" "(list 1 true)")
    ("(print-convert '(1 x))" "(quasiquote (1 x))")
    ("(let ([in (open-input-string (string-append \"a 1\" (string #\\newline) \"b 2\"))]) (awk (read-line in) (line) ((n 0)) (\"^a\" (set! n (+ n 1))) (else (set! n (+ n 10)))))" "11")
    ("(let ([m (regexp-exec \"b(c+)\" \"abccd\")]) (list (match:start m) (match:end m) (match:substring m 1) (regexp-exec \"z\" \"abc\")))" "(1 4 \"cc\" #f)")
    ("(let ([in (open-input-string (string-append \"x 1\" (string #\\newline) \"y 2\"))]) (awk (read-line in) (line) ((seen '())) (#t (set! seen (cons line seen))) (after (reverse seen))))" "(\"x 1\" \"y 2\")")
    ("(let ([in (open-input-string (string-append \"a=1\" (string #\\newline) \"b=22\" (string #\\newline) \"c\"))]) (awk (read-line in) (line) ((pairs '())) (/ \"([a-z])=([0-9]+)\" / (k v) (set! pairs (cons (list k v) pairs))) (after (reverse pairs))))" "((\"a\" \"1\") (\"b\" \"22\"))")
    ("(let ([in (open-input-string (apply string-append (map (lambda (l) (string-append l (string #\\newline))) '(\"x\" \"begin\" \"y\" \"end\" \"z\" \"begin\" \"w\"))))]) (awk (read-line in) (line) ((got '())) (range \"^begin\" \"^end\" (set! got (cons line got))) (after (reverse got))))" "(\"begin\" \"y\" \"end\" \"begin\" \"w\")")
    ("(define (kvsq x) (* x x)) (trace kvsq) (let ([o (open-output-string)]) (parameterize ([current-output-port o]) (kvsq 3)) (untrace kvsq) (get-output-string o))" "\"(kvsq 3)
9
\"")
    ("(define (kvfact n) (if (= n 0) 1 (* n (kvfact (- n 1))))) (trace kvfact) (let ([o (open-output-string)]) (parameterize ([current-output-port o]) (kvfact 2)) (untrace kvfact) (list (kvfact 3) (get-output-string o)))" "(6 \"(kvfact 2)
|(kvfact 1)
||(kvfact 0)
||1
|1
2
\")")))
(define kv-help #f)
;; a scratch folder of this run
(define scratch (build-path (find-system-path 'temp-dir) (format "kvlib-test-~a" (current-milliseconds))))
(make-directory scratch)
(define (scratch-file name) (build-path scratch name))
(define (write-forms name . forms)
  (with-output-to-file (scratch-file name) (lambda () (for-each write forms)) 'truncate)
  (scratch-file name))

(check-table "more forms"
  '(("(let ([c% (class/d object% () ((public get) (override)) (define x 5) (define (get) (+ x (bonus))) (define (bonus) 1) (super-init))]) (send (make-object c%) get))" "6")
    ("(require-library \"letplsrc.ss\") (let+ ([val a 1] [rec f (lambda (n) (if (= n 0) a (f (- n 1))))] [vals (b 2) (c 3)] [_ 'ignored]) (list (f 3) b c))" "(1 2 3)")
    ("(let+ ([bad a]) a)" error "let+: unknown clause kind at: (bad a) in: (let+ ((bad a)) a)")
    ("(require-library \"refer.ss\") (eval `(reference-file ,(write-forms \"ref.ss\" '(define refd 7) '(+ refd 1))))" "8")
    ("(begin-construction-time (+ 1 2))" "3")
    ("(define-values/invoke-unit (q r) (unit (import) (export q r) (define q 1) (define r 2))) (list q r)" "(1 2)")
    ("(define-values/invoke-unit (q) (unit (import) (export q) (define q 3)) pre) pre:q" "3")
    ("(define kv-base 10) (define-values/invoke-unit (w) (unit (import kv-base) (export w) (define w (+ kv-base 1))) #f kv-base) w" "11")
    ("(let () (global-define-values/invoke-unit/sig kvlib:math^ kvlib:math@ kvg) (void)) (kvg:square 4)" "16")
    ("(list (local ((define x 1) (define (f) (+ x 1))) (f)) ((rec f (lambda (n) (if (= n 0) 'done (f (- n 1))))) 3) (nand #t #t) (nor #f #t))" "(2 done #f #f)")
    ("(require-library \"kvlibflatr.ss\") (require-library \"kvlibflats.ss\") (global-define-values/invoke-unit/sig kvlib:kvlib-flat^ (require-library \"kvlibflatr.ss\") kvf) (list (kvf:quicksort '(2 1) <=) (kvf:sgn -3) (kvf:julian/scalinger->string 5))" "((1 2) -1 \"JD 5\")")
    ("(require-library \"kvlibu.ss\") (global-define-values/invoke-unit/sig kvlib:kvlib^ kvlib:kvlib@ kvn) (list (kvn:core:function:first '(7)) (kvn:deflate:gzip-through-ports (open-input-string \"\") (open-output-string) #f 0))" "(7 #<void>)")
    ("(signature->symbols kvlib:math^)" "(conjugate cosh e pi sgn sinh square)")
    ("(let ([c% (class object% () (public [n 0] [inc (lambda () (set! n (+ n 1)))] [get (lambda () n)]) (sequence (super-init)))]) (let ([o (make-object c%)]) (send* o (inc) (inc)) (send o get)))" "2")
    ("(list ((opt-lambda (a [b (* a 2)] . r) (list a b r)) 1) ((opt-lambda (a [b 2] . r) (list a b r)) 1 5 6))" "((1 2 ()) (1 5 (6)))")
    ("(list (: 5 int) (type: int 6) (define-type t int))" "(5 6 #<void>)")
    ("(letmacro ([twice (e) `(begin ,e ,e)]) (let ([n 0]) (twice (set! n (+ n 1))) n))" "2")))

(check-table "more procedures"
  `(("(list (dynamic-enable-break (lambda () (break-enabled))) (dynamic-disable-break (lambda () (break-enabled))))" "(#t #f)")
    ("(let ([o (open-output-string)]) (list (parameterize ([current-output-port o]) (restart-lumex (vector \"-e\" \"(display (+ 2 3))\") #f)) (get-output-string o)))" "(#t \"5\")")
    ("(parameterize ([error-display-handler void]) (restart-lumex (vector \"-e\" \"(car 1)\") #f))" "#f")
    ("(restart-lumex (vector \"-q\") #f)" error "restart-lumex: bad switch: -q")
    ("(let ([f (scratch-file \"tr.txt\")]) (parameterize ([current-output-port (open-output-string)]) (transcript-on f) (display \"hello\") (transcript-off)) (with-input-from-file f read-line))" "\"hello\"")
    ("(transcript-off)" error "transcript-off: transcript is not on")
    ("(let ([zo (compile-file (write-forms \"cf.ss\" '(define cfv 41) '(+ cfv 1)) (scratch-file \"cf.zo\"))]) (parameterize ([read-accept-compiled #t]) (load zo)))" "42")
    ;; macros defined earlier in the file expand later forms; the other forms do not run
    ("(define kv-ran #f) (let ([zo (compile-file (write-forms \"cm.ss\" '(define-macro kv-twice (lambda (e) (list 'list e e))) '(set! kv-ran #t) '(kv-twice 3)) (scratch-file \"cm.zo\"))]) (list kv-ran (parameterize ([read-accept-compiled #t]) (load zo)) kv-ran))" "(#f (3 3) #t)")
    ("(compile-file (scratch-file \"missing.ss\"))" error ,(format "compile-file: file not found: ~s" (scratch-file "missing.ss")))
    ("(let ([o (open-output-string)]) (pretty-display '(\"a\" #\\b c) o) (get-output-string o))" "\"(a b c)
\"")
    ("(let ([o (open-output-string)]) (parameterize ([pretty-print-show-inexactness #t] [pretty-print-exact-as-decimal #t]) (pretty-print '(1.5 1/4 1/3) o)) (get-output-string o))" "\"(#i1.5 0.25 1/3)
\"")
    ("(parse-command-line \"p\" (vector \"-h\") (list (list 'once-each (list '(\"-x\") (lambda (f) 1) '(\"X help\")))) (lambda (flags) flags) (lambda (h) (set! kv-help h)))" "()")
    ("kv-help" "\"p [ <flag> ... ]
 where <flag> is one of
   -x : X help
  --help, -h : Show this help
  -- : Do not treat any remaining argument as a flag (at this level)
\"")
    ("(parameterize ([date-display-format 'rfc2822]) (date->string (seconds->date (find-seconds 0 30 14 4 7 1999)) #t))" "\"Sun, 4 Jul 1999 14:30:00 +0000\"")
    ("(date-display-format 'klingon)" error "date-display-format: expects argument of type <symbol in (american chinese german indian irish iso-8601 rfc2822 julian)>; given klingon")
    ("(list (find-relative-path \"c:\\\\windows\" \"c:\\\\windows\\\\system32\\\\x.dll\") (find-relative-path \"c:\\\\windows\\\\system32\" \"c:\\\\windows\"))" "(\"system32\\\\x.dll\" \"..\")")
    ("(list (print-convert \"s\") (print-convert 'a) (print-convert (vector 1 'a)) (print-convert (void)) (print-convert #f))" "(\"s\" (quote a) (quasiquote #2(1 a)) (void) false)")
    ("(parameterize ([constructor-style-printing #t] [abbreviate-cons-as-list #f]) (print-convert '(1 . 2)))" "(cons 1 2)")
    ("(let ([l (list 1 2)]) (list (print-convert (list l l)) (parameterize ([show-sharing #f]) (print-convert (list l l)))))"
     "((shared ((-1- (quasiquote (1 2)))) (quasiquote ((unquote -1-) (unquote -1-)))) (quasiquote ((1 2) (1 2))))")
    ("(let ([c (list 1 2)]) (set-cdr! (cdr c) c) (parameterize ([show-sharing #f] [constructor-style-printing #t]) (print-convert c)))"
     "(shared ((-1- (list* 1 2 -1-))) -1-)")
    ("(parameterize ([quasi-read-style-printing #f]) (list (print-convert '(1 a)) (print-convert (list 1 car))))" "((quote (1 a)) (list 1 car))")
    ("(parameterize ([current-print-convert-hook (lambda (v basic sub) (if (string? v) (list 'text v) (basic v)))] [constructor-style-printing #t]) (print-convert '(\"a\" 1)))" "(list (text \"a\") 1)")
    ("(let ([d (seconds->date (find-seconds 5 4 15 3 2 2001))]) (map (lambda (f) (parameterize ([date-display-format f]) (date->string d #t))) '(american chinese german indian irish iso-8601 rfc2822 julian)))"
     "(\"Saturday, February 3rd, 2001 3:04:05pm\" \"2001/2/3 Saturday 15:04:05\" \"3. February 2001, 15:04:05\" \"3-2-2001 3:04:05pm\" \"Saturday, 3rd February 2001, 3:04:05pm\" \"2001-02-03T15:04:05\" \"Sat, 3 Feb 2001 15:04:05 +0000\" \"JD 2451944, 15:04:05\")")
    ("(command-line \"p\" (vector \"-i\" \"a\" \"-i\" \"b\" \"-y\") (multi [(\"-i\") x \"Include\" x]) (once-any [(\"-y\") \"Yes\" 'y] [(\"-n\") \"No\" 'n]) (args () flags))" "(\"a\" \"b\" y)")
    ("(command-line \"p\" (vector \"-y\" \"-n\") (once-any [(\"-y\") \"Yes\" 'y] [(\"-n\") \"No\" 'n]))" error "p: only one instance of one flag from (\"-y\" \"-n\") is allowed")
    ("(command-line \"p\" (vector \"-f\" \"-x\" \"y\") (once-each [(\"-x\") \"X\" 'x]) (final [(\"-f\") \"Final\" 'f]) (args rest (list flags rest)))" "((f) (\"-x\" \"y\"))")
    ("(command-line \"p\" (vector \"-ab\") (once-each [(\"-a\") \"A\" 'a] [(\"-b\") \"B\" 'b]) (args () flags))" "(a b)")
    ("(command-line \"p\" (vector \"-5\" \"-.5\") (args (a b) (list a b)))" "(\"-5\" \"-.5\")")
    ("(command-line \"p\" (vector \"--\" \"-a\") (once-each [(\"-a\") \"A\" 'a]) (args (x) x))" "\"-a\"")
    ("(define-syntax kv-pairs (syntax-rules () [(_ (k v ...) ...) '((k (v ...)) ...)])) (kv-pairs (a 1 2) (b) (c 3))" "((a (1 2)) (b ()) (c (3)))")
    ("(define-syntax kv-vec (syntax-rules (=>) [(_ #(a ...) => b) (list b a ...)])) (kv-vec #(1 2) => 0)" "(0 1 2)")
    ("(let ([o (open-output-string)]) (parameterize ([current-output-port o]) (pretty-print-handler (void)) (pretty-print-handler '(1 2))) (get-output-string o))" "\"(1 2)
\"")))

;; a signed-unit file whose unit file gives something else raises the unit
;; exception naming both files
(define unit-root (scratch-file "units"))
(make-directory* (build-path unit-root "kvlib"))
(for-each (lambda (f) (copy-file (build-path source-dir "kvlib" f) (build-path unit-root "kvlib" f)))
          '("strings.ss" "stringu.ss" "invoke.ss" "invoker.ss"))
(with-output-to-file (build-path unit-root "kvlib" "stringr.ss") (lambda () (write 5)))
(define (request-in-fresh-namespace file)
  (parameterize ([current-namespace (make-namespace)]
                 [current-library-collection-paths (list unit-root)])
    (with-handlers ([exn:unit? (lambda (e) (list 'unit (exn-message e)))])
      (require-library/proc file))))
(check-table "unit exception"
  '(("(request-in-fresh-namespace \"stringu.ss\")" "(unit \"stringu.ss: result from stringr.ss is not a signed unit\")")))

(delete-directory/files scratch)
(report)
