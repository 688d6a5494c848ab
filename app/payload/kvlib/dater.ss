;; The date library: dates as text, seconds from a date's fields, Julian
;; day numbers.
(require-relative-library "dates.ss")
(unit/sig kvlib:date^
  (import)

  (define formats '(american chinese german indian irish iso-8601 rfc2822 julian))
  (define date-display-format
    (make-parameter 'american
                    (lambda (v)
                      (unless (memq v formats)
                        (raise-type-error 'date-display-format (format "symbol in ~s" formats) v))
                      v)))

  (define day-names '#("Sunday" "Monday" "Tuesday" "Wednesday" "Thursday" "Friday" "Saturday"))
  (define month-names '#("January" "February" "March" "April" "May" "June" "July"
                         "August" "September" "October" "November" "December"))
  (define (short s) (substring s 0 3))
  (define (pad n width)
    (let ([s (number->string n)])
      (if (< (string-length s) width) (string-append (make-string (- width (string-length s)) #\0) s) s)))
  (define (ordinal n)
    (string-append (number->string n)
                   (cond [(memv (modulo n 100) '(11 12 13)) "th"]
                         [(= (modulo n 10) 1) "st"]
                         [(= (modulo n 10) 2) "nd"]
                         [(= (modulo n 10) 3) "rd"]
                         [else "th"])))

  ;; (date->string date [time?]) in the date-display-format.
  (define date->string
    (case-lambda
     [(d) (date->string d #f)]
     [(d time?)
      (unless (date? d) (raise-type-error 'date->string "date" d))
      (let* ([day (date-day d)] [month (date-month d)] [year (date-year d)]
             [week-day (vector-ref day-names (date-week-day d))]
             [month-name (vector-ref month-names (- month 1))]
             [h (date-hour d)] [m (date-minute d)] [s (date-second d)]
             [hms (string-append (pad h 2) ":" (pad m 2) ":" (pad s 2))]
             [ampm (string-append (number->string (if (= 0 (modulo h 12)) 12 (modulo h 12))) ":" (pad m 2) ":" (pad s 2)
                                  (if (< h 12) "am" "pm"))]
             [offset (let* ([o (date-time-zone-offset d)] [a (quotient (abs o) 60)])
                       (string-append (if (< o 0) "-" "+") (pad (quotient a 60) 2) (pad (modulo a 60) 2)))]
             [with (lambda (date-text time-text) (if time? (string-append date-text time-text) date-text))])
        (case (date-display-format)
          [(american) (with (string-append week-day ", " month-name " " (ordinal day) ", " (number->string year)) (string-append " " ampm))]
          [(chinese) (with (string-append (number->string year) "/" (number->string month) "/" (number->string day)
                                          " " week-day)
                           (string-append " " hms))]
          [(german) (with (string-append (number->string day) ". " month-name " " (number->string year)) (string-append ", " hms))]
          [(indian) (with (string-append (number->string day) "-" (number->string month) "-" (number->string year)) (string-append " " ampm))]
          [(irish) (with (string-append week-day ", " (ordinal day) " " month-name " " (number->string year)) (string-append ", " ampm))]
          [(iso-8601) (with (string-append (number->string year) "-" (pad month 2) "-" (pad day 2)) (string-append "T" hms))]
          [(rfc2822) (with (string-append (short week-day) ", " (number->string day) " " (short month-name) " " (number->string year))
                           (string-append " " hms " " offset))]
          [(julian) (with (julian/scalinger->string (date->julian/scalinger d)) (string-append ", " hms))]))]))

  (define (leap? y) (and (= 0 (modulo y 4)) (or (not (= 0 (modulo y 100))) (= 0 (modulo y 400)))))
  (define (days-in-month m y)
    (case m [(1 3 5 7 8 10 12) 31] [(4 6 9 11) 30] [else (if (leap? y) 29 28)]))

  ;; Days from 1 January 1970 to the given day of the proleptic Gregorian
  ;; calendar.
  (define (days-from-epoch day month year)
    (let* ([a (quotient (- 14 month) 12)]
           [y (- (+ year 4800) a)]
           [m (- (+ month (* 12 a)) 3)])
      (- (+ day (quotient (+ (* 153 m) 2) 5) (* 365 y) (quotient y 4) (- (quotient y 100)) (quotient y 400) -32045)
         2440588)))

  ;; The seconds of a local time given by its fields, the inverse of
  ;; seconds->date.
  (define (find-seconds sec min hour day month year)
    (let ([check (lambda (name v lo hi)
                   (unless (and (integer? v) (exact? v) (<= lo v hi))
                     (raise-type-error 'find-seconds (format "exact integer in [~a, ~a] for the ~a" lo hi name) v)))])
      (check "second" sec 0 61)
      (check "minute" min 0 59)
      (check "hour" hour 0 23)
      (check "month" month 1 12)
      (unless (and (integer? year) (exact? year)) (raise-type-error 'find-seconds "exact integer" year))
      (check "day" day 1 (days-in-month month year))
      (let ([target (+ (* 86400 (days-from-epoch day month year)) (* 3600 hour) (* 60 min) sec)])
        ;; target is the fields read as universal time; correct by the local
        ;; offset that seconds->date reports there
        (let loop ([guess target] [tries 0])
          (let* ([d (with-handlers ([exn? (lambda (e) #f)]) (seconds->date guess))]
                 [got (and d (+ (* 86400 (days-from-epoch (date-day d) (date-month d) (date-year d)))
                                (* 3600 (date-hour d)) (* 60 (date-minute d)) (date-second d)))])
            (cond
             [(not got) (error 'find-seconds "non-existent date")]
             [(= got target) guess]
             [(< tries 4) (loop (+ guess (- target got)) (+ tries 1))]
             [else (error 'find-seconds "non-existent date")]))))))

  ;; The Julian day number of a date (days since noon, 1 January 4713 BC).
  (define (date->julian/scalinger d)
    (unless (date? d) (raise-type-error 'date->julian/scalinger "date" d))
    (+ 2440588 (days-from-epoch (date-day d) (date-month d) (date-year d))))

  (define (julian/scalinger->string n)
    (unless (and (integer? n) (exact? n)) (raise-type-error 'julian/scalinger->string "exact integer" n))
    (string-append "JD " (number->string n))))
