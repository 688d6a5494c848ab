;; The core libraries as one compound unit with flat names.
(require-relative-library "coreflats.ss")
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
  (export (open PRETTY)
          (open FILE)
          (open FUNCTION)
          (open STRING)
          (open COMPILE)
          (open MATH)
          (open THREAD)))
