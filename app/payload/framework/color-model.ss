;; Colours between RGB (components 0 to 255, no gamma step) and CIE XYZ,
;; and the distance of two RGB colours in CIE 1976 L*u*v*.
(require-relative-library "frameworks.ss")
(unit/sig framework:color-model^
  (import)

  ;; 3x3 matrices as vectors of rows.
  (define (ref m i j) (vector-ref (vector-ref m i) j))
  (define (apply-matrix m a b c)
    (values (+ (* (ref m 0 0) a) (* (ref m 0 1) b) (* (ref m 0 2) c))
            (+ (* (ref m 1 0) a) (* (ref m 1 1) b) (* (ref m 1 2) c))
            (+ (* (ref m 2 0) a) (* (ref m 2 1) b) (* (ref m 2 2) c))))
  (define (determinant m)
    (- (+ (* (ref m 0 0) (ref m 1 1) (ref m 2 2)) (* (ref m 0 1) (ref m 1 2) (ref m 2 0))
          (* (ref m 0 2) (ref m 1 0) (ref m 2 1)))
       (+ (* (ref m 0 2) (ref m 1 1) (ref m 2 0)) (* (ref m 0 0) (ref m 1 2) (ref m 2 1))
          (* (ref m 0 1) (ref m 1 0) (ref m 2 2)))))
  (define (inverse m)
    (let ([d (determinant m)]
          [cofactor (lambda (i j)
                      (let ([r (lambda (k) (modulo (+ i k) 3))] [c (lambda (k) (modulo (+ j k) 3))])
                        (- (* (ref m (r 1) (c 1)) (ref m (r 2) (c 2))) (* (ref m (r 1) (c 2)) (ref m (r 2) (c 1))))))])
      (vector (vector (/ (cofactor 0 0) d) (/ (cofactor 1 0) d) (/ (cofactor 2 0) d))
              (vector (/ (cofactor 0 1) d) (/ (cofactor 1 1) d) (/ (cofactor 2 1) d))
              (vector (/ (cofactor 0 2) d) (/ (cofactor 1 2) d) (/ (cofactor 2 2) d)))))

  ;; The chromaticities (x y) of the primaries and of the white point.
  (define primaries '((0.64 0.33) (0.29 0.60) (0.15 0.06)))
  (define white-cx 0.313)
  (define white-cy 0.329)
  (define (xyz-of-chromaticity x y) (list x y (- 1 x y)))

  ;; White: Y = 100 at the white point's chromaticity.
  (define-values (white-X white-Y white-Z)
    (values (* 100 (/ white-cx white-cy)) 100 (* 100 (/ (- 1 white-cx white-cy) white-cy))))

  (define (build-row c i scale)
    (vector (* (ref c i 0) (vector-ref scale 0)) (* (ref c i 1) (vector-ref scale 1))
            (* (ref c i 2) (vector-ref scale 2))))

  ;; Columns are the primaries' chromaticities, scaled so that RGB
  ;; (255, 255, 255) gives the white.
  (define rgb->xyz-matrix
    (let* ([columns (map (lambda (p) (xyz-of-chromaticity (car p) (cadr p))) primaries)]
           [c (vector (list->vector (map car columns)) (list->vector (map cadr columns))
                      (list->vector (map caddr columns)))])
      (let-values ([(sr sg sb) (apply-matrix (inverse c) white-X white-Y white-Z)])
        (let ([scale (vector sr sg sb)])
          (vector (build-row c 0 scale) (build-row c 1 scale) (build-row c 2 scale))))))
  (define xyz->rgb-matrix (inverse rgb->xyz-matrix))

  (define (check-real who v)
    (unless (real? v) (raise-type-error who "real number" v)))

  (define (rgb->xyz r g b)
    (for-each (lambda (v) (check-real 'rgb->xyz v)) (list r g b))
    (apply-matrix rgb->xyz-matrix (/ r 255) (/ g 255) (/ b 255)))

  (define (xyz->rgb x y z)
    (for-each (lambda (v) (check-real 'xyz->rgb v)) (list x y z))
    (let-values ([(r g b) (apply-matrix xyz->rgb-matrix x y z)])
      (values (* 255 r) (* 255 g) (* 255 b))))

  (define (u-prime x y z) (/ (* 4 x) (+ x (* 15 y) (* 3 z))))
  (define (v-prime x y z) (/ (* 9 y) (+ x (* 15 y) (* 3 z))))
  (define white-u (u-prime white-X white-Y white-Z))
  (define white-v (v-prime white-X white-Y white-Z))

  (define (luv r g b)
    (let-values ([(x y z) (rgb->xyz r g b)])
      (let* ([y (max y 0.01)]
             [l (- (* 116 (expt (/ y 100) (/ 1 3))) 16)])
        (list l (* 13 l (- (u-prime x y z) white-u)) (* 13 l (- (v-prime x y z) white-v))))))

  (define (rgb-color-distance r1 g1 b1 r2 g2 b2)
    (for-each (lambda (v) (check-real 'rgb-color-distance v)) (list r1 g1 b1 r2 g2 b2))
    (let ([a (luv r1 g1 b1)] [b (luv r2 g2 b2)])
      (sqrt (apply + (map (lambda (p q) (* (- p q) (- p q))) a b))))))
