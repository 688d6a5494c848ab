;; What the payload holds: the libraries it registers, in order, as
;; (collection file kind) with kind compiled, elaboration (a compiled file
;; that starts with the 'e marker) or source (the text as written); and the
;; file of the application's top-level forms.
((libraries (("defaults" "prefs.ss" source)
             ("kvlib" "strings.ss" compiled)
             ("kvlib" "lists.ss" compiled)
             ("kvlib" "startup.ss" elaboration)))
 (application "main.ss"))
