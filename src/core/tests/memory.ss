(load "check.ss")

(check-table "memory primitives"
  '(("(collect-garbage)" "#<void>")
    ("(> (current-memory-use) 0)" "#t")
    ("(let* ((a (current-memory-use)) (v (make-vector 100000))) (> (current-memory-use) a))" "#t")
    ("(dump-memory-stats)" "#<void>")
    ("(dump-memory-stats 1)" "#<void>")
    ("(collect-garbage 1)" error "collect-garbage: expects no arguments, given 1: 1")
    ("(dump-memory-stats 1 2)" error "dump-memory-stats: expects 0 to 1 arguments, given 2: 1 2")))

(report)
