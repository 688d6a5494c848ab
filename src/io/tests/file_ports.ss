(load "check.ss")
(load "file_support.ss")

(enter-test-dir)
(write-file "f.txt" "hello")
(make-directory "sub")

(define-values (size-after)
  (lambda (mode text)
    (let ((p (open-output-file "m.txt" mode 'truncate)))
      (display text p)
      (close-output-port p)
      (file-size "m.txt"))))

(check-table "output modes"
  '(("(in-dir (lambda () (open-output-file \"f.txt\")))" error "open-output-file: file \"<dir>\\f.txt\" exists")
    ("(detail-of (lambda () (open-output-file \"f.txt\" 'error)))" "already-exists")
    ("(file-text \"f.txt\")" "\"hello\"")
    ("(let ((p (open-output-file \"new.txt\"))) (display \"n\" p) (close-output-port p) (file-text \"new.txt\"))"
     "\"n\"")
    ("(close-output-port (open-output-file \"f.txt\" 'truncate)) (file-size \"f.txt\")" "0")
    ("(write-file \"f.txt\" \"hello\")
      (let ((p (open-output-file \"f.txt\" 'append))) (display \" world\" p) (close-output-port p))
      (file-text \"f.txt\")" "\"hello world\"")
    ("(let ((p (open-output-file \"f.txt\" 'replace))) (display \"new\" p) (close-output-port p))
      (file-text \"f.txt\")" "\"new\"")
    ("(let ((p (open-output-file \"f.txt\" 'truncate/replace))) (display \"tr\" p) (close-output-port p))
      (file-text \"f.txt\")" "\"tr\"")
    ("(let ((p (open-output-file \"t2.txt\" 'truncate/replace))) (display \"t2\" p) (close-output-port p))
      (file-text \"t2.txt\")" "\"t2\"")
    ("(write-file \"f.txt\" \"hello\")
      (let ((p (open-output-file \"f.txt\" 'update))) (display \"J\" p) (close-output-port p))
      (file-text \"f.txt\")" "\"Jello\"")
    ("(in-dir (lambda () (open-output-file \"none.txt\" 'update)))" error
     "open-output-file: cannot open output file: \"<dir>\\none.txt\" (No such file or directory; errno=2)")
    ("(list (size-after 'binary (string #\\a #\\newline #\\b)) (size-after 'text (string #\\a #\\newline #\\b)))"
     "(3 4)")
    ("(map (lambda (t) (map char->integer (string->list t)))
           (list (call-with-input-file \"m.txt\" (lambda (p) (read-string 10 p)) 'text)
                 (call-with-input-file \"m.txt\" (lambda (p) (read-string 10 p)) 'binary)
                 (call-with-input-file \"m.txt\" (lambda (p) (read-string 10 p)))))"
     "((97 10 98) (97 13 10 98) (97 13 10 98))")
    ;; text mode folds line ends only: a Ctrl-Z byte and a lone CR arrive
    ("(call-with-output-file \"z.txt\" (lambda (p) (display (list->string (map integer->char '(97 26 98 10 99 13))) p))
       'text 'truncate)
      (map (lambda (read) (map char->integer (string->list (call-with-input-file \"z.txt\" read 'text))))
           (list (lambda (p) (read-string 20 p))
                 (lambda (p) (let loop ((acc '()))
                               (let ((c (read-char p)))
                                 (if (eof-object? c) (list->string (reverse acc)) (loop (cons c acc))))))))"
     "((97 26 98 10 99 13) (97 26 98 10 99 13))")))

(check-table "output mode errors"
  '(("(open-output-file \"f.txt\" 'append 'truncate)" error
     "open-output-file: conflicting or redundant file modes given; arguments were: \"f.txt\" append truncate")
    ("(open-output-file \"f.txt\" 'text 'binary)" error
     "open-output-file: conflicting or redundant file modes given; arguments were: \"f.txt\" text binary")
    ("(open-output-file \"f.txt\" 'error 'error)" error
     "open-output-file: conflicting or redundant file modes given; arguments were: \"f.txt\" error error")
    ("(open-output-file \"f.txt\" 'sideways)" error
     "open-output-file: bad mode: sideways; other arguments were: \"f.txt\"")
    ("(open-output-file \"f.txt\" 'text 5)" error
     "open-output-file: expects type <symbol> as 3rd argument, given: 5; other arguments were: \"f.txt\" text")
    ("(open-output-file 'f)" error "open-output-file: expects argument of type <string>; given f")
    ("(in-dir (lambda () (open-output-file \"sub\")))" error
     "open-output-file: \"<dir>\\sub\" exists as a directory")
    ("(detail-of (lambda () (open-output-file \"sub\")))" "already-exists")
    ("(in-dir (lambda () (open-output-file \"sub\" 'truncate)))" error
     "open-output-file: cannot open directory as a file: \"<dir>\\sub\" (errno=?)")
    ("(file-exists? \"sub\\\\f.txt\")" "#f")))

(check-table "input"
  '(("(in-dir (lambda () (open-input-file \"none.txt\")))" error
     "open-input-file: cannot open input file: \"<dir>\\none.txt\" (No such file or directory; errno=2)")
    ("(detail-of (lambda () (open-input-file \"none.txt\")))" "#f")
    ("(in-dir (lambda () (open-input-file \"sub\")))" error
     "open-input-file: cannot open directory as a file: \"<dir>\\sub\" (errno=?)")
    ("(open-input-file \"f.txt\" 'append)" error
     "open-input-file: bad mode: append; other arguments were: \"f.txt\"")
    ("(open-input-file \"f.txt\" \"text\")" error
     "open-input-file: expects type <symbol> as 2nd argument, given: \"text\"; other arguments were: \"f.txt\"")
    ("(let ((p (open-input-file \"f.txt\")))
        (let ((r (list (file-stream-port? p) (read-char p) (read-string 10 p) (read-char p))))
          (close-input-port p)
          r))" "(#t #\\J \"ello\" #<eof>)")
    ("(let ((p (open-input-file \"nul\")))
        (let ((r (list (file-stream-port? p) (read-char p))))
          (close-input-port p)
          r))" "(#f #<eof>)")
    ;; end of file is not final: text appended later is read
    ("(write-file \"grow.txt\" \"a\")
      (let ((in (open-input-file \"grow.txt\")))
        (let ((first (list (read-char in) (read-char in))))
          (let ((out (open-output-file \"grow.txt\" 'append)))
            (display \"bc\" out)
            (newline out)
            (let ((r (list first (read-char in) (read-line in) (read-char in))))
              (close-output-port out)
              (close-input-port in)
              r))))" "((#\\a #<eof>) #\\b \"c\" #<eof>)")
    ("(let ((p (open-input-file \"f.txt\"))) (close-input-port p) (read-char p))" error
     "#<primitive:get-port-char>: input port is closed")))

(check-table "flushing"
  '(("(let ((p (open-output-file \"fl.txt\" 'truncate)))
        (display \"abc\" p)
        (let ((before (file-size \"fl.txt\")))
          (newline p)
          (let ((after (file-size \"fl.txt\")))
            (display \"def\" p)
            (let ((r (list before after (file-size \"fl.txt\"))))
              (flush-output p)
              (let ((r (append r (list (file-size \"fl.txt\")))))
                (display \"g\" p)
                (close-output-port p)
                (list r (string->list (file-text \"fl.txt\"))))))))"
     "((0 4 4 7) (#\\a #\\b #\\c #\\newline #\\d #\\e #\\f #\\g))")
    ("(let ((p (open-output-file \"fl.txt\" 'truncate))) (close-output-port p) (display \"x\" p))" error
     "display: output port is closed")))

(check-table "call-with and with- forms"
  '(("(list (call-with-output-file \"cw.txt\" (lambda (p) (display \"cw\" p) 'done)) (file-text \"cw.txt\"))"
     "(done \"cw\")")
    ("(in-dir (lambda () (call-with-output-file \"cw.txt\" (lambda (p) 1))))" error
     "call-with-output-file: file \"<dir>\\cw.txt\" exists")
    ("(call-with-output-file \"cw.txt\" (lambda (p) (display \"+\" p)) 'append) (file-text \"cw.txt\")" "\"cw+\"")
    ("(let ((saved #f))
        (call-with-input-file \"cw.txt\" (lambda (p) (set! saved p) (read-char p)))
        (read-char saved))" error "#<primitive:get-port-char>: input port is closed")
    ("(call-with-input-file \"cw.txt\" (lambda () 1))" error
     "call-with-input-file: expects type <procedure (arity 1)> as 2nd argument, given: #<procedure>; other arguments were: \"cw.txt\"")
    ("(let ((out (current-output-port)))
        (list (with-output-to-file \"wo.txt\" (lambda () (display \"to file\") (eq? out (current-output-port))))
              (eq? out (current-output-port))
              (file-text \"wo.txt\")))" "(#f #t \"to file\")")
    ("(let ((out (current-output-port)) (kept #f))
        (list (call/ec (lambda (k)
                (with-output-to-file \"wo.txt\"
                  (lambda () (set! kept (current-output-port)) (display \"more\") (k 'escaped)) 'append)))
              (eq? out (current-output-port))
              (file-text \"wo.txt\")
              (call/ec (lambda (k) (let ((h (current-exception-handler)))
                (dynamic-wind (lambda () (current-exception-handler (lambda (e) (k 'closed))))
                              (lambda () (display \"x\" kept))
                              (lambda () (current-exception-handler h))))))))"
     "(escaped #t \"to filemore\" closed)")
    ("(list (with-input-from-file \"wo.txt\" (lambda () (read-char) (read-char))) (eq? (current-input-port) (current-input-port)))"
     "(#\\o #t)")
    ("(with-input-from-file \"wo.txt\" (lambda (x) x))" error
     "with-input-from-file: expects type <procedure (arity 0)> as 2nd argument, given: #<procedure>; other arguments were: \"wo.txt\"")))

(check-table "file-position"
  '(("(let ((p (open-input-file \"wo.txt\")))
        (read-char p) (read-char p)
        (let ((a (file-position p)))
          (peek-char p)
          (let ((b (file-position p)))
            (file-position p 3)
            (let ((r (list a b (read-char p) (file-position p))))
              (close-input-port p)
              r))))" "(2 2 #\\f 4)")
    ("(let ((p (open-output-file \"pos.txt\" 'truncate)))
        (display \"abc\" p)
        (let ((a (file-position p)))
          (file-position p 0)
          (display \"X\" p)
          (close-output-port p)
          (list a (file-text \"pos.txt\"))))" "(3 \"Xbc\")")
    ("(let ((o (open-output-string))) (file-position o 5) (equal? (get-output-string o) (make-string 5 (integer->char 0))))"
     "#t")
    ("(let ((i (open-input-string \"abcdef\"))) (read-char i) (file-position i 4) (list (read-char i) (file-position i)))"
     "(#\\e 5)")
    ("(call-with-values make-pipe (lambda (i o) (display \"abc\" o) (read-char i) (list (file-position i) (file-position o))))"
     "(1 3)")
    ("(call-with-values make-pipe (lambda (i o) (file-position i 0)))" error
     "file-position: setting position allowed for file-stream and string ports only; given #<pipe-input-port> and position 0")
    ("(file-position (open-input-string \"\") 100000000000000000000)" error
     "file-position: new position is too large: 100000000000000000000 for port: #<string-input-port>")
    ("(file-position (open-input-string \"\") -1)" error
     "file-position: expects type <non-negative exact integer> as 2nd argument, given: -1; other arguments were: #<string-input-port>")
    ("(let ((p (open-input-file \"wo.txt\"))) (close-input-port p) (file-position p))" error
     "file-position: input port is closed")
    ("(file-position 5)" error "file-position: expects argument of type <port>; given 5")
    ("(list (file-stream-port? (open-input-string \"\")) (file-stream-port? (current-output-port)))" "(#f #f)")
    ("(file-stream-port? 'x)" error "file-stream-port?: expects argument of type <port>; given x")))

(check-table "clean-up"
  '(("(finish-test-dir)" "#f")))

(report)
