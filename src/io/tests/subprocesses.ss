;; Subprocesses: the process forms with pipes, exit codes and their errors,
;; arguments that must arrive intact, and the control procedure. The
;; programs run are lumex-child.exe (built beside lumex.exe) and lumex.exe
;; itself.
(load "check.ss")
(load "port_support.ss")

;; the lines a child writes for its arguments (args action)
(define-values (round-trip)
  (lambda (args)
    (let ((p (apply process* child "args" args)))
      (let ((in (car p)))
        (let loop ((acc '()))
          (let ((l (read-line in)))
            (if (eof-object? l)
                (begin (close-input-port in) ((list-ref p 4) 'wait) (reverse acc))
                (loop (cons l acc)))))))))

(define-values (arguments)
  (list "plain" "two words" "" "  leading and trailing  " "tab\there" "it's"
        "a\"quote" "\"" "\"\"" "\\\"" "back\\slash" "c:\\dir\\" "dir with space\\" "\\\\server\\share\\"
        "q\\\"r" "ends in quote\"" "\\" "a\\\\b c"))

(check-table "unsupported forms"
  '(("(process \"echo hi\")" error "process: not supported on this platform")
    ("(process/ports #f #f #f \"echo hi\")" error "process/ports: not supported on this platform")
    ("(execute \"echo hi\")" error "execute: not supported on this platform")
    ("(send-event \"a\" \"b\" \"c\")" error "send-event: not supported on this platform")
    ("(send-event 1 2 3 4 5)" error "send-event: not supported on this platform")))

(check-table "system and system*"
  '(("(system* child \"exit\" \"0\")" "#t")
    ("(system* child \"exit\" \"1\")" "#f")
    ("(system* child \"exit\" \"3\")" "#f")
    ("(system* \"no-such-program.exe\")" "#f")
    ("(system (string-append child \" exit 0\"))" "#t")
    ("(system (string-append child \" exit 3\"))" "#f")
    ;; the shell runs it: its operators work
    ("(system (string-append child \" exit 2 || \" child \" exit 0\"))" "#t")
    ("(system 5)" error "system: expects argument of type <string (with no null characters)>; given 5")
    ("(system* 'x)" error "system*: expects argument of type <string (with no null characters)>; given x")
    ("(system* \"nothing\" 5)" error
     "system*: expects type <string (with no null characters)> as 2nd argument, given: 5; other arguments were: \"nothing\"")
    ("(system* \"nothing\" \"a\" 'b)" error
     "system*: expects type <string (with no null characters)> as 3rd argument, given: b; other arguments were: \"nothing\" \"a\"")
    ("(string? (exn-message (with-handlers ((void (lambda (e) e))) (system* \"nothing\" (string #\\a #\\nul)))))" "#t")))

(check-table "process*"
  '(("(let ((p (process* child \"exit\" \"0\"))) ((list-ref p 4) 'wait)
       (list (length p) (input-port? (car p)) (output-port? (cadr p)) (exact? (caddr p)) (integer? (caddr p))
             (input-port? (cadddr p)) (procedure? (list-ref p 4))))" "(5 #t #t #t #t #t #t)")
    ;; the child's output arrives on the first port, its errors on the fourth
    ("(let ((p (process* child \"out\" \"to stdout\" \"err\" \"to stderr\")))
       (let ((o (drain (car p))) (e (drain (cadddr p))))
         ((list-ref p 4) 'wait)
         (list o e ((list-ref p 4) 'status))))" "(\"to stdout\" \"to stderr\" done-ok)")
    ;; status goes from running to done-ok once the child's input ends
    ("(let ((p (process* child \"drain\")))
       (let ((before ((list-ref p 4) 'status)))
         (close-output-port (cadr p))
         (let ((w ((list-ref p 4) 'wait)))
           (list before w ((list-ref p 4) 'status)))))" "(running #<void> done-ok)")
    ("(let ((p (process* child \"exit\" \"7\"))) ((list-ref p 4) 'wait) ((list-ref p 4) 'status))" "done-error")
    ;; what is written to the second port is what the child reads, however long
    ("(let ((p (process* child \"echo\")) (text (make-string 5000 #\\x)))
       (string-set! text 0 #\\a) (string-set! text 4999 #\\z)
       (display text (cadr p))
       (close-output-port (cadr p))
       (let ((back (drain (car p))))
         ((list-ref p 4) 'wait)
         (equal? back text)))" "#t")
    ;; a program that cannot start: process -1, ports at their end
    ("(let ((p (process* \"no-such-program.exe\" \"x\")))
       (list (caddr p) (read-char (car p)) (read-char (cadddr p)) ((list-ref p 4) 'status) ((list-ref p 4) 'wait)))"
     "(-1 #<eof> #<eof> done-error #<void>)")
    ("((list-ref (process* child \"exit\" \"0\") 4) 'stop)" error
     "control-process: expects argument of type <'status or 'wait>; given stop")
    ("(process* 5)" error "process*: expects argument of type <string (with no null characters)>; given 5")))

(check-table "process*/ports"
  '(("(let ((p (process*/ports #f #f #f child \"out\" \"x\" \"err\" \"y\")))
       (list (drain (car p)) (drain (cadddr p)) (begin ((list-ref p 4) 'wait) ((list-ref p 4) 'status))))"
     "(\"x\" \"y\" done-ok)")
    ;; given file-stream ports are the child's own: no port comes back for them
    ("(let ((name (build-path (find-system-path 'temp-dir) \"lumex-proc-out.txt\")))
       (if (file-exists? name) (delete-file name))
       (let* ((o (open-output-file name))
              (p (process*/ports o #f #f child \"out\" \"into the file\")))
         ((list-ref p 4) 'wait)
         (close-output-port o)
         (let* ((i (open-input-file name)) (text (drain i)))
           (close-input-port i)
           (delete-file name)
           (list (car p) text))))" "(#f \"into the file\")")
    ("(let ((name (build-path (find-system-path 'temp-dir) \"lumex-proc-in.txt\")))
       (if (file-exists? name) (delete-file name))
       (let ((o (open-output-file name))) (display \"from the file\" o) (close-output-port o))
       (let* ((i (open-input-file name))
              (p (process*/ports #f i #f child \"echo\")))
         (let ((text (drain (car p))))
           ((list-ref p 4) 'wait)
           (close-input-port i)
           (delete-file name)
           (list (cadr p) text))))" "(#f \"from the file\")")
    ("(process*/ports 5 #f #f \"x\")" error
     "process*/ports: expects type <file-stream-output-port> as 1st argument, given: 5; other arguments were: #f #f \"x\"")
    ("(process*/ports #f (open-input-string \"\") #f \"x\")" error
     "process*/ports: expects type <file-stream-input-port> as 2nd argument, given: #<string-input-port>; other arguments were: #f #f \"x\"")
    ("(process*/ports #f #f (current-input-port) \"x\")" error
     "process*/ports: expects type <file-stream-output-port> as 3rd argument, given: #<file-input-port>; other arguments were: #f #f \"x\"")
    ("(process*/ports #f #f #f 5)" error
     "process*/ports: expects type <string (with no null characters)> as 4th argument, given: 5; other arguments were: #f #f #f")))

(check-table "arguments arrive intact"
  '(("(equal? (round-trip arguments) arguments)" "#t")
    ("(round-trip '(\"a b\" \"\" \"c\"))" "(\"a b\" \"\" \"c\")")
    ("(round-trip '(\"x\\\"y\" \"tail\\\\\"))" "(\"x\\\"y\" \"tail\\\\\")")))

(check-table "execute*"
  '(;; with an exit handler of its own the program runs, then exit is called
    ("(call/ec (lambda (k) (parameterize ((exit-handler (lambda (v) (k (list 'exit v))))) (execute* child \"exit\" \"3\"))))"
     "(exit 0)")
    ("(call/ec (lambda (k) (parameterize ((exit-handler (lambda (v) (k (list 'exit v))))) (execute* \"no-such-program.exe\"))))"
     "#<void>")
    ;; with the default exit handler the program takes the process's place:
    ;; its exit code becomes the process's, and nothing after it runs
    ("(system* program \"-e\" (string-append \"(execute* \" (format \"~s\" child) \" \\\"exit\\\" \\\"0\\\") (exit 4)\"))" "#t")
    ("(system* program \"-e\" (string-append \"(execute* \" (format \"~s\" child) \" \\\"exit\\\" \\\"5\\\") (exit 0)\"))" "#f")
    ("(let ((p (process* program \"-e\" (string-append \"(execute* \" (format \"~s\" child) \" \\\"out\\\" \\\"from child\\\") (display 'after)\"))))
       (let ((text (drain (car p)))) ((list-ref p 4) 'wait) (list text ((list-ref p 4) 'status))))"
     "(\"from child\" done-ok)")))

(report)
