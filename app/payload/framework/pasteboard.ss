;; The framework's pasteboard classes: the editor mixins over the
;; runtime's pasteboard%.
(require-relative-library "frameworks.ss")
(unit/sig framework:pasteboard^
  (import [editor : framework:editor^]
          [gui : tolvin^])
  (define basic% (editor:basic-mixin gui:pasteboard%))
  (define keymap% (editor:keymap-mixin basic%))
  (define file% (editor:file-mixin keymap%))
  (define backup-autosave% (editor:backup-autosave-mixin file%))
  (define info% (editor:info-mixin backup-autosave%)))
