;; The framework's small units, loaded by framework.ss once the framework
;; is invoked: application, version, exn and gui-utils.

(check-table "application, version, exn"
  '(("(application:current-app-name)" "\"Tolvin\"")
    ("(parameterize ([application:current-app-name \"Sprucetop\"]) (application:current-app-name))" "\"Sprucetop\"")
    ("(application:current-app-name 5)" error "current-app-name: the app name must be a string")
    ("(version:version)" "\"103\"")
    ("(version:add-spec 's 1) (version:add-spec \"t\" 'b) (version:version)" "\"103s1tb\"")
    ("(version:add-spec 5 1)" error "add-spec: expects argument of type <symbol or string>; given 5")
    ("(let ([e (exn:make-unknown-preference \"m\" (current-continuation-marks))])
        (list (exn? e) (exn:exn? e) (exn:unknown-preference? e) (exn:during-preferences? e) (exn-message e)))"
     "(#t #t #t #f \"m\")")
    ("(exn:during-preferences? (exn:make-during-preferences \"m\" (current-continuation-marks)))" "#t")))

(define (after-sleep seconds thunk) (sleep seconds) (thunk))
(define ran '())
(define (ran! x) (set! ran (cons x ran)))

(check-table "gui-utils: names, delays, busy cursors"
  '(("(list (gui-utils:next-untitled-name) (gui-utils:next-untitled-name) (gui-utils:next-untitled-name))"
     "(\"Untitled\" \"Untitled 2\" \"Untitled 3\")")
    ("(gui-utils:cursor-delay)" "0.25")
    ("(gui-utils:cursor-delay 0.5) (gui-utils:cursor-delay)" "0.5")
    ("(gui-utils:cursor-delay -1)" error "cursor-delay: expects argument of type <non-negative real>; given -1")
    ;; start runs after the delay; cancelling runs end only after start
    ("(set! ran '())
      (let ([cancel (gui-utils:delay-action 0 (lambda () (ran! 'start)) (lambda () (ran! 'end)))])
        (sleep 0.3) (cancel) (reverse ran))"
     "(start end)")
    ("(set! ran '())
      (let ([cancel (gui-utils:delay-action 30 (lambda () (ran! 'start)) (lambda () (ran! 'end)))])
        (cancel) ran)"
     "()")
    ;; the busy cursor shows only while a thunk runs past the delay
    ("(list (gui-utils:show-busy-cursor (lambda () (after-sleep 0.3 is-busy?)) 0) (is-busy?))" "(#t #f)")
    ("(gui-utils:show-busy-cursor (lambda () (is-busy?)) 30)" "#f")
    ("(let ([f (make-object frame% \"Busy\")])
        (list (gui-utils:local-busy-cursor f (lambda () (after-sleep 0.3 (lambda () (is-a? (send f get-cursor) cursor%)))) 0)
              (send f get-cursor) (is-busy?)))"
     "(#t #f #f)")
    ("(with-handlers ([exn? (lambda (e) (list 'raised (is-busy?)))])
        (gui-utils:show-busy-cursor (lambda () (after-sleep 0.3 (lambda () (error 'x \"y\")))) 0))"
     "(raised #f)")))

(define (editor-with text) (let ([t (make-object text%)]) (send t insert text) t))
(define (all-of read-one) (let loop ([acc '()]) (let ([c (read-one)]) (if (eof-object? c) (reverse acc) (loop (cons c acc))))))

(check-table "gui-utils: reading editors, clickback styles"
  '(("(all-of (gui-utils:read-snips/chars-from-text (editor-with \"ab c\")))" "(#\\a #\\b #\\space #\\c)")
    ("(all-of (gui-utils:read-snips/chars-from-text (editor-with \"abcdef\") 1 3))" "(#\\b #\\c)")
    ("(read (gui-utils:open-input-buffer (editor-with \"(1 (2)) x\")))" "(1 (2))")
    ("(read-line (gui-utils:open-input-buffer (editor-with \"one two\") 4))" "\"two\"")
    ("(interface? gui-utils:text-snip<%>)" "#t")
    ("(let ([d (gui-utils:get-clickback-delta)]) (is-a? d style-delta%))" "#t")
    ("(let ([d (gui-utils:get-clicked-clickback-delta)]) (is-a? d style-delta%))" "#t")))

;; The two-choice and unsaved-changes dialogs, answered from outside.
(define (choose actions thunk) (with-dialogs-answered (lambda (title lines) (actions title lines)) thunk))
(define (pressing label) (lambda (title lines) (list (list "press" title label))))
(define (closing title lines) (list (list "close" title)))
;; closing is refused: the box asking for a choice is hidden, then Yes pressed
(define (insisting title lines)
  (if (equal? lines '("Pick one"))
      (list (list "close" title))
      (list 'hide (list "press" title "Yes"))))

(check-table "gui-utils: dialogs"
  '(("(choose (pressing \"Yes\") (lambda () (gui-utils:get-choice \"Pick one\" \"Yes\" \"No\")))"
     "(#t ((\"Warning\" \"Pick one\")))")
    ("(choose (pressing \"No\") (lambda () (gui-utils:get-choice (string-append \"two\" (string #\\newline) \"lines\") \"Yes\" \"No\" \"Ask\")))"
     "(#f ((\"Ask\" \"two\" \"lines\")))")
    ("(choose closing (lambda () (gui-utils:get-choice \"Pick one\" \"Yes\" \"No\" \"Ask\" 'closed)))"
     "(closed ((\"Ask\" \"Pick one\")))")
    ("(choose insisting (lambda () (gui-utils:get-choice \"Pick one\" \"Yes\" \"No\")))"
     "(#t ((\"Warning\" \"Pick one\") (\"Warning\" \"Please choose either \\\"Yes\\\" or \\\"No\\\"\")))")
    ("(choose (pressing \"Save\") (lambda () (gui-utils:unsaved-warning \"prog.scm\" \"Close\" #t)))"
     "(save ((\"Warning\" \"The file \\\"prog.scm\\\" is not saved.\")))")
    ("(car (choose (pressing \"Close Anyway\") (lambda () (gui-utils:unsaved-warning \"prog.scm\" \"Close\" #t))))"
     "continue")
    ("(car (choose closing (lambda () (gui-utils:unsaved-warning \"prog.scm\" \"Close\" #t))))" "cancel")
    ("(car (choose (pressing \"Cancel\") (lambda () (gui-utils:unsaved-warning \"prog.scm\" \"Close\"))))" "cancel")))

;; guiutils.ss defines the names of an instance of its own globally
(check-table "guiutils.ss"
  '(("(require-library \"guiutils.ss\" \"framework\") (gui-utils:next-untitled-name)" "\"Untitled\"")))
