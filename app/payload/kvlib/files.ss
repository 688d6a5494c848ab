;; The signature of the file and path library.
(define-signature kvlib:file^
  (file-name-from-path path-only filename-extension normalize-path explode-path
   find-relative-path make-temporary-file make-directory* delete-directory/files
   build-absolute-path build-relative-path find-library))
