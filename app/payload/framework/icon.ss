;; The framework's bitmaps, from the folder of the collection "icons" (or
;; "kvlib" when there is none): each loaded on first use, #f when its file
;; is missing or does not load.
(require-relative-library "frameworks.ss")
(unit/sig framework:icon^
  (import tolvin^)

  (define directory
    (with-handlers ([(lambda (e) (not (exn:misc:user-break? e))) (lambda (e) (collection-path "kvlib"))])
      (collection-path "icons")))

  (define (warn-missing name)
    (let ([path (build-path directory name)])
      (unless (file-exists? path)
        (fprintf (current-error-port) "WARNING: couldn't find ~a~n" path))))

  (for-each warn-missing '("anchor.gif" "lock.gif" "unlock.gif" "return.xbm" "paren.xbm"))

  ;; A getter of the bitmap in the file name of the given kind; the thunks
  ;; in first run before its first load.
  (define (bitmap-getter name kind . first)
    (let ([bitmap #f] [tried? #f])
      (lambda ()
        (unless tried?
          (set! tried? #t)
          (for-each (lambda (f) (f)) first)
          (let ([path (build-path directory name)])
            (when (file-exists? path)
              (let ([b (make-object bitmap% path kind)])
                (when (send b ok?) (set! bitmap b))))))
        bitmap)))

  (define get-anchor-bitmap (bitmap-getter "anchor.gif" 'gif))
  (define get-lock-bitmap (bitmap-getter "lock.gif" 'gif))
  (define get-unlock-bitmap (bitmap-getter "unlock.gif" 'gif))
  (define get-autowrap-bitmap (bitmap-getter "return.xbm" 'xbm))
  (define get-paren-highlight-bitmap (bitmap-getter "paren.xbm" 'xbm))
  ;; the collector's bitmap is first asked for when the first frame is made
  (define get-gc-on-bitmap (bitmap-getter "recycle.gif" 'gif (lambda () (warn-missing "recycle.gif"))))

  ;; What stands in the collector's place between collections: a bitmap of
  ;; the same size in the panels' colour.
  (define gc-off #f)
  (define (get-gc-off-bitmap)
    (let ([on (get-gc-on-bitmap)])
      (when (and on (not gc-off))
        (let* ([b (make-object bitmap% (send on get-width) (send on get-height))]
               [dc (make-object bitmap-dc%)])
          (send dc set-bitmap b)
          (send dc set-background (get-panel-background))
          (send dc clear)
          (send dc set-bitmap #f)
          (set! gc-off b)))
      (and on gc-off))))
