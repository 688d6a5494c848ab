;; What the application asks of the libraries at start: the arguments it
;; was given, without empty ones.
(require-relative-library "lists.ss")
(define (kv:startup-arguments)
  (kv:filter (lambda (s) (positive? (string-length s))) (vector->list argv)))
kv:startup-arguments
