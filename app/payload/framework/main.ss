;; The framework's start: the defaults of its preferences, its exit
;; callbacks, and the preferences file read.
(require-relative-library "frameworks.ss")
(unit/sig framework:main^
  (import [preferences : framework:preferences^]
          [exit : framework:exit^]
          [group : framework:group^]
          tolvin^)

  (define (symbol-in . choices) (lambda (v) (and (memq v choices) #t)))

  ;; framework:tabify: keyword -> define, begin or lambda; stored as a list
  ;; of (keyword kind) lists.
  (define tabify-kinds
    '((define define defmacro define-macro define-values define-signature define-syntax define-schema)
      (begin cond begin begin0 delay unit compound-unit compound-unit/sig public private override inherit
             sequence)
      (lambda lambda let let* letrec recur let/cc let/ec letcc catch let-syntax letrec-syntax syntax-case
              let-signature fluid-let let-struct let-macro let-values let*-values case when unless match
              let-enumerate class class* class-asi class-asi* class*/names class/d class/d* class/d*/names rec
              make-object mixin define-some do opt-lambda send* define-record local shared unit/sig unit/lang
              with-handlers interface parameterize call-with-input-file with-input-from-file
              with-input-from-port call-with-output-file with-output-to-file with-output-to-port)))

  (define (default-tabify)
    (let ([table (make-hash-table)])
      (for-each (lambda (row) (for-each (lambda (k) (hash-table-put! table k (car row))) (cdr row)))
                tabify-kinds)
      table))

  (preferences:set-un/marshall
   'framework:tabify
   (lambda (table) (hash-table-map table list))
   (lambda (stored)
     (let ([table (make-hash-table)])
       (for-each (lambda (entry) (hash-table-put! table (car entry) (cadr entry))) stored)
       table)))
  (preferences:set-default 'framework:tabify (default-tabify) hash-table?)

  (for-each (lambda (key) (preferences:set-default key #t boolean?))
            '(framework:search-using-dialog? framework:menu-bindings framework:auto-set-wrap?
              framework:show-status-line framework:display-line-numbers framework:line-offsets
              framework:highlight-parens framework:fixup-parens framework:paren-match framework:autosaving-on?
              framework:verify-exit framework:delete-forward? framework:exit-when-no-frames))
  (for-each (lambda (key) (preferences:set-default key #f boolean?))
            '(framework:windows-mdi framework:verify-change-format framework:show-periods-in-dirlist))
  (preferences:set-default 'framework:print-output-mode 'standard (symbol-in 'standard 'postscript))
  (preferences:set-default 'framework:file-dialogs 'std (symbol-in 'std 'common))
  (preferences:set-default 'framework:autosave-delay 300 number?)
  (preferences:set-default 'framework:defaultFontSize 10 number?)

  ;; Most recent first: the preferences are saved before the frames close.
  ;; The frame group's part: the test for its last frame, the action when
  ;; that frame has gone, and closing every frame during an exit, all under
  ;; one guard, so that closing the frames of an exit starts no second one.
  (define guarded? #f)
  (define (guarded answer thunk)
    (if guarded?
        answer
        (dynamic-wind (lambda () (set! guarded? #t)) thunk (lambda () (set! guarded? #f)))))
  (define (exit-when-no-frames?) (preferences:get 'framework:exit-when-no-frames))
  (let ([frames (group:get-the-frame-group)])
    (send frames set-empty-callbacks
          (lambda () (guarded #t (lambda () (or (not (exit-when-no-frames?)) (exit:can-exit?)))))
          (lambda () (guarded (void) (lambda ()
                                       (when (exit-when-no-frames?)
                                         (exit:on-exit)
                                         (queue-callback (lambda () (#%exit))))))))
    (exit:insert-can?-callback (lambda () (guarded #t (lambda () (send frames can-close-all?)))))
    (exit:insert-on-callback (lambda () (guarded (void) (lambda () (send frames on-close-all))))))

  ;; inserted after the frames' callback, so the preferences are saved first
  (exit:insert-on-callback
   (lambda ()
     (with-handlers ([(lambda (e) (not (exn:misc:user-break? e)))
                      (lambda (e)
                        (message-box "Saving Prefs"
                                     (format "Error saving preferences: ~a" (if (exn? e) (exn-message e) e))))])
       (preferences:save))))

  (preferences:read)
  (preferences:set 'framework:exit-when-no-frames #t)

  ;; The font keys get their defaults after the file is read, so their
  ;; values from it are checked when first got.
  (for-each (lambda (family)
              (preferences:set-default (string->symbol (string-append "framework:" family)) "Default Value"
                                       string?))
            '("Default" "Decorative" "Modern" "Roman" "Script" "Swiss")))
