;; Compiles one block of the runtime image:
;;   lumex compile-block.ss NAME SOURCE OUTPUT [PRELUDE ...]
;; Every PRELUDE file is evaluated first (so that the block can use what it
;; defines at expansion time); then the one expression of SOURCE is
;; compiled, and OUTPUT receives a C++ definition of the GuiBlock NAME
;; (runtime/gui_blocks.h) holding the compiled record's bytes.

(define name (vector-ref argv 0))
(define source (vector-ref argv 1))
(define output (vector-ref argv 2))
;; the folder of SOURCE, for blocks that take in files beside them
(define block-directory
  (let loop ([i (- (string-length source) 1)])
    (cond [(< i 0) ""]
          [(memv (string-ref source i) '(#\/ #\\)) (substring source 0 (+ i 1))]
          [else (loop (- i 1))])))

(let loop ([i 3])
  (when (< i (vector-length argv))
    (load (vector-ref argv i))
    (loop (+ i 1))))

(define form
  (with-input-from-file source
    (lambda ()
      (let ([e (read)])
        (unless (eof-object? (read)) (error 'compile-block "~a holds more than one expression" source))
        e))))

(define bytes
  (let ([p (open-output-string)])
    (write (compile form) p)
    (map char->integer (string->list (get-output-string p)))))

(define (hex b) (string-append (if (< b 16) "0x0" "0x") (number->string b 16)))

(with-output-to-file output
  (lambda ()
    (printf "/* Generated from ~a by compile-block.ss. */~n" source)
    (printf "#include \"runtime/gui_blocks.h\"~n~n")
    (printf "static const unsigned char bytes[] = {")
    (let loop ([l bytes] [i 0])
      (unless (null? l)
        (when (= 0 (remainder i 16)) (printf "~n "))
        (printf " ~a," (hex (car l)))
        (loop (cdr l) (+ i 1))))
    (printf "~n};~n~nextern const GuiBlock ~a = {bytes, ~a};~n" name (length bytes)))
  'truncate)
