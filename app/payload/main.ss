;; The application of the payload, Sprucetop: it requests the framework,
;; defines itself from its files in order, and starts. Loaded from source
;; it runs the same; in the payload each file's forms take the place of
;; its load-relative form.
(require-library "framework.ss" "framework")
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
