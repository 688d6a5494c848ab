;; Installs the tracing support.
(invoke-unit/sig (require-relative-library "traceldr.ss"))
