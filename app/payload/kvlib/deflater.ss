;; Compression into DEFLATE streams and gzip files: LZ77 matches found
;; through hash chains with one step of lazy matching, coded in blocks with
;; dynamic Huffman codes. The CRC-32 of gzip files is the decompression
;; library's.
(require-relative-library "deflates.ss")
(require-relative-library "inflates.ss")
(unit/sig kvlib:deflate^
  (import kvlib:inflate^)

  (define window-size 32768)            ; the farthest distance the format has
  (define max-chain 128)                ; earlier positions tried per match: gzip -6's effort
  (define good-length 32)               ; a match this long is not tried one byte later
  (define nice-length 128)              ; a match this long ends the search at once
  (define block-symbols 16384)          ; symbols a block: its codes fit the data it holds

  (define length-base '#(3 4 5 6 7 8 9 10 11 13 15 17 19 23 27 31 35 43 51 59 67 83 99 115 131 163 195 227 258))
  (define length-extra '#(0 0 0 0 0 0 0 0 1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4 5 5 5 5 0))
  (define distance-base '#(1 2 3 4 5 7 9 13 17 25 33 49 65 97 129 193 257 385 513 769 1025 1537 2049 3073
                           4097 6145 8193 12289 16385 24577))
  (define distance-extra '#(0 0 0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 12 12 13 13))
  (define code-length-order '#(16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1 15))

  ;; length 3..258 -> its code index 0..28; distance 1..32768 -> 0..29
  (define length-code (make-vector 259 0))
  (let loop ([i 0])
    (when (< i 29)
      (let fill ([l (vector-ref length-base i)])
        (when (and (< l 259) (or (= i 28) (< l (vector-ref length-base (+ i 1)))))
          (vector-set! length-code l i)
          (fill (+ l 1))))
      (loop (+ i 1))))
  (define (distance-code d)
    (let loop ([i 29]) (if (>= d (vector-ref distance-base i)) i (loop (- i 1)))))

  ;; Code lengths, at most max-bits, for the frequencies: Huffman's
  ;; construction, the frequencies halved until the deepest code fits.
  (define (code-lengths freqs max-bits)
    (let* ([n (vector-length freqs)]
           [lengths (make-vector n 0)]
           [used (let loop ([i 0] [acc '()]) (if (= i n) acc (loop (+ i 1) (if (> (vector-ref freqs i) 0) (cons i acc) acc))))])
      (cond
       [(null? used) lengths]
       [(null? (cdr used)) (vector-set! lengths (car used) 1) lengths]
       [else
        (let try ([f (map (lambda (i) (vector-ref freqs i)) used)])
          ;; nodes: (weight . symbols-below); merging deepens every symbol
          (let ([depth (make-vector n 0)])
            (let merge ([nodes (map cons f (map list used))])
              (unless (null? (cdr nodes))
                (let* ([sorted (sort-nodes nodes)]
                       [a (car sorted)] [b (cadr sorted)])
                  (for-each (lambda (s) (vector-set! depth s (+ 1 (vector-ref depth s)))) (cdr a))
                  (for-each (lambda (s) (vector-set! depth s (+ 1 (vector-ref depth s)))) (cdr b))
                  (merge (cons (cons (+ (car a) (car b)) (append (cdr a) (cdr b))) (cddr sorted))))))
            (if (ormap (lambda (s) (> (vector-ref depth s) max-bits)) used)
                (try (map (lambda (w) (max 1 (quotient w 2))) f))
                depth)))])))

  ;; The two lightest nodes first.
  (define (sort-nodes nodes)
    (let pick ([l nodes] [a #f] [b #f] [rest '()])
      (cond
       [(null? l) (cons a (cons b rest))]
       [(or (not a) (< (caar l) (car a))) (pick (cdr l) (car l) a (if b (cons b rest) rest))]
       [(or (not b) (< (caar l) (car b))) (pick (cdr l) a (car l) (if b (cons b rest) rest))]
       [else (pick (cdr l) a b (cons (car l) rest))])))

  ;; Canonical codes, bit-reversed for output first bit lowest.
  (define (codes-of lengths)
    (let* ([n (vector-length lengths)]
           [count (make-vector 16 0)]
           [next (make-vector 16 0)]
           [codes (make-vector n 0)])
      (let loop ([i 0]) (when (< i n) (let ([l (vector-ref lengths i)]) (when (> l 0) (vector-set! count l (+ 1 (vector-ref count l))))) (loop (+ i 1))))
      (let loop ([bits 1] [code 0])
        (when (<= bits 15)
          (let ([code (* 2 (+ code (if (> bits 1) (vector-ref count (- bits 1)) 0)))])
            (vector-set! next bits code)
            (loop (+ bits 1) code))))
      (let loop ([i 0])
        (when (< i n)
          (let ([len (vector-ref lengths i)])
            (when (> len 0)
              (let ([code (vector-ref next len)])
                (vector-set! next len (+ code 1))
                (vector-set! codes i (let rev ([c code] [r 0] [k len]) (if (= k 0) r (rev (quotient c 2) (+ (* r 2) (remainder c 2)) (- k 1))))))))
          (loop (+ i 1))))
      codes))

  ;; 2^n for n from 0 to 24.
  (define powers-of-two
    (let ([v (make-vector 25 1)])
      (let loop ([i 1]) (when (< i 25) (vector-set! v i (* 2 (vector-ref v (- i 1)))) (loop (+ i 1))))
      v))

  ;; A bit writer over an output port.
  (define (make-bit-writer out)
    (let ([buf (make-string 4096)] [bp 0] [bits 0] [nbits 0] [count 0])
      (define (flush-bytes)
        (display (substring buf 0 bp) out)
        (set! bp 0))
      (define (byte b)
        (string-set! buf bp (integer->char b))
        (set! bp (+ bp 1))
        (set! count (+ count 1))
        (when (= bp 4096) (flush-bytes)))
      (define (put value n)
        (set! bits (+ bits (* value (vector-ref powers-of-two nbits))))
        (set! nbits (+ nbits n))
        (let loop ()
          (when (>= nbits 8)
            (byte (remainder bits 256))
            (set! bits (quotient bits 256))
            (set! nbits (- nbits 8))
            (loop))))
      (define (finish)
        (when (> nbits 0) (byte bits) (set! bits 0) (set! nbits 0))
        (flush-bytes)
        count)
      (values put finish)))

  ;; Writes one block of symbols: lits holds literals (0..255), 256 + the
  ;; length index for matches; extras the length and distance of matches.
  (define (write-block put final? syms lens dists n)
    (let ([lf (make-vector 286 0)] [df (make-vector 30 0)])
      (let loop ([i 0])
        (when (< i n)
          (let ([s (vector-ref syms i)])
            (vector-set! lf s (+ 1 (vector-ref lf s)))
            (when (> s 256) (let ([d (distance-code (vector-ref dists i))]) (vector-set! df d (+ 1 (vector-ref df d))))))
          (loop (+ i 1))))
      (vector-set! lf 256 1)
      (let* ([ll (code-lengths lf 15)]
             [dl (let ([l (code-lengths df 15)])
                   ;; at least one distance code
                   (when (= 0 (vector-ref l 0)) (when (andmap (lambda (x) (= x 0)) (vector->list l)) (vector-set! l 0 1)))
                   l)]
             [hlit (let loop ([k 286]) (if (and (> k 257) (= 0 (vector-ref ll (- k 1)))) (loop (- k 1)) k))]
             [hdist (let loop ([k 30]) (if (and (> k 1) (= 0 (vector-ref dl (- k 1)))) (loop (- k 1)) k))]
             [all (append (let loop ([i 0]) (if (= i hlit) '() (cons (vector-ref ll i) (loop (+ i 1)))))
                          (let loop ([i 0]) (if (= i hdist) '() (cons (vector-ref dl i) (loop (+ i 1))))))]
             [rle (run-lengths all)]
             [cf (make-vector 19 0)])
        (for-each (lambda (r) (vector-set! cf (car r) (+ 1 (vector-ref cf (car r))))) rle)
        (let* ([cl (code-lengths cf 7)]
               [hclen (let loop ([k 19]) (if (and (> k 4) (= 0 (vector-ref cl (vector-ref code-length-order (- k 1))))) (loop (- k 1)) k))]
               [lc (codes-of ll)] [dc (codes-of dl)] [cc (codes-of cl)])
          (put (if final? 1 0) 1)
          (put 2 2)
          (put (- hlit 257) 5)
          (put (- hdist 1) 5)
          (put (- hclen 4) 4)
          (let loop ([i 0]) (when (< i hclen) (put (vector-ref cl (vector-ref code-length-order i)) 3) (loop (+ i 1))))
          (for-each (lambda (r)
                      (put (vector-ref cc (car r)) (vector-ref cl (car r)))
                      (case (car r)
                        [(16) (put (cdr r) 2)]
                        [(17) (put (cdr r) 3)]
                        [(18) (put (cdr r) 7)]))
                    rle)
          (let loop ([i 0])
            (when (< i n)
              (let ([s (vector-ref syms i)])
                (put (vector-ref lc s) (vector-ref ll s))
                (when (> s 256)
                  (let* ([li (- s 257)] [len (vector-ref lens i)] [d (vector-ref dists i)] [di (distance-code d)])
                    (put (- len (vector-ref length-base li)) (vector-ref length-extra li))
                    (put (vector-ref dc di) (vector-ref dl di))
                    (put (- d (vector-ref distance-base di)) (vector-ref distance-extra di)))))
              (loop (+ i 1))))
          (put (vector-ref lc 256) (vector-ref ll 256))))))

  ;; The code-length sequence with runs: (symbol . extra) pairs.
  (define (run-lengths l)
    (let loop ([l l] [acc '()])
      (if (null? l)
          (reverse acc)
          (let* ([v (car l)]
                 [run (let count ([l (cdr l)] [k 1]) (if (and (pair? l) (= (car l) v)) (count (cdr l) (+ k 1)) k))])
            (cond
             [(and (= v 0) (>= run 11)) (let ([k (min run 138)]) (loop (list-tail l k) (cons (cons 18 (- k 11)) acc)))]
             [(and (= v 0) (>= run 3)) (loop (list-tail l run) (cons (cons 17 (- run 3)) acc))]
             [(>= run 4) (let ([k (min (- run 1) 6)]) (loop (list-tail l (+ k 1)) (cons (cons 16 (- k 3)) (cons (cons v 0) acc))))]
             [else (loop (cdr l) (cons (cons v 0) acc))])))))

  (define (read-all in)
    (let loop ([acc '()])
      (let ([s (read-string 65536 in)])
        (if (eof-object? s) (apply string-append (reverse acc)) (loop (cons s acc))))))

  ;; Compresses the text s to out; answers the bytes written.
  (define (deflate-string s out)
    (let-values ([(put finish) (make-bit-writer out)])
      (let* ([n (string-length s)]
             [head (make-vector 32768 -1)]
             [prev (make-vector window-size -1)]
             [syms (make-vector block-symbols 0)]
             [lens (make-vector block-symbols 0)]
             [dists (make-vector block-symbols 0)]
             [count 0])
        (define (hash i)
          (bitwise-and (bitwise-xor (* (char->integer (string-ref s i)) 1024)
                                    (* (char->integer (string-ref s (+ i 1))) 32)
                                    (char->integer (string-ref s (+ i 2))))
                       32767))
        ;; i enters the chain of its hash h
        (define (insert-hashed i h)
          (vector-set! prev (bitwise-and i 32767) (vector-ref head h))
          (vector-set! head h i))
        (define (insert i)
          (when (< (+ i 2) n) (insert-hashed i (hash i))))
        ;; the longest earlier match at i, whose hash is h: (values length distance)
        (define (longest i h chain-limit)
          (if (>= (+ i 2) n)
              (values 0 0)
              (let ([limit (min 258 (- n i))]
                    [stop (- i window-size)])
                (let loop ([j (vector-ref head h)] [chain chain-limit] [best 2] [dist 0])
                  (if (or (< j 0) (<= j stop) (>= j i) (= chain 0) (>= best limit))
                      (values (if (> best 2) best 0) dist)
                      (let ([len (if (char=? (string-ref s (+ j best)) (string-ref s (+ i best)))
                                     (let cmp ([k 0])
                                       (if (and (< k limit) (char=? (string-ref s (+ j k)) (string-ref s (+ i k))))
                                           (cmp (+ k 1))
                                           k))
                                     0)])
                        (if (> len best)
                            (if (>= len nice-length)
                                (values len (- i j))
                                (loop (vector-ref prev (bitwise-and j 32767)) (- chain 1) len (- i j)))
                            (loop (vector-ref prev (bitwise-and j 32767)) (- chain 1) best dist))))))))
        (define (emit sym len dist)
          (vector-set! syms count sym)
          (vector-set! lens count len)
          (vector-set! dists count dist)
          (set! count (+ count 1))
          (when (= count block-symbols)
            (write-block put #f syms lens dists count)
            (set! count 0)))
        (define (literal i) (emit (char->integer (string-ref s i)) 0 0))
        (define (match len dist) (emit (+ 257 (vector-ref length-code len)) len dist))
        (let loop ([i 0])
          (when (< i n)
            (let* ([h (if (< (+ i 2) n) (hash i) 0)])
              (let-values ([(len dist) (longest i h max-chain)])
                (when (< (+ i 2) n) (insert-hashed i h))
                (if (= len 0)
                    (begin (literal i) (loop (+ i 1)))
                    ;; lazy step: a longer match one byte on wins
                    (let-values ([(len2 dist2) (if (and (< len good-length) (< (+ i 3) n))
                                                   (longest (+ i 1) (hash (+ i 1)) (quotient max-chain 2))
                                                   (values 0 0))])
                      (if (> len2 len)
                          (begin (literal i) (loop (+ i 1)))
                          (begin
                            (match len dist)
                            (let ins ([k (+ i 1)]) (when (< k (+ i len)) (insert k) (ins (+ k 1))))
                            (loop (+ i len))))))))))
        (if (and (= count 0) (> n 0))
            ;; an empty final block of fixed codes
            (begin (put 1 1) (put 1 2) (put 0 7))
            (write-block put #t syms lens dists count))
        (finish))))

  ;; (deflate in out): compresses all of in; the results are the bytes
  ;; read, the bytes written and the CRC-32 of what was read.
  (define (deflate in out)
    (check-ports 'deflate in out)
    (let* ([s (read-all in)] [written (deflate-string s out)])
      (values (string-length s) written (crc-32 s))))

  (define (check-ports who in out)
    (unless (input-port? in) (raise-type-error who "input port" in))
    (unless (output-port? out) (raise-type-error who "output port" out)))

  (define (little-endian v n)
    (let loop ([k 0] [v v] [acc '()])
      (if (= k n) (list->string (reverse acc)) (loop (+ k 1) (quotient v 256) (cons (integer->char (remainder v 256)) acc)))))

  ;; (gzip-through-ports in out original-name timestamp): one gzip member
  ;; holding all of in; the name (a string or #f) and the time (seconds)
  ;; go into its header.
  (define (gzip-through-ports in out name timestamp)
    (check-ports 'gzip-through-ports in out)
    (unless (or (not name) (string? name)) (raise-type-error 'gzip-through-ports "string or #f" name))
    (unless (and (integer? timestamp) (exact? timestamp) (>= timestamp 0))
      (raise-type-error 'gzip-through-ports "non-negative exact integer" timestamp))
    (display (string (integer->char 31) (integer->char 139) (integer->char 8) (integer->char (if name 8 0))) out)
    (display (little-endian timestamp 4) out)
    (display (string (integer->char 0) (integer->char 11)) out)
    (when name (display name out) (write-char (integer->char 0) out))
    (let-values ([(n written crc) (deflate in out)])
      (display (little-endian crc 4) out)
      (display (little-endian (remainder n 4294967296) 4) out)
      (void)))

  ;; (gzip file [destination]): writes file.gz (or the destination) with
  ;; the file's name and time in the header. The result goes to a file of
  ;; its own first, removed on failure, so the destination is either whole
  ;; or untouched (even when it is the file itself).
  (define gzip
    (case-lambda
     [(file) (gzip file (string-append file ".gz"))]
     [(file dest)
      (unless (string? file) (raise-type-error 'gzip "string" file))
      (unless (string? dest) (raise-type-error 'gzip "string" dest))
      (let-values ([(dir name d?) (split-path file)])
        (let ([tmp (string-append dest ".part")])
          (with-handlers ([void (lambda (e)
                                  (when (file-exists? tmp) (delete-file tmp))
                                  (raise e))])
            (call-with-input-file file
              (lambda (in)
                (call-with-output-file tmp
                  (lambda (out)
                    (gzip-through-ports in out name (file-or-directory-modify-seconds file)))
                  'truncate))))
          (when (file-exists? dest) (delete-file dest))
          (rename-file-or-directory tmp dest)
          (void)))])))
