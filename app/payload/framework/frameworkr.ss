;; The whole framework: its parts with the preferences file's unit.
(require-relative-library "frameworks.ss")
(compound-unit/sig
  (import [gui : tolvin^]
          [string : kvlib:string^]
          [function : kvlib:function^]
          [pretty : kvlib:pretty-print^]
          [file : kvlib:file^]
          [thread : kvlib:thread^])
  (link [prefs-file : framework:prefs-file^ ((require-relative-library "prefs-file.ss"))]
        [parts : framework:parts^
               ((require-relative-library "frameworkp.ss") gui string function pretty file thread prefs-file)])
  (export (open parts) (unit prefs-file)))
