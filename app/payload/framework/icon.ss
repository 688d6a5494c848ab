;; The framework's icons: bitmaps read from the collection "icons" (or
;; "kvlib" when there is none). A missing file is reported on the error
;; port and its bitmap is #f; the collector's bitmaps are read when the
;; first frame asks for them.
(require-relative-library "frameworks.ss")
(unit/sig framework:icon^
  (import tolvin^)

  (define icon-dir
    (with-handlers ([exn? (lambda (e) (collection-path "kvlib"))])
      (collection-path "icons")))

  (define (read-icon name)
    (let ([path (build-path icon-dir name)])
      (if (file-exists? path)
          (let ([b (make-object bitmap% path)])
            (and (send b ok?) b))
          (begin (fprintf (current-error-port) "WARNING: couldn't find ~a~n" path)
                 #f))))

  (define anchor (read-icon "anchor.gif"))
  (define lock (read-icon "lock.gif"))
  (define unlock (read-icon "unlock.gif"))
  (define autowrap (read-icon "return.xbm"))
  (define paren (read-icon "paren.xbm"))

  (define (get-anchor-bitmap) anchor)
  (define (get-lock-bitmap) lock)
  (define (get-unlock-bitmap) unlock)
  (define (get-autowrap-bitmap) autowrap)
  (define (get-paren-highlight-bitmap) paren)

  ;; recycle.gif while a collection runs, a blank of its size otherwise
  (define gc-bitmaps #f)
  (define (gc-pair)
    (unless gc-bitmaps
      (let ([on (read-icon "recycle.gif")])
        (set! gc-bitmaps
              (if on
                  (let ([off (make-object bitmap% (send on get-width) (send on get-height))]
                        [dc (make-object bitmap-dc%)])
                    (send dc set-bitmap off)
                    (send dc clear)
                    (send dc set-bitmap #f)
                    (cons on off))
                  (cons #f #f)))))
    gc-bitmaps)
  (define (get-gc-on-bitmap) (car (gc-pair)))
  (define (get-gc-off-bitmap) (cdr (gc-pair))))
