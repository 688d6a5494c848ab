;; Times the Scheme mode on a program of many lines: typing at its end
;; with the parenthesis pair highlighted after every key, and indenting
;; the whole text; prints the median milliseconds of each over the rounds.
;;   tolvin -mv -f time.ss -- PAYLOAD PAYLOAD-SOURCE-DIR WORK-DIR ROUNDS LINES ...
;; A program of n lines is n/3 definitions of three lines each, then as
;; many one-line calls as make up the rest.
(define payload (vector-ref argv 0))
(define source-dir (vector-ref argv 1))
(define work (path->complete-path (vector-ref argv 2)))
(define rounds (string->number (vector-ref argv 3)))
(define sizes (let loop ([i 4]) (if (= i (vector-length argv)) '() (cons (string->number (vector-ref argv i)) (loop (+ i 1))))))
(putenv "HOMEDRIVE" (substring work 0 2))
(putenv "HOMEPATH" (substring work 2 (string-length work)))
(parameterize ([read-accept-compiled #t]) (load payload))
(current-library-collection-paths (list (build-path work "collects")))
(require-library "framework.ss" "framework")

(define nl (string #\newline))
(define (program-of lines)
  (let loop ([i 0] [n 0] [acc '()])
    (cond
      [(<= (+ n 3) lines)
       (loop (+ i 1) (+ n 3)
             (cons (string-append "(define (f" (number->string i) " x)" nl
                                  "(let ([y (* x 2)]) ; twice \"x\"" nl
                                  "(list x y #\\( (g y))))" nl)
                   acc))]
      [(< n lines) (loop (+ i 1) (+ n 1) (cons (string-append "(h " (number->string i) ")" nl) acc))]
      [else (apply string-append (reverse acc))])))

(define (milliseconds thunk)
  (let ([start (current-milliseconds)]) (thunk) (- (current-milliseconds) start)))
(define (median l)
  (let ([sorted (let insert-all ([l l] [acc '()])
                  (if (null? l)
                      acc
                      (insert-all (cdr l) (let insert ([a acc])
                                            (cond [(null? a) (list (car l))]
                                                  [(<= (car l) (car a)) (cons (car l) a)]
                                                  [else (cons (car a) (insert (cdr a)))])))))])
    (list-ref sorted (quotient (length sorted) 2))))

;; 100 keys typed at the end, each followed by the highlighting
(define (typing program)
  (let ([t (make-object scheme:text%)])
    (send t insert program)
    (milliseconds
     (lambda ()
       (let loop ([i 0])
         (when (< i 100)
           (send t insert (if (even? i) "(a" ")"))
           (send t highlight-parens)
           (loop (+ i 1))))))))

(define (indenting program)
  (let ([t (make-object scheme:text%)])
    (send t insert program)
    (milliseconds (lambda () (send t tabify-all)))))

(define (medians thunk) (median (let loop ([i 0]) (if (= i rounds) '() (cons (thunk) (loop (+ i 1)))))))
(for-each
 (lambda (lines)
   (let ([program (program-of lines)])
     (printf "typing 100 keys with highlighting, ~a lines: ~a ms~n" lines (medians (lambda () (typing program))))
     (printf "indenting all ~a lines: ~a ms~n" lines (medians (lambda () (indenting program))))))
 sizes)
(exit 0)
