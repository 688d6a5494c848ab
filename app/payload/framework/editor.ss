;; The editor mixins and interfaces: edit-sequence bookkeeping and deferred
;; actions, keymaps, word wrap, file awareness, backups and autosave, and
;; the frame's info panel.
(require-relative-library "frameworks.ss")
(unit/sig framework:editor^
  (import [autosave : framework:autosave^]
          [finder : framework:finder^]
          [path-utils : framework:path-utils^]
          [keymap : framework:keymap^]
          [text : framework:text^]
          [pasteboard : framework:pasteboard^]
          [frame : framework:frame^]
          [preferences : framework:preferences^]
          tolvin^
          kvlib:file^)

  ;; obj's method name applied to args, when obj has that method; else #f
  (define (send-if obj name . args)
    (and (ivar-in-interface? name (object-interface obj))
         (apply (ivar/proc obj name) args)))

  ;; the editor holding the editor snip of e's administrator, or #f
  (define (enclosing-editor e)
    (let ([admin (send e get-admin)])
      (and (is-a? admin editor-snip-editor-admin<%>)
           (let* ([snip (send admin get-snip)] [snip-admin (and snip (send snip get-admin))])
             (and snip-admin (send snip-admin get-editor))))))

  ;; the frames that show an editor: the top-level windows of its canvases
  (define (editor-frames e)
    (let ([canvases (or (send-if e 'get-canvases) '())])
      (let loop ([l canvases] [acc '()])
        (if (null? l)
            (reverse acc)
            (let ([w (send (car l) get-top-level-window)])
              (loop (cdr l) (if (and w (not (memq w acc))) (cons w acc) acc)))))))

  ;; basic ------------------------------------------------------------------

  (define basic<%>
    (interface (editor<%>)
      has-focus? on-close get-top-level-window editing-this-file? run-after-edit-sequence
      extend-edit-sequence-queue local-edit-sequence? locked?))

  (define (basic-mixin %)
    (class* % (basic<%>) args
      (inherit get-admin refresh-delayed?)
      (rename [super-on-focus on-focus]
              [super-begin-edit-sequence begin-edit-sequence]
              [super-end-edit-sequence end-edit-sequence]
              [super-lock lock])
      (private
        [focus? #f]
        [depth 0]
        [queue '()]
        [tagged (make-hash-table)]
        [locked #f]
        ;; hands the queue outward, or runs it: tagged thunks first, then
        ;; the untagged ones in list order
        [flush-queue
         (lambda ()
           (let ([q queue] [t tagged])
             (set! queue '())
             (set! tagged (make-hash-table))
             (let ([outer (let loop ([e (enclosing-editor this)])
                            (cond [(not e) #f]
                                  [(and (is-a? e basic<%>) (send e local-edit-sequence?)) e]
                                  [else (loop (enclosing-editor e))]))])
               (if outer
                   (send outer extend-edit-sequence-queue q t)
                   (begin
                     (hash-table-for-each t (lambda (tag thunk) (thunk)))
                     (for-each (lambda (thunk) (thunk)) q))))))])
      (public
        [has-focus? (lambda () focus?)]
        [on-close (lambda () (void))]
        [editing-this-file? (lambda () #f)]
        [locked? (lambda () locked)]
        [local-edit-sequence? (lambda () (> depth 0))]
        [get-top-level-window
         (lambda ()
           (let loop ([e this])
             (let ([outer (enclosing-editor e)])
               (if outer
                   (loop outer)
                   (let ([c (or (send-if e 'get-canvas) (send-if e 'get-active-canvas))])
                     (and c (send c get-top-level-window)))))))]
        [extend-edit-sequence-queue
         (lambda (q t)
           (set! queue (append q queue))
           (hash-table-for-each t (lambda (tag thunk) (hash-table-put! tagged tag thunk))))]
        [run-after-edit-sequence
         (case-lambda
          [(thunk) (run-after-edit-sequence thunk #f)]
          [(thunk tag)
           (unless (and (procedure? thunk) (procedure-arity-includes? thunk 0))
             (error 'media-buffer::run-after-edit-sequence "expected procedure of arity zero, got: ~s~n" thunk))
           (unless (or (symbol? tag) (not tag))
             (error 'media-buffer::run-after-edit-sequence "expected second argument to be a symbol, got: ~s~n" tag))
           (cond
             [(not (refresh-delayed?)) (thunk)]
             [(> depth 0)
              (if tag
                  (hash-table-put! tagged tag thunk)
                  (set! queue (cons thunk queue)))]
             [else
              ;; delayed by an enclosing editor: the request goes there;
              ;; otherwise (no administrator, or the editor's own internal
              ;; sequence) nothing would flush a queue, so it runs now
              (let ([outer (enclosing-editor this)])
                (if (is-a? outer basic<%>)
                    (send outer run-after-edit-sequence thunk tag)
                    (thunk)))])
           (void)])])
      (override
        [on-focus (lambda (on?) (set! focus? on?) (super-on-focus on?))]
        [begin-edit-sequence
         (case-lambda
          [() (begin-edit-sequence #t)]
          [(undoable?) (set! depth (+ depth 1)) (super-begin-edit-sequence undoable?)])]
        [end-edit-sequence
         (lambda ()
           (set! depth (- depth 1))
           (when (< depth 0)
             (set! depth 0)
             (error 'end-edit-sequence "extra end-edit-sequence"))
           (super-end-edit-sequence)
           (when (= depth 0) (flush-queue)))]
        [lock (lambda (on?) (set! locked on?) (super-lock on?))]
        [on-new-box
         (lambda (type)
           (make-object editor-snip% (make-object (if (eq? type 'text) text:basic% pasteboard:basic%))))]
        [get-file
         (lambda (directory)
           (finder:get-file directory "Select file" #f "That filename does not have the right form."
                            (get-top-level-window)))]
        [put-file
         (lambda (directory name)
           (finder:put-file name directory #t "Select file" #f "That filename does not have the right form."
                            (get-top-level-window)))])
      (sequence (apply super-init args))))

  ;; keymap -----------------------------------------------------------------

  (define keymap<%> (interface (basic<%>) get-keymaps))

  (define (keymap-mixin %)
    (class* % (keymap<%>) args
      (inherit set-keymap)
      (public [get-keymaps (lambda () (list (keymap:get-global)))])
      (sequence
        (apply super-init args)
        (let ([k (make-object keymap:aug-keymap%)])
          (for-each (lambda (km) (send k chain-to-keymap km #f)) (send this get-keymaps))
          (set-keymap k)))))

  ;; autowrap ---------------------------------------------------------------

  (define autowrap<%> (interface (basic<%>)))

  (define (autowrap-mixin %)
    (class* % (autowrap<%>) args
      (rename [super-on-close on-close])
      (private [remove-callback void])
      (override [on-close (lambda () (remove-callback) (super-on-close))])
      (sequence
        (apply super-init args)
        (send-if this 'auto-wrap (preferences:get 'framework:auto-set-wrap?))
        (set! remove-callback
              (preferences:add-callback 'framework:auto-set-wrap?
                                        (lambda (key on?) (send-if this 'auto-wrap on?) #t))))))

  ;; file -------------------------------------------------------------------

  (define file<%> (interface (basic<%>)))

  ;; does the file exist without write permission?
  (define (read-only? name)
    (and name (file-exists? name)
         (with-handlers ([void (lambda (x) #f)])
           (not (memq 'write (file-or-directory-permissions name))))))

  (define (file-mixin %)
    (class* % (file<%>) args
      (inherit get-filename lock)
      (rename [super-get-keymaps get-keymaps]
              [super-after-save-file after-save-file]
              [super-after-load-file after-load-file]
              [super-set-filename set-filename])
      (private [lock-to-file (lambda () (lock (read-only? (get-filename))))])
      (override
        [editing-this-file? (lambda () #t)]
        [get-keymaps (lambda () (cons (keymap:get-file) (super-get-keymaps)))]
        [after-save-file (lambda (success?) (when success? (lock-to-file)) (super-after-save-file success?))]
        [after-load-file (lambda (success?) (when success? (lock-to-file)) (super-after-load-file success?))]
        [set-filename
         (case-lambda
          [(name) (set-filename name #f)]
          [(name temporary?)
           (super-set-filename name temporary?)
           (unless temporary?
             (let ([label (if name
                              (let-values ([(base last dir?)
                                            ;; a name in a folder that is not there stays as given
                                            (split-path (with-handlers ([void (lambda (x) name)]) (normalize-path name)))])
                                (if (string? last) last ""))
                              "")])
               (for-each (lambda (f) (when (is-a? f frame:editor<%>) (send f set-label label)))
                         (editor-frames this))))])])
      (sequence (apply super-init args))))

  ;; backup and autosave ----------------------------------------------------

  (define backup-autosave<%>
    (interface (basic<%>) backup? autosave? do-autosave remove-autosave))

  ;; seconds after which a backup is made again
  (define backup-age 604800)

  ;; The file's content when a save should leave a backup of it (no backup
  ;; named b yet, or b older than backup-age), else #f. The backup is
  ;; written only after the save succeeds, so a failed save leaves the
  ;; file and its backup as they were.
  (define (backup-content name)
    (let ([b (path-utils:generate-backup-name name)])
      (and (or (not (file-exists? b))
               (> (- (current-seconds) (file-or-directory-modify-seconds b)) backup-age))
           (with-handlers ([void (lambda (x) #f)])
             (call-with-input-file name
               (lambda (p)
                 (let ([s (read-string (max 1 (file-size name)) p)])
                   (if (eof-object? s) "" s))))))))

  ;; a failing backup is ignored
  (define (write-backup name content)
    (let ([b (path-utils:generate-backup-name name)])
      (with-handlers ([void void])
        (when (file-exists? b) (delete-file b))
        (call-with-output-file b (lambda (p) (display content p))))))

  (define (backup-autosave-mixin %)
    (class* % (backup-autosave<%>) args
      (inherit get-filename is-modified? save-file)
      (rename [super-on-save-file on-save-file]
              [super-after-save-file after-save-file]
              [super-on-change on-change]
              [super-set-modified set-modified]
              [super-on-close on-close])
      (private
        [autosave-file #f]
        [pending-backup #f] ; (name . content) until the save ends
        [out-of-date? #t]
        [autosave-error? #f]
        [autosaving? #t]
        [delete-autosave
         (lambda ()
           (when autosave-file
             (when (file-exists? autosave-file)
               (with-handlers ([void void]) (delete-file autosave-file)))
             (set! autosave-file #f)))])
      (public
        [backup? (lambda () #t)]
        [autosave? (lambda () autosaving?)]
        [remove-autosave delete-autosave]
        [do-autosave
         (lambda ()
           (when (and (send this autosave?) (not autosave-error?) (is-modified?)
                      (or (not autosave-file) out-of-date?))
             (let* ([orig (get-filename)]
                    [name (path-utils:generate-autosave-name orig)]
                    [ok? (with-handlers ([void (lambda (x) #f)]) (save-file name 'copy))])
               (if ok?
                   (begin (delete-autosave)
                          (set! autosave-file name)
                          (set! out-of-date? #f))
                   (begin
                     (message-box "Warning"
                                  (format "Error autosaving ~s.~n~a~n~a" (or orig "Untitled")
                                          "Autosaving is turned off" "until the file is saved."))
                     (set! autosave-error? #t))))))])
      (override
        [on-save-file
         (lambda (name format)
           (set! autosave-error? #f)
           (set! pending-backup
                 (and (send this backup?) (not (eq? format 'copy)) name (file-exists? name)
                      (let ([content (backup-content name)]) (and content (cons name content)))))
           (super-on-save-file name format))]
        [after-save-file
         (lambda (success?)
           (let ([b pending-backup])
             (set! pending-backup #f)
             (when (and b success?) (write-backup (car b) (cdr b))))
           (super-after-save-file success?))]
        [on-change (lambda () (set! out-of-date? #t) (super-on-change))]
        [set-modified
         (lambda (on?)
           (if on? (set! out-of-date? #t) (delete-autosave))
           (super-set-modified on?))]
        [on-close
         (lambda ()
           (delete-autosave)
           (set! autosaving? #f)
           (super-on-close))])
      (sequence
        (apply super-init args)
        (autosave:register this))))

  ;; info -------------------------------------------------------------------

  (define info<%> (interface (basic<%>)))

  ;; asks the editor's frame, when it is an info frame, after the edit sequence
  (define (tell-frame editor method tag)
    (send editor run-after-edit-sequence
          (lambda ()
            (let ([f (send editor get-top-level-window)])
              (when (and f (is-a? f frame:info<%>)) (method f))))
          tag))

  (define (info-mixin %)
    (class* % (info<%>) args
      (rename [super-lock lock])
      (override
        [lock (lambda (on?)
                (super-lock on?)
                (tell-frame this (lambda (f) (send f lock-status-changed)) 'framework:update-lock-icon))])
      (sequence (apply super-init args)))))
