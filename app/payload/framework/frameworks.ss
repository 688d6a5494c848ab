;; The framework's signatures: one per unit, named framework:X^, and the
;; signatures of the whole. The units import the GUI (tolvin^) and the
;; kvlib libraries they use by their signatures. A unit's exports become global variables named
;; with the unit's prefix and a colon (preferences:get, frame:basic%).
;;
;; The frame group offers main.ss the hook of the exit sequence: its method
;; set-empty-callbacks (test action) installs the test whether the last
;; frame may go and the action run when it has gone; main.ss guards both,
;; and the group's can-close-all? and on-close-all as exit callbacks, with
;; one guard.

(require-library "strings.ss")
(require-library "functios.ss")
(require-library "prettys.ss")
(require-library "files.ss")
(require-library "threads.ss")
(require-relative-library "guiutilss.ss")
(require-relative-library "tests.ss")

;; (framework:gui-unit): a unit with the GUI's signature tolvin^ whose
;; names hold the values of the global variables of those names when it is
;; invoked, #f for a name the GUI does not define.
(define-macro framework:gui-unit
  (lambda ()
    `(unit/sig tolvin^
       (import)
       ,@(map (lambda (name)
                `(define ,name (if (defined? ',name) (global-defined-value ',name) #f)))
              (vector->list (vector-ref (local-expansion-time-value 'tolvin^) 2))))))

(define-signature framework:application^ (current-app-name))

(define-signature framework:version^ (version add-spec))

;; exn derives from the system's exn; unknown-preference and
;; during-preferences from exn.
(define-signature framework:exn^
  ((struct exn ()) (struct unknown-preference ()) (struct during-preferences ())))

(define-signature framework:prefs-file^ (get-preferences-filename))

(define-signature framework:preferences^
  (get set set-default add-callback set-un/marshall
   save read restore-defaults
   add-panel add-general-panel add-font-panel show-dialog hide-dialog))

(define-signature framework:exit^
  (can-exit? exit frame-exiting insert-can?-callback insert-on-callback on-exit))

(define-signature framework:color-model^ (rgb->xyz rgb-color-distance xyz->rgb))

(define-signature framework:icon^
  (get-paren-highlight-bitmap get-autowrap-bitmap get-lock-bitmap get-unlock-bitmap
   get-anchor-bitmap get-gc-on-bitmap get-gc-off-bitmap))

(define-signature framework:autosave^ (register))

(define-signature framework:path-utils^ (generate-autosave-name generate-backup-name))

(define-signature framework:match-cache^ (%))

(define-signature framework:paren^ (balanced? forward-match backward-match skip-whitespace))

(define-signature framework:scheme-paren^
  (paren-pairs quote-pairs comments forward-match backward-match balanced? backward-containing-sexp))

(define-signature framework:keymap^
  (aug-keymap<%> aug-keymap-mixin aug-keymap%
   canonicalize-keybinding-string make-meta-prefix-list send-map-function-meta
   get-global get-file get-search get-editor
   setup-global setup-file setup-search setup-editor
   call/text-keymap-initializer))

(define-signature framework:editor^
  (basic<%> basic-mixin keymap<%> keymap-mixin autowrap<%> autowrap-mixin
   info<%> info-mixin file<%> file-mixin backup-autosave<%> backup-autosave-mixin))

(define-signature framework:text^
  (basic<%> basic-mixin basic% keymap% return<%> return-mixin return% autowrap% file%
   clever-file-format<%> clever-file-format-mixin clever-file-format% backup-autosave%
   searching<%> searching-mixin searching% info<%> info-mixin info%))

(define-signature framework:pasteboard^ (basic% keymap% file% backup-autosave% info%))

(define-signature framework:scheme^
  (text<%> text-mixin text% get-keymap setup-keymap get-style-list get-wordbreak-map
   init-wordbreak-map add-preferences-panel))

(define-signature framework:group^ (% get-the-frame-group))

(define-signature framework:canvas^
  (basic<%> basic-mixin basic% info<%> info-mixin info% wide-snip<%> wide-snip-mixin wide-snip%))

(define-signature framework:panel^
  (single<%> single-mixin single% single-pane% single-window<%> single-window-mixin))

(define-signature framework:frame^
  (reorder-menus
   basic<%> basic-mixin basic% info<%> info-mixin info% text-info<%> text-info-mixin text-info%
   pasteboard-info<%> pasteboard-info-mixin pasteboard-info%
   standard-menus<%> standard-menus-mixin standard-menus%
   editor<%> editor-mixin editor% text<%> text-mixin text% pasteboard<%> pasteboard-mixin pasteboard%
   file<%> file-mixin text-info-file% pasteboard-info-file% searchable<%> searchable-mixin searchable%))

(define-signature framework:finder^
  (get-file put-file std-get-file std-put-file common-get-file common-put-file common-get-file-list
   default-extension dialog-parent-parameter current-find-file-directory))

(define-signature framework:handler^
  (handler? handler-name handler-extension handler-handler
   insert-format-handler find-format-handler find-named-format-handler edit-file open-file))

(define-signature framework:keys^ (get-shifted-key-list))

(define-signature framework:main^ ())

;; The whole: the core units (frameworkc.ss), then with the keys and test
;; units (frameworkp.ss), then with the preferences-file unit
;; (frameworkr.ss), which framework.ss invokes. A unit is listed here once
;; it is linked.
(define-signature framework:core^
  ((unit application : framework:application^)
   (unit version : framework:version^)
   (unit exn : framework:exn^)
   (unit preferences : framework:preferences^)
   (unit exit : framework:exit^)
   (unit color-model : framework:color-model^)
   (unit gui-utils : framework:gui-utils^)
   (unit icon : framework:icon^)
   (unit group : framework:group^)
   (unit finder : framework:finder^)
   (unit panel : framework:panel^)
   (unit autosave : framework:autosave^)
   (unit path-utils : framework:path-utils^)
   (unit match-cache : framework:match-cache^)
   (unit paren : framework:paren^)
   (unit scheme-paren : framework:scheme-paren^)
   (unit handler : framework:handler^)
   (unit keymap : framework:keymap^)
   (unit editor : framework:editor^)
   (unit text : framework:text^)
   (unit pasteboard : framework:pasteboard^)
   (unit scheme : framework:scheme^)
   (unit frame : framework:frame^)
   (unit canvas : framework:canvas^)))

(define-signature framework:parts^
  ((open framework:core^)
   (unit keys : framework:keys^)
   (unit test : framework:test^)))

(define-signature framework^
  ((open framework:parts^)
   (unit prefs-file : framework:prefs-file^)))
