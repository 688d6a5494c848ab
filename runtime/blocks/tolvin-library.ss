;; The GUI library: given the primitive unit, it links the library unit to
;; it, invokes the result once and answers the installer, a procedure of no
;; arguments that defines the library's names in the current namespace.
;;
;; The library unit is made of the files named below, taken in when this
;; block is compiled. It defines the names of its export list; the other
;; names of tolvin^ are the primitive unit's entries, passed through under
;; their own names. Names of tolvin^ that neither defines stay unbound.
(#%let-macro signature-names
  ;; the names of a signature, known when this block is compiled
  (#%lambda (signature)
    (#%list (#%quote #%quote)
            (#%vector->list (#%vector-ref (#%local-expansion-time-value signature) 2))))
(#%let-macro include-library
  ;; the expressions of files beside this block, spliced in
  (#%lambda files
    (#%cons (#%quote #%begin)
            (#%apply #%append
                     (#%map (#%lambda (file)
                              (#%with-input-from-file (#%string-append block-directory file)
                                (#%lambda ()
                                  (#%let loop ([acc (#%quote ())])
                                    (#%let ([e (#%read)])
                                      (#%if (#%eof-object? e) (#%reverse acc) (loop (#%cons e acc))))))))
                            files))))
(#%let-macro entry-point
  ;; (entry-point args body ...): a procedure whose body runs inside the monitor
  (#%lambda (args . body) `(#%lambda ,args (as-entry (#%lambda () ,@body))))
(#%let-macro library-unit
  ;; (imports exports file ...): the import descriptions, the exports and
  ;; the unit. An import is a primitive's name, or (local-name name) for a
  ;; primitive that the library replaces by a definition of its own.
  (#%lambda (imports exports . files)
    `(#%list (#%quote ,imports) (#%quote ,exports)
             (#%unit (import ,@(#%map (#%lambda (i) (#%if (#%pair? i) (#%car i) i)) imports))
                     (export ,@exports)
                     (include-library ,@files))))
  (#%lambda (primitives)
    (#%letrec ([primitive-unit (#%list (#%quote #%quote) primitives)]
               ;; Linking fails at once for a name the unit does not export.
               [exported?
                (#%lambda (name)
                  (with-handlers ([exn:unit? (#%lambda (e) #f)])
                    (#%eval `(#%compound-unit
                              (import)
                              (link [p (,primitive-unit)]
                                    [u ((#%unit (import ,name) (export)) (p ,name))])
                              (export)))
                    #t))]
               [filter
                (#%lambda (ok? l)
                  (#%cond
                   [(#%null? l) l]
                   [(ok? (#%car l)) (#%cons (#%car l) (filter ok? (#%cdr l)))]
                   [else (filter ok? (#%cdr l))]))]
               [source (#%lambda (i) (#%if (#%pair? i) (#%cadr i) i))])
      (#%let* ([library
                (library-unit
                 (application-file-handler application-quit-handler (primitive-button% button%)
                  (primitive-canvas% canvas%) (primitive-check-box% check-box%) control-event% current-eventspace cursor%
                  (primitive-dialog% dialog%) file-selector (primitive-frame% frame%) display-size
                  (primitive-get-top-level-windows get-top-level-windows) in-atomic-region key-event%
                  label->plain-label location->window (primitive-message% message%) middle-queue-key
                  (primitive-menu% menu%) (primitive-menu-bar% menu-bar%) (primitive-menu-item% menu-item%)
                  id-to-menu-item keymap% set-menu-tester
                  mouse-event% object% (primitive-panel% panel%) queue-callback (primitive-radio-box% radio-box%)
                  shortcut-visible-in-label? window%
                  (primitive-slider% slider%) (primitive-gauge% gauge%) (primitive-choice% choice%)
                  (primitive-list-box% list-box%) bitmap% font% color% ps-setup% current-ps-setup
                  (primitive-get-color-from-user get-color-from-user) (primitive-get-font-from-user get-font-from-user)
                  (primitive-play-sound play-sound) yield style-delta%
                  (primitive-editor-canvas% editor-canvas%) (primitive-text% text%) (primitive-pasteboard% pasteboard%)
                  (primitive-editor-snip% editor-snip%) (primitive-editor<%> editor<%>)
                  (primitive-bitmap-dc% bitmap-dc%) (primitive-post-script-dc% post-script-dc%)
                  (primitive-printer-dc% printer-dc%) (primitive-register-collecting-blit register-collecting-blit)
                  (primitive-unregister-collecting-blit unregister-collecting-blit) set-editor-snip-maker
                  set-text-editor-maker set-pasteboard-editor-maker add-text-keymap-functions
                  eventspace? make-eventspace)
                 (area-container-window<%> area-container<%> area<%> button% canvas% check-box% dialog% frame%
                  get-display-size get-top-level-edit-target-window get-top-level-focus-window get-top-level-windows
                  get-file get-text-from-user grow-box-spacer-pane% horizontal-pane% horizontal-panel% message%
                  menu-item<%> labelled-menu-item<%> selectable-menu-item<%> menu-item-container<%> menu-item%
                  checkable-menu-item% separator-menu-item% menu% popup-menu% menu-bar%
                  append-editor-operation-menu-items append-editor-font-menu-items
                  message-box pane% panel% put-file radio-box% send-message-to-window subarea<%> subwindow<%>
                  top-level-window<%> vertical-pane%
                  vertical-panel% window<%>
                  control<%> list-control<%> slider% gauge% choice% list-box% text-field%
                  get-file-list get-choices-from-user get-ps-setup-from-user get-color-from-user get-font-from-user
                  get-window-text-extent play-sound sleep/yield get-family-builtin-face
                  canvas<%> editor-canvas% text% pasteboard% editor-snip% editor<%> bitmap-dc% post-script-dc%
                  printer-dc% register-collecting-blit unregister-collecting-blit current-text-keymap-initializer
                  graphical-read-eval-print-loop)
                 "library-base.ss" "library-containers.ss" "library-windows.ss" "library-editors.ss"
                 "library-controls.ss" "library-dialogs.ss" "library-utilities.ss" "library-menus.ss")]
               [imports (#%car library)]
               [own (#%cadr library)]
               [passed (filter (#%lambda (n) (#%and (#%not (#%memq n own)) (exported? n)))
                               (signature-names tolvin^))]
               ;; a primitive that is not there yet reaches the library as #f
               [missing (filter (#%lambda (n) (#%not (exported? n))) (#%map source imports))]
               ;; the primitive unit, the stand-ins of missing primitives and the library
               [links `([p (,primitive-unit)]
                        [d ((#%unit (import) (export ,@missing)
                              ,@(#%map (#%lambda (n) `(#%define ,n #f)) missing)))]
                        [l ((#%quote ,(#%caddr library))
                            ,@(#%map (#%lambda (i)
                                       (#%list (#%if (#%memq (source i) missing) (#%quote d) (#%quote p))
                                               (source i)))
                                     imports))])]
               [values (#%invoke-unit
                        (#%eval `(#%compound-unit
                                  (import)
                                  (link ,@links
                                        [u ((#%unit (import ,@passed ,@own) (export) (#%list ,@passed ,@own))
                                            (p ,@passed) (l ,@own))])
                                  (export))))]
               ;; tolvin@ links the same units again, into a fresh library;
               ;; it exports every name of tolvin^, itself included (a name
               ;; that neither unit defines is #f there)
               [self (#%box #f)]
               [others (filter (#%lambda (n) (#%not (#%or (#%memq n passed) (#%memq n own))))
                               (signature-names tolvin^))]
               [fresh (#%eval `(#%compound-unit
                                (import)
                                (link ,@links
                                      [s ((#%unit (import) (export ,@others)
                                            ,@(#%map (#%lambda (n)
                                                       (#%if (#%eq? n (#%quote tolvin@))
                                                             `(#%define tolvin@ (#%unbox (#%quote ,self)))
                                                             `(#%define ,n #f)))
                                                     others)))])
                                (export (p ,@passed) (l ,@own) (s ,@others))))]
               [names (#%append passed own (#%list (#%quote tolvin@)))])
        (#%set-box! self (unit->unit/sig fresh (import) tolvin^))
        (#%lambda ()
          (#%for-each (#%lambda (name value) (#%global-defined-value name value))
                      names (#%append values (#%list (#%unbox self))))))))))))
