;; Values as the transcript shows them, and output to the transcript.
;; Uses the application's `transcripteditor`.

;; mode 1: display form; mode 0: write form.
(define (converttostring value mode)
  (cond ((string? value)
         (if (= mode 1) value (string-append "\"" value "\"")))
        ((number? value) (number->string value))
        ((symbol? value) (symbol->string value))
        ((tagged-list? value 'primitive) "#<PRIM-PROC>")
        ((tagged-list? value 'procedure) "#<COMPOUND-PROC>")
        ((list? value) (list->string value mode))
        ((pair? value)
         (string-append "(" (converttostring (car value) 1)
                        " . " (converttostring (cdr value) 1) " )"))
        ((eq? value #f) "#f")
        ((eq? value #t) "#t")
        ((procedure? value) "#<DISPATCH-PROC>")
        (else "")))

;; A proper list; the empty list fails on its first element.
(define (list->string lst mode)
  (let loop ((text (string-append "(" (converttostring (car lst) mode)))
             (rest (cdr lst)))
    (if (null? rest)
        (string-append text ")")
        (loop (string-append text " " (converttostring (car rest) mode))
              (cdr rest)))))

(define (insert-at-end text)
  (send transcripteditor set-position (send transcripteditor last-position))
  (send transcripteditor insert text))

(define (print-to-transcript value)
  (insert-at-end (converttostring value 1)))

(define (delta-print value delta)
  (let ((text (converttostring value 1)))
    (insert-at-end text)
    (let ((end (send transcripteditor last-position)))
      (send transcripteditor change-style delta (- end (string-length text)) end))))

(define (color-print value colour)
  (let ((delta (make-object style-delta% 'change-nothing)))
    (send delta set-delta-foreground colour)
    (delta-print value delta)))

(define (display value) (print-to-transcript value))

(define (newline)
  (send transcripteditor insert (string #\newline)))
