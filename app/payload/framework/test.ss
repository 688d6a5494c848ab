;; The GUI test drivers: their names defined globally.
(require-relative-library "tests.ss")
(require-library "invoke.ss" "kvlib")
(global-define-values/invoke-unit/sig framework:test^ (require-relative-library "testr.ss") test tolvin^)
