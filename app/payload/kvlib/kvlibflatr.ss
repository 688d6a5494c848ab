;; The whole library as one compound unit with flat names.
(require-relative-library "kvlibflats.ss")
(require-relative-library "compatu.ss")
(require-relative-library "pconveru.ss")
(require-relative-library "dateu.ss")
(require-relative-library "inflateu.ss")
(require-relative-library "deflateu.ss")
(require-relative-library "cmdlineu.ss")
(require-relative-library "restartu.ss")
(require-relative-library "transcru.ss")
(compound-unit/sig
  (import)
  (link [CORE : kvlib:core-flat^ ((require-relative-library "coreflatr.ss"))]
        [COMPAT : kvlib:compat^ (kvlib:compat@)]
        [PRINTCONVERT : kvlib:print-convert^ (kvlib:print-convert@)]
        [DATE : kvlib:date^ (kvlib:date@)]
        [INFLATE : kvlib:inflate^ (kvlib:inflate@)]
        [DEFLATE : kvlib:deflate^ (kvlib:deflate@ INFLATE)]
        [COMMANDLINE : kvlib:command-line^ (kvlib:command-line@)]
        [RESTART : kvlib:restart^ (kvlib:restart@)]
        [TRANSCRIPT : kvlib:transcript^ (kvlib:transcript@)])
  (export (open CORE)
          (open COMPAT)
          (open PRINTCONVERT)
          (open DATE)
          (open INFLATE)
          (open DEFLATE)
          (open COMMANDLINE)
          (open RESTART)
          (open TRANSCRIPT)))
