;; String helpers of the start-up library.
(define (kv:string-join strings separator)
  (if (null? strings)
      ""
      (let loop ([acc (car strings)] [rest (cdr strings)])
        (if (null? rest)
            acc
            (loop (string-append acc separator (car rest)) (cdr rest))))))
kv:string-join
