;; The signature of the command-line parser library.
(define-signature kvlib:command-line^
  (parse-command-line))
