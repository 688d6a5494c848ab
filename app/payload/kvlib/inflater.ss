;; Decompression of DEFLATE streams and gzip files. A damaged stream
;; raises an error; every step consumes input, so none loops.
(require-relative-library "inflates.ss")
(unit/sig kvlib:inflate^
  (import)

  (define (fail fmt . args)
    (raise (make-exn:i/o:port:read (string-append "inflate: " (apply format fmt args))
                                   (current-continuation-marks) #f)))

  (define length-base '#(3 4 5 6 7 8 9 10 11 13 15 17 19 23 27 31 35 43 51 59 67 83 99 115 131 163 195 227 258))
  (define length-extra '#(0 0 0 0 0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4 5 5 5 5 0))
  (define distance-base '#(1 2 3 4 5 7 9 13 17 25 33 49 65 97 129 193 257 385 513 769 1025 1537 2049 3073
                           4097 6145 8193 12289 16385 24577))
  (define distance-extra '#(0 0 0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 12 12 13 13))
  (define code-length-order '#(16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1 15))

  ;; 2^n for n from 0 to 24.
  (define powers-of-two
    (let ([v (make-vector 25 1)])
      (let loop ([i 1]) (when (< i 25) (vector-set! v i (* 2 (vector-ref v (- i 1)))) (loop (+ i 1))))
      v))

  ;; A decoding table for code lengths (a vector, 0 for an unused symbol):
  ;; a vector indexed by the next max-bits input bits (first bit lowest)
  ;; holding symbol * 16 + length, or -1 where no code fits; and max-bits.
  (define (make-decoder lengths)
    (let* ([n (vector-length lengths)]
           [max-bits (let loop ([i 0] [m 0]) (if (= i n) m (loop (+ i 1) (max m (vector-ref lengths i)))))]
           [count (make-vector 16 0)]
           [next (make-vector 16 0)])
      (when (= max-bits 0) (fail "a code table has no codes"))
      (let loop ([i 0]) (when (< i n) (let ([l (vector-ref lengths i)]) (when (> l 0) (vector-set! count l (+ 1 (vector-ref count l))))) (loop (+ i 1))))
      ;; the first code of each length; lengths that over-subscribe the
      ;; code space are damage
      (let loop ([bits 1] [code 0] [left 1])
        (when (<= bits 15)
          (let ([left (- (* left 2) (vector-ref count bits))])
            (when (< left 0) (fail "a code table has too many codes"))
            (let ([code (* 2 (+ code (if (> bits 1) (vector-ref count (- bits 1)) 0)))])
              (vector-set! next bits code)
              (loop (+ bits 1) code left)))))
      (let ([table (make-vector (expt 2 max-bits) -1)])
        (let loop ([sym 0])
          (when (< sym n)
            (let ([len (vector-ref lengths sym)])
              (when (> len 0)
                (let* ([code (vector-ref next len)]
                       [rev (let rloop ([c code] [r 0] [k len]) (if (= k 0) r (rloop (quotient c 2) (+ (* r 2) (remainder c 2)) (- k 1))))]
                       [step (expt 2 len)]
                       [entry (+ (* sym 16) len)])
                  (vector-set! next len (+ code 1))
                  (let fill ([i rev])
                    (when (< i (vector-length table))
                      (vector-set! table i entry)
                      (fill (+ i step)))))))
            (loop (+ sym 1))))
        (cons table max-bits))))

  (define fixed-literals
    (make-decoder (let ([v (make-vector 288 8)])
                    (let loop ([i 144]) (when (< i 256) (vector-set! v i 9) (loop (+ i 1))))
                    (let loop ([i 256]) (when (< i 280) (vector-set! v i 7) (loop (+ i 1))))
                    v)))
  (define fixed-distances (make-decoder (make-vector 30 5)))

  ;; Inflates the DEFLATE stream read from in, writing to out. Input is
  ;; read in pieces; the reader stops at the end of the final block (bits
  ;; after it in the same byte are dropped) and answers the bytes written.
  ;; Input starts with the text pending (read ahead by the caller). The
  ;; reader takes no more than it needs but for the rest of the piece it
  ;; last read, which it returns as the second result.
  (define (inflate-stream in out pending)
    (let ([buf pending] [pos 0] [bits 0] [nbits 0] [eof? #f] [padded 0]
          [window (make-string 32768)] [wp 0] [total 0])
      (define (refill)
        (let ([s (read-string 65536 in)])
          (if (eof-object? s)
              (set! eof? #t)
              (begin (set! buf s) (set! pos 0)))))
      ;; at least n bits in the bit buffer (n <= 24); past the end of the
      ;; input zero bits are added and counted, and using them is an error
      (define (need n)
        (let loop ()
          (when (< nbits n)
            (when (and (>= pos (string-length buf)) (not eof?)) (refill))
            (if (< pos (string-length buf))
                (begin
                  (set! bits (+ bits (* (char->integer (string-ref buf pos)) (vector-ref powers-of-two nbits))))
                  (set! pos (+ pos 1)))
                (set! padded (+ padded 8)))
            (set! nbits (+ nbits 8))
            (loop))))
      (define (drop n)
        (set! bits (quotient bits (vector-ref powers-of-two n)))
        (set! nbits (- nbits n))
        (when (< nbits padded) (fail "unexpected end of input")))
      (define (take n)
        (need n)
        (let ([v (remainder bits (vector-ref powers-of-two n))])
          (drop n)
          v))
      (define (decode d)
        (let ([table (car d)] [max-bits (cdr d)])
          (need max-bits)
          (let ([e (vector-ref table (remainder bits (vector-length table)))])
            (when (< e 0) (fail "invalid code"))
            (drop (remainder e 16))
            (quotient e 16))))
      (define (put c)
        (string-set! window wp c)
        (set! wp (+ wp 1))
        (when (= wp 32768)
          (display window out)
          (set! wp 0)))
      (define (copy len dist)
        (when (> dist total) (fail "distance too far back: ~a" dist))
        (let loop ([i 0] [from (modulo (- wp dist) 32768)])
          (when (< i len)
            (put (string-ref window from))
            (loop (+ i 1) (if (= from 32767) 0 (+ from 1)))))
        (set! total (+ total len)))
      (define (codes lit dist)
        (let loop ()
          (let ([sym (decode lit)])
            (cond
             [(< sym 256) (put (integer->char sym)) (set! total (+ total 1)) (loop)]
             [(= sym 256) (void)]
             [(> sym 285) (fail "invalid literal/length code: ~a" sym)]
             [else
              (let* ([i (- sym 257)]
                     [len (+ (vector-ref length-base i) (take (vector-ref length-extra i)))]
                     [dsym (decode dist)])
                (when (> dsym 29) (fail "invalid distance code: ~a" dsym))
                (copy len (+ (vector-ref distance-base dsym) (take (vector-ref distance-extra dsym))))
                (loop))]))))
      (define (dynamic-tables)
        (let* ([hlit (+ 257 (take 5))] [hdist (+ 1 (take 5))] [hclen (+ 4 (take 4))]
               [cl (make-vector 19 0)])
          (when (> hlit 286) (fail "too many literal/length codes: ~a" hlit))
          (let loop ([i 0]) (when (< i hclen) (vector-set! cl (vector-ref code-length-order i) (take 3)) (loop (+ i 1))))
          (let ([cd (make-decoder cl)]
                [lengths (make-vector (+ hlit hdist) 0)])
            (let loop ([i 0])
              (when (< i (+ hlit hdist))
                (let ([sym (decode cd)])
                  (cond
                   [(< sym 16) (vector-set! lengths i sym) (loop (+ i 1))]
                   [else
                    (let-values ([(value count)
                                  (case sym
                                    [(16) (when (= i 0) (fail "a repeat has no previous length"))
                                          (values (vector-ref lengths (- i 1)) (+ 3 (take 2)))]
                                    [(17) (values 0 (+ 3 (take 3)))]
                                    [else (values 0 (+ 11 (take 7)))])])
                      (when (> (+ i count) (+ hlit hdist)) (fail "code lengths run past their table"))
                      (let fill ([k 0]) (when (< k count) (vector-set! lengths (+ i k) value) (fill (+ k 1))))
                      (loop (+ i count)))]))))
            (when (= 0 (vector-ref lengths 256)) (fail "no end-of-block code"))
            (let ([lit (make-vector hlit 0)] [dist (make-vector hdist 0)])
              (let loop ([i 0]) (when (< i hlit) (vector-set! lit i (vector-ref lengths i)) (loop (+ i 1))))
              (let loop ([i 0]) (when (< i hdist) (vector-set! dist i (vector-ref lengths (+ hlit i))) (loop (+ i 1))))
              (values (make-decoder lit)
                      ;; a block of literals only may have no distance codes
                      (if (let loop ([i 0]) (and (< i hdist) (or (> (vector-ref dist i) 0) (loop (+ i 1)))))
                          (make-decoder dist)
                          (cons (make-vector 1 -1) 0)))))))
      (define (stored)
        ;; drop the bits up to the byte boundary
        (take (remainder nbits 8))
        (let* ([len (+ (take 8) (* 256 (take 8)))]
               [nlen (+ (take 8) (* 256 (take 8)))])
          (unless (= nlen (- 65535 len)) (fail "stored block length check failed"))
          (let loop ([i 0])
            (when (< i len)
              (put (integer->char (take 8)))
              (loop (+ i 1))))
          (set! total (+ total len))))
      (let loop ()
        (let* ([final (take 1)] [type (take 2)])
          (case type
            [(0) (stored)]
            [(1) (codes fixed-literals fixed-distances)]
            [(2) (let-values ([(lit dist) (dynamic-tables)]) (codes lit dist))]
            [else (fail "invalid block type")])
          (when (= final 0) (loop))))
      (display (substring window 0 wp) out)
      ;; whole bytes still in the bit buffer were read ahead
      (values total
              (string-append (list->string (let loop ([n nbits] [b bits])
                                             (if (< n (+ padded 8)) '()
                                                 (cons (integer->char (remainder b 256)) (loop (- n 8) (quotient b 256))))))
                             (substring buf pos (string-length buf))))))

  ;; (inflate in out): the number of bytes written.
  (define (inflate in out)
    (check-ports 'inflate in out)
    (let-values ([(n rest) (inflate-stream in out "")]) n))

  (define (check-ports who in out)
    (unless (input-port? in) (raise-type-error who "input port" in))
    (unless (output-port? out) (raise-type-error who "output port" out)))

  ;; (crc-32 text [crc]): the CRC-32 of the text, or of what came before
  ;; (whose CRC-32 is crc) followed by the text; kept in two 16-bit halves.
  (define crc-table-lo (make-vector 256 0))
  (define crc-table-hi (make-vector 256 0))
  (let loop ([n 0])
    (when (< n 256)
      (let k-loop ([k 0] [c n])
        (if (= k 8)
            (begin (vector-set! crc-table-lo n (remainder c 65536)) (vector-set! crc-table-hi n (quotient c 65536)))
            (k-loop (+ k 1) (if (odd? c) (bitwise-xor 3988292384 (quotient c 2)) (quotient c 2)))))
      (loop (+ n 1))))
  (define crc-32
    (case-lambda
     [(s) (crc-32 s 0)]
     [(s crc)
      (unless (string? s) (raise-type-error 'crc-32 "string" s))
      (unless (and (integer? crc) (exact? crc) (<= 0 crc 4294967295))
        (raise-type-error 'crc-32 "exact integer in [0, 4294967295]" crc))
      (let ([len (string-length s)])
        (let loop ([i 0]
                   [h (bitwise-xor (quotient crc 65536) 65535)]
                   [l (bitwise-xor (remainder crc 65536) 65535)])
          (if (= i len)
              (+ (* 65536 (bitwise-xor h 65535)) (bitwise-xor l 65535))
              (let ([idx (bitwise-and (bitwise-xor l (char->integer (string-ref s i))) 255)])
                (loop (+ i 1)
                      (bitwise-xor (quotient h 256) (vector-ref crc-table-hi idx))
                      (bitwise-xor (+ (quotient l 256) (* 256 (bitwise-and h 255))) (vector-ref crc-table-lo idx)))))))]))

  ;; An output port that passes text on and keeps its CRC-32 and length.
  (define (crc-port out)
    (let ([crc 0] [n 0])
      (values
       (make-output-port
        (lambda (s)
          (set! crc (crc-32 s crc))
          (set! n (+ n (string-length s)))
          (display s out))
        void)
       (lambda () crc)
       (lambda () n))))

  (define (little-endian s)
    (let loop ([i (- (string-length s) 1)] [v 0])
      (if (< i 0) v (loop (- i 1) (+ (* v 256) (char->integer (string-ref s i)))))))

  ;; (gunzip-through-ports in out): the gzip members read from in one after
  ;; the other (a file may hold several), their content written to out;
  ;; each member's length and CRC-32 are checked. The result is the file
  ;; name the first header records, or #f.
  (define (gunzip-through-ports in out)
    (check-ports 'gunzip-through-ports in out)
    (let loop ([pending ""] [first? #t] [first-name #f])
      ;; n bytes, from what was read ahead first; #f at the end of input
      (define (take-bytes n what)
        (let* ([from-pending (min n (string-length pending))]
               [head (substring pending 0 from-pending)]
               [more (if (< from-pending n) (read-string (- n from-pending) in) "")]
               [s (if (eof-object? more) head (string-append head more))])
          (set! pending (substring pending from-pending (string-length pending)))
          (when (< (string-length s) n) (fail "unexpected end of the gzip ~a" what))
          s))
      (define (take-char)
        (if (> (string-length pending) 0)
            (let ([c (string-ref pending 0)])
              (set! pending (substring pending 1 (string-length pending)))
              c)
            (read-char in)))
      (define (zero-terminated)
        (let z ([acc '()])
          (let ([c (take-char)])
            (cond [(eof-object? c) (fail "unexpected end of the gzip header")]
                  [(char=? c (integer->char 0)) (list->string (reverse acc))]
                  [else (z (cons c acc))]))))
      (let ([header (take-bytes 10 "header")])
        (unless (and (= (char->integer (string-ref header 0)) 31) (= (char->integer (string-ref header 1)) 139))
          (fail (if first? "not a gzip stream" "data after a gzip member is not a gzip member")))
        (unless (= (char->integer (string-ref header 2)) 8)
          (fail "unknown compression method: ~a" (char->integer (string-ref header 2))))
        (let ([flags (char->integer (string-ref header 3))])
          (when (odd? (quotient flags 4)) (take-bytes (little-endian (take-bytes 2 "header")) "header"))
          (let ([name (and (odd? (quotient flags 8)) (zero-terminated))])
            (when (odd? (quotient flags 16)) (zero-terminated))
            (when (odd? (quotient flags 2)) (take-bytes 2 "header"))
            (let-values ([(port crc count) (crc-port out)])
              (let-values ([(n rest) (inflate-stream in port pending)])
                (set! pending rest)
                (let ([trailer (take-bytes 8 "trailer")])
                  (unless (= (little-endian (substring trailer 0 4)) (crc)) (fail "CRC check failed"))
                  (unless (= (little-endian (substring trailer 4 8)) (remainder (count) 4294967296))
                    (fail "length check failed"))
                  (let ([first-name (if first? name first-name)])
                    ;; another member follows when input goes on
                    (if (and (= 0 (string-length pending)) (eof-object? (peek-char in)))
                        first-name
                        (loop pending #f first-name)))))))))))

  ;; (gunzip file [output-name]): writes the content of a gzip file to the
  ;; file named by output-name (a procedure given the name the header
  ;; records, or a default made from the file's name, and whether that
  ;; came from the header).
  (define gunzip
    (case-lambda
     [(file) (gunzip file (lambda (name from-header?) name))]
     [(file output-name)
      (unless (string? file) (raise-type-error 'gunzip "string" file))
      (unless (procedure? output-name) (raise-type-error 'gunzip "procedure" output-name))
      (let ([tmp (string-append file ".part")])
        ;; the content goes to a file of its own first; it is removed when
        ;; the stream is damaged
        (let ([name
               (with-handlers ([void (lambda (e)
                                       (when (file-exists? tmp) (delete-file tmp))
                                       (raise e))])
                 (call-with-input-file file
                   (lambda (in)
                     (call-with-output-file tmp
                       (lambda (out) (gunzip-through-ports in out))
                       'truncate))))])
          (let-values ([(dir base d?) (split-path file)])
            (let* ([default (let ([n (string-length base)])
                              (if (and (> n 3) (string-ci=? (substring base (- n 3) n) ".gz"))
                                  (substring base 0 (- n 3))
                                  (string-append base ".out")))]
                   [target (output-name (or name default) (and name #t))]
                   [target (begin
                             (unless (string? target)
                               (delete-file tmp)
                               (raise-type-error 'gunzip "string (the output file's name)" target))
                             (if (and (string? dir) (relative-path? target)) (build-path dir target) target))])
              (when (file-exists? target) (delete-file target))
              (rename-file-or-directory tmp target)
              target))))])))
