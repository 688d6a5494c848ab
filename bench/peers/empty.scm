;; An empty program: run by the benchmarks to show each system's start-up alone.
