;; The application of the payload: it loads its libraries and records the
;; arguments it was started with.
(require-library "startup.ss" "kvlib")
(require-library "startup.ss" "kvlib")

(define tolvin:startup-arguments (kv:startup-arguments))
