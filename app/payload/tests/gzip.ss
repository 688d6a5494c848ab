;; deflate and inflate against the system's gzip: the fixtures, made by
;; gzip-test.sh in DIR, are unpacked and compared with their originals;
;; the originals are packed to NAME.kv.gz for the script to unpack with
;; gzip; damaged streams raise inflate's errors.
;;   lumex gzip.ss PAYLOAD-SOURCE-DIR DIR
(load "check.ss")
(current-library-collection-paths (list (path->complete-path (vector-ref argv 0))))
(define dir (vector-ref argv 1))
(require-library "inflate.ss")
(require-library "deflate.ss")

(define (file path) (build-path dir path))
(define (content path)
  (call-with-input-file (file path)
    (lambda (p)
      (let loop ([acc '()])
        (let ([s (read-string 65536 p)])
          (if (eof-object? s) (apply string-append (reverse acc)) (loop (cons s acc))))))))
(define (gunzip-text s)
  (let ([o (open-output-string)])
    (gunzip-through-ports (open-input-string s) o)
    (get-output-string o)))
(define (gzip-text s)
  (let ([o (open-output-string)])
    (gzip-through-ports (open-input-string s) o #f 0)
    (get-output-string o)))
;; the type of the first block of a gzip file without a name: 0 stored,
;; 1 fixed, 2 dynamic
(define (first-block-type path)
  (quotient (bitwise-and (char->integer (string-ref (content path) 10)) 6) 2))
(define originals '("empty" "short" "random" "text" "big"))

(check-table "fixtures cover every block type"
  '(("(map first-block-type '(\"random.9.gz\" \"short.9.gz\" \"text.9.gz\" \"big.1.gz\"))" "(0 1 2 2)")))

(check-table "gunzip of the system's files"
  (apply append
         (map (lambda (name)
                (map (lambda (level)
                       (list (format "(string=? (gunzip-text (content ~s)) (content ~s))"
                                     (string-append name "." level ".gz") name)
                             "#t"))
                     '("1" "9")))
              originals)))

(check-table "several members"
  '(("(string=? (gunzip-text (content \"two.gz\")) (string-append (content \"short\") (content \"text\")))" "#t")
    ("(gunzip-text (string-append (content \"short.9.gz\") \"junk after the member\"))" error "inflate: data after a gzip member is not a gzip member")
    ("(gunzip-text (string-append (content \"short.9.gz\") (substring (content \"short.9.gz\") 0 12)))" error "inflate: unexpected end of input")))

(check-table "gunzip of a file"
  '(("(let ([target (gunzip (file \"short.name.gz\") (lambda (name from-header?) (list name from-header?)))]) target)"
     error "gunzip: expects argument of type <string (the output file's name)>; given (\"short\" #t)")
    ("(file-exists? (file \"short.name.gz.part\"))" "#f")
    ("(let ([out (gunzip (file \"short.name.gz\") (lambda (name from-header?) (string-append name \".out\")))]) (string=? (content \"short.out\") (content \"short\")))" "#t")))

;; packed here, unpacked by the script with gzip
(for-each
 (lambda (name)
   (call-with-output-file (file (string-append name ".kv.gz"))
     (lambda (out)
       (call-with-input-file (file name) (lambda (in) (gzip-through-ports in out name 0))))
     'truncate))
 '("empty" "short" "random" "text"))

(check-table "gzip of a file"
  '(("(begin (gzip (file \"copy\")) (string=? (gunzip-text (content \"copy.gz\")) (content \"text\")))" "#t")
    ("(begin (gzip (file \"self\") (file \"self\")) (string=? (gunzip-text (content \"self\")) (content \"text\")))" "#t")
    ("(with-handlers ([exn:i/o:filesystem? (lambda (e) 'not-found)]) (gzip (file \"missing\") (file \"kept\")))" "not-found")
    ("(list (content \"kept\") (file-exists? (file \"kept.part\")))" "(\"kept\" #f)")))

(check-table "round trips"
  '(("(map (lambda (s) (string=? s (gunzip-text (gzip-text s)))) (list \"\" \"a\" (make-string 70000 #\\z) (content \"random\")))" "(#t #t #t #t)")
    ("(list (crc-32 \"\") (crc-32 \"123456789\") (crc-32 \"6789\" (crc-32 \"12345\")))" "(0 3421780262 3421780262)")
    ("(crc-32 \"a\" -1)" error "crc-32: expects argument of type <exact integer in [0, 4294967295]>; given -1")
    ;; deflate's counts: bytes read, bytes written, the CRC-32 of the input
    ("(call-with-values (lambda () (deflate (open-input-string \"123456789\") (open-output-string))) (lambda (n m crc) (list n crc)))" "(9 3421780262)")
    ("(let ([o (open-output-string)]) (list (inflate (open-input-string (let ([z (open-output-string)]) (deflate (open-input-string \"abcabcabc\") z) (get-output-string z))) o) (get-output-string o)))" "(9 \"abcabcabc\")")))

(define gz (content "text.9.gz"))
;; the string with the byte at i changed
(define (with-byte s i) (let ([t (string-copy s)]) (string-set! t i (integer->char (bitwise-xor 85 (char->integer (string-ref s i))))) t))
(define (raw . bytes) (list->string (map integer->char bytes)))
(define (inflate-text s) (let ([o (open-output-string)]) (inflate (open-input-string s) o) (get-output-string o)))

(check-table "damaged streams"
  `(("(gunzip-text \"abcdefghijkl\")" error "inflate: not a gzip stream")
    ("(gunzip-text (substring gz 0 5))" error "inflate: unexpected end of the gzip header")
    ("(gunzip-text (substring gz 0 2000))" error "inflate: unexpected end of input")
    ("(gunzip-text (substring gz 0 (- (string-length gz) 3)))" error "inflate: unexpected end of the gzip trailer")
    ("(gunzip-text (with-byte gz (- (string-length gz) 8)))" error "inflate: CRC check failed")
    ("(gunzip-text (with-byte gz (- (string-length gz) 1)))" error "inflate: length check failed")
    ("(gunzip-text (with-byte gz 2))" error "inflate: unknown compression method: 93")
    ("(inflate-text (raw 7))" error "inflate: invalid block type")
    ("(inflate-text (raw 1 5 0 0 0))" error "inflate: stored block length check failed")
    ("(inflate-text (raw 1 3 0 252 255 65 66))" error "inflate: unexpected end of input")
    ;; fixed codes: a distance before the start of the output
    ("(inflate-text (raw 3 2 0))" error "inflate: distance too far back: 1")
    ("(inflate-text \"\")" error "inflate: unexpected end of input")))

;; every prefix of a small file and every byte of it changed: each either
;; unpacks to the original or raises one of inflate's errors
(define small (content "short.9.gz"))
(define (outcome s)
  (with-handlers ([exn? (lambda (e)
                          (let ([m (exn-message e)])
                            (if (and (> (string-length m) 9) (string=? (substring m 0 9) "inflate: ")) 'error m)))])
    (if (string=? (gunzip-text s) (content "short")) 'same 'different)))
(check-table "every damage is found"
  '(("(let loop ([n 0] [bad '()]) (if (= n (string-length small)) bad (loop (+ n 1) (if (eq? (outcome (substring small 0 n)) 'error) bad (cons n bad)))))" "()")
    ("(let loop ([i 10] [bad '()]) (if (= i (string-length small)) bad (loop (+ i 1) (let ([r (outcome (with-byte small i))]) (if (memq r '(error same)) bad (cons (cons i r) bad))))))" "()")))
(report)
