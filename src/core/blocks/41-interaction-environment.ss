; interaction-environment: the current namespace
(define interaction-environment (#%lambda () (#%current-namespace)))
