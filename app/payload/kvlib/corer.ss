;; The core libraries as one compound unit.
(require-relative-library "cores.ss")
(require-relative-library "prettyu.ss")
(require-relative-library "fileu.ss")
(require-relative-library "functiou.ss")
(require-relative-library "stringu.ss")
(require-relative-library "compileu.ss")
(require-relative-library "mathu.ss")
(require-relative-library "threadu.ss")
(compound-unit/sig
  (import)
  (link [PRETTY : kvlib:pretty-print^ (kvlib:pretty-print@)]
        [FILE : kvlib:file^ (kvlib:file@)]
        [FUNCTION : kvlib:function^ (kvlib:function@)]
        [STRING : kvlib:string^ (kvlib:string@)]
        [COMPILE : kvlib:compile^ (kvlib:compile@)]
        [MATH : kvlib:math^ (kvlib:math@)]
        [THREAD : kvlib:thread^ (kvlib:thread@)])
  (export (unit PRETTY pretty)
          (unit FILE file)
          (unit FUNCTION function)
          (unit STRING string)
          (unit COMPILE compile)
          (unit MATH math)
          (unit THREAD thread)))
