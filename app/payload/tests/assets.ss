; The files Sprucetop opens beside tolvin.exe. Argument: their directory.
; Exits with 1 after printing every check that failed.
(define dir (vector-ref argv 0))
(define failed 0)
(define (check what got want)
  (unless (equal? got want)
    (set! failed (+ failed 1))
    (display what) (display ": got ") (write got) (display ", want ") (write want) (newline)))

(define (picture file)
  (let ((b (make-object bitmap% (build-path dir file) 'jpeg)))
    (list (send b ok?) (send b get-width) (send b get-height))))
(check 'splash (picture "splash1.jpg") '(#t 510 384))
(check 'icon (picture "icona.jpg") '(#t 16 16))

;; the head of a wave file: RIFF, WAVE, PCM, channels, rate, bits
(define (wave-head file)
  (call-with-input-file (build-path dir "sounds" file)
    (lambda (port)
      (let ((bytes (let loop ((i 0) (acc '()))
                     (if (= i 36) (reverse acc) (loop (+ i 1) (cons (char->integer (read-char port)) acc))))))
        (define (text from to)
          (let loop ((i (- to 1)) (acc '()))
            (if (< i from) (list->string acc) (loop (- i 1) (cons (integer->char (list-ref bytes i)) acc)))))
        (define (u16 at) (+ (list-ref bytes at) (* 256 (list-ref bytes (+ at 1)))))
        (list (text 0 4) (text 8 16) (u16 20) (u16 22) (+ (u16 24) (* 65536 (u16 26))) (u16 34))))))
(for-each (lambda (file) (check file (wave-head file) '("RIFF" "WAVEfmt " 1 1 8000 8)))
          '("break.wav" "error.wav"))

(exit (if (zero? failed) 0 1))
