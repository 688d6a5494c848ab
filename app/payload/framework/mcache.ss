;; The match cache: positions mapped to the positions that a match from
;; them reached, in a splay tree whose stored positions all have a common
;; offset added. Entries are dropped from a position on (invalidate) or up
;; to a position with the rest shifted (forward-invalidate), so a cache
;; follows the edits of its text.
(require-relative-library "frameworks.ss")
(unit/sig framework:match-cache^
  (import)

  ;; a node: left, right, position (without the offset), answer
  (define-struct node (left right pos answer))

;; answers are positions too, stored without the offset
  (define (shifted answer delta) (if (number? answer) (+ answer delta) answer))

  ;; t with its near child rotated up when key lies beyond that child too
  ;; (before? compares key with a position; near and far name the sides)
  (define (rotate-toward t key before? near set-near! far set-far!)
    (let ([y (near t)])
      (if (before? key (node-pos y))
          (begin (set-near! t (far y)) (set-far! y t) y)
          t)))

  (define %
    (class object% ()
      (private
        [root #f]
        [offset 0]
        ;; top-down splay: the node nearest to key becomes the root; counts its steps
        [splay!
         (lambda (key)
           (when root
             (let ([header (make-node #f #f 0 #f)])
               (let loop ([t root] [l header] [r header] [steps 0])
                 (let ([finish
                        (lambda (t)
                          (set-node-right! l (node-left t))
                          (set-node-left! r (node-right t))
                          (set-node-left! t (node-right header))
                          (set-node-right! t (node-left header))
                          (set! root t)
                          (set! times (+ times 1))
                          (set! sum (+ sum steps))
                          (set! max-count (max max-count steps)))])
                   (cond
                     [(and (< key (node-pos t)) (node-left t))
                      (let ([t (rotate-toward t key < node-left set-node-left! node-right set-node-right!)])
                        (if (node-left t)
                            (begin (set-node-left! r t) (loop (node-left t) l t (+ steps 1)))
                            (finish t)))]
                     [(and (> key (node-pos t)) (node-right t))
                      (let ([t (rotate-toward t key > node-right set-node-right! node-left set-node-left!)])
                        (if (node-right t)
                            (begin (set-node-right! l t) (loop (node-right t) t r (+ steps 1)))
                            (finish t)))]
                     [else (finish t)]))))))]
        ;; the tree without its root
        [join
         (lambda (l r)
           (cond [(not l) r]
                 [(not r) l]
                 [else
                  (let loop ([n l])
                    (if (node-right n)
                        (loop (node-right n))
                        (set-node-right! n r)))
                  l]))])
      (public
        [times 0]
        [sum 0]
        [max-count 0]
        [get
         (lambda (pos)
           (let ([key (- pos offset)])
             (splay! key)
             (and root (= (node-pos root) key) (shifted (node-answer root) offset))))]
        [put
         (lambda (pos answer)
           (let ([key (- pos offset)] [answer (shifted answer (- offset))])
             (splay! key)
             (cond
               [(not root) (set! root (make-node #f #f key answer))]
               [(= (node-pos root) key) (set-node-answer! root answer)]
               [(< key (node-pos root))
                (let ([n (make-node (node-left root) root key answer)])
                  (set-node-left! root #f)
                  (set! root n))]
               [else
                (let ([n (make-node root (node-right root) key answer)])
                  (set-node-right! root #f)
                  (set! root n))])))]
        [delete
         (lambda (pos)
           (let ([key (- pos offset)])
             (splay! key)
             (when (and root (= (node-pos root) key))
               (set! root (join (node-left root) (node-right root))))))]
        ;; after a splay at key the root is key's node, its predecessor or
        ;; its successor, so one side of the root holds exactly the
        ;; entries to drop
        [invalidate
         (lambda (pos)
           (let ([key (- pos offset)])
             (splay! key)
             (when root
               (if (>= (node-pos root) key)
                   (set! root (node-left root))
                   (set-node-right! root #f)))))]
        [forward-invalidate
         (lambda (pos delta)
           (let ([key (- pos offset)])
             (splay! key)
             (when root
               (if (<= (node-pos root) key)
                   (set! root (node-right root))
                   (set-node-left! root #f)))
             (set! offset (+ offset delta))))]
        ;; the entries as (position . answer), in order
        [entries
         (lambda ()
           (let loop ([n root] [acc '()])
             (if n
                 (loop (node-left n)
                       (cons (cons (+ (node-pos n) offset) (shifted (node-answer n) offset))
                             (loop (node-right n) acc)))
                 acc)))])
      (sequence (super-init)))))
