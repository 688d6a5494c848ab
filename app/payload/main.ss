;; The application of the payload: it loads its libraries and records the
;; arguments it was started with.
(require-library "function.ss" "kvlib")
(require-library "function.ss" "kvlib")

(define tolvin:startup-arguments
  (filter (lambda (s) (positive? (string-length s))) (vector->list argv)))
