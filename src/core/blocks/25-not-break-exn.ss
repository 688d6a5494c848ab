; not-break-exn?: lets user breaks pass the library's handlers
(#%define-values (not-break-exn?) (#%lambda (x) (#%not (#%exn:misc:user-break? x))))
