;; The framework's exceptions: exn below the system's exn, and the
;; preference errors below it.
(require-relative-library "frameworks.ss")
(unit/sig framework:exn^
  (import)
  (define-struct (exn #%struct:exn) ())
  (define-struct (unknown-preference struct:exn) ())
  (define-struct (during-preferences struct:exn) ()))
