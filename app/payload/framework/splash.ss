;; The start-up splash: (splash title picture-file total) shows a window
;; titled title, centred, with the picture (when the file loads) above a
;; progress gauge that counts to total, and answers two procedures: the
;; first moves the gauge one step on (never past total), the second closes
;; the window.
(lambda (title picture-file total)
  (unless (string? title) (raise-type-error 'splash "string" title))
  (unless (or (not picture-file) (string? picture-file)) (raise-type-error 'splash "string or #f" picture-file))
  (unless (and (integer? total) (exact? total) (positive? total))
    (raise-type-error 'splash "exact positive integer" total))
  (let* ([picture (and picture-file (file-exists? picture-file)
                       (let ([b (make-object bitmap% picture-file)]) (and (send b ok?) b)))]
         [window (make-object frame% title #f #f #f #f #f '(no-resize-border))]
         [panel (make-object vertical-panel% window)]
         [count 0])
    (when picture (make-object message% picture panel))
    (let ([gauge (make-object gauge% #f total panel)])
      (send window center)
      (send window show #t)
      (values (lambda ()
                (when (< count total)
                  (set! count (+ count 1))
                  (send gauge set-value count)))
              (lambda () (send window show #f))))))
