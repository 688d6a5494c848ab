;; Writes standard-menus.ss from standard-menus-items.ss:
;;   lumex gen-standard-menus.ss ITEMS OUTPUT
;; The result is a unit whose invocation gives the two values
;; standard-menus<%> and standard-menus-mixin; frame.ss invokes it with the names it imports.

(define items-file (vector-ref argv 0))
(define output (vector-ref argv 1))

(define (sym . parts)
  (string->symbol
   (apply string-append (map (lambda (p) (if (symbol? p) (symbol->string p) p)) parts))))

;; names of one menu's methods and fields
(define (menu-getter m) (sym "get-" m "-menu"))
(define (menu-field m) (sym m "-menu"))
(define (method m i . suffix) (apply sym m "-menu:" i suffix))
(define (item-field m i) (method m i "-item"))
(define (item-getter m i) (sym m "-menu:get-" i "-item"))

(define (menu-name m) (cadr m))
(define (menu-label m) (caddr m))
(define (menu-demand m)
  (let ([d (assq 'on-demand (cdddr m))]) (if d (cadr d) '(lambda (item) (void)))))
(define (menu-entries m)
  (let loop ([l (cdddr m)])
    (cond [(null? l) '()]
          [(eq? (caar l) 'on-demand) (loop (cdr l))]
          [else (cons (car l) (loop (cdr l)))])))
(define (item? e) (eq? (car e) 'item))
(define (entry-name e) (cadr e))
(define (item-base e) (list-ref e 2))
(define (item-suffix e) (list-ref e 3))
(define (item-shortcut e) (list-ref e 4))
(define (item-help e) (list-ref e 5))
(define (item-default e) (list-ref e 6))
(define (item-string e) (if (> (length e) 7) (list-ref e 7) ""))

(define (append-map f l) (apply append (map f l)))

(define (interface-names m)
  (let ([n (menu-name m)])
    (cons (menu-getter n)
          (append-map
           (lambda (e)
             (if (item? e)
                 (let ([i (entry-name e)])
                   (list (method n i) (method n i "-string") (method n i "-help-string")
                         (method n i "-on-demand") (item-getter n i)))
                 (list (method n (entry-name e)))))
           (menu-entries m)))))

(define (public-clauses m)
  (let ([n (menu-name m)])
    (cons `[,(menu-getter n) (lambda () ,(menu-field n))]
          (append-map
           (lambda (e)
             (if (item? e)
                 (let ([i (entry-name e)])
                   `([,(method n i) ,(item-default e)]
                     [,(method n i "-string") (lambda () ,(item-string e))]
                     [,(method n i "-help-string") (lambda () ,(item-help e))]
                     [,(method n i "-on-demand") ,(menu-demand m)]
                     [,(item-getter n i) (lambda () ,(item-field n i))]))
                 `([,(method n (entry-name e)) (lambda (menu) (make-object separator-menu-item% menu))])))
           (menu-entries m)))))

(define (private-clauses m)
  (let ([n (menu-name m)])
    (cons `[,(menu-field n) #f]
          (map (lambda (e) `[,(item-field n (entry-name e)) #f]) (filter item? (menu-entries m))))))

;; making one menu and its entries, after the frame is made
(define (build m)
  (let ([n (menu-name m)])
    `(begin
       (set! ,(menu-field n) (make-object (send this get-menu%) ,(menu-label m) (send this get-menu-bar)))
       ,@(map
          (lambda (e)
            (if (item? e)
                (let ([i (entry-name e)])
                  `(let ([callback (ivar this ,(method n i))])
                     (when callback
                       (set! ,(item-field n i)
                             (make-object (send this get-menu-item%)
                                          (item-label ,(item-base e) (send this ,(method n i "-string")) ,(item-suffix e))
                                          ,(menu-field n)
                                          (lambda (item evt) ((ivar this ,(method n i)) item evt))
                                          ,(if (item-shortcut e) `(shortcut ,(item-shortcut e)) #f)
                                          (send this ,(method n i "-help-string"))
                                          (lambda (item) ((ivar this ,(method n i "-on-demand")) item)))))))
                `(send this ,(method (menu-name m) (entry-name e)) ,(menu-field n))))
          (menu-entries m)))))

(define (filter f l)
  (cond [(null? l) '()] [(f (car l)) (cons (car l) (filter f (cdr l)))] [else (filter f (cdr l))]))

(define menus (with-input-from-file items-file read))

(define unit-form
  `(unit
     (import menu% menu-item% separator-menu-item% basic<%> preferences:get preferences:show-dialog handler:edit-file handler:open-file
             exit:exit exit:frame-exiting application:current-app-name
             edit-menu:operation edit-menu:enable reorder-menus)
     (export)
     ;; a menu item that brings itself up to date before its menu shows
     (define demand-menu-item%
       (class menu-item% (label menu callback shortcut help demand)
         (override [on-demand (lambda () (demand this))])
         (sequence (super-init label menu callback shortcut help))))
     (define (item-label base string suffix)
       (if (string=? string "") (string-append base suffix) (string-append base " " string suffix)))
     (define (shortcut c) (and (preferences:get 'framework:menu-bindings) c))
     (define standard-menus<%>
       (interface (basic<%>) get-menu% get-menu-item% ,@(append-map interface-names menus)))
     (define (standard-menus-mixin %)
       (class* % (standard-menus<%>) args
         (rename [super-on-subwindow-char on-subwindow-char])
         (private ,@(append-map private-clauses menus))
         (public
           [get-menu% (lambda () menu%)]
           [get-menu-item% (lambda () demand-menu-item%)]
           ,@(append-map public-clauses menus))
         ;; without menu bindings, keys go to keyboard navigation only
         (override
           [on-subwindow-char
            (lambda (w e)
              (if (preferences:get 'framework:menu-bindings)
                  (super-on-subwindow-char w e)
                  (send this on-traverse-char e)))])
         (sequence
           (apply super-init args)
           ,@(map build menus)
           (reorder-menus this))))
     (values standard-menus<%> standard-menus-mixin)))

(when (file-exists? output) (delete-file output))
(with-output-to-file output
  (lambda ()
    (display ";; Written by gen-standard-menus.ss from standard-menus-items.ss.")
    (newline)
    ;; the unit's clauses and definitions one to a line
    (display "(unit")
    (for-each (lambda (part) (newline) (display "  ") (write part)) (cdr unit-form))
    (display ")")
    (newline)))
