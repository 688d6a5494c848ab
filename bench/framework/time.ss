;; One timed start of the framework, in milliseconds, printed as a number:
;;   tolvin -mv -f time.ss -- payload PAYLOAD COLLECTS HOME invoked|files
;;   lumex time.ss collects COLLECTS files
;; invoked: requiring "framework.ss" (its files loaded and the framework
;; invoked over the GUI); files: requiring the kvlib libraries that
;; framework.ss requests and "frameworkr.ss" (every file of the framework
;; loaded, nothing invoked), from the payload's registrations or from the
;; compiled files of the collection directories.
(define mode (vector-ref argv 0))
(define (complete p) (path->complete-path p))
(define what (vector-ref argv (if (string=? mode "payload") 4 2)))
(when (string=? mode "payload")
  (putenv "HOMEDRIVE" (substring (complete (vector-ref argv 3)) 0 2))
  (putenv "HOMEPATH" (let ([h (complete (vector-ref argv 3))]) (substring h 2 (string-length h))))
  (parameterize ([read-accept-compiled #t]) (load (vector-ref argv 1))))
(current-library-collection-paths (list (complete (vector-ref argv (if (string=? mode "payload") 2 1)))))
(define start (current-milliseconds))
(if (string=? what "invoked")
    (require-library "framework.ss" "framework")
    (begin
      (for-each (lambda (f) (require-library/proc f "kvlib")) '("string.ss" "function.ss" "pretty.ss" "file.ss" "thread.ss"))
      (require-library "frameworkr.ss" "framework")))
(define elapsed (- (current-milliseconds) start))
(display elapsed)
(newline)
(exit 0)
