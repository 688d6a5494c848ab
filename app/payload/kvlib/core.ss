;; The core libraries, their names defined globally.
(require-relative-library "pretty.ss")
(require-relative-library "file.ss")
(require-relative-library "function.ss")
(require-relative-library "string.ss")
(require-relative-library "compile.ss")
(require-relative-library "math.ss")
(require-relative-library "thread.ss")
