;; The list and function library, by its long name.
(require-relative-library "functio.ss")
