;; The application of the payload, Sprucetop: it requests the framework,
;; defines itself from its files in order, and starts. Loaded from source
;; it runs the same; in the payload each file's forms take the place of
;; its load-relative form.
;; The framework asks for the folders of its collections: without the
;; collects folder that comes with the program the error says what to do.
(with-handlers (((lambda (e)
                   (and (exn:i/o:filesystem? e) (regexp-match "collection not found" (exn-message e))))
                 (lambda (e)
                   (raise (make-exn:i/o:filesystem
                           (string-append
                            (exn-message e) (string #\newline)
                            "Sprucetop needs the folder collects that comes with tolvin.exe." (string #\newline)
                            "Keep it beside tolvin.exe, or set VKLHOME to the folder holding it" (string #\newline)
                            "or VKLCOLLECTS to the collects folder itself.")
                           (exn-continuation-marks e) (exn:i/o:filesystem-pathname e)
                           (exn:i/o:filesystem-detail e))))))
  (require-library "framework.ss" "framework"))
(require-library "macro.ss" "framework")
(require-library "macro.ss" "framework")
(require-library "framework.ss" "framework")

(load-relative "sprucetop/windows.ss")
(load-relative "sprucetop/printing.ss")
(load-relative "sprucetop/turtles.ss")
(load-relative "sprucetop/primitives.ss")
(load-relative "sprucetop/environment.ss")
(load-relative "sprucetop/evaluator.ss")
(load-relative "sprucetop/logo-forms.ss")
(load-relative "sprucetop/help.ss")
(load-relative "sprucetop/samples.ss")
(load-relative "sprucetop/transcript.ss")
(load-relative "sprucetop/start.ss")

(sprucetop-start)
