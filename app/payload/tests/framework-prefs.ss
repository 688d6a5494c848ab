;; Preferences and exit, loaded by framework.ss once the framework is
;; invoked: the start-up file and site defaults, the tables and their
;; wordings, the file, the dialog, and the exit sequence.

;; the user's file and the site defaults the run started with (framework.ss)
(check-table "preferences at start"
  '(;; the file's value of a key whose default came first is used unchecked
    ("(preferences:get 'framework:verify-exit)" "#f")
    ("(preferences:get 'framework:paren-match)" "5")
    ;; a key that gets its default after the file is checked when first got
    ("(preferences:set-default 'later:checked \"none\" string?) (preferences:get 'later:checked)" "\"none\"")
    ("(map (lambda (f) (preferences:get (string->symbol (string-append \"framework:\" f))))
           '(\"Default\" \"Decorative\" \"Modern\" \"Roman\" \"Script\" \"Swiss\"))"
     "(\"Default Value\" \"Default Value\" \"Default Value\" \"Default Value\" \"Default Value\" \"Default Value\")")
    ;; site defaults replace the built-in ones their checkers accept
    ("(preferences:get 'framework:autosave-delay)" "60")
    ("(preferences:get 'framework:file-dialogs)" "std")
    ("(preferences:set-default 'tolvin:font-size 10 number?) (preferences:get 'tolvin:font-size)" "12")
    ;; a key without a default keeps its stored form until it gets one
    ("(preferences:get 'later:key)" "(1 2)")
    ("(preferences:get 'framework:exit-when-no-frames)" "#t")
    ("(preferences:get 'framework:print-output-mode)" "standard")
    ("(hash-table-get (preferences:get 'framework:tabify) 'letrec)" "lambda")
    ("(hash-table-get (preferences:get 'framework:tabify) 'define-signature)" "define")
    ("(hash-table-get (preferences:get 'framework:tabify) 'begin0)" "begin")))

