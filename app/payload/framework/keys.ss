;; The keys of a US keyboard that the shift key changes, as their
;; shifted characters: a binding written for the shifted character needs
;; no "s:" of its own.
(require-relative-library "frameworks.ss")
(unit/sig framework:keys^
  (import)
  (define shifted-keys
    '("~" "!" "@" "#" "$" "%" "^" "&" "*" "(" ")" "_" "+" "{" "}" "|" ":" "\"" "<" ">" "?"))
  (define (get-shifted-key-list) shifted-keys))
