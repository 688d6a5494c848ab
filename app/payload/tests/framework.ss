;; The framework from the payload's registrations: every file of its
;; collection registered in order with its form, the exports bound after
;; requesting "framework.ss", and the preferences and exit.
;;   tolvin -mv -f framework.ss -- PAYLOAD-SOURCE-DIR PAYLOAD WORK-DIR WINDRIVER ICONS
;; WORK-DIR is made fresh: the private preferences folder (HOMEDRIVE and
;; HOMEPATH) and the collection directories the framework asks for, its
;; icons those of the folder ICONS but lock.gif.
(load "check.ss")
(load-relative "framework-support.ss")
(define source-dir (vector-ref argv 0))
(define payload (vector-ref argv 1))
(define work (path->complete-path (vector-ref argv 2)))
(define windriver (path->complete-path (vector-ref argv 3)))
(define icons (vector-ref argv 4))

(define home (fresh-folders work))
(define prefs-file (build-path home "tolvin.pre"))
(define icons-folder (build-path work "collects" "icons"))
(for-each (lambda (f) (copy-file (build-path icons f) (build-path icons-folder f)))
          '("anchor.gif" "unlock.gif" "recycle.gif" "return.xbm" "paren.xbm"))
;; the site defaults and the user's file this run starts with
(write-data (build-path work "collects" "defaults" "prefs.ss")
            '((framework:autosave-delay 60) (framework:file-dialogs nonsense) (tolvin:font-size 12)))
(write-data prefs-file
            '((framework:verify-exit #f) (framework:paren-match 5) (later:key (1 2)) (later:checked 17)))

(parameterize ([read-accept-compiled #t]) (load payload))
(current-library-collection-paths (list (build-path work "collects")))

(define manifest (with-input-from-file (build-path source-dir "manifest.ss") read))
(define framework-rows
  (let loop ([l (cadr (assq 'libraries manifest))])
    (cond [(null? l) '()]
          [(string=? (caar l) "framework") (cons (cdar l) (loop (cdr l)))]
          [else (loop (cdr l))])))

;; The collection's files in registration order: the file, its form (c
;; compiled, s source), then the names it binds globally once
;; "framework.ss" is requested.
(define framework-table
  '((app.ss c application:current-app-name)
    (autosave.ss c autosave:register)
    (canvas.ss c canvas:basic% canvas:basic-mixin canvas:basic<%> canvas:info% canvas:info-mixin canvas:info<%>
               canvas:wide-snip% canvas:wide-snip-mixin canvas:wide-snip<%>)
    (color-model.ss c color-model:rgb->xyz color-model:rgb-color-distance color-model:xyz->rgb)
    (editor.ss c editor:basic-mixin editor:basic<%> editor:keymap-mixin editor:keymap<%> editor:autowrap-mixin
               editor:autowrap<%> editor:info-mixin editor:info<%> editor:file-mixin editor:file<%>
               editor:backup-autosave-mixin editor:backup-autosave<%>)
    (exit.ss c exit:can-exit? exit:exit exit:frame-exiting exit:insert-can?-callback exit:insert-on-callback
             exit:on-exit)
    (exn.ss c exn:struct:exn exn:make-exn exn:exn? exn:make-unknown-preference exn:unknown-preference?
            exn:make-during-preferences exn:during-preferences?)
    (fileutil.ss c path-utils:generate-autosave-name path-utils:generate-backup-name)
    (frameworks.ss s)
    (finder.ss c finder:get-file finder:put-file finder:std-get-file finder:std-put-file finder:common-get-file
               finder:common-put-file finder:common-get-file-list finder:default-extension
               finder:dialog-parent-parameter finder:current-find-file-directory)
    (frame.ss c frame:basic% frame:info% frame:text-info% frame:pasteboard-info% frame:standard-menus%
              frame:editor% frame:text% frame:text-info-file% frame:searchable% frame:pasteboard%
              frame:pasteboard-info-file% frame:reorder-menus
              frame:basic-mixin frame:basic<%> frame:info-mixin frame:info<%> frame:text-info-mixin
              frame:text-info<%> frame:pasteboard-info-mixin frame:pasteboard-info<%> frame:editor-mixin
              frame:editor<%> frame:text-mixin frame:text<%> frame:pasteboard-mixin frame:pasteboard<%>
              frame:searchable-mixin frame:searchable<%> frame:file-mixin frame:file<%>)
    (framework.ss c expr->string regexp-match-exact? foldl filter quicksort pretty-print normalize-path
                  path-only filename-extension file-name-from-path dynamic-enable-break)
    (frameworkc.ss c)
    (frameworkp.ss c)
    (frameworkr.ss c)
    (gen-standard-menus.ss s)
    (group.ss c group:% group:get-the-frame-group)
    (guiutils.ss c)
    (guiutilsr.ss c gui-utils:cursor-delay gui-utils:delay-action gui-utils:get-choice gui-utils:get-clickback-delta
                  gui-utils:get-clicked-clickback-delta gui-utils:local-busy-cursor gui-utils:next-untitled-name
                  gui-utils:open-input-buffer gui-utils:read-snips/chars-from-text gui-utils:show-busy-cursor
                  gui-utils:text-snip<%> gui-utils:unsaved-warning)
    (guiutilss.ss s)
    (handler.ss c handler:edit-file handler:open-file handler:insert-format-handler handler:find-format-handler)
    (icon.ss c icon:get-paren-highlight-bitmap icon:get-autowrap-bitmap icon:get-lock-bitmap icon:get-unlock-bitmap
             icon:get-anchor-bitmap icon:get-gc-on-bitmap icon:get-gc-off-bitmap)
    (info.ss c)
    (keymap.ss c keymap:aug-keymap% keymap:aug-keymap-mixin keymap:canonicalize-keybinding-string
               keymap:make-meta-prefix-list keymap:send-map-function-meta keymap:get-global keymap:get-file
               keymap:get-search keymap:get-editor keymap:setup-global keymap:setup-file keymap:setup-search
               keymap:setup-editor keymap:call/text-keymap-initializer)
    (pasteboard.ss c pasteboard:basic% pasteboard:keymap% pasteboard:file% pasteboard:backup-autosave%
                   pasteboard:info%)
    (keys.ss c keys:get-shifted-key-list)
    (macro.ss s)
    (main.ss c)
    (mcache.ss c match-cache:%)
    (panel.ss c panel:single% panel:single-pane% panel:single-mixin panel:single-window-mixin panel:single<%>
              panel:single-window<%>)
    (paren.ss c paren:balanced? paren:forward-match paren:backward-match paren:skip-whitespace)
    (prefs-file.ss c prefs-file:get-preferences-filename)
    (prefs.ss c preferences:get preferences:set preferences:set-default preferences:add-callback
              preferences:set-un/marshall preferences:save preferences:read preferences:restore-defaults
              preferences:add-panel preferences:add-general-panel preferences:add-font-panel
              preferences:show-dialog preferences:hide-dialog)
    (scheme.ss c scheme:text% scheme:text-mixin scheme:text<%> scheme:get-keymap scheme:setup-keymap
               scheme:get-style-list scheme:get-wordbreak-map scheme:init-wordbreak-map scheme:add-preferences-panel)
    (sparen.ss c scheme-paren:balanced? scheme-paren:forward-match scheme-paren:backward-match
               scheme-paren:backward-containing-sexp)
    (splash.ss c)
    (standard-menus-items.ss s)
    (standard-menus.ss c frame:standard-menus<%> frame:standard-menus-mixin)
    (test.ss c test:button-push test:keystroke test:menu-select test:mouse-click test:new-window
             test:set-check-box!)
    (testr.ss c)
    (tests.ss s)
    (text.ss c text:basic% text:keymap% text:return% text:autowrap% text:file% text:clever-file-format%
             text:backup-autosave% text:searching% text:info% text:basic-mixin text:return-mixin
             text:clever-file-format-mixin text:searching-mixin text:info-mixin)
    (version.ss c version:version version:add-spec)))

(define kinds '((c . compiled) (s . source)))
(define (row-file row) (symbol->string (car row)))
(define present (filter-rows (lambda (row) (assoc (row-file row) framework-rows)) framework-table))
(define missing (filter-rows (lambda (row) (not (memq row present))) framework-table))

(check-table "registry"
  `(;; the manifest's framework rows are the table's rows that exist, in order
    ("(map car framework-rows)" ,(format "~s" (map row-file present)))
    ("(andmap (lambda (row) (eq? (cdr (assq (cadr row) kinds)) (cadr (assoc (row-file row) framework-rows)))) present)" "#t")
    ;; each is registered once, in that order, and the defaults' two files
    ("(andmap (lambda (row) (not (provide-library void (row-file row) \"framework\"))) present)" "#t")
    ("(equal? (registration-order payload \"framework\" (map row-file present)) (map row-file present))" "#t")
    ("(list (provide-library void \"README\" \"defaults\") (provide-library void \"prefs.ss\" \"defaults\"))" "(#f #f)")))

;; Message boxes: the framework takes the GUI's message-box when it is
;; invoked; this one records each box and shows it, and the program
;; answers it (framework-support.ss).
(define boxes '())
(define shown-message-box message-box)
(set! message-box
      (lambda (title text . rest)
        (set! boxes (append boxes (list (list title text))))
        (apply shown-message-box title text rest)))

;; without a "defaults" collection folder the invocation stops; the
;; registrations stay, and a later request runs them again
(define no-collects (list (build-path work "home")))
(check-table "invocation without the collection folders"
  '(("(with-handlers ([exn:i/o:filesystem? (lambda (e) (substring (exn-message e) 0 37))])
        (parameterize ([current-library-collection-paths no-collects]) (require-library \"framework.ss\" \"framework\")))"
     "\"collection-path: collection not found\"")
    ("(defined? 'preferences:get)" "#f")))

(define invocation-errors
  (let ([port (open-output-string)])
    (parameterize ([current-error-port port]) (require-library "framework.ss" "framework"))
    (get-output-string port)))

(check-table "exports"
  (map (lambda (row)
         (list (format "(unbound-names '~s)" (cddr row)) "()"))
       (filter-rows (lambda (row) (pair? (cddr row))) present)))

(check-table "files that give a value"
  '(("(let ([info (require-library \"info.ss\" \"framework\")])
        (list (info 'name (lambda () #f)) (equal? (info 'files void) (map row-file framework-table))
              (info 'other (lambda () 'none))))"
     "(\"Framework\" #t none)")
    ("(map (lambda (f) (unit/sig? (require-library/proc f \"framework\"))) '(\"frameworkc.ss\" \"frameworkp.ss\" \"frameworkr.ss\" \"prefs.ss\" \"exit.ss\"))"
     "(#t #t #t #t #t)")))

(define (missing-line)
  (if (null? missing)
      "every framework file is there"
      (apply string-append "not yet built:" (map (lambda (row) (string-append " " (row-file row))) missing))))
(display (missing-line))
(newline)

(load-relative "framework-prefs.ss")
(load-relative "framework-units.ss")
(load-relative "framework-dialog.ss")
(report)
;; the GUI runtime would wait for windows still shown
(exit 0)