(define (only-strings v) (string? v))
(define log '())
(define (note! x) (set! log (cons x log)))

;; exit: a can-exit callback that counts and refuses keeps the process
(define asked 0)
(define remove-refusal (exit:insert-can?-callback (lambda () (set! asked (+ asked 1)) #f)))
(define (answered label thunk)
  (with-dialogs-answered (if label (press label) (lambda (title lines) '(hide))) thunk))

(check-table "exit with the question off by the file"
  '(("(list (answered #f exit:exit) asked)" "((#f ()) 1)")))

(check-table "preferences"
  `(("(preferences:get 'no:such-key)" error "attempted to get unknown preference: no:such-key")
    ("(with-handlers ([exn:unknown-preference? (lambda (e) 'unknown)]) (preferences:get 'no:such-key))" "unknown")
    ("(preferences:set-default 't:strict 5 only-strings)"
     error ,(format "t:strict: checker (#<procedure:only-strings>) returns #f for 5, expected #t~n"))
    ("(preferences:get 't:strict)" error "attempted to get unknown preference: t:strict")
    ("(preferences:set-default 't:n 1 number?) (preferences:set 't:n 2) (preferences:get 't:n)" "2")
    ;; set-default keeps a current value
    ("(preferences:set-default 't:n 7 number?) (preferences:get 't:n)" "2")
    ;; every callback must agree; its remover takes it away again
    ("(define remove-refuser (preferences:add-callback 't:n (lambda (k v) (note! (list k v)) (< v 10))))
      (preferences:add-callback 't:n (lambda (k v) (note! 'second) #t))
      (preferences:set 't:n 50)
      (preferences:set 't:n 3)
      (list (preferences:get 't:n) (reverse log))"
     "(3 ((t:n 50) (t:n 3) second))")
    ("(remove-refuser) (preferences:set 't:n 50) (preferences:get 't:n)" "50")
    ("(preferences:set-un/marshall 't:n number->string string->number)"
     error "set-un/marshall: must be called before set-default for t:n")
    ;; the default is the last one given
    ("(preferences:restore-defaults) (list (preferences:get 't:n) (preferences:get 'framework:verify-exit))"
     "(7 #t)")))

;; The file: what save writes, what read takes back.
(define (saved-entry key) (assq key (read-data prefs-file)))

(check-table "preferences file"
  '(("(preferences:set-un/marshall 't:set (lambda (l) (list->vector l)) (lambda (v) (vector->list v)))
      (preferences:set-default 't:set '(a b) list?)
      (preferences:set 't:set '(c d))
      (preferences:save)
      (equal? (list (saved-entry 't:set) (saved-entry 't:n) (saved-entry 'later:key))
              '((t:set #(c d)) (t:n 7) (later:key (1 2))))"
     "#t")
    ("(write-data prefs-file '((t:set #(e)) (t:n 8) (t:fresh x)))
      (preferences:read)
      (list (preferences:get 't:set) (preferences:get 't:n))"
     "((e) 8)")
    ("(preferences:set-default 't:fresh 'y symbol?) (preferences:get 't:fresh)" "x")
    ("(define modern (string->symbol \"framework:Modern\"))
      (preferences:set modern \"Courier New\")
      (preferences:save)
      (preferences:set modern \"Default Value\")
      (preferences:read)
      (preferences:get modern)"
     "\"Courier New\"")))

(define (boxes-of thunk)
  (set! boxes '())
  (let ([r (with-dialogs-answered (press "Ok") thunk)])
    (list (car r) boxes)))
(define (bad-pref reason entry) (format "found bad pref in ~a: ~a~n~a" prefs-file reason entry))
(define long-entry (list 'k (make-string 200 #\x)))

(check-table "bad preferences"
  `(("(write-text prefs-file \"((t:n 4) 5 (t:lone) (t:three 1 2) (t:n2 9) . 7)\")
      (preferences:set-default 't:n2 0 number?)
      (cadr (boxes-of preferences:read))"
     ,(format "~s" (list (list "Preferences" (bad-pref "expected pair of pair" "5"))
                         (list "Preferences" (bad-pref "expected pair of two pairs" "(t:lone)"))
                         (list "Preferences" (bad-pref "expected null after two pairs" "(t:three 1 2)"))
                         (list "Preferences" (bad-pref "expected a pair" "7")))))
    ;; the good entries are kept
    ("(list (preferences:get 't:n) (preferences:get 't:n2))" "(4 9)")
    ;; a long entry is cut to 150 characters
    ("(write-data prefs-file (list (list 't:n 6) (list long-entry)))
      (list (cadr (boxes-of preferences:read)) (preferences:get 't:n))"
     ,(format "~s" (list (list (list "Preferences"
                                     (bad-pref "expected pair of two pairs"
                                               (string-append (substring (format "~s" (list long-entry)) 0 147) "..."))))
                         6)))
    ("(write-text prefs-file \"((t:n 1)\") (cadr (boxes-of preferences:read))"
     ,(format "~s" (list (list "Error reading preferences"
                               (format "Error reading preferences~n~a"
                                       (begin (write-text prefs-file "((t:n 1)")
                                              (let ([p (open-input-file prefs-file)])
                                                (dynamic-wind void
                                                              (lambda () (with-handlers ([void exn-message]) (read p)))
                                                              (lambda () (close-input-port p))))))))))
    ("(preferences:get 't:n)" "6")
    ;; an unmarshaller that raises: its box, and the default in its place
    ("(preferences:set-un/marshall 't:um (lambda (v) v) (lambda (v) (if (eqv? v 3) (error 'unpack \"cannot\") v)))
      (write-data prefs-file '((t:um 3) (t:late 4)))
      (cadr (boxes-of preferences:read))"
     "((\"Error unmarshalling t:um preference\" \"unpack: cannot\"))")
    ("(preferences:set-default 't:um 'none symbol?) (preferences:get 't:um)" "none")
    ;; a stored form converted when first got
    ("(preferences:set-un/marshall 't:late (lambda (v) v) (lambda (v) (if (eqv? v 4) (error 'unpack \"late\") v)))
      (preferences:set-default 't:late 0 number?)
      (boxes-of (lambda () (preferences:get 't:late)))"
     "(0 ((\"Error unmarshalling t:late preference\" \"unpack: late\")))")))

(check-table "exit"
  '(("(preferences:set 'framework:verify-exit #t) (set! asked 0)
      (list (answered \"Cancel\" exit:exit) asked)"
     "((#f ((\"Warning\" \"Are you sure you want to exit?\"))) 0)")
    ("(list (answered \"Exit\" exit:exit) asked)" "((#f ((\"Warning\" \"Are you sure you want to exit?\"))) 1)")
    ;; callbacks run most recent first; can-exit? stops at the first #f
    ("(preferences:set 'framework:verify-exit #f) (set! log '())
      (exit:insert-can?-callback (lambda () (note! 'older) #t))
      (exit:insert-can?-callback (lambda () (note! 'newer) #t))
      (list (exit:can-exit?) (reverse log))"
     "(#f (newer older))")
    ("(set! log '())
      (exit:insert-on-callback (lambda () (note! 'older)))
      (exit:insert-on-callback (lambda () (note! 'newer)))
      (exit:on-exit)
      (reverse log)"
     "(newer older)")
    ;; one exit at a time
    ("(remove-refusal) (set! log '())
      (exit:insert-can?-callback (lambda () (note! (exit:exit)) #f))
      (list (exit:exit) log)"
     "(#f (#f))")
    ("(exit:insert-can?-callback 5)" error "insert-can?-callback: expects argument of type <procedure (arity 0)>; given 5")))

;; the mixin form
(require-library "macro.ss" "framework")
(define named<%> (interface () name))
(define greeter<%> (interface () greet))
(define named% (class* object% (named<%>) () (public [name (lambda () "box")]) (sequence (super-init))))
(define greet-mixin
  (mixin (named<%>) (greeter<%>) (punctuation)
    (inherit name)
    (rename [super-name name])
    (public [greet (lambda () (string-append "hello " (name) punctuation))])
    (sequence (super-init))))

(check-table "mixin"
  `(("(send (make-object (greet-mixin named%) \"!\") greet)" "\"hello box!\"")
    ("(list (is-a? (make-object (greet-mixin named%) \".\") greeter<%>) (subclass? (greet-mixin named%) named%))" "(#t #t)")
    ("(mixin (5) () ())" error ,(format "mixin: expected interfaces for from and to, got: (5) ()~n"))
    ("(mixin (named<%>) () () (inherit name shout))"
     error "mixin: ivar `shout' not in any of (#<interface:named<%>>), but was referenced in definition")
    ("(mixin (named<%>) () () (rename [loud shout]))"
     error "mixin: ivar `shout' not in any of (#<interface:named<%>>), but was referenced in definition")
    ("(greet-mixin 5)" error "mixin: argument 5 not a class matching interfaces: (#<interface:named<%>>)")
    ("(greet-mixin object%)" error "mixin: argument #<class:object%> does not match #<interface:named<%>>")))

;; the colour model, in thousandths
(define (milli . vs) (map (lambda (v) (inexact->exact (round (* 1000 v)))) vs))
(check-table "color-model"
  '(("(call-with-values (lambda () (color-model:rgb->xyz 255 255 255)) milli)" "(95137 100000 108815)")
    ("(call-with-values (lambda () (color-model:rgb->xyz 255 0 0)) milli)" "(43194 22272 2025)")
    ("(call-with-values (lambda () (color-model:xyz->rgb 50 40 30)) milli)" "(211370 71015 67161)")
    ("(call-with-values (lambda () (call-with-values (lambda () (color-model:rgb->xyz 12 200 77)) color-model:xyz->rgb)) milli)"
     "(12000 200000 77000)")
    ("(milli (color-model:rgb-color-distance 255 255 255 0 0 0) (color-model:rgb-color-distance 255 0 0 0 255 0)
            (color-model:rgb-color-distance 192 192 192 255 192 203) (color-model:rgb-color-distance 10 20 30 11 20 30)
            (color-model:rgb-color-distance 10 20 30 10 20 30))"
     "(115381 276572 18282 1149 0)")
    ("(color-model:rgb-color-distance 1 2 3 4 5 'red)" error "rgb-color-distance: expects argument of type <real number>; given red")))

;; the bitmaps, lock.gif missing from the icons folder
(define (size-of b) (and b (list (send b get-width) (send b get-height))))
(check-table "icons"
  `(("invocation-errors" ,(format "~s" (format "WARNING: couldn't find ~a~n" (build-path icons-folder "lock.gif"))))
    ("(map (lambda (get) (size-of (get)))
           (list icon:get-anchor-bitmap icon:get-lock-bitmap icon:get-unlock-bitmap icon:get-autowrap-bitmap
                 icon:get-paren-highlight-bitmap icon:get-gc-on-bitmap icon:get-gc-off-bitmap))"
     "((16 16) #f (16 16) (12 12) (8 8) (16 16) (16 16))")
    ("(list (eq? (icon:get-anchor-bitmap) (icon:get-anchor-bitmap)) (eq? (icon:get-gc-on-bitmap) (icon:get-gc-off-bitmap))
            (send (icon:get-paren-highlight-bitmap) is-color?))"
     "(#t #f #f)")))

;; saving fails: a folder where the file goes; a converter that raises,
;; reported by the exit's callback
(define fail-once? #t)
(check-table "saving errors"
  '(("(delete-file prefs-file) (make-directory prefs-file)
      (let ([r (boxes-of preferences:save)]) (delete-directory prefs-file) (list (car r) (map car (cadr r))))"
     "(#f (\"Error saving preferences\"))")
    ("(preferences:set-un/marshall 't:fragile
        (lambda (v) (if fail-once? (begin (set! fail-once? #f) (error 'pack \"no\")) v))
        (lambda (v) v))
      (preferences:set-default 't:fragile 1 number?)
      (cadr (boxes-of exit:on-exit))"
     "((\"Saving Prefs\" \"Error saving preferences: pack: no\"))")
    ("(preferences:save) (saved-entry 't:fragile)" "(t:fragile 1)")))

;; a value that cannot be written back is left out of the file, named in
;; the box, and the other entries read back
(define unwritable-value (make-object object%))
(check-table "a value that cannot be written"
  `(("(preferences:set-default 't:unwritable unwritable-value (lambda (v) #t))
      (boxes-of preferences:save)"
     ,(format "~s" (list #t (list (list "Error saving preferences"
                                        (format "the value of t:unwritable cannot be written, so it is not saved: ~s~n"
                                                unwritable-value))))))
    ("(list (saved-entry 't:fragile) (saved-entry 't:unwritable) (eq? (preferences:get 't:unwritable) unwritable-value))"
     "((t:fragile 1) #f #t)")
    ;; written again once it can be
    ("(preferences:set 't:unwritable 'plain) (list (boxes-of preferences:save) (saved-entry 't:unwritable))"
     "((#t ()) (t:unwritable plain))")))
