;; The gui-utils names defined globally, with the prefix gui-utils.
(require-relative-library "guiutilss.ss")
(require-library "invoke.ss")
(require-relative-library "frameworks.ss")
(global-define-values/invoke-unit/sig
 framework:gui-utils^
 (compound-unit/sig
   (import)
   (link [gui : tolvin^ ((framework:gui-unit))]
         [gui-utils : framework:gui-utils^ ((require-relative-library "guiutilsr.ss") gui)])
   (export (open gui-utils)))
 gui-utils)
