;; Start-up and exit alone: the process work that every other workload pays.
(display 1) (newline)
