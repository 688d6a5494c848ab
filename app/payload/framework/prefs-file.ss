;; Where the preferences are kept: "tolvin.pre" in the user's preferences
;; folder.
(require-relative-library "frameworks.ss")
(unit/sig framework:prefs-file^
  (import)
  (define (get-preferences-filename)
    (build-path (find-system-path 'pref-dir) "tolvin.pre")))
