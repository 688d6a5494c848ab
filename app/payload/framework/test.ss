;; The GUI test drivers defined globally, with the prefix test.
(require-relative-library "tests.ss")
(require-library "invoke.ss")
(require-relative-library "frameworks.ss")
(global-define-values/invoke-unit/sig
 framework:test^
 (compound-unit/sig
   (import)
   (link [gui : tolvin^ ((framework:gui-unit))]
         [test : framework:test^ ((require-relative-library "testr.ss") gui)])
   (export (open test)))
 test)
