;; The framework: its units invoked and their exports defined globally with
;; the units' prefixes (preferences:get, exit:exit ...).
(require-relative-library "frameworks.ss")
(require-library "string.ss")
(require-library "function.ss")
(require-library "pretty.ss")
(require-library "file.ss")
(require-library "thread.ss")
(require-relative-library "tests.ss")
(require-library "invoke.ss")
(global-define-values/invoke-unit/sig
 framework^
 (compound-unit/sig
   (import [string : kvlib:string^]
           [function : kvlib:function^]
           [pretty : kvlib:pretty-print^]
           [file : kvlib:file^]
           [thread : kvlib:thread^])
   (link [gui : tolvin^ ((framework:gui-unit))]
         [framework : framework^
                    ((require-relative-library "frameworkr.ss") gui string function pretty file thread)])
   (export (open framework)))
 #f
 kvlib:string^ kvlib:function^ kvlib:pretty-print^ kvlib:file^ kvlib:thread^)
