;; The gui-utils signature.
(define-signature framework:gui-utils^
  (cursor-delay delay-action get-choice get-clickback-delta get-clicked-clickback-delta
   local-busy-cursor next-untitled-name open-input-buffer read-snips/chars-from-text
   show-busy-cursor text-snip<%> unsaved-warning))
