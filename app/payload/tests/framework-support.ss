;; Helpers of the framework's tests: private folders, data files, the
;; payload's registration order, and dialogs answered by the program.

(define (filter-rows keep? l)
  (cond [(null? l) '()] [(keep? (car l)) (cons (car l) (filter-rows keep? (cdr l)))] [else (filter-rows keep? (cdr l))]))

(define (delete-tree path)
  (cond
   [(directory-exists? path)
    (for-each (lambda (f) (delete-tree (build-path path f))) (directory-list path))
    (delete-directory path)]
   [(file-exists? path) (delete-file path)]))

;; WORK made fresh with home/ (the preferences folder, through HOMEDRIVE
;; and HOMEPATH) and the collection directories collects/defaults,
;; collects/framework and collects/icons; the home folder.
(define (fresh-folders work)
  (let ([work (path->complete-path work)])
    (delete-tree work)
    (make-directory work)
    (for-each (lambda (d) (make-directory (build-path work d))) '("home" "collects"))
    (for-each (lambda (d) (make-directory (build-path work "collects" d))) '("defaults" "framework" "icons"))
    (let ([home (build-path work "home")])
      (putenv "HOMEDRIVE" (substring home 0 2))
      (putenv "HOMEPATH" (substring home 2 (string-length home)))
      home)))

;; The framework's icons (the build's collects/icons, in FROM) copied into
;; WORK's collection "icons".
(define (copy-icons from work)
  (for-each (lambda (f)
              (let ([to (build-path work "collects" "icons" f)])
                (when (file-exists? to) (delete-file to))
                (copy-file (build-path from f) to)))
            (directory-list from)))

;; A fresh WORK folder with the icons from ICONS, the payload's
;; registrations loaded and the framework required from them, without the
;; exit question.
(define (start-framework payload work icons)
  (fresh-folders work)
  (copy-icons icons work)
  (parameterize ([read-accept-compiled #t]) (load payload))
  (current-library-collection-paths (list (build-path work "collects")))
  (require-library "framework.ss" "framework")
  (preferences:set 'framework:verify-exit #f))

(define (write-data path datum)
  (when (file-exists? path) (delete-file path))
  (with-output-to-file path (lambda () (write datum))))

(define (write-text path text)
  (when (file-exists? path) (delete-file path))
  (with-output-to-file path (lambda () (display text))))

(define (read-data path) (with-input-from-file path read))

;; The files of COLLECTION in the order the payload's records register
;; them: each record runs alone in a namespace of its own, where the one
;; key it added is the one that provide-library then refuses.
(define (registration-order payload collection files)
  (let ([p (open-input-file payload)])
    (let loop ([order '()])
      (let ([e (parameterize ([read-accept-compiled #t]) (read p))])
        (if (or (eof-object? e) (not (compiled-expression? e)))
            (begin (close-input-port p) (reverse order))
            (let ([added (parameterize ([current-namespace (make-namespace)])
                           (eval e)
                           (let find ([l files])
                             (cond [(null? l) #f]
                                   [(not (provide-library void (car l) collection)) (car l)]
                                   [else (find (cdr l))])))])
              (loop (if added (cons added order) order))))))))

(define (unbound-names names) (filter-rows (lambda (n) (not (defined? n))) names))

;; Dialogs answered by the program: every dialog that shows while THUNK
;; runs is recorded once as (title line ...), the labels of its messages in
;; order, and answered by the actions (answer title lines) gives, in turn:
;; hide (the dialog is hidden), or the arguments of a windriver command
;; (the path in the variable windriver), run from outside. The result: the
;; thunk's value and the records.
(define (press label) (lambda (title lines) (list (list "press" title label))))
(define (area-children a)
  (if (is-a? a area-container<%>) (send a get-children) '()))
(define (areas-below a)
  (cons a (apply append (map areas-below (area-children a)))))
(define (dialog-lines d)
  (map (lambda (m) (send m get-label))
       (filter-rows (lambda (a) (and (is-a? a message%) (string? (send a get-label)))) (areas-below d))))

;; Runs windriver without holding the other threads up.
(define (drive . args)
  (let* ([p (apply process* windriver args)] [control (list-ref p 4)])
    (close-input-port (car p))
    (close-output-port (cadr p))
    (close-input-port (list-ref p 3))
    (let wait () (when (eq? (control 'status) 'running) (sleep 0.05) (wait)))
    (control 'status)))

(define (with-dialogs-answered answer thunk)
  (let* ([seen '()]
         [done? #f]
         [watcher
          (thread
           (lambda ()
             (let loop ()
               (for-each
                (lambda (w)
                  (when (and (is-a? w dialog%) (send w is-shown?) (not (assq w seen)))
                    (set! seen (cons (list w (cons (send w get-label) (dialog-lines w))) seen))
                    (for-each (lambda (action) (if (eq? action 'hide) (send w show #f) (apply drive action)))
                              (answer (send w get-label) (dialog-lines w)))))
                (get-top-level-windows))
               (unless done? (sleep 0.05) (loop)))))])
    (let ([v (dynamic-wind void thunk (lambda () (set! done? #t)))])
      (thread-wait watcher)
      (list v (reverse (map cadr seen))))))
