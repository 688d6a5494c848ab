;; The core units with the keys and test units.
(require-relative-library "frameworks.ss")
(compound-unit/sig
  (import [gui : tolvin^]
          [string : kvlib:string^]
          [function : kvlib:function^]
          [pretty : kvlib:pretty-print^]
          [file : kvlib:file^]
          [thread : kvlib:thread^]
          [prefs-file : framework:prefs-file^])
  (link [core : framework:core^
              ((require-relative-library "frameworkc.ss") gui string function pretty file thread prefs-file)]
        [keys : framework:keys^ ((require-relative-library "keys.ss"))]
        [test : framework:test^ ((require-relative-library "testr.ss") gui)])
  (export (open core) (unit keys) (unit test)))
