;; The frame group: the frames of the framework with their serial
;; numbers, the active frame, the frames' "&Windows" menus (kept filled
;; with one item per frame, sorted without letter case), and the tests
;; and the action that the exit sequence installs for the last frame.
(require-relative-library "frameworks.ss")

(unit/sig framework:group^
  (import tolvin^
          [application : framework:application^]
          [preferences : framework:preferences^]
          kvlib:function^
          kvlib:file^)

  ;; the label of a frame in the Windows menus
  (define (frame-title f)
    (let ([l (send f get-label)])
      (if (or (not l) (string=? l "")) "Untitled" l)))

  (define (normal-path p)
    (with-handlers ([exn? (lambda (e) p)])
      (normal-case-path (normalize-path p))))

  (define %
    (class object% ()
      (private
        [frames '()]               ; (frame . serial), most recent first
        [next-serial 0]
        [active-frame #f]
        [todo-to-new-frames (lambda (f) (void))]
        [empty-test (lambda () #t)]
        [empty-callback (lambda () (void))]
        [mdi-parent #f]
        [windows-menus
         (lambda ()
           (let loop ([l frames])
             (cond [(null? l) '()]
                   [(ivar-in-interface? 'get-windows-menu (object-interface (caar l)))
                    (let ([m (send (caar l) get-windows-menu)])
                      (if m (cons m (loop (cdr l))) (loop (cdr l))))]
                   [else (loop (cdr l))])))]
        [update-windows-menus
         (lambda ()
           (let ([sorted (quicksort (map car frames)
                                    (lambda (a b) (string-ci<=? (frame-title a) (frame-title b))))])
             (for-each
              (lambda (menu)
                (for-each (lambda (i) (send i delete)) (send menu get-items))
                (for-each (lambda (f)
                            (make-object menu-item% (frame-title f) menu
                                         (lambda (item evt) (send f show #t))))
                          sorted))
              (windows-menus))))])
      (public
        [set-empty-callbacks (lambda (test callback) (set! empty-test test) (set! empty-callback callback))]
        [get-mdi-parent
         (lambda ()
           (when (and (preferences:get 'framework:windows-mdi) (not mdi-parent))
             (set! mdi-parent (make-object frame% (application:current-app-name) #f #f #f #f #f '(mdi-parent)))
             (send mdi-parent show #t))
           mdi-parent)]
        [frame-label-changed (lambda (f) (when (assq f frames) (update-windows-menus)))]
        [for-each-frame (lambda (f)
                          (for-each (lambda (x) (f (car x))) frames)
                          (let ([old todo-to-new-frames])
                            (set! todo-to-new-frames (lambda (frame) (old frame) (f frame)))))]
        [get-active-frame (lambda () (cond [active-frame active-frame]
                                           [(null? frames) #f]
                                           [else (caar frames)]))]
        [set-active-frame (lambda (f) (set! active-frame f))]
        [insert-frame
         (lambda (f)
           (unless (assq f frames)
             (set! next-serial (+ next-serial 1))
             (set! frames (cons (cons f next-serial) frames))
             (todo-to-new-frames f)
             (update-windows-menus)))]
        [can-remove-frame?
         (lambda (f)
           (if (and (assq f frames) (null? (cdr frames)))
               (empty-test)
               #t))]
        [remove-frame
         (lambda (f)
           (when (eq? f active-frame) (set! active-frame #f))
           (when (assq f frames)
             (set! frames (remq (assq f frames) frames))
             (update-windows-menus)
             (when (null? frames) (empty-callback))))]
        [clear
         (lambda ()
           (and (empty-test)
                (begin (set! frames '())
                       (set! active-frame #f)
                       (empty-callback)
                       #t)))]
        [get-frames (lambda () (map car frames))]
        [can-close-all? (lambda () (andmap (lambda (f) (send (car f) can-close?)) frames))]
        [on-close-all (lambda ()
                        (for-each (lambda (f) (send (car f) on-close) (send (car f) show #f)) frames))]
        [locate-file
         (lambda (name)
           (let ([target (normal-path name)])
             (let loop ([l frames])
               (cond [(null? l) #f]
                     [(let* ([f (caar l)]
                             [n (and (ivar-in-interface? 'get-editor (object-interface f))
                                     (send (send f get-editor) get-filename))])
                        (and n (string=? (normal-path n) target)))
                      (caar l)]
                     [else (loop (cdr l))]))))])
      (sequence (super-init))))

  (define the-frame-group #f)
  (define (get-the-frame-group)
    (unless the-frame-group (set! the-frame-group (make-object %)))
    the-frame-group))
