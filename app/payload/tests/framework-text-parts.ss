;; The editor, keymap, text, pasteboard and Scheme units, linked here over
;; the framework's exports while framework.ss does not link them yet, with
;; small stand-ins of the file dialogs, frames and file handler.
;; Defines the names the editor tests use.
(define-signature framework-text-stand-ins^
  ((unit finder : framework:finder^) (unit frame : framework:frame^) (unit handler : framework:handler^)))

(define stand-ins@
  (compound-unit/sig
    (import)
    (link [finder : framework:finder^
                  ((unit/sig framework:finder^ (import)
                     (define (get-file . args) #f) (define (put-file . args) #f)
                     (define std-get-file get-file) (define std-put-file put-file)
                     (define common-get-file get-file) (define common-put-file put-file)
                     (define common-get-file-list get-file)
                     (define default-extension (make-parameter #f))
                     (define dialog-parent-parameter (make-parameter #f))
                     (define (current-find-file-directory . args) #f)))]
          [frame : framework:frame^
                 ((unit/sig framework:frame^ (import)
                    (define reorder-menus void)
                    (define basic<%> (interface ())) (define info<%> (interface ()))
                    (define text-info<%> (interface ())) (define pasteboard-info<%> (interface ()))
                    (define standard-menus<%> (interface ())) (define editor<%> (interface ()))
                    (define text<%> (interface ())) (define pasteboard<%> (interface ()))
                    (define file<%> (interface ())) (define searchable<%> (interface ()))
                    (define basic-mixin #f) (define basic% #f) (define info-mixin #f) (define info% #f)
                    (define text-info-mixin #f) (define text-info% #f) (define pasteboard-info-mixin #f)
                    (define pasteboard-info% #f) (define standard-menus-mixin #f) (define standard-menus% #f)
                    (define editor-mixin #f) (define editor% #f) (define text-mixin #f) (define text% #f)
                    (define pasteboard-mixin #f) (define pasteboard% #f) (define file-mixin #f)
                    (define text-info-file% #f) (define pasteboard-info-file% #f) (define searchable-mixin #f)
                    (define searchable% #f)))]
          [handler : framework:handler^
                   ((unit/sig framework:handler^ (import)
                      (define handler? void) (define handler-name void) (define handler-extension void)
                      (define handler-handler void) (define insert-format-handler void)
                      (define find-format-handler void) (define find-named-format-handler void)
                      (define edit-file void) (define open-file void)))])
    (export (unit finder) (unit frame) (unit handler))))

(unless (defined? 'scheme:text%)
  (let ([parts
         (invoke-unit/sig
          (compound-unit/sig
            (import [preferences : framework:preferences^] [path-utils : framework:path-utils^]
                    [match-cache : framework:match-cache^] [paren : framework:paren^]
                    [scheme-paren : framework:scheme-paren^] [color-model : framework:color-model^]
                    [gui-utils : framework:gui-utils^] [autosave : framework:autosave^]
                    [icon : framework:icon^] [file : kvlib:file^])
            (link [gui : tolvin^ ((framework:gui-unit))]
                  [s : framework-text-stand-ins^ (stand-ins@)]
                  [keymap : framework:keymap^
                          ((require-library "keymap.ss" "framework") preferences (s finder) (s handler) (s frame)
                                                                     scheme-paren gui)]
                  [editor : framework:editor^
                          ((require-library "editor.ss" "framework") autosave (s finder) path-utils keymap text
                                                                     pasteboard (s frame) preferences gui file)]
                  [text : framework:text^
                        ((require-library "text.ss" "framework") editor icon color-model keymap (s frame)
                                                                 preferences gui-utils gui)]
                  [pasteboard : framework:pasteboard^ ((require-library "pasteboard.ss" "framework") editor gui)]
                  [scheme : framework:scheme^
                          ((require-library "scheme.ss" "framework") preferences match-cache paren scheme-paren
                                                                     icon keymap text editor gui)]
                  [names : () ((unit/sig () (import [keymap : framework:keymap^] [text : framework:text^]
                                                    [scheme : framework:scheme^] [editor : framework:editor^]
                                                    [pasteboard : framework:pasteboard^])
                                 (list scheme:text% scheme:get-keymap text:basic% text:info% text:return%
                                       editor:basic<%> pasteboard:info%
                                       keymap:get-global keymap:get-file keymap:get-search keymap:get-editor
                                       keymap:canonicalize-keybinding-string keymap:make-meta-prefix-list
                                       keymap:call/text-keymap-initializer))
                               keymap text scheme editor pasteboard)])
            (export))
          (preferences : framework:preferences^) (path-utils : framework:path-utils^)
          (match-cache : framework:match-cache^) (paren : framework:paren^)
          (scheme-paren : framework:scheme-paren^) (color-model : framework:color-model^)
          (gui-utils : framework:gui-utils^) (autosave : framework:autosave^)
          (icon : framework:icon^) kvlib:file^)])
    (for-each (lambda (name value) (eval `(define ,name ',value)))
              '(scheme:text% scheme:get-keymap text:basic% text:info% text:return% editor:basic<%> pasteboard:info%
                keymap:get-global keymap:get-file
                keymap:get-search keymap:get-editor keymap:canonicalize-keybinding-string
                keymap:make-meta-prefix-list keymap:call/text-keymap-initializer)
              parts)))
