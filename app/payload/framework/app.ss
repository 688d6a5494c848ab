;; The application's name, shown in frame titles and the About box.
(require-relative-library "frameworks.ss")
(unit/sig framework:application^
  (import)
  (define current-app-name
    (make-parameter "Tolvin"
                    (lambda (name)
                      (unless (string? name) (error 'current-app-name "the app name must be a string"))
                      name))))
