;; The string library: reading from and writing to strings, case changes
;; in place, whole matches.
(require-relative-library "strings.ss")
(unit/sig kvlib:string^
  (import)

  (define newline-string (string #\newline))

  ;; Evaluates every expression of the text in turn; the values of the last
  ;; one (void for an empty text). An error propagates, or with a thunk its
  ;; value is the result.
  (define eval-string
    (case-lambda
     [(s) (eval-string s #f)]
     [(s on-error)
      (unless (string? s) (raise-type-error 'eval-string "string" s))
      (let ([p (open-input-string s)])
        (with-handlers ([(lambda (e) (and on-error (exn? e) (not (exn:misc:user-break? e))))
                         (lambda (e) (on-error))])
          (let loop ([last (list (void))])
            (let ([e (read p)])
              (if (eof-object? e)
                  (apply values last)
                  (loop (call-with-values (lambda () (eval e)) list)))))))]))

  ;; The written form of a value.
  (define (expr->string v)
    (let ([p (open-output-string)])
      (write v p)
      (get-output-string p)))

  (define (check-string who s)
    (unless (string? s) (raise-type-error who "string" s)))

  ;; The first datum of the text, or the value of the thunk (an end of
  ;; file object without one) when there is none.
  (define read-from-string
    (case-lambda
     [(s) (read-from-string s #f)]
     [(s on-error)
      (check-string 'read-from-string s)
      (if on-error
          (with-handlers ([exn:read? (lambda (e) (on-error))]) (read (open-input-string s)))
          (read (open-input-string s)))]))

  ;; Every datum of the text, in order.
  (define read-from-string-all
    (case-lambda
     [(s) (read-from-string-all s #f)]
     [(s on-error)
      (check-string 'read-from-string-all s)
      (let ([p (open-input-string s)])
        (let ([all (lambda ()
                     (let loop ([acc '()])
                       (let ([e (read p)])
                         (if (eof-object? e) (reverse acc) (loop (cons e acc))))))])
          (if on-error
              (with-handlers ([exn:read? (lambda (e) (on-error))]) (all))
              (all))))]))

  ;; Whether the pattern matches the whole string: a pattern text is
  ;; anchored at both ends; a compiled one must match from the start to the
  ;; end at its first match.
  (define (regexp-match-exact? pattern s)
    (check-string 'regexp-match-exact? s)
    (if (string? pattern)
        (and (regexp-match (string-append "^(" pattern ")$") s) #t)
        (let ([m (regexp-match-positions pattern s)])
          (and m (= (caar m) 0) (= (cdar m) (string-length s))))))

  (define (change-case! who convert)
    (lambda (s)
      (check-string who s)
      (let loop ([i 0])
        (when (< i (string-length s))
          (string-set! s i (convert (string-ref s i)))
          (loop (+ i 1))))))

  (define string-lowercase! (change-case! 'string-lowercase! char-downcase))
  (define string-uppercase! (change-case! 'string-uppercase! char-upcase)))
