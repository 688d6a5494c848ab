;; The compression library: its names defined globally (over those of the
;; decompression library, which it imports).
(require-relative-library "inflate.ss")
(require-relative-library "deflateu.ss")
(require-relative-library "invoke.ss")
(global-define-values/invoke-unit/sig kvlib:deflate^ kvlib:deflate@ #f kvlib:inflate^)
