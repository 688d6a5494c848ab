;; The core macro libraries, their forms defined globally.
(require-relative-library "macro.ss")
(require-relative-library "defstru.ss")
(require-relative-library "invoke.ss")
(require-relative-library "synrule.ss")
