; load/cd: loads a file with the current directory set to the file's directory
(#%define-values (load/cd)
  (#%lambda (n)
    (#%if (#%not (#%string? n)) (#%raise-type-error (#%quote load/cd) "string" n))
    (#%let-values (((base name dir?) (#%split-path n)))
      (#%if dir?
            (#%raise (#%make-exn:i/o:filesystem (#%format "load/cd: cannot open a directory: ~s" n)
                                                (#%current-continuation-marks) n #f))
            (#%if (#%not (#%string? base))
                  (#%load n)
                  (#%begin
                    (#%if (#%not (#%directory-exists? base))
                          (#%raise (#%make-exn:i/o:filesystem
                                    (#%format "load/cd: directory of ~s does not exist (current directory is ~s)" n
                                              (#%current-directory))
                                    (#%current-continuation-marks) n #f)))
                    (#%let ((orig (#%current-directory)))
                      (#%dynamic-wind (#%lambda () (#%current-directory base))
                                      (#%lambda () (#%load name))
                                      (#%lambda () (#%current-directory orig))))))))))
