; load-relative, load-relative-extension: a file relative to the directory
; of the file being loaded
(#%define-values (load-relative load-relative-extension)
  (#%let ((make (#%lambda (who loader)
                  (#%lambda (path)
                    (#%if (#%not (#%if (#%string? path) (#%if (#%relative-path? path) #t (#%absolute-path? path)) #f))
                          (#%raise-type-error who "pathname string" path))
                    (#%let ((dir (#%current-load-relative-directory)))
                      ((loader)
                       (#%if (#%if dir (#%relative-path? path) #f) (#%build-path dir path) path)))))))
    (#%values (make (#%quote load-relative) (#%lambda () #%load))
              (make (#%quote load-relative-extension) (#%lambda () (#%global-defined-value (#%quote #%load-extension)))))))
