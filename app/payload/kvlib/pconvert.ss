;; Print conversion, by its long name.
(require-relative-library "pconver.ss")
