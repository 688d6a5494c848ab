;; Kept for programs that request it: the macros it named live in macro.ss.
(void)
(void)
(void)
